// Label texts of controls: names with their access key marked, extra and
// access-key texts and suffixes, all bounded by the label's 256 characters.
#include "label-texts.h"

#include <cstddef>
#include <cstring>
#include <cwctype>

#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// Leaves an empty string for no id, a non-positive id or a failed load, so callers can append the
// result untested. At most 15 characters fit.
void local_Load(HMODULE resources, LONG id, WCHAR* out) {
  out[0] = 0;
  if (id == UI_NONE || id <= 0) return;
  if (LoadStringW(resources, static_cast<UINT>(id), out, UI_LABEL_PART_CHARS) <= 0) out[0] = 0;
}

// One row of the font-attribute table: the DDMIDs of both selectors, the
// value's type and size, and where it lies in a LOGFONTW.
struct FontAttributeRow {
  // The index is the selector minus 1: ids[0] for selector 1, ids[1] for selector 2.
  DDMID ids[2];
  WORD type;
  DWORD size;
  size_t offset;
};

constexpr int kFontAttributeRows = 9;
// The face name must stay in row 0: ui_UpdateFontAttributes takes that row's DDMID as the setting
// to resolve. Its size of 64 bytes is the 32 characters of lfFaceName.
constexpr FontAttributeRow kFontAttributes[kFontAttributeRows] = {
    {{305, 358}, CMN_TYPE_WSTR, 64, offsetof(LOGFONTW, lfFaceName)},
    {{312, 365}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfUnderline)},
    {{313, 366}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfStrikeOut)},
    {{314, 367}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfCharSet)},
    {{315, 368}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfOutPrecision)},
    {{316, 369}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfClipPrecision)},
    {{317, 370}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfQuality)},
    {{318, 371}, CMN_TYPE_BYTE, 1, offsetof(LOGFONTW, lfPitchAndFamily)},
    {{319, 372}, CMN_TYPE_LONG, 4, offsetof(LOGFONTW, lfWidth)},
};
// The offsets hold for the wide structure: five LONGs (20), eight BYTEs (8) and the face name (64)
// make 92.
static_assert(sizeof(LOGFONTW) == 92);

// Kinds of a resolved face that stand for a device font.
bool local_IsDeviceKind(LONG kind) { return kind == 3 || kind == 4; }

// Emptying the destination first turns the bounded append into a copy, and a null source into an
// empty text.
void local_Copy(WCHAR* destination, const WCHAR* source) {
  destination[0] = 0;
  if (source) ui_AppendText(destination, source, UI_LABEL_CHARS);
}

}  // namespace

// ui_InsertMnemonic: see the header.
BOOL ui_InsertMnemonic(WCHAR* destination, const WCHAR* source, const WCHAR* accessKey, const WCHAR* marker) {
  if (!destination || !source || !accessKey) return FALSE;
  // Zero means that no key was found; the search below then never starts and the source is copied
  // unmarked.
  WCHAR key = 0;
  if (marker && marker[0] != 0) {
    for (const WCHAR* p = accessKey; *p; ++p) {
      if (*p == marker[0]) {
        // A marker at the very end of accessKey yields its terminator, which again means no key.
        key = p[1];
        break;
      }
    }
  }
  const WCHAR upper = static_cast<WCHAR>(std::towupper(key));
  const WCHAR lower = static_cast<WCHAR>(std::towlower(key));
  for (int p = 0; key != 0 && source[p]; ++p) {
    if (source[p] != upper && source[p] != lower) continue;
    int n = 0;
    // The part before the match is copied by hand because ui_AppendText takes no source length.
    // With key F, "Profile" becomes "Pro", then "&", then "file".
    for (; n < p && n < UI_LABEL_CHARS - 1; ++n) destination[n] = source[n];
    destination[n] = 0;
    ui_AppendText(destination, u"&", UI_LABEL_CHARS);
    ui_AppendText(destination, source + p, UI_LABEL_CHARS);
    return TRUE;
  }
  local_Copy(destination, source);
  return FALSE;
}

// ui_ComposeLabelText: see the header.
BOOL ui_ComposeLabelText(HMODULE resources, WCHAR* destination, const WCHAR* source, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra) {
  if (!resources || !destination) return FALSE;
  WCHAR accessKey[UI_LABEL_PART_CHARS];
  WCHAR suffix[UI_LABEL_PART_CHARS];
  WCHAR marker[UI_LABEL_PART_CHARS];
  local_Load(resources, accessKeyId, accessKey);
  local_Load(resources, suffixId, suffix);
  local_Load(resources, static_cast<LONG>(UI_STR_ACCESS_MARKER), marker);
  destination[0] = 0;
  BOOL inserted = ui_InsertMnemonic(destination, source ? source : u"", accessKey, marker);
  if (extra) ui_AppendText(destination, extra, UI_LABEL_CHARS);
  // The key text stands in only where the name lacks the key. With "(&F)" and suffix ":",
  // "Profile" gives "Pro&file:" but "Size" gives "Size(&F):".
  if (!inserted) ui_AppendText(destination, accessKey, UI_LABEL_CHARS);
  ui_AppendText(destination, suffix, UI_LABEL_CHARS);
  return TRUE;
}

// ui_GetItemLabelText: see the header. The item record is freed again.
BOOL ui_GetItemLabelText(HWND page, WCHAR* destination, DDMID id, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra) {
  UiState* state = ui_GetUiState(page);
  HMODULE resources = cmn_GetResourceModule();
  if (!state || !resources || !destination) return FALSE;
  WORD type = 0;
  WORD options = 0;
  const WCHAR* name = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(state->session, id, &type, &options, &name, &item, &status)) return FALSE;
  BOOL composed = ui_ComposeLabelText(resources, destination, name, accessKeyId, suffixId, extra);
  // The name came from the same call as the item, so the item is freed only once the label is
  // composed.
  ddm_FreeItem(&item);
  return composed;
}

// ui_ComposeResourceLabel: see the header.
BOOL ui_ComposeResourceLabel(HMODULE resources, WCHAR* destination, LONG textId, LONG accessKeyId, LONG suffixId,
                             const WCHAR* extra) {
  if (!resources || !destination || textId == UI_NONE) return FALSE;
  WCHAR text[UI_RESOURCE_LABEL_CHARS] = {};
  // A failed load or another non-positive id counts as an empty name, so key text and suffix still
  // appear.
  if (textId <= 0 || LoadStringW(resources, static_cast<UINT>(textId), text, UI_RESOURCE_LABEL_CHARS) <= 0) text[0] = 0;
  return ui_ComposeLabelText(resources, destination, text, accessKeyId, suffixId, extra);
}

// ui_CreateSampleFonts: see the header. A failed CreateFontW stores and
// sends a null handle.
BOOL ui_CreateSampleFonts(HWND page, const LONG controlIds[2]) {
  UiState* state = ui_GetUiState(page);
  if (!state) return FALSE;
  HDC dc = GetDC(page);
  if (!dc) return FALSE;
  const int pixels = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(page, dc);
  // A negative height asks for the character height without internal leading: at 96 dpi, 96 * 10 /
  // 72 rounds to 13, giving -13.
  const int height = -MulDiv(pixels, 10, 72);
  HANDLE* slots[2] = {&state->sampleFontBold, &state->sampleFontBoldItalic};
  for (int i = 0; i < 2; ++i) {
    HFONT font = CreateFontW(height, 0, 0, 0, FW_BOLD, i == 1 ? TRUE : FALSE, FALSE, FALSE, 0, 0, 0, 0, 0,
                             u"Times New Roman");
    *slots[i] = font;
    if (controlIds) SendDlgItemMessageW(page, controlIds[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return TRUE;
}

// Emptied slots let this run twice in a row, as happens when PSN_KILLACTIVE is followed by
// PSN_APPLY.
void ui_DeleteSampleFonts(UiState* state) {
  if (!state) return;
  for (HANDLE* font : {&state->sampleFontBold, &state->sampleFontBoldItalic}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
}

void ui_SampleFontsFollowPage(HWND page, UINT message, LPARAM lParam, const LONG controlIds[2]) {
  if (message != WM_NOTIFY || !lParam) return;
  const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
  if (code != PSN_SETACTIVE && code != PSN_KILLACTIVE && code != PSN_APPLY && code != PSN_RESET) return;
  // Old fonts go first even at PSN_SETACTIVE, since ui_CreateSampleFonts overwrites the slots
  // without freeing what they hold.
  ui_DeleteSampleFonts(ui_GetUiState(page));
  if (code == PSN_SETACTIVE) ui_CreateSampleFonts(page, controlIds);
}

// ui_UpdateFontAttributes: see the header.
BOOL ui_UpdateFontAttributes(ControlContext* context, WORD** ids, LONG* count, DriverDevmode* devmode,
                             PrinterDataBuffer* printerData, LONG selector) {
  if (selector != 1 && selector != 2) return FALSE;
  const int column = static_cast<int>(selector - 1);
  HWND window = ctx_GetWindow(context);
  UiState* state = window ? ui_GetUiState(window) : nullptr;
  if (!state || !ids || !count) return FALSE;
  LONG kind = 0;
  BYTE charSet = 0;
  BYTE pitch = 0;
  const LOGFONTW* resolved =
      ui_ResolveFontSetting(window, state, kFontAttributes[0].ids[column], &kind, &charSet, &pitch);
  // This must come before the copy into font below, so that the attributes written carry the
  // device font's character set and pitch.
  if (resolved && local_IsDeviceKind(kind)) {
    // The record of the sheet's font table: the device font's set and pitch stay there.
    LOGFONTW* record = const_cast<LOGFONTW*>(resolved);
    record->lfCharSet = charSet;
    record->lfPitchAndFamily = pitch;
  }
  if (!resolved) {
    if (state->fontCount <= 0 || !state->fontTable) {
      *ids = nullptr;
      *count = 0;
      return TRUE;
    }
    // Without a resolved face the first record of the font table stands in. Kind 1 is no device
    // kind, so its face name is written too.
    resolved = static_cast<const LOGFONTW*>(state->fontTable);
    kind = 1;
  }
  LOGFONTW font;
  std::memcpy(&font, resolved, sizeof font);
  // The list is allocated before the first write, so a lack of memory leaves the settings
  // untouched.
  auto* list = static_cast<WORD*>(GlobalAlloc(GPTR, kFontAttributeRows * sizeof(WORD)));
  *ids = nullptr;
  *count = 0;
  if (!list) return FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(&font);
  LONG written = 0;
  for (const FontAttributeRow& row : kFontAttributes) {
    const DDMID id = row.ids[column];
    // A device face skips row 0, so its list holds at most 8 DDMIDs instead of 9.
    if (row.type == CMN_TYPE_WSTR && local_IsDeviceKind(kind)) continue;
    WORD result = 0;
    if (row.type == CMN_TYPE_WSTR) {
      // Text is handed over as the address of a pointer, the other types as the address of the
      // value itself.
      const WCHAR* face = font.lfFaceName;
      result = fmap_SetValue(id, devmode, printerData, row.type, row.size, &face);
    } else {
      result = fmap_SetValue(id, devmode, printerData, row.type, row.size, bytes + row.offset);
    }
    // The first failed write ends the loop; the rows before it stay written and *count tells how
    // many there were.
    if (result != 0) {
      GlobalFree(list);
      *count = written;
      return FALSE;
    }
    list[written++] = id;
  }
  *ids = list;
  *count = written;
  return TRUE;
}

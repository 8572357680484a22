// Fonts of the pages: the screen's TrueType families with the driver
// data's device fonts, and the face a font setting is shown in.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

// Collects the fonts a page can offer and finds the screen font that stands in for a font setting.
// The list joins enumerated TrueType families with device font names from the session, and is
// returned complete or not at all. Resolving a setting searches the state's font table for the
// stored face, then for a substitute, then for the default screen face. The substitute depends on
// whether the session has a device font of that name, and the reported kind tells which step
// succeeded.
constexpr UINT kStrDeviceCourier = 731;
constexpr UINT kStrDeviceGothic = 732;
constexpr UINT kStrScreenCourier = 733;
constexpr UINT kStrScreenGothic = 734;
constexpr UINT kStrScreenDefault = 735;
constexpr int kDeviceFontType = 11;
// The character set and the pitch and family in a device font's metrics.
constexpr DWORD kMetricsCharSet = 25;
constexpr DWORD kMetricsPitch = 30;
constexpr BYTE kCharSetAsZero = 200;

// Passed through the enumeration's LPARAM; failed tells the caller that the callback stopped for
// lack of memory.
struct Enumeration {
  FontList* list;
  bool failed;
};

int CALLBACK local_AddFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data) {
  (void)metrics;
  auto* run = reinterpret_cast<Enumeration*>(data);
  // Returning 1 skips this family but keeps the enumeration going; 0 would end it.
  if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
  auto* node = static_cast<FontNode*>(GlobalAlloc(GPTR, sizeof(FontNode)));
  size_t chars = std::char_traits<WCHAR>::length(font->lfFaceName) + 1;
  if (node) node->face = static_cast<WCHAR*>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
  if (node && node->face) node->font = static_cast<LOGFONTW*>(GlobalAlloc(GPTR, sizeof(LOGFONTW)));
  // A node is linked only once all three blocks exist, so the list never holds a partial node.
  if (!node || !node->face || !node->font) {
    if (node && node->face) GlobalFree(node->face);
    if (node) GlobalFree(node);
    run->failed = true;
    return 0;
  }
  memcpy(node->face, font->lfFaceName, chars * sizeof(WCHAR));
  *node->font = *font;
  // Width 0 lets GDI choose the width that suits the height, instead of keeping the enumerated
  // one.
  node->font->lfWidth = 0;
  // Nodes go in at the head, so the list runs in reverse enumeration order.
  node->next = run->list->head;
  run->list->head = node;
  ++run->list->count;
  return 1;
}

std::u16string local_String(HMODULE resources, UINT id) {
  // The buffer limits a string to 31 characters; a missing string or module gives an empty text.
  WCHAR text[LF_FACESIZE] = {};
  if (resources) LoadStringW(resources, id, text, LF_FACESIZE);
  return text;
}

// The device font of the name, or null (freed by the caller).
DddRecord* local_DeviceFont(DdmSession* session, const WCHAR* name) {
  if (!session || !name) return nullptr;
  DWORD n = ddd_GetTypeCount(&session->main, kDeviceFontType);
  for (DWORD i = 1; i <= n; ++i) {
    DddRecord* record = nullptr;
    // An unreadable record is passed over here, whereas ui_GetFontList gives up on one.
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, kDeviceFontType, i, &record) != DDD_OK ||
        !record)
      continue;
    const auto* font = static_cast<const DddFontRecord*>(record);
    // The matching record is returned unfreed and becomes the caller's; the others are released in
    // the loop.
    if (font->text.present && font->text.text == name) return record;
    ddd_FreeRecord(&record, -1);
  }
  return nullptr;
}

}  // namespace

// ui_GetFontList: see the header.
FontList* ui_GetFontList(DdmSession* session) {
  auto* list = static_cast<FontList*>(GlobalAlloc(GPTR, sizeof(FontList)));
  if (!list) return nullptr;
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  Enumeration run{list, false};
  EnumFontFamiliesW(dc, nullptr, local_AddFamily, reinterpret_cast<LPARAM>(&run));
  ReleaseDC(desktop, dc);
  DWORD n = session ? ddd_GetTypeCount(&session->main, kDeviceFontType) : 0;
  if (!run.failed && n > 0) {
    // There is one fixed-width slot per record, enough even if no name repeats. The zero fill
    // supplies the terminators that the copy below does not write.
    list->deviceNames = static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n) * UI_DEVICE_FONT_CHARS * 2));
    run.failed = list->deviceNames == nullptr;
  }
  for (DWORD i = 1; !run.failed && i <= n; ++i) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kDeviceFontType, i, &record) != DDD_OK ||
        !record) {
      run.failed = true;
      break;
    }
    const auto* font = static_cast<const DddFontRecord*>(record);
    // One character less than the slot keeps room for the terminator.
    std::u16string name = font->text.text.substr(0, UI_DEVICE_FONT_CHARS - 1);
    const WCHAR* previous =
        list->deviceCount > 0 ? list->deviceNames + (list->deviceCount - 1) * UI_DEVICE_FONT_CHARS : nullptr;
    // Only neighbouring repeats are dropped: A, A, B stores two names, but A, B, A stores three.
    // Names are compared after the cut, so long ones that differ only beyond it count as equal.
    if (!previous || name != previous) {
      name.copy(list->deviceNames + list->deviceCount * UI_DEVICE_FONT_CHARS, name.size());
      ++list->deviceCount;
    }
    ddd_FreeRecord(&record, -1);
  }
  // Any failure discards the families already gathered too, so a caller never gets a shortened
  // list.
  if (run.failed) {
    ui_FreeFontList(list);
    return nullptr;
  }
  return list;
}

void ui_FreeFontList(FontList* list) {
  if (!list) return;
  for (FontNode* node = list->head; node;) {
    // The link has to be read before its node is freed.
    FontNode* next = node->next;
    GlobalFree(node->face);
    GlobalFree(node->font);
    GlobalFree(node);
    node = next;
  }
  if (list->deviceNames) GlobalFree(list->deviceNames);
  GlobalFree(list);
}

// ui_FindFontByFace: see the header.
const LOGFONTW* ui_FindFontByFace(const UiState* state, const WCHAR* face, LONG* status) {
  LONG dummy = 0;
  // Lets the code below set a status without testing for null: 0 found, 2 missing argument, 10 no
  // font table, 11 no such face.
  LONG* out = status ? status : &dummy;
  if (!state || !face) {
    *out = 2;
    return nullptr;
  }
  const auto* fonts = static_cast<const LOGFONTW*>(state->fontTable);
  if (!fonts || state->fontCount <= 0) {
    *out = 10;
    return nullptr;
  }
  std::u16string_view wanted(face);
  for (LONG i = 0; i < state->fontCount; ++i) {
    // The match is exact, including case.
    if (wanted == std::u16string_view(fonts[i].lfFaceName)) {
      *out = 0;
      return &fonts[i];
    }
  }
  *out = 11;
  return nullptr;
}

// ui_MapDeviceFontName: see the header.
BOOL ui_MapDeviceFontName(HMODULE resources, WCHAR* out, const WCHAR* deviceName, const WCHAR* substitute) {
  // out needs room for LF_FACESIZE characters.
  if (!out) return FALSE;
  out[0] = 0;
  std::u16string face;
  // A substitute named by the caller wins over the fixed Courier and Gothic pairs.
  if (substitute && substitute[0]) {
    face = substitute;
  } else if (deviceName && local_String(resources, kStrDeviceCourier) == deviceName) {
    face = local_String(resources, kStrScreenCourier);
  } else if (deviceName && local_String(resources, kStrDeviceGothic) == deviceName) {
    face = local_String(resources, kStrScreenGothic);
  } else {
    face = local_String(resources, kStrScreenDefault);
  }
  ui_AppendText(out, face.c_str(), LF_FACESIZE);
  return TRUE;
}

// ui_ResolveFontSetting: see the header.
const LOGFONTW* ui_ResolveFontSetting(HWND window, const UiState* state, DDMID id, LONG* kind, BYTE* charSet,
                                      BYTE* pitch) {
  // Cleared first, so every null return leaves kind at 0. charSet and pitch are written only for a
  // device font, so callers should initialise them.
  if (kind) *kind = 0;
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  if (!state || !ui_GetPageSettings(window, &devmode, &printerData)) return nullptr;
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, &holder) != 0 || type != CMN_TYPE_WSTR || !holder.text)
    return nullptr;
  std::u16string face(holder.text);
  LONG status = 0;
  // Kind 1: the stored face is itself in the font table.
  if (const LOGFONTW* font = ui_FindFontByFace(state, face.c_str(), &status)) {
    if (kind) *kind = 1;
    return font;
  }
  HMODULE resources = cmn_GetResourceModule();
  WCHAR substitute[LF_FACESIZE] = {};
  // Kind 2 stands for a face that is neither in the table nor a device font, shown in the default
  // screen face.
  LONG found = 2;
  if (DddRecord* record = local_DeviceFont(state->session, face.c_str())) {
    const auto* font = static_cast<const DddFontRecord*>(record);
    ui_MapDeviceFontName(resources, substitute, face.c_str(), font->text2.get());
    const BYTE* metrics = nullptr;
    DWORD bytes = 0;
    ddd_GetFontMetrics(record, &metrics, &bytes);
    // The offset must lie inside the metrics: offset 25 needs at least 26 bytes, and shorter data
    // reads as 0.
    BYTE set = metrics && bytes > kMetricsCharSet ? metrics[kMetricsCharSet] : 0;
    BYTE family = metrics && bytes > kMetricsPitch ? metrics[kMetricsPitch] : 0;
    if (charSet) *charSet = set == kCharSetAsZero ? 0 : set;
    // Keeps the family in the high four bits and turns pitch bit 0 into LOGFONT's 1 (fixed) or 2
    // (variable): 0x36 gives 0x31, and 0x31 gives 0x32.
    if (pitch) *pitch = static_cast<BYTE>(((family & 0xF0) | (family & 1)) + 1);
    // Released only after the substitute name and the metrics have been used.
    ddd_FreeRecord(&record, -1);
    found = 3;
  } else {
    ui_AppendText(substitute, local_String(resources, kStrScreenDefault).c_str(), LF_FACESIZE);
  }
  if (const LOGFONTW* font = ui_FindFontByFace(state, substitute, &status)) {
    if (kind) *kind = found;
    return font;
  }
  // Kind 4: the substitute is not in the font table either. For a device font, charSet and pitch
  // still describe that font, not the one returned.
  if (const LOGFONTW* font = ui_FindFontByFace(state, local_String(resources, kStrScreenDefault).c_str(), &status)) {
    if (kind) *kind = 4;
    return font;
  }
  return nullptr;
}

// Tooltips of the printer picture: a tool per paper tray of the model over
// the tray's hot spot, telling the paper the tray holds.
#include <cstring>
#include <string_view>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "common/values.h"
#include "mcl-trays.h"
#include "tip-tips.h"
#include "ui-utils.h"

// Keeps one tooltip per paper tray over the printer picture, driven by a table that ties each tray
// key to a mask bit, two setting ids and a text slot. Creation hangs a single record on the
// sheet's UI state with the tooltip window and the mask of trays found in the settings database.
// The add and update steps look that record up and fail without it, so creation comes first, then
// the tools, then updates. An update reads whether each tray is installed, composes its text from
// the current settings and takes its rectangle from database position records.
const HotSpotRow HotSpotTable[TIP_TRAY_SLOTS + 1] = {
    {1, 0x0001, 0x1201, 0x1201, 0},     {3, 0x0002, 0x1202, 0x1202, 1},     {2, 0x0004, 0x1203, 0x1203, 2},
    {257, 0x0008, 0x1204, 0x1204, 3},   {272, 0x2000, 0x120D, 0x120D, 4},   {271, 0x1000, 0x120E, 0x120E, 5},
    {261, 0x0010, 0x1206, 0x1206, 6},   {262, 0x0020, 0x1207, 0x1207, 7},   {11, 0x0040, 0x1208, 0x1001, 8},
    {265, 0x0080, 0x1209, 0x1209, 9},   {266, 0x0100, 0x120A, 0x120A, 10},  {267, 0x0200, 0x120B, 0x120B, 11},
    {4, 0x0800, 0x1205, 0x1205, 12},    {0, 0, 0, 0, 0},
};

namespace {

constexpr DDMID kTrayRecordId = 0x8002;
// A setting id, unrelated to the tray key 265 that appears in the tables.
constexpr DDMID kSourceId = 265;
constexpr WORD kSourceKey = 4;  // shown by its paper-source option
constexpr int kTrayRecordType = 5;
constexpr int kPositionRecordType = 17;
constexpr DWORD kFeatureTurnedFeed = 0x80000000;

struct TrayBit {
  WORD key;
  DWORD bit;
};
// Repeats the key and bit pairs of HotSpotTable and must agree with them: a tray missing here
// never gets its bit in the mask, so its hot spot is skipped everywhere.
constexpr TrayBit kTrayBits[] = {{1, 0x0001},   {3, 0x0002},   {2, 0x0004},   {257, 0x0008}, {261, 0x0010},
                                 {262, 0x0020}, {11, 0x0040},  {265, 0x0080}, {266, 0x0100}, {267, 0x0200},
                                 {4, 0x0800},   {271, 0x1000}, {272, 0x2000}};

// Frees a settings-database record when it goes out of scope.
struct RecordGuard {
  DddRecord* record = nullptr;
  // Lets the lookups below return early at any point without leaking. Copying a guard would free
  // the same record twice.
  ~RecordGuard() {
    if (record) ddd_FreeRecord(&record, -1);
  }
};

PictureTips* local_Tips(HWND page) { return static_cast<PictureTips*>(ui_GetPictureTips(ui_GetUiState(page))); }

// The text of the paper-source option of value 4 into slot.
bool local_SourceText(ControlContext* context, WCHAR* slot) {
  OptionList* list = ui_GetOptionList(context, kSourceId);
  // The list the UI already holds is preferred; one is acquired only when there is none, and there
  // a nonzero result means failure.
  if (!list && ui_AcquireOptionList(context->window, cmn_GetResourceModule(), context->session, kSourceId, 0, nullptr,
                                    &list) != 0)
    return false;
  for (LONG i = 0; list && i < list->count; ++i) {
    if (list->items[i].value.u16 != kSourceKey) continue;
    mcl_CopyText(slot, TIP_TRAY_CHARS, list->items[i].text);
    return true;
  }
  return false;
}

}  // namespace

// tip_CreatePictureTips: the sheet's record over the tooltip window of
// page kind 1, made once.
BOOL tip_CreatePictureTips(HWND page) {
  UiState* state = ui_GetUiState(page);
  if (!state) return FALSE;
  if (ui_GetPictureTips(state)) return TRUE;
  // GPTR zeroes the block, so every text starts as an empty string.
  auto* tips = static_cast<PictureTips*>(GlobalAlloc(GPTR, sizeof(PictureTips)));
  if (!tips) return FALSE;
  tips->tooltip = ui_GetTooltipWindow(state, UI_KIND_PAGE);
  if (!tip_GetTrayMask(state->session, &tips->trayMask) || !tips->tooltip) {
    GlobalFree(tips);
    return FALSE;
  }
  // Until this succeeds the record belongs to this function. On failure the window is destroyed
  // and its handle cleared from the state, so that no later call picks up a dead window.
  if (!ui_SetPictureTips(state, tips)) {
    DestroyWindow(tips->tooltip);
    ui_SetTooltipWindow(state, UI_KIND_PAGE, nullptr);
    GlobalFree(tips);
    return FALSE;
  }
  return TRUE;
}

// tip_AddPictureTools: an empty tool per tray of the model.
BOOL tip_AddPictureTools(HWND page) {
  PictureTips* tips = local_Tips(page);
  if (!tips) return FALSE;
  for (const HotSpotRow* row = HotSpotTable; row->trayKey; ++row) {
    if (!(tips->trayMask & row->maskBit)) continue;
    // The tray key serves as tool id; the update must pass the same id to reach this tool.
    if (!tip_AddTool(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, u"")) return FALSE;
  }
  return TRUE;
}

// tip_UpdatePictureTips: every installed tray's hot spot and text, an
// empty rectangle for the others. A tray the tray table does not know
// (other than key 4) shows no tip; the later trays still get theirs.
BOOL tip_UpdatePictureTips(ControlContext* context, HWND page) {
  PictureTips* tips = local_Tips(page);
  HWND picture = page ? GetDlgItem(page, TIP_PICTURE_CONTROL) : nullptr;
  if (!context || !tips || !picture) return FALSE;
  RECT place{};
  GetWindowRect(picture, &place);
  // Turns both corners from screen to page coordinates, because the tool rectangles are set
  // relative to the page.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
  for (const HotSpotRow* row = HotSpotTable; row->trayKey; ++row) {
    if (!(tips->trayMask & row->maskBit)) continue;
    WORD type = 0;
    DWORD size = 0;
    DdmValue installed{};
    // A nonzero result is a failure and ends the whole update, leaving the later trays as they
    // were. Key 11 is the one row whose installed id differs from its position id.
    if (fmap_GetValue(row->installedId, context->devmode, context->printerData, &type, &size, &installed) != 0)
      return FALSE;
    // Stays empty for a tray that is not installed or not known, which leaves its tool no area to
    // hover over, whatever text the slot still holds.
    RECT rect{};
    WCHAR* slot = tips->texts[row->slot];
    if (val_GetInt(type, &installed) != 0) {
      SHORT paper = 0;
      SHORT feed = 0;
      bool known = true;
      if (row->trayKey == kSourceKey) {
        if (!local_SourceText(context, slot)) return FALSE;
      } else if (ui_GetTraySettingIds(row->trayKey, &paper, &feed, nullptr)) {
        if (!tip_ComposeTrayText(context, context->session, row->trayKey, static_cast<DDMID>(paper),
                                 static_cast<DDMID>(feed), slot))
          return FALSE;
      } else {
        known = false;
      }
      if (known && !tip_GetHotSpotRect(context->session, row->positionId, place.left, place.top, &rect))
        return FALSE;
      if (!known) slot[0] = 0;
    }
    if (!tip_SetToolRect(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, &rect)) return FALSE;
    if (!tip_UpdateTool(page, tips->tooltip, row->trayKey, TTF_SUBCLASS, slot)) return FALSE;
  }
  return TRUE;
}

// tip_FreePictureTips: the record goes with the sheet; its tooltip window
// is the sheet's and stays for the others.
BOOL tip_FreePictureTips(UiState* state) {
  auto* tips = static_cast<PictureTips*>(ui_GetPictureTips(state));
  if (!tips) return FALSE;
  // Detached before it is freed, so the state never points at released memory.
  ui_SetPictureTips(state, nullptr);
  GlobalFree(tips);
  return TRUE;
}

// tip_GetTrayMask: see the header.
BOOL tip_GetTrayMask(DdmSession* session, DWORD* mask) {
  if (!session || !mask) return FALSE;
  *mask = 0;
  // Records are numbered from 1, and running out of them is the normal end. Trays with keys 1, 3
  // and 11 give 0x0001 | 0x0002 | 0x0040 = 0x0043; a key outside kTrayBits adds nothing.
  for (DWORD n = 1;; ++n) {
    // Declared inside the loop so that each record is freed before the next is fetched.
    RecordGuard tray;
    int status = ddd_GetNthRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kTrayRecordType, n, &tray.record);
    if (status == DDD_ERR_NOT_FOUND) return TRUE;
    if (status != DDD_OK || !tray.record) return FALSE;
    for (const TrayBit& b : kTrayBits) {
      if (b.key == tray.record->key) *mask |= b.bit;
    }
  }
}

// tip_GetHotSpotRect: item, its option and the position record the option
// names.
BOOL tip_GetHotSpotRect(DdmSession* session, DDMID positionId, LONG left, LONG top, RECT* rect) {
  if (!session || !rect) return FALSE;
  SetRectEmpty(rect);
  RecordGuard item;
  int itemType = 0;
  WCHAR* name = nullptr;
  int status = ddd_GetItemRecord(DDD_PARSE_SHORT, &session->main, &session->linked, positionId, nullptr, &item.record,
                                 &itemType, &name);
  // The name is not needed, but it is freed before the status check so that the failure path
  // releases it too.
  if (name) ddd_FreeMemory(name);
  if (status != DDD_OK || !item.record || (itemType != 3 && itemType != 4)) return FALSE;
  const auto* itemRecord = static_cast<const DddItemRecord*>(item.record);
  if (itemRecord->options.empty()) return FALSE;
  // The option's size key is read by the full parse only.
  RecordGuard option;
  // The item type picks the option's record type, 3 leading to 13 and 4 to 14. Only the first
  // option is followed.
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, &session->main, &session->linked, itemType == 3 ? 13 : 14,
                         itemRecord->options[0], 0, &option.record) != DDD_OK ||
      !option.record)
    return FALSE;
  const auto* optionRecord = static_cast<const DddOptionRecord*>(option.record);
  RecordGuard position;
  if (ddd_GetRecordByKey(DDD_PARSE_SHORT, &session->main, &session->linked, kPositionRecordType, optionRecord->sizeKey,
                         0, &position.record) != DDD_OK ||
      !position.record || position.record->type != kPositionRecordType)
    return FALSE;
  const auto* corners = static_cast<const DddSizeRecord*>(position.record);
  // With the picture at (100, 50), corners (10, 20) and (42, 52) become the rectangle 110, 70,
  // 142, 102.
  SetRect(rect, corners->a.first + left, corners->a.second + top, corners->b.first + left, corners->b.second + top);
  return TRUE;
}

// tip_GetTrayFeedKind: by the feed code of the tray's first entry of the
// paper.
BOOL tip_GetTrayFeedKind(ControlContext* context, DdmSession* session, WORD trayKey, WORD paperValue,
                         LONG directionValue, LONG* kind) {
  if (!session || !kind) return FALSE;
  *kind = 1;
  RecordGuard tray;
  DdmValue key{};
  key.u16 = trayKey;
  int type = 0;
  WCHAR* name = nullptr;
  int status = ddd_GetItemRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kTrayRecordId, &key, &tray.record,
                                 &type, &name);
  if (name) ddd_FreeMemory(name);
  if (status != DDD_OK || !tray.record) return FALSE;
  WORD entry = 0;
  // Entries count from 1 and the first match decides. A paper the tray does not list leaves kind
  // at 1 and still succeeds.
  for (DWORD i = 1; ddd_GetTrayPaperEntry(tray.record, i, &entry) == DDD_OK; ++i) {
    if (entry != paperValue) continue;
    WORD code = 0;
    if (ddd_GetTrayPaperFeed(tray.record, i, &code) != DDD_OK) return FALSE;
    if (code == 3) {
      *kind = 2;
    } else if (code == 0) {
      *kind = 3;
    } else if (code == 1 || code == 2) {
      const bool turned = context && ui_HasFeature(ui_GetUiState(context->window), kFeatureTurnedFeed);
      // Code 1 expects direction 1 and code 2 expects 2; the turned-feed feature swaps them.
      // Without it, code 1 with direction 1 gives kind 2, and with direction 2 gives kind 1. A
      // null context counts as not turned.
      const LONG expected = (code == 1 && turned) || (code == 2 && !turned) ? 2 : 1;
      *kind = directionValue == expected ? 2 : 1;
    }
    break;
  }
  return TRUE;
}

// tip_ComposeTrayText: see the header.
BOOL tip_ComposeTrayText(ControlContext* context, DdmSession* session, WORD trayKey, DDMID paperId,
                         DDMID directionId, WCHAR* slot) {
  if (!context || !session || !slot) return FALSE;
  // Emptied before the first read, so a failure leaves no text of earlier settings.
  slot[0] = 0;
  SettingValue paper{};
  SettingValue direction{};
  if (!ctx_GetSettingValue(context, paperId, &paper) || !ctx_GetSettingValue(context, directionId, &direction))
    return FALSE;
  LONG kind = 0;
  if (!tip_GetTrayFeedKind(context, session, trayKey, static_cast<WORD>(val_GetInt(paper.type, &paper.value)),
                           val_GetInt(direction.type, &direction.value), &kind))
    return FALSE;
  if (kind == 2 || kind == 3) {
    const WCHAR* size = nullptr;
    const WCHAR* feed = nullptr;
    ui_GetCurrentOptionText(context, paperId, &size);
    ui_GetCurrentOptionText(context, directionId, &feed);
    mcl_CopyText(slot, TIP_TRAY_CHARS, size);
    std::u16string_view text(slot);
    // Adds a space only where the size text does not already end in one: "A4" and "A4 " both lead
    // to a single space before the direction. The empty check must come first, as back() needs a
    // character.
    if (text.empty() || text.back() != u' ') ui_AppendText(slot, u" ", TIP_TRAY_CHARS);
    ui_AppendText(slot, feed ? feed : u"", TIP_TRAY_CHARS);
    return TRUE;
  }
  DddOptionValueRecord* option = nullptr;
  SHORT status = 0;
  if (!ddm_GetOption(session, paperId, 1, &option, &status)) return FALSE;
  const WCHAR* text = nullptr;
  ddm_GetOptionParts(option, nullptr, &text, nullptr, nullptr);
  // Copied before the record the text was read from is freed.
  mcl_CopyText(slot, TIP_TRAY_CHARS, text);
  ddm_FreeRecord(&option);
  return TRUE;
}

/*
 * Hosts one dialog page of picture controls without a property sheet, supplying by hand the page
 * table, settings and session such a page runs on. Opening fills page->set with the printer's
 * defaults and creates the session from it; later changes go to the session's current settings, so
 * page->set stays the baseline that a reset copies back. Setting and resetting dereference
 * page->sheet unchecked, so they are valid only between a successful open and the close.
 */
#include "pvp-page.h"

#include <cstring>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/values.h"
#include "ctl-types.h"
#include "pv-pictures.h"
#include "pvc-previews.h"

namespace {

// The page table entry, the dialog parameters and the context in pvp_Notify all carry this index,
// so they change together.
constexpr LONG kPageIndex = 41;
constexpr DWORD kBitmap5135[] = {5135};
constexpr DWORD kBitmap5136[] = {5136};
constexpr DWORD kBitmap5137[] = {5137};

constexpr ControlRecord local_Picture(LONG id, const void* extra = nullptr) {
  return {id, 0, nullptr, 0, pv_PictureControlHandler, extra, UI_NONE, UI_NONE, nullptr};
}

// The first record has no control or handler and only carries the layout ids; the fourteen
// pictures after it bring kRecordCount to 15.
const ControlRecord kRecords[] = {
    {UI_NONE, PVP_LAYOUT_ID_COUNT, PVP_LAYOUT_IDS, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    local_Picture(1105, kBitmap5135), local_Picture(1761, kBitmap5136), local_Picture(1762, kBitmap5137),
    local_Picture(1186), local_Picture(1187), local_Picture(1310), local_Picture(1217), local_Picture(1282),
    local_Picture(1285), local_Picture(1527), local_Picture(1199), local_Picture(1205), local_Picture(1508),
    local_Picture(1531),
};
constexpr LONG kRecordCount = sizeof(kRecords) / sizeof(kRecords[0]);
constexpr LONG kNoReadOnly[] = {UI_NONE};
constexpr HelpPair kNoHelp[] = {{0, 0}};
const ControlList kList = {kRecords, kRecordCount, 0, kNoHelp, kNoReadOnly, 0, PVP_TEMPLATE};
const PageEntry kEntry = {kPageIndex, &kList, nullptr};
const PageProcedureParams kDialog = {kPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};

}  // namespace

// Keep the count in step with the list: a missing id would silently become a trailing 0, while an
// extra one does not compile.
const DWORD PVP_LAYOUT_IDS[PVP_LAYOUT_ID_COUNT] = {
    8,   262, 294, 7,    18,   16,  270,  1313, 295, 264,  321,  296,  1285, 297,  322,  446,  320,  341,  342, 343,
    327, 328, 437, 441,  5154, 445, 1328, 332,  458, 339,  1330, 448,  449,  450,  1296, 1297, 1298, 1299, 1300, 1301};

PreviewSettings pvp_FifteenLayerSettings() {
  PreviewSettings s = pvl_DefaultSettings();
  s.pagesPerSheet = 32;
  s.pageOrder = 3;
  s.orientation = 1;
  s.turn = 2;
  s.duplex = 2;
  s.staple = 1;
  s.punch = 1;
  s.flag1313 = 1;
  s.flag1296 = 1;
  s.flag1330 = 1;
  s.value448 = 1;
  s.value449 = 0;
  return s;
}

bool pvp_OpenPage(PvpPage* page, HANDLE printer, DdmSession* session, const WCHAR* printerName, DWORD templateId) {
  *page = PvpPage{};
  page->state.printer = printer;
  page->state.session = session;
  page->state.permission = 1;
  page->state.sheetMode = UI_SHEET_DOCUMENT;
  const PageEntry* pages[] = {&kEntry};
  page->state.pageTable = ui_CreatePageTable(pages, 1);
  // The order matters: the defaults are written through the pointers of page->set, so the set must
  // be initialised first.
  if (!page->state.pageTable || !ses_InitSettingsSet(&page->set) ||
      !ddm_BuildDefaults(session, page->set.devmode, page->set.printerData, printerName)) {
    pvp_ClosePage(page);
    return false;
  }
  page->sheet = ses_Create(nullptr, &page->state, &page->set, nullptr);
  if (page->sheet) {
    page->page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr,
                                    ui_PageProcedure<&kDialog>, reinterpret_cast<LPARAM>(page->sheet));
  }
  // Also catches a failed ses_Create, since page->page is then still null from the clearing at the
  // top.
  if (!page->page) {
    pvp_ClosePage(page);
    return false;
  }
  ShowWindow(page->page, SW_SHOW);
  plat_Pump();
  return true;
}

void pvp_ClosePage(PvpPage* page) {
  if (page->page) {
    // The caches go while the window handle is still valid, and the window goes before the session
    // its procedure was given.
    pvc_ReleaseColourCache(page->page);
    pv_FreeBackgroundCache(page->state.pictures);
    page->state.pictures = nullptr;
    DestroyWindow(page->page);
  }
  if (page->sheet) ses_Destroy(&page->sheet);
  if (page->state.pageTable) ui_FreePageTable(page->state.pageTable);
  ses_FreeSettingsSet(&page->set);
  *page = PvpPage{};
}

bool pvp_SetNumber(PvpPage* page, DDMID id, LONG value) {
  SettingsSet* current = page->sheet->current;
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  // Read only for the field's type and size, which the write below needs; the old value is
  // dropped.
  if (fmap_GetValue(id, current->devmode, current->printerData, &type, &size, holder) != 0) return false;
  DdmValue copy{};
  if (!val_Copy(type, &copy, &value)) return false;
  fmap_SetValue(id, current->devmode, current->printerData, type, size, &copy);
  // A setting the model hides or disables would keep its default in the
  // page-layout preview.
  ui_SetSettingDisplayState(page->page, id, UI_STATE_SHOWN);
  return true;
}

void pvp_ResetSettings(PvpPage* page) {
  SettingsSet* current = page->sheet->current;
  // Copies contents, not pointers, so the session keeps its own buffers; display states forced by
  // pvp_SetNumber stay.
  std::memcpy(current->devmode, page->set.devmode, DDM_FULL_DEVMODE_BYTES);
  std::memcpy(current->printerData, page->set.printerData, UI_PRINTERDATA_BYTES);
}

void pvp_Notify(PvpPage* page, UINT code) {
  PSHNOTIFY note{};
  note.hdr.hwndFrom = page->page;
  note.hdr.code = code;
  ControlContext context{};
  ctx_Init(&context, page->page, nullptr, kPageIndex, WM_NOTIFY, UI_KIND_SUBDIALOG);
  // Calls the handlers directly, bypassing the dialog procedure, so any refresh list left in the
  // context is freed here without being acted on.
  ui_CallControlHandlers(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note), kRecords, kRecordCount, 0);
  if (context.refreshIds) GlobalFree(context.refreshIds);
}

// The property-sheet entry of the document settings: the binding of the
// system's common property-sheet library and the callback it drives.
#include "chk.h"
#include "common/module.h"
#include "common/session.h"
#include "common/trace.h"
#include "fav.h"
#include "sheet.h"
#include "tip-tips.h"
#include "tip-windows.h"
#include "ui-actctx.h"
#include "ui.h"

namespace {

constexpr const WCHAR* kCommonSheetLibrary = u"compstui.dll";
constexpr const char* kCommonSheetEntry = "CommonPropertySheetUIW";
constexpr WORD kInfoHeaderFlags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
constexpr ULONG_PTR kSheetIcon = 64082;
constexpr const WCHAR* kPermissionValue = u"Permission";

// A library loaded for one call.
struct Library {
  HMODULE module;
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

}  // namespace

LONG ui_CallCommonPropertySheet(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, DWORD* result) {
  // Loaded by name on every call, in the module's activation context: the
  // sheet library is the system's, and which one answers is its business.
  const Library library{ui_LoadLibraryActCtx(kCommonSheetLibrary)};
  if (!library.module) return UI_SHEET_FAILED;
  auto entry = reinterpret_cast<PFN_CommonPropertySheetUIW>(
      reinterpret_cast<void (*)()>(GetProcAddress(library.module, kCommonSheetEntry)));
  if (!entry) return UI_SHEET_FAILED;
  return entry(owner, callback, lParam, result);
}

namespace {

constexpr UINT kCheckMessageId = 711;

// The page records of the sheet made into pages of the sheet library's
// sheet; the handles the library took are kept in the state. False when a
// page could not be made or the library refused one (that one destroyed).
bool local_AddPages(PROPSHEETUI_INFO* info, SheetSession* session, LONG kind) {
  UiState* state = session->uiState;
  LONG length = 0;
  const PageEntry** pages = ui_AllocPageList(kind, state, &length);
  if (!pages) return false;
  bool added = false;
  if (ui_BuildPageList(kind, state, pages) && (state->pageTable = ui_CreatePageTable(pages, length))) {
    LONG count = 0;
    PROPSHEETPAGEW* records = ui_BuildPropSheetPages(pages, state, length, &count);
    state->pageHandles =
        records ? static_cast<HANDLE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count + 1) * sizeof(HANDLE))) : nullptr;
    added = state->pageHandles != nullptr && count > 0;
    for (LONG i = 0; added && i < count; ++i) {
      PROPSHEETPAGEW* page = ui_PropSheetPageAt(records, i);
      page->dwSize = UI_PROPSHEETPAGE_SIZE;
      page->dwFlags |= PSP_USECALLBACK;
      page->hInstance = cmn_GetResourceModule();
      page->lParam = reinterpret_cast<LPARAM>(session);
      page->pfnCallback = ui_PageCallback;
      HPROPSHEETPAGE handle = ui_CreatePageActCtx(page);
      const LONG_PTR taken =
          handle ? info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                         reinterpret_cast<LPARAM>(handle), 0)
                 : 0;
      if (!taken) {
        // A page the library did not take stays ours to destroy.
        if (handle) DestroyPropertySheetPage(handle);
        added = false;
        break;
      }
      state->pageHandles[i] = reinterpret_cast<HANDLE>(taken);
    }
    if (records) GlobalFree(records);
  }
  GlobalFree(pages);
  return added;
}

// INIT: the sheet's session, its pages and the check of its settings.
LONG local_Init(LONG kind, PROPSHEETUI_INFO* info, const void* header) {
  if (!header || !info->pfnComPropSheet) return UI_SHEET_FAILED;
  const auto* document = static_cast<const DOCUMENTPROPERTYHEADER*>(header);
  const auto* device = static_cast<const DEVICEPROPERTYHEADER*>(header);
  const bool isDocument = kind == UI_SHEET_KIND_DOCUMENT;
  HANDLE printer = isDocument ? document->hPrinter : device->hPrinter;
  SheetSession* session = ui_CreateSession(printer, isDocument ? document->pdmIn : nullptr);
  if (!session) return UI_SHEET_FAILED;
  UiState* state = session->uiState;
  bool ok = true;
  if (!state->session) ok = (state->session = ddm_OpenSession(printer)) != nullptr;
  state->hostCallback = reinterpret_cast<void*>(info->pfnComPropSheet);
  state->hostHandle = info->hComPropSheet;
  if (isDocument) {
    state->permission = (document->fMode & DM_NOPERMISSION) ? 0 : 1;
    state->sheetMode = (document->fMode & DM_USER_DEFAULT) ? UI_SHEET_USER_DEFAULT : UI_SHEET_DOCUMENT;
  } else {
    state->permission = (device->Flags & DPS_NOPERMISSION) ? 0 : 1;
    state->sheetMode = UI_SHEET_DEVICE;
  }
  ok = ok && ui_LoadFeatureBits(state);
  if (ok) {
    ui_InitMeasureSystem(state);
    // A refused page fails the start after the remaining steps.
    const bool pagesAdded = local_AddPages(info, session, kind);
    ui_LoadHelpFilePath(state);
    DWORD units[2] = {};
    ok = ui_GetUnitSettings(state, units) &&
         chk_RunChecks(cmn_GetResourceModule(), printer, state->session, session->current->devmode,
                       session->current->printerData, 1, CHK_SETTINGS | CHK_DEVICE, state->sheetMode & 1,
                       kCheckMessageId, units, nullptr, &state->checkMessages) != 0 &&
         pagesAdded;
  }
  if (!ok) {
    ui_DestroySession(session);
    return UI_SHEET_FAILED;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(session);
  info->Result = 0;
  return 1;
}

// DESTROY: what the sheet keeps of its favourites, then the sheet's state.
LONG local_Destroy(PROPSHEETUI_INFO* info) {
  auto* session = reinterpret_cast<SheetSession*>(info->UserData);
  if (session && session->uiState) {
    UiState* state = session->uiState;
    fav_SaveOnClose(state, session->current ? session->current->devmode : nullptr, state->sheetApplied);
    ui_FreePageTable(state->pageTable);
    state->pageTable = nullptr;
    tip_FreePictureTips(state);
    tip_FreeControlTips(state);
  }
  ui_DestroySession(session);
  info->UserData = 0;
  return 1;
}

// SET_RESULT of the document sheet: with OK and an output asked for, the
// sheet's settings go to pdmOut and the stores of the sheet's host.
LONG local_DocumentResult(PROPSHEETUI_INFO* info, const SETRESULT_INFO* set, const DOCUMENTPROPERTYHEADER* header) {
  auto* session = reinterpret_cast<SheetSession*>(info->UserData);
  if (!session || !session->uiState || !set) return UI_SHEET_FAILED;
  if (set->Result == CPSUI_OK && header && (header->fMode & (DM_UPDATE | DM_COPY))) {
    if (!header->pdmOut) return UI_SHEET_FAILED;
    const UiState* state = session->uiState;
    const SettingsSet* current = session->current;
    const UiDocumentResult result{session->owner,      state->printer,        state->printerName,
                                  state->sheetMode,    state->session,        current->devmode,
                                  current->printerData, current->extraSize,
                                  static_cast<const BYTE*>(current->extra)};
    if (ui_StoreDocumentResult(&result, header->pdmOut) != 1) return UI_SHEET_FAILED;
  }
  info->Result = static_cast<ULONG_PTR>(set->Result);
  return 1;
}

// SET_RESULT of the device sheet: the printer's data of the sheet stored.
LONG local_DeviceResult(PROPSHEETUI_INFO* info, const SETRESULT_INFO* set) {
  auto* session = reinterpret_cast<SheetSession*>(info->UserData);
  if (!session || !session->uiState || !set) return UI_SHEET_FAILED;
  const UiState* state = session->uiState;
  if (!ui_SaveDeviceSettings(state->printer, state->session, session->current->printerData, state->permission))
    return UI_SHEET_FAILED;
  info->Result = static_cast<ULONG_PTR>(set->Result);
  return 1;
}

}  // namespace

LONG ui_PropSheetHandler(LONG kind, PROPSHEETUI_INFO* info, LPARAM lParam, const void* header) {
  if (!info) return UI_SHEET_FAILED;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return local_Init(kind, info, header);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* sheet = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (!sheet || !header) return UI_SHEET_FAILED;
      sheet->Flags = kInfoHeaderFlags;
      sheet->pTitle = kind == UI_SHEET_KIND_DOCUMENT
                          ? static_cast<const DOCUMENTPROPERTYHEADER*>(header)->pszPrinterName
                          : static_cast<const DEVICEPROPERTYHEADER*>(header)->pszPrinterName;
      sheet->hInst = cmn_GetResourceModule();
      sheet->IconID = kSheetIcon;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return local_Destroy(info);
    case PROPSHEETUI_REASON_SET_RESULT:
      return 0;  // each sheet's entry point stores its own result
    default:
      return UI_SHEET_FAILED;
  }
}

// DrvDocumentPropertySheets: the document settings of a printer. info:
// the sheet library's callback record, or null for a call without a sheet,
// in which case lParam is the DOCUMENTPROPERTYHEADER (merged without a
// prompt). Returns the callback's answer (1 handled, 0 not, -1 failure) or
// the merge's (the devmode's size for a size query, 1, -1).
DRV_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  trc_In(u"DrvDocumentPropertySheets");
  const auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
  LONG result = UI_SHEET_FAILED;
  if (!info) {
    result = ui_MergeDocumentNoUi(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  } else {
    result = ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, info, lParam, header);
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT)
      result = local_DocumentResult(info, reinterpret_cast<const SETRESULT_INFO*>(lParam), header);
  }
  trc_Out(u"DrvDocumentPropertySheets RetValue = %ld, fMode = %d", result,
          header ? static_cast<int>(header->fMode) : -1);
  return result;
}

// DrvDevicePropertySheets: the device settings of a printer. info: the
// sheet library's callback record, whose lParamInit is the
// DEVICEPROPERTYHEADER. Returns the callback's answer, -1 without info or
// header.
DRV_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  trc_In(u"DrvDevicePropertySheets");
  LONG result = UI_SHEET_FAILED;
  if (info && info->lParamInit) {
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
    result = ui_PropSheetHandler(UI_SHEET_KIND_DEVICE, info, lParam, header);
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT)
      result = local_DeviceResult(info, reinterpret_cast<const SETRESULT_INFO*>(lParam));
  }
  trc_Out(u"DrvDevicePropertySheets RetValue = %ld", result);
  return result;
}

// PrinterProperties: the device sheet of printer, owned by window; one
// that only shows when the user may not write the printer's data. Returns
// TRUE when the sheet was shown and closed, FALSE when it could not be.
DRV_EXPORT BOOL WINAPI PrinterProperties(HWND window, HANDLE printer) {
  trc_In(u"PrinterProperties");
  // Writing is the only sure test of the right to write.
  DWORD probe = 1;
  const bool mayWrite = SetPrinterDataW(printer, const_cast<LPWSTR>(kPermissionValue), REG_DWORD,
                                        reinterpret_cast<BYTE*>(&probe), sizeof probe) == ERROR_SUCCESS;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = mayWrite ? 0 : DPS_NOPERMISSION;
  header.hPrinter = printer;
  DWORD sheetResult = 0;
  const LONG shown = ui_CallCommonPropertySheet(window, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                                &sheetResult);
  const BOOL result = shown > 0 ? TRUE : FALSE;
  trc_Out(u"PrinterProperties RetValue = %d", result);
  return result;
}

// The property-sheet entry of the document settings: the binding of the
// system's common property-sheet library and the callback it drives.
#include "common/module.h"
#include "common/trace.h"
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

LONG ui_PropSheetHandler([[maybe_unused]] int kind, PROPSHEETUI_INFO* info, LPARAM lParam, const WCHAR* printerName) {
  if (!info) return UI_SHEET_FAILED;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      if (!header) return UI_SHEET_FAILED;
      header->Flags = kInfoHeaderFlags;
      header->pTitle = const_cast<LPWSTR>(printerName);
      header->hInst = cmn_GetResourceModule();
      header->IconID = kSheetIcon;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      return 0;  // each sheet's entry point stores its own result
    default:
      // The sheet's session and its pages are not made by this module yet:
      // INIT fails, so no sheet opens and nothing is left to destroy.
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
    result = ui_PropSheetHandler(UI_SHEET_KIND_DOCUMENT, info, lParam, header ? header->pszPrinterName : nullptr);
    // A result is stored only for a sheet that was made.
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT && !info->UserData) result = UI_SHEET_FAILED;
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
    result = ui_PropSheetHandler(UI_SHEET_KIND_DEVICE, info, lParam, header->pszPrinterName);
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT && !info->UserData) result = UI_SHEET_FAILED;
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

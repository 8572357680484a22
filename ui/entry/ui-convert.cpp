// DrvConvertDevMode and DevQueryPrintEx: the spooler's devmode conversion
// between driver versions and to the driver's default, and its question
// whether a job with a devmode can print.
#include <string>

#include "common/convert.h"
#include "common/module.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/trace.h"
#include "ui.h"

namespace {

BOOL local_Convert(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  if (!printerName || !size) return FALSE;
  std::u16string name;
  DdmSession* session = nullptr;
  {
    UiPrinter printer;
    if (!printer.open(printerName, 0)) return FALSE;
    auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer.handle, 2));
    if (!info) return FALSE;
    name = info->pPrinterName ? info->pPrinterName : u"";
    cmn_SafeGlobalFree(info);
    session = ddm_OpenSession(printer.handle);
  }
  UiSession guard(session);
  // The conversion's own failures (a short buffer, a bad parameter) leave
  // the buffer unfilled: only its three kinds of success count.
  const int result = dm_ConvertDevModeCore(name.c_str(), session, reinterpret_cast<const DriverDevmode*>(in),
                                           reinterpret_cast<DriverDevmode*>(out), reinterpret_cast<DWORD*>(size),
                                           static_cast<int>(mode));
  return result == DM_CONVERTED || result == DM_CONVERT_COPIED || result == DM_CONVERT_DEFAULTS;
}

BOOL local_QueryPrint(DEVQUERYPRINT_INFO* info) {
  if (!info) return FALSE;
  if (!info->pDevMode) return TRUE;
  if (dm_QueryPrintCheck(reinterpret_cast<const DriverDevmode*>(info->pDevMode))) return TRUE;
  DWORD needed = 0;
  ui_FormatErrorText(cmn_GetResourceModule(), info->pszErrorStr, info->pszErrorStr ? info->cchErrorStr : 0, &needed,
                     UI_TEXT_INVALID_DEVMODE);
  info->cchNeeded = needed;
  return FALSE;
}

}  // namespace

// DrvConvertDevMode: converts in into out for the printer (mode
// CDM_CONVERT: from another version of this driver; CDM_DRIVER_DEFAULT:
// the driver's default devmode). printerName and size required; *size: the
// bytes of out, 1568 needed (written back with ERROR_INSUFFICIENT_BUFFER
// when smaller). Returns TRUE when out was converted, copied or defaulted;
// FALSE otherwise with the conversion's last error.
DRV_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  trc_In(u"DrvConvertDevMode");
  const BOOL result = local_Convert(printerName, in, out, size, mode);
  trc_Out(u"DrvConvertDevMode RetValue = %d", result);
  return result;
}

// DevQueryPrintEx: whether a job with the record's devmode can print.
// Returns TRUE without a devmode or when it passes the model's check;
// FALSE for a null record, or with "Invalid DEVMODE structure." in the
// record's error buffer (cut to cchErrorStr - 1 characters) and the
// characters it needs in cchNeeded.
DRV_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  trc_In(u"DevQueryPrintEx");
  const BOOL result = local_QueryPrint(info);
  trc_Out(u"DevQueryPrintEx RetValue = %d", result);
  return result;
}

// DrvPrinterEvent and DrvUpgradePrinter: a printer or a connection to one
// was added, or the driver was installed over an older one. Both keep the
// printer's user-mode driver value, identifier, stored settings and forms
// in the current layout.
#include <cstring>

#include "common/devmode-save.h"
#include "common/session.h"
#include "common/trace.h"
#include "common/usr.h"
#include "ui.h"

namespace {

// The printer's identifier, made and stored when it has none yet.
void local_EnsurePrnId(HANDLE printer) {
  BYTE id[USR_PRNID_BYTES];
  if (usr_GetPrnId(printer, id)) return;
  if (usr_CreatePrnId(printer, id)) usr_SetPrnId(printer, id);
}

void local_Initialize(LPWSTR printerName) {
  UiPrinter printer;
  if (!printer.open(printerName, PRINTER_ALL_ACCESS)) return;
  UiSession session(ddm_OpenSession(printer.handle));
  dm_SetUserModeDriverData(printer.handle);
  local_EnsurePrnId(printer.handle);
  if (!session.session) return;
  upg_UpgradePrinterData(printer.handle, session.session, TRUE);
  ui_RegisterForms(printer.handle, session.session);
}

void local_AddConnection(LPWSTR printerName) {
  UiPrinter printer;
  if (printer.open(printerName, PRINTER_ALL_ACCESS)) dm_SetUserModeDriverData(printer.handle);
}

BOOL local_Upgrade(DWORD level, LPBYTE info) {
  DRIVER_UPGRADE_INFO_1 record{};
  if (level == 1 && info) std::memcpy(&record, info, sizeof record);
  UiPrinter printer;
  if (level != 1 || !info || !printer.open(record.pPrinterName, PRINTER_ALL_ACCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UiSession session(ddm_OpenSession(printer.handle));
  local_EnsurePrnId(printer.handle);
  if (!session.session) return FALSE;
  ui_RegisterForms(printer.handle, session.session);
  return upg_UpgradePrinterData(printer.handle, session.session, TRUE) ? TRUE : FALSE;
}

}  // namespace

// DrvPrinterEvent: PRINTER_EVENT_ADD_CONNECTION writes the user-mode
// driver value; PRINTER_EVENT_INITIALIZE also gives the printer its
// identifier, its stored settings in the current layout and the model's
// forms. Other events, and a printer that cannot be opened with full
// access, do nothing. Always TRUE.
DRV_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, int event, DWORD /*flags*/, LPARAM /*lParam*/) {
  trc_In(u"DrvPrinterEvent");
  if (event == PRINTER_EVENT_ADD_CONNECTION) local_AddConnection(printerName);
  if (event == PRINTER_EVENT_INITIALIZE) local_Initialize(printerName);
  trc_Out(u"DrvPrinterEvent");
  return TRUE;
}

// DrvUpgradePrinter: level 1 with a DRIVER_UPGRADE_INFO_1 names the
// printer: its identifier, forms and stored settings are brought up to
// date. Returns TRUE when the settings were written; FALSE for another
// level, no record or a printer that cannot be opened with full access
// (ERROR_INVALID_PARAMETER), or without its settings database.
DRV_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  trc_In(u"DrvUpgradePrinter");
  const BOOL result = local_Upgrade(level, info);
  trc_Out(u"DrvUpgradePrinter RetValue = %d", result);
  return result;
}

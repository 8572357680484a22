// The scope guards of the module's entry points and the printer's settings
// they start from.
#include "common/convert.h"
#include "common/devmode.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "ui.h"

// Closes the handle held before, so one object can be opened again without leaking; a null name
// just leaves it closed. Zero access passes no defaults and leaves the rights to the spooler,
// while a value such as PRINTER_ALL_ACCESS is asked for explicitly.
bool UiPrinter::open(const WCHAR* name, ACCESS_MASK access) {
  if (handle) ClosePrinter(handle);
  handle = nullptr;
  if (!name) return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  return OpenPrinterW(const_cast<LPWSTR>(name), &handle, access ? &defaults : nullptr) && handle;
}

UiSession::~UiSession() {
  if (session) ddm_CloseSession(session);
}

UiSettings::UiSettings()
    : devmode(dm_AllocDevmode(DM_KIND_FULL)),
      printerData(static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, SPL_PRINTERDATA_BUFFER_BYTES))) {}

UiSettings::~UiSettings() {
  dm_FreeDevmode(devmode);
  if (printerData) GlobalFree(printerData);
}

int ui_BuildPrinterSettings(HANDLE printer, DdmSession* session, UiSettings* settings) {
  if (!printer || !session || !settings || !settings->ok()) return 0;
  DWORD size = DM_EXCHANGE_BYTES;
  // The returned printer record only signals success here and is freed at once; what the caller
  // keeps is the devmode and printer data that settings owns.
  PRINTER_INFO_2W* info = dm_ConvertForPrinter(printer, session, settings->devmode, &size, nullptr);
  if (!info) return 0;
  cmn_SafeGlobalFree(info);
  return dm_InitFromPrinterData(printer, settings->printerData, session) ? 1 : 0;
}

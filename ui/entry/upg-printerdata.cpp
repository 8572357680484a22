// The upgrade of a printer's stored settings: what an older driver left in
// the printer data is read through the migrations and written back in the
// current layout.
#include <memory>

#include "common/devmode-save.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "ui.h"

namespace {

struct LocalBlockFree {
  void operator()(void* block) const { cmn_SafeGlobalFree(block); }
};
using LocalBlock = std::unique_ptr<BYTE, LocalBlockFree>;

bool local_UpgradeBuffer(HANDLE printer, DdmSession* session) {
  LocalBlock buffer(static_cast<BYTE*>(GlobalAlloc(GPTR, SPL_PRINTERDATA_BUFFER_BYTES)));
  auto* printerData = reinterpret_cast<PrinterDataBuffer*>(buffer.get());
  return printerData && dm_InitFromPrinterData(printer, printerData, session) &&
         dm_SaveSettings(printer, printerData, session, true);
}

// The private settings blob again, with its fax section and payload; the
// defaults when none can be read.
bool local_UpgradeBlob(HANDLE printer, DdmSession* session) {
  LocalBlock nonDev(static_cast<BYTE*>(GlobalAlloc(GPTR, NDEV_BLOCK_BYTES)));
  if (!nonDev) return false;
  BYTE* fax = nullptr;
  BYTE* payload = nullptr;
  DWORD payloadLength = 0;
  if (!ndev_LoadSettings(printer, session, nullptr, NDEV_STORE_PRINTER_DATA, &fax, nonDev.get(), &payload,
                         &payloadLength) &&
      !ndev_GetDefaultNonDevDataFor(session, nonDev.get()))
    return false;
  LocalBlock faxGuard(fax), payloadGuard(payload);
  return ndev_SaveSettings(printer, session, nullptr, NDEV_STORE_PRINTER_DATA, fax,
                           fax ? ndev_GetFaxSectionBytes(fax) : 0, nonDev.get(), payload,
                           payload ? payloadLength : 0) != FALSE;
}

}  // namespace

int upg_UpgradePrinterData(HANDLE printer, DdmSession* session, BOOL full) {
  if (!printer || !session) return 0;
  int result = 1;
  if (full) {
    if (!local_UpgradeBuffer(printer, session)) result = 0;
    if (!local_UpgradeBlob(printer, session)) result = 0;
  }
  spl_InitFontSubTable(printer, 0, &session->main, &session->linked);
  return result;
}

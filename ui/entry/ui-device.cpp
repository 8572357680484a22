// What the device settings of a printer leave in the spooler when its sheet
// closes with OK: the printer part of the user's record, the printer's data
// (unless a newer layout is stored already) and the capabilities the
// directory service publishes.
#include <vector>

#include "common/devmode-save.h"
#include "common/merge.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "ui.h"

namespace {

constexpr const WCHAR* kDsKey = u"DsDriver";
constexpr const WCHAR* kDsDuplex = u"printDuplexSupported";
constexpr const WCHAR* kDsStapling = u"printStaplingSupported";
constexpr DDMID kDuplexUnit = 0x1007;
constexpr DDMID kStapleUnit = 0x1005;
constexpr DDMID kSaddleUnit = 0x1014;
constexpr DDMID kFinisher = 0x140E;
constexpr DDMID kLayoutVersion = 8203;

LONG local_Option(PrinterDataBuffer* printerData, DDMID id) {
  LONG value = 0;
  return dm_GetNumber(id, nullptr, printerData, &value) ? value : 0;
}

bool local_PutFlag(HANDLE printer, const WCHAR* name, BYTE value) {
  return SetPrinterDataExW(printer, kDsKey, name, REG_BINARY, &value, sizeof value) == ERROR_SUCCESS;
}

// Whether the sheet's printer data may replace the stored one: not when
// the stored buffer holds a newer layout than the sheet's.
bool local_SheetIsCurrent(HANDLE printer, PrinterDataBuffer* printerData) {
  std::vector<BYTE> stored(SPL_PRINTERDATA_BUFFER_BYTES, 0);
  void* holder = stored.data();
  DWORD size = SPL_PRINTERDATA_BUFFER_BYTES;
  if (!spl_GetChunkedData(printer, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE)) return true;
  LONG storedVersion = 0, sheetVersion = 0;
  if (!dm_GetNumber(kLayoutVersion, nullptr, reinterpret_cast<PrinterDataBuffer*>(stored.data()), &storedVersion) ||
      !dm_GetNumber(kLayoutVersion, nullptr, printerData, &sheetVersion))
    return true;
  return sheetVersion >= storedVersion;
}

}  // namespace

BOOL ui_PublishDsCapabilities(HANDLE printer, PrinterDataBuffer* printerData) {
  if (!printer || !printerData) return FALSE;
  const BYTE duplex = local_Option(printerData, kDuplexUnit) ? 1 : 0;
  const BYTE stapling = (local_Option(printerData, kStapleUnit) || local_Option(printerData, kSaddleUnit)) &&
                                local_Option(printerData, kFinisher) == 1
                            ? 1
                            : 0;
  const bool duplexWritten = local_PutFlag(printer, kDsDuplex, duplex);
  const bool staplingWritten = local_PutFlag(printer, kDsStapling, stapling);
  return duplexWritten && staplingWritten;
}

int ui_SaveDeviceSettings(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData, BOOL permission) {
  if (!printer || !printerData) return 0;
  PRINTER_INFO_2W* info = nullptr;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed) {
    info = static_cast<PRINTER_INFO_2W*>(GlobalAlloc(GPTR, needed));
    if (info && !GetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed)) {
      GlobalFree(info);
      info = nullptr;
    }
  }
  if (!info) {
    ui_PublishDsCapabilities(printer, printerData);
    return 1;
  }
  // Opened again with full access; without it the sheet's own handle does.
  UiPrinter full;
  HANDLE target = full.open(info->pPrinterName, PRINTER_ALL_ACCESS) ? full.handle : printer;
  GlobalFree(info);
  if (local_SheetIsCurrent(target, printerData)) {
    std::vector<BYTE> record(USR_RECORD_BYTES, 0);
    if (dm_ReadUserSettingFields(target, session, printerData, record.data()))
      usr_SaveUserSettingInfo(target, session, record.data(), USR_PART_KEEP_DOCUMENT);
    dm_SaveSettings(target, printerData, session, permission != FALSE);
    ui_PublishDsCapabilities(target, printerData);
  }
  return 1;
}

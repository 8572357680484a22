// Saving the printer's settings: the PrinterDataBuffer without any user's
// personal fields, and the user-mode driver value.
#include <array>
#include <cstring>

#include "common/devmode-save.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

// The printer's name from PRINTER_INFO_2W; empty when it cannot be read.
std::u16string local_PrinterName(HANDLE printer) {
  void* info = spl_GetPrinterInfo(printer, 2);
  if (info == nullptr) return {};
  PRINTER_INFO_2W copy;
  std::memcpy(&copy, info, sizeof copy);
  std::u16string name = copy.pPrinterName != nullptr ? std::u16string(copy.pPrinterName) : std::u16string();
  cmn_SafeGlobalFree(info);
  return name;
}

// Text kind 2 of the printer's settings database; empty when missing.
std::u16string local_UserModeDriverText(HANDLE printer) {
  DdmSession* session = ddm_OpenSession(printer);
  if (session == nullptr) return {};
  WCHAR* text = nullptr;
  std::u16string out;
  if (ddd_GetTextByKind(&session->main, DM_USER_MODE_DRIVER_TEXT_KIND, &text) == DDD_OK && text != nullptr)
    out = text;
  ddd_FreeMemory(text);
  ddm_CloseSession(session);
  return out;
}

}  // namespace

// dm_SetUserModeDriverData: writes the user-mode driver's name to the printer.
// printer: an open printer. Returns 1 when SetPrinterDataW succeeds, else 0.
BOOL dm_SetUserModeDriverData(HANDLE printer) {
  if (printer == nullptr) return FALSE;
  const std::u16string text = local_UserModeDriverText(printer);
  std::u16string name = local_PrinterName(printer);
  if (text.empty() || name.empty()) return FALSE;
  // The caller's handle may lack the rights to write printer data.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE opened = nullptr;
  if (!OpenPrinterW(name.data(), &opened, &defaults) || opened == nullptr) return FALSE;
  std::u16string value = text;
  const DWORD status = SetPrinterDataW(opened, const_cast<LPWSTR>(DM_USER_MODE_DRIVER_VALUE), REG_SZ,
                                       reinterpret_cast<LPBYTE>(value.data()),
                                       static_cast<DWORD>(value.size() * sizeof(WCHAR)));
  ClosePrinter(opened);
  return status == ERROR_SUCCESS ? TRUE : FALSE;
}

// dm_SaveSettings: the user-mode driver value, then the printer data
// without the user's fields. Returns 1 when the buffer was stored, else 0.
BOOL dm_SaveSettings(HANDLE printer, PrinterDataBuffer* printerData, DdmSession* session, bool withPrinterData) {
  if (printer == nullptr) return FALSE;
  dm_SetUserModeDriverData(printer);
  if (!withPrinterData || printerData == nullptr || session == nullptr) return FALSE;
  std::array<BYTE, USR_RECORD_BYTES> record{};
  if (!dm_ReadUserSettingFields(printer, session, printerData, record.data())) return FALSE;
  if (!usr_GetDefaultUserSettings(printer, record.data())) return FALSE;
  // The defaults go into a copy: the caller's buffer keeps the user's fields
  // on every path, also when a write below fails.
  std::array<BYTE, SPL_PRINTERDATA_BUFFER_BYTES> stored;
  std::memcpy(stored.data(), printerData, stored.size());
  auto* copy = reinterpret_cast<PrinterDataBuffer*>(stored.data());
  // Cleared first: a default text shorter than the user's would otherwise
  // leave the rest of the user's text (a password among them) behind it.
  if (!dm_ClearUserSettingFields(copy) ||
      !dm_WriteUserSettingFields(printer, session, copy, record.data(), DM_USER_FIELDS_ALL)) {
    return FALSE;
  }
  return spl_SetChunkedData(printer, stored.data(), SPL_PRINTERDATA_BUFFER_BYTES, SPL_KIND_PRINTERDATA);
}

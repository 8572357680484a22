// The convert-devmode core behind the spooler's conversion call, the
// printer's converted default devmode and the print check.
#include <cstring>
#include <vector>

#include "common/cfg.h"
#include "common/convert.h"
#include "common/defaults.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

// Mode 4: the defaults with the form name in step, into out.
int local_DriverDefault(const WCHAR* printerName, DdmSession* session, DriverDevmode* out) {
  std::vector<std::byte> devmode(DDM_FULL_DEVMODE_BYTES), printerData(DDM_PRINTERDATA_BYTES);
  auto* dm = reinterpret_cast<DriverDevmode*>(devmode.data());
  auto* pd = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  if (!ddm_BuildDefaults(session, dm, pd, printerName)) return DM_CONVERT_FAILED;
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return DM_CONVERT_FAILED;
  ddm_SyncFormName(session, printer, dm, pd);
  ClosePrinter(printer);
  std::memcpy(out, devmode.data(), CMN_DEVMODE_SIZE);
  dm_SetOwnSizes(out);
  return DM_CONVERT_DEFAULTS;
}

}  // namespace

// dm_ConvertDevModeCore: the conversion of the spooler's call.
// Returns 1, 2, 3, 255, 254 or -2 (see the header).
int dm_ConvertDevModeCore(const WCHAR* printerName, DdmSession* session, const DriverDevmode* in, DriverDevmode* out,
                          DWORD* size, int mode) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return DM_CONVERT_BAD_PARAMETER;
  }
  if (!session) return DM_CONVERT_FAILED;
  if (mode == DM_CONVERT_MIGRATE || mode == DM_CONVERT_DRIVER_DEFAULT) {
    if (*size < CMN_DEVMODE_SIZE) {
      *size = CMN_DEVMODE_SIZE;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return DM_CONVERT_TOO_SMALL;
    }
    *size = CMN_DEVMODE_SIZE;
  }
  if (mode == DM_CONVERT_MIGRATE) {
    if (!in || !out) return DM_CONVERT_FAILED;
    switch (dm_MigrateDevmode(in, out, printerName, session)) {
      case DM_MIGRATE_UPGRADED: return DM_CONVERTED;
      case DM_MIGRATE_COPIED: return DM_CONVERT_COPIED;
      case DM_MIGRATE_DEFAULTS: return DM_CONVERT_DEFAULTS;
      default: return DM_CONVERT_FAILED;
    }
  }
  if (mode == DM_CONVERT_DRIVER_DEFAULT && out) return local_DriverDefault(printerName, session, out);
  return DM_CONVERT_FAILED;
}

// dm_ConvertForPrinter: the printer's record with its devmode converted.
// Returns the record (the caller frees it) or null.
PRINTER_INFO_2W* dm_ConvertForPrinter(HANDLE printer, DdmSession* session, DriverDevmode* out, DWORD* size,
                                      LONG* converted) {
  if (converted) *converted = 0;
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info) return nullptr;
  const int code = dm_ConvertDevModeCore(info->pPrinterName, session, reinterpret_cast<const DriverDevmode*>(info->pDevMode),
                                         out, size, DM_CONVERT_MIGRATE);
  if (code < DM_CONVERTED || code > DM_CONVERT_DEFAULTS) {
    cmn_SafeGlobalFree(info);
    return nullptr;
  }
  if (converted) *converted = 1;
  if (session->rules) dep_ApplyRules(session->rules, out, nullptr, 1);
  info->pDevMode = reinterpret_cast<LPDEVMODEW>(out);
  return info;
}

// dm_QueryPrintCheck: the version marks of a devmode checked.
// Returns 1 when 2, 4, 5 and 258 are valid, else 0.
BOOL dm_QueryPrintCheck(const DriverDevmode* devmode) {
  if (!devmode) return FALSE;
  std::vector<std::byte> copy(DDM_FULL_DEVMODE_BYTES);
  dm_CopyOutsideDevmode(devmode, copy);
  auto* dm = reinterpret_cast<DriverDevmode*>(copy.data());
  for (DDMID id : {DDMID{2}, DDMID{4}, DDMID{5}, DDMID{258}}) {
    if (!ddm_ValidateItem(nullptr, id, dm, nullptr, ITEM_OP_VALIDATE)) return FALSE;
  }
  return TRUE;
}

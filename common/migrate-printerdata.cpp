// The printer's PrinterDataBuffer: filled at module start from the stored
// "PrinterData" with the user's own settings, brought up from older layouts,
// or built from the defaults.
#include <cstring>
#include <vector>

#include "common/cfg.h"
#include "common/defaults.h"
#include "common/devmode-save.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/trace.h"
#include "common/usr.h"
#include "platform/platform.h"

namespace {

using Buffer = std::vector<std::byte>;

constexpr DDMID kHeaderVersion = 0x1411;
constexpr DDMID kBufferBytes = 0x200A;
constexpr DDMID kDriverVersion = 0x200B;
constexpr DDMID kLayoutVersion = 0x200C;
constexpr DDMID kSheetsPerBooklet = 5158;
constexpr DDMID kCustomWidth = 5889;
constexpr DDMID kCustomLength = 5909;
constexpr DDMID kCustomName = 5929;

// The stored driver version of the current layout.
constexpr WORD kCurrentDriverVersion = 8546;
// Layouts from 0x5000 on are upgraded directly; 0x4006 and 0x4007 are
// stepped up to 0x5000 first.
constexpr WORD kUpgradeFirst = 0x5000;
constexpr WORD kStepUpFirst = 0x4006;
// The stepped-up layout keeps this many leading bytes, followed by ten
// custom papers {width, length, 30-byte name}.
constexpr size_t kStepUpLeadBytes = 1608;
constexpr size_t kStepUpPaperBytes = 34;
constexpr int kStepUpPapers = 10;

PrinterDataBuffer* local_Pd(Buffer& b) { return reinterpret_cast<PrinterDataBuffer*>(b.data()); }

WORD local_Word(Buffer& b, DDMID id, bool* ok) {
  LONG v = 0;
  if (!dm_GetNumber(id, nullptr, local_Pd(b), &v)) *ok = false;
  return static_cast<WORD>(v);
}

// Stepped-up 0x4006/0x4007 data: the defaults with the old leading bytes
// and the ten custom papers of the old layout.
bool local_StepUp(const Buffer& stored, Buffer& out) {
  std::memcpy(out.data(), stored.data(), kStepUpLeadBytes);
  auto* pd = local_Pd(out);
  const std::span<const std::byte> old(stored);
  for (int i = 0; i < kStepUpPapers; ++i) {
    const size_t at = kStepUpLeadBytes + kStepUpPaperBytes * static_cast<size_t>(i);
    WCHAR name[16] = {};
    for (size_t c = 0; c < 15; ++c) name[c] = static_cast<WCHAR>(usr_GetLe(old, at + 4 + 2 * c, 2));
    const WCHAR* text = name;
    const DWORD bytes = static_cast<DWORD>((cmn_WideLengthMax(name, 15) + 1) * sizeof(WCHAR));
    if (!dm_SetNumber(static_cast<DDMID>(kCustomWidth + i), nullptr, pd, static_cast<LONG>(usr_GetLe(old, at, 2))) ||
        !dm_SetNumber(static_cast<DDMID>(kCustomLength + i), nullptr, pd,
                      static_cast<LONG>(usr_GetLe(old, at + 2, 2))) ||
        fmap_SetValue(static_cast<DDMID>(kCustomName + i), nullptr, pd, CMN_TYPE_WSTR, bytes, &text) != 0)
      return false;
  }
  return true;
}

// The printer opened again by its own name with full access, when that
// works; the caller's handle otherwise, remembering a refused access.
struct OwnPrinter {
  HANDLE handle = nullptr;
  bool opened = false;
  bool denied = false;
  explicit OwnPrinter(HANDLE printer) {
    handle = printer;
    auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
    if (!info) return;
    HANDLE own = nullptr;
    // Full access: a new PRNID is written into the printer's data.
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (info->pPrinterName && OpenPrinterW(info->pPrinterName, &own, &full)) {
      handle = own;
      opened = true;
    } else {
      denied = GetLastError() == ERROR_ACCESS_DENIED;
    }
    cmn_SafeGlobalFree(info);
  }
  ~OwnPrinter() {
    if (opened) ClosePrinter(handle);
  }
  OwnPrinter(const OwnPrinter&) = delete;
  OwnPrinter& operator=(const OwnPrinter&) = delete;
};

// The user's own settings into the work buffer (best effort: the printer's
// settings stay usable without them).
void local_TakeUserSettings(HANDLE printer, DdmSession* session, bool denied, WORD layout, Buffer& work) {
  std::vector<BYTE> record(USR_RECORD_BYTES);
  BYTE id[USR_PRNID_BYTES] = {};
  const bool hasId = usr_GetPrnId(printer, id) != 0;
  bool load = true;
  if (layout > 0x4004) {
    if (!hasId && !denied && !(usr_CreatePrnId(printer, id) && usr_SetPrnId(printer, id)))
      trc_Print(u"dm_InitFromPrinterData: no PRNID made");
  } else if (!(hasId && usr_HasUserSettings(printer, session))) {
    load = false;
  }
  if (load) {
    usr_LoadUserSettingInfo(printer, session, record.data(), USR_PART_ALL);
    if (!dm_WriteUserSettingFields(printer, session, local_Pd(work), record.data(), DM_USER_FIELDS_ALL))
      trc_Print(u"dm_InitFromPrinterData: user settings not taken");
    return;
  }
  if (!dm_ReadUserSettingFields(printer, session, local_Pd(work), record.data()) ||
      !usr_SaveUserSettingInfo(printer, session, record.data(), USR_PART_ALL))
    trc_Print(u"dm_InitFromPrinterData: user settings not saved");
}

void local_ApplyRules(DdmSession* session, PrinterDataBuffer* out) {
  if (session->rules) dep_ApplyRules(session->rules, nullptr, out, 1);
}

}  // namespace

// dm_MigratePrinterData: stored printer data brought to the current layout.
// Returns 1 copied, 0 upgraded, 2 defaults, -1 failure.
int dm_MigratePrinterData(const PrinterDataBuffer* stored, DWORD storedBytes, PrinterDataBuffer* destination,
                          DdmSession* session) {
  if (!stored || !destination || !session) return DM_MIGRATE_FAILED;
  Buffer defaults(DDM_PRINTERDATA_BYTES);
  if (!ddm_BuildDefaults(session, nullptr, local_Pd(defaults), DM_DUMMY_PRINTER_NAME)) return DM_MIGRATE_FAILED;
  const size_t n = storedBytes < DDM_PRINTERDATA_BYTES ? storedBytes : DDM_PRINTERDATA_BYTES;
  Buffer old(DDM_PRINTERDATA_BYTES);
  std::memcpy(old.data(), stored, n);
  bool ok = true;
  const WORD header = local_Word(old, kHeaderVersion, &ok);
  const WORD driver = local_Word(old, kDriverVersion, &ok);
  const WORD layout = local_Word(old, kLayoutVersion, &ok);
  const WORD curHeader = local_Word(defaults, kHeaderVersion, &ok);
  const WORD curDriver = local_Word(defaults, kDriverVersion, &ok);
  const WORD curLayout = local_Word(defaults, kLayoutVersion, &ok);
  int result = DM_MIGRATE_DEFAULTS;
  Buffer out = defaults;
  if (ok) {
    const bool sameHeader = header == curHeader || layout < 0x4003 || (layout == 0x4005 && curHeader == 115);
    if (!sameHeader || driver > curDriver) {
      result = DM_MIGRATE_DEFAULTS;
    } else if (driver == curDriver) {
      if (layout == curLayout) {
        out = old;
        result = DM_MIGRATE_COPIED;
      }
    } else if (layout >= kStepUpFirst) {
      Buffer source = old;
      bool stepOk = true;
      if (layout < kUpgradeFirst) {
        source = defaults;
        stepOk = local_StepUp(old, source);
      }
      // The stored bytes over the defaults, then the current stamps.
      if (stepOk) {
        std::memcpy(out.data(), source.data(), layout < kUpgradeFirst ? DDM_PRINTERDATA_BYTES : n);
        auto* pd = local_Pd(out);
        auto* def = local_Pd(defaults);
        stepOk = dm_CopySetting(kDriverVersion, nullptr, def, kDriverVersion, nullptr, pd) &&
                 dm_CopySetting(kLayoutVersion, nullptr, def, kLayoutVersion, nullptr, pd) &&
                 dm_CopySetting(kBufferBytes, nullptr, def, kBufferBytes, nullptr, pd);
        if (stepOk && layout == 0x5002) {
          LONG now = 0, fresh = 0;
          stepOk = dm_GetNumber(kSheetsPerBooklet, nullptr, pd, &now) &&
                   dm_GetNumber(kSheetsPerBooklet, nullptr, def, &fresh) &&
                   (now == fresh || dm_SetNumber(kSheetsPerBooklet, nullptr, pd, fresh));
        }
      }
      if (stepOk) {
        result = DM_MIGRATE_UPGRADED;
      } else {
        out = defaults;
        trc_Print(u"dm_MigratePrinterData: upgrade failed, defaults taken");
      }
    } else {
      // Older layouts kept their custom papers at places this driver no
      // longer knows; their data is replaced.
      trc_Print(u"dm_MigratePrinterData: layout %d replaced by defaults", layout);
    }
  }
  std::memcpy(destination, out.data(), DDM_PRINTERDATA_BYTES);
  return result;
}

// dm_InitFromPrinterData: the printer's PrinterDataBuffer into out.
// Returns 1, or 0 when not even defaults can be built.
BOOL dm_InitFromPrinterData(HANDLE printer, PrinterDataBuffer* out, DdmSession* session) {
  if (!out || !session) return FALSE;
  Buffer work(DDM_PRINTERDATA_BYTES);
  DWORD size = DDM_PRINTERDATA_BYTES;
  void* holder = work.data();
  LONG layout = 0;
  if (printer && spl_GetChunkedData(printer, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE) &&
      dm_GetNumber(kLayoutVersion, nullptr, local_Pd(work), &layout)) {
    bool taken = false;
    {
      OwnPrinter own(printer);
      local_TakeUserSettings(own.handle, session, own.denied, static_cast<WORD>(layout), work);
    }
    LONG driver = 0;
    if (dm_GetNumber(kDriverVersion, nullptr, local_Pd(work), &driver) && driver == kCurrentDriverVersion) {
      std::memcpy(out, work.data(), DDM_PRINTERDATA_BYTES);
      taken = true;
    } else {
      taken = dm_MigratePrinterData(local_Pd(work), size, out, session) != DM_MIGRATE_FAILED;
    }
    if (taken) {
      local_ApplyRules(session, out);
      return TRUE;
    }
  }
  Buffer devmode(DDM_FULL_DEVMODE_BYTES);
  if (!ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()), out, DM_DUMMY_PRINTER_NAME))
    return FALSE;
  local_ApplyRules(session, out);
  return TRUE;
}

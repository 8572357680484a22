// The devmode migration: a devmode from a document, a favourite or the
// spooler brought to the current layout by copying, upgrading, stepping up
// an old layout, or replacing it by the defaults.
#include <cstring>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/session.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/platform.h"

namespace {

using Buffer = std::vector<std::byte>;

DriverDevmode* local_Dm(Buffer& b) { return reinterpret_cast<DriverDevmode*>(b.data()); }

// The printer of a name, opened for reading its data; null when it cannot be.
struct PrinterByName {
  HANDLE handle = nullptr;
  explicit PrinterByName(const WCHAR* name) {
    if (name && !OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) handle = nullptr;
  }
  ~PrinterByName() {
    if (handle) ClosePrinter(handle);
  }
  PrinterByName(const PrinterByName&) = delete;
  PrinterByName& operator=(const PrinterByName&) = delete;
};

// A default as a number; false when the database gives none.
bool local_DefaultNumber(DdmSession* session, DDMID id, LONG* out) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  *out = 0;
  if (ddm_GetDefaultById(session, id, &type, &size, &value) != 1) return false;
  bool ok = type != CMN_TYPE_WSTR && type != CMN_TYPE_LOGFONT;
  if (ok) *out = val_GetInt(type, &value);
  ddm_FreeDefault(id, &value, type);
  return ok;
}

// The versions the decision compares.
struct Versions {
  LONG size = 0;
  LONG specVersion = 0;
  LONG driverExtra = 0;
  WORD layout = 0;  // 257
  WORD driver = 0;  // 258
};

bool local_SourceVersions(DriverDevmode* source, Versions* v, const WCHAR** model) {
  LONG layout = 0, driver = 0;
  if (!dm_GetNumber(4, source, nullptr, &v->size) || !dm_GetNumber(2, source, nullptr, &v->specVersion) ||
      !dm_GetNumber(5, source, nullptr, &v->driverExtra))
    return false;
  if (v->driverExtra < DM_MIN_PRIVATE_BYTES) return false;
  if (!dm_GetNumber(257, source, nullptr, &layout) || !dm_GetNumber(258, source, nullptr, &driver)) return false;
  v->layout = static_cast<WORD>(layout);
  v->driver = static_cast<WORD>(driver);
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(259, source, nullptr, &type, &size, raw) != 0 || type != CMN_TYPE_WSTR) return false;
  std::memcpy(model, raw, sizeof *model);
  return *model != nullptr;
}

enum class Case { Copy, Upgrade, StepUp, Defaults };

Case local_Decide(DdmSession* session, DriverDevmode* source) {
  Versions src;
  const WCHAR* srcModel = nullptr;
  if (!local_SourceVersions(source, &src, &srcModel)) return Case::Defaults;
  LONG size = 0, specVersion = 0, extra = 0, layout = 0, driver = 0;
  if (!local_DefaultNumber(session, 4, &size) || !local_DefaultNumber(session, 2, &specVersion) ||
      !local_DefaultNumber(session, 5, &extra) || !local_DefaultNumber(session, 257, &layout) ||
      !local_DefaultNumber(session, 258, &driver))
    return Case::Defaults;
  SHORT status = 0;
  WCHAR* model = ddm_GetModelName(session, &status);
  if (!model) return Case::Defaults;
  const bool sameModel = _wcsnicmp(model, srcModel, 32) == 0;
  ddd_FreeMemory(model);
  const WORD curDriver = static_cast<WORD>(driver);
  if (src.size != size || src.specVersion != specVersion || !sameModel || src.driver > curDriver) return Case::Defaults;
  // A copy takes the whole private part of today's layout: one cut short
  // (a damaged or truncated devmode) would leave its settings zero.
  if (src.driver == curDriver)
    return src.layout == static_cast<WORD>(layout) && src.driverExtra >= extra ? Case::Copy : Case::Defaults;
  return src.layout >= DM_LAYOUT_UPGRADE_FIRST ? Case::Upgrade : Case::StepUp;
}

// Both 1 -> 3, only the first -> 1, only the second -> 2, neither -> 0.
bool local_PairToByte(DriverDevmode* dm, DDMID target, DDMID first, DDMID second) {
  LONG a = 0, b = 0;
  if (!dm_GetNumber(first, dm, nullptr, &a) || !dm_GetNumber(second, dm, nullptr, &b)) return false;
  return dm_SetNumber(target, dm, nullptr, (a == 1 ? 1 : 0) | (b == 1 ? 2 : 0)) != 0;
}

// Printer-level settings the devmode carries a copy of.
struct PrinterPair {
  DDMID printerDataId;
  DDMID devmodeId;
};
constexpr PrinterPair kPrinterPairs[] = {
    {0x1613, 0x01C8}, {0x1614, 0x01C9}, {0x1611, 0x0534}, {0x1610, 0x0535}, {0x1612, 0x0536},
};

// The upgrade of a source of the given layout over fresh defaults; work
// (5456 bytes) receives the result. False when any step fails.
bool local_Upgrade(DdmSession* session, HANDLE printer, DriverDevmode* source,
                   WORD sourceLayout, const Buffer& defaults, Buffer& work) {
  auto* dm = local_Dm(work);
  std::memset(work.data(), 0, work.size());
  std::memcpy(work.data(), defaults.data(), CMN_DEVMODE_SIZE);
  auto* def = reinterpret_cast<DriverDevmode*>(const_cast<std::byte*>(defaults.data()));
  LONG srcSize = 0, srcExtra = 0, defSize = 0, defExtra = 0;
  if (!dm_GetNumber(4, source, nullptr, &srcSize) || !dm_GetNumber(5, source, nullptr, &srcExtra) ||
      !dm_GetNumber(4, def, nullptr, &defSize) || !dm_GetNumber(5, def, nullptr, &defExtra))
    return false;
  // The source copy and the work buffer both hold 5456 bytes.
  const auto* src = reinterpret_cast<const std::byte*>(source);
  const size_t publicBytes = static_cast<size_t>(srcSize < defSize ? srcSize : defSize);
  const size_t privateBytes = static_cast<size_t>(srcExtra < defExtra ? srcExtra : defExtra);
  if (publicBytes > CMN_DEVMODE_SIZE || static_cast<size_t>(defSize) + privateBytes > CMN_DEVMODE_SIZE ||
      static_cast<size_t>(srcSize) + privateBytes > DDM_FULL_DEVMODE_BYTES)
    return false;
  std::memcpy(work.data(), src, publicBytes);
  std::memcpy(work.data() + defSize, src + srcSize, privateBytes);
  for (DDMID id : {DDMID{4}, DDMID{5}, DDMID{257}, DDMID{258}}) {
    if (!dm_CopySetting(id, def, nullptr, id, dm, nullptr)) return false;
  }
  WORD type = 0;
  DWORD size = 0;
  DdmValue header{};
  if (ddm_GetDefaultById(session, 5137, &type, &size, &header) == 1) {
    const LONG headerClass = val_GetInt(type, &header) & ~0xF;
    ddm_FreeDefault(5137, &header, type);
    if (headerClass == 0x20 && !dm_CopySetting(271, def, nullptr, 271, dm, nullptr)) return false;
  }
  LONG halftone = 0;
  if (!dm_GetNumber(350, source, nullptr, &halftone)) return false;
  if (halftone == 0 && !dm_CopySetting(350, def, nullptr, 350, dm, nullptr)) return false;
  if (sourceLayout <= 0x5004) {
    if (!local_PairToByte(dm, 454, 1308, 1311) || !local_PairToByte(dm, 455, 1306, 1309)) return false;
  }
  Buffer printerData(DDM_PRINTERDATA_BYTES);
  auto* pd = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  if (!dm_InitFromPrinterData(printer, pd, session)) return false;
  for (const PrinterPair& p : kPrinterPairs) {
    if (!dm_CopySetting(p.printerDataId, nullptr, pd, p.devmodeId, dm, nullptr)) return false;
  }
  return true;
}

}  // namespace

// dm_MigrateDevmode: source brought to the current layout in destination.
// Returns 1 copied, 0 upgraded, 2 defaults, -1 failure.
int dm_MigrateDevmode(const DriverDevmode* source, DriverDevmode* destination, const WCHAR* printerName,
                      DdmSession* session) {
  if (!source || !destination || !session) return DM_MIGRATE_FAILED;
  // Old layouts reach past the 1568 bytes of today's devmode.
  Buffer copy(DDM_FULL_DEVMODE_BYTES);
  const size_t copied = dm_CopyOutsideDevmode(source, copy);
  DriverDevmode* from = local_Dm(copy);
  const Case which = local_Decide(session, from);
  if (which == Case::Copy) {
    // A source may claim a longer private part than the 1568 bytes copied.
    std::memcpy(destination, copy.data(), CMN_DEVMODE_SIZE);
    dm_SetOwnSizes(destination);
    return DM_MIGRATE_COPIED;
  }
  Buffer defaults(DDM_FULL_DEVMODE_BYTES);
  if (!ddm_BuildDefaults(session, local_Dm(defaults), nullptr, printerName)) {
    trc_Print(u"dm_MigrateDevmode: no defaults");
    return DM_MIGRATE_FAILED;
  }
  if (which != Case::Defaults) {
    PrinterByName printer(printerName);
    Buffer work(DDM_FULL_DEVMODE_BYTES);
    bool ok = true;
    DriverDevmode* upgradeSource = from;
    WORD layout = 0;
    Buffer stepped;
    if (which == Case::StepUp) {
      stepped.assign(DDM_FULL_DEVMODE_BYTES, std::byte{0});
      ok = dm_StepUpOldDevmode(session, printer.handle, printerName,
                               std::span<const std::byte>(copy.data(), copied), stepped) != 0;
      upgradeSource = local_Dm(stepped);
      layout = DM_LAYOUT_UPGRADE_FIRST;
    } else {
      LONG v = 0;
      ok = dm_GetNumber(257, from, nullptr, &v) != 0;
      layout = static_cast<WORD>(v);
    }
    if (ok && local_Upgrade(session, printer.handle, upgradeSource, layout, defaults, work)) {
      std::memcpy(destination, work.data(), CMN_DEVMODE_SIZE);
      dm_SetOwnSizes(destination);
      return DM_MIGRATE_UPGRADED;
    }
    trc_Print(u"dm_MigrateDevmode: upgrade failed, defaults taken");
  }
  std::memcpy(destination, defaults.data(), CMN_DEVMODE_SIZE);
  dm_SetOwnSizes(destination);
  return DM_MIGRATE_DEFAULTS;
}

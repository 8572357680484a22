// The step-up of a devmode of an older layout: defaults, the layout's item
// tables, then the per-version conversions of settings whose meaning or
// place changed, and the rebuilt NonDevBlock kept as the printer's private
// blob.
#include <cstring>
#include <vector>

#include "common/defaults.h"
#include "common/devmode-old.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/trace.h"

namespace {

// Old fields, read bound-checked: bytes outside the source read as 0.
DWORD local_Old(std::span<const std::byte> source, size_t offset, size_t width) {
  if (offset > source.size() || source.size() - offset < width) return 0;
  DWORD v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<DWORD>(source[offset + i]) << (8 * i);
  return v;
}
WORD local_OldWord(std::span<const std::byte> source, size_t offset) {
  return static_cast<WORD>(local_Old(source, offset, 2));
}

// To the nearest multiple of 10.
LONG local_Round10(WORD value) { return (static_cast<LONG>(value) + 5) / 10 * 10; }

// The settings database's header version (5137) with its low four bits cleared.
LONG local_HeaderClass(DdmSession* session) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (ddm_GetDefaultById(session, 5137, &type, &size, &value) != 1) return -1;
  LONG v = val_GetInt(type, &value);
  ddm_FreeDefault(5137, &value, type);
  return v & ~0xF;
}

// Old paper-type codes to the current ones; -1 leaves the setting as it is.
LONG local_MapMediaCode(WORD old) {
  if (old >= 2 && old <= 11) return old + 1;
  if (old == 12) return 1;
  if (old == 15) return 2;
  return -1;
}

bool local_Set(DriverDevmode* devmode, DDMID id, LONG value) {
  if (dm_SetNumber(id, devmode, nullptr, value)) return true;
  trc_Print(u"step-up: DDMID %d not written", id);
  return false;
}

// A setting back to what a defaults run gives it (also 0 for a setting
// without a default), taken from the defaults when the caller has them.
bool local_Reset(DdmSession* session, DriverDevmode* devmode, DDMID id, DriverDevmode* defaults) {
  if (defaults) return dm_CopySetting(id, defaults, nullptr, id, devmode, nullptr) != 0;
  return ddm_ResetToDefault(session, devmode, id, nullptr) != 0;
}

// Family A only (layouts 0x0100-0x4007).
bool local_FamilyA(DdmSession* session, std::span<const std::byte> src, WORD v, DriverDevmode* dst,
                   DriverDevmode* def) {
  if (v == 0x0100) {
    const WORD quality = local_OldWord(src, 308);
    const LONG mode = quality == 0 ? 1 : quality <= 2 ? 2 : quality <= 6 ? 4 : 1;
    if (!local_Set(dst, 295, mode)) return false;
    if (local_OldWord(src, 342) == 2 && !local_Set(dst, 270, 0)) return false;
  }
  if (v == 0x2000) {
    const WORD old = local_OldWord(src, 1014);
    if (!local_Set(dst, 296, old != 0 ? old : 514) || !local_Set(dst, 321, old != 0 ? 1 : 0)) return false;
  }
  if (v <= 0x3002) {
    if (!local_Set(dst, 268, local_Round10(local_OldWord(src, 324))) ||
        !local_Set(dst, 269, local_Round10(local_OldWord(src, 326))))
      return false;
    if (v >= 0x3000 && !local_Set(dst, 324, local_Round10(local_OldWord(src, 1364)))) return false;
    if (!local_Set(dst, 331, local_OldWord(src, 316) != 0 ? 1 : 0) || !local_Set(dst, 291, 0)) return false;
    WORD dither = local_OldWord(src, 346);
    if (dither == 3 || dither == 5) dither = 0;
    if (!local_Set(dst, 390, dither)) return false;
    const WORD resolution = local_OldWord(src, 344);
    if (resolution == 1) {
      if (!local_Set(dst, 348, 150)) return false;
    } else if (resolution == 8) {
      if (!local_Set(dst, 348, 200)) return false;
    } else {
      trc_Print(u"step-up: old resolution code %d", resolution);
      return false;
    }
  }
  if (v >= 0x4000 && v <= 0x4003 && local_OldWord(src, 88) == 263 && !local_Set(dst, 13, 15)) return false;
  if (v <= 0x4004 && !local_Set(dst, 18, local_OldWord(src, 304) != 0 ? 1 : 0)) return false;
  if (v >= 0x4000 && v <= 0x4002) {
    WORD mode = local_OldWord(src, 342);
    if (mode == 3) mode = 0;
    if (!local_Set(dst, 270, mode) || !local_Set(dst, 1289, 0)) return false;
  }
  if (v <= 0x4006 && !local_Reset(session, dst, 1324, def)) return false;
  if (v < 0x4000 || v == 0x4003) {
    if (!local_Reset(session, dst, 13, def)) return false;
    if (local_OldWord(src, 310) == 258 && !local_Reset(session, dst, 265, def)) return false;
  }
  if (local_HeaderClass(session) == 0x10 && !local_Reset(session, dst, 1302, def)) return false;
  return true;
}

// The list of both families; family A reads its old fields at the first
// offset, family B at the second.
bool local_BothFamilies(std::span<const std::byte> src, WORD v, bool familyA, DriverDevmode* dst) {
  if (v <= 0x5000 && !local_Set(dst, 3, v)) return false;
  if (v < 0x5002) {
    const bool on = familyA ? local_Old(src, 1348, 1) != 0 : (local_Old(src, 288, 4) & 0x200) != 0;
    if (!local_Set(dst, 446, on ? 2 : 0)) return false;
  }
  if (v <= 0x5001) {
    if (local_OldWord(src, familyA ? 1352 : 1203) > 20 && !local_Set(dst, 323, 20)) return false;
    const LONG media = local_MapMediaCode(local_OldWord(src, familyA ? 312 : 304));
    if (media >= 0 && !local_Set(dst, 444, media)) return false;
  }
  return true;
}

}  // namespace

// dm_ApplyOldConversions: the per-version conversions of a stepped-up
// devmode. Returns 1, or 0 at the first failure.
BOOL dm_ApplyOldConversions(DdmSession* session, std::span<const std::byte> source, DriverDevmode* destination,
                            DriverDevmode* defaults) {
  if (!destination) return FALSE;
  const WORD v = local_OldWord(source, 220);
  const bool familyA = v >= DM_OLD_FAMILY_A_FIRST && v <= DM_OLD_FAMILY_A_LAST;
  const bool familyB = v >= DM_OLD_FAMILY_B_FIRST && v <= DM_OLD_FAMILY_B_LAST;
  if (!familyA && !familyB) return FALSE;
  if (familyA && !local_FamilyA(session, source, v, destination, defaults)) return FALSE;
  return local_BothFamilies(source, v, familyA, destination) ? TRUE : FALSE;
}

// dm_StepUpOldDevmode: an old-layout devmode rebuilt into a current one.
// destination: 5456 bytes. Returns 1, or 0.
BOOL dm_StepUpOldDevmode(DdmSession* session, HANDLE printer, const WCHAR* printerName,
                         std::span<const std::byte> source, std::span<std::byte> destination) {
  if (!session || destination.size() < DM_OLD_DESTINATION_BYTES) return FALSE;
  auto* dst = reinterpret_cast<DriverDevmode*>(destination.data());
  std::vector<std::byte> defaults(DM_OLD_DESTINATION_BYTES);
  auto* def = reinterpret_cast<DriverDevmode*>(defaults.data());
  if (!ddm_BuildDefaults(session, def, nullptr, printerName)) return FALSE;
  std::memcpy(destination.data(), defaults.data(), DM_OLD_DESTINATION_BYTES);
  if (!dm_ApplyOldLayoutTables(source, destination)) return FALSE;
  if (!dm_ApplyOldConversions(session, source, dst, def)) return FALSE;
  if (printer &&
      !ndev_SaveSettings(printer, session, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, 0,
                         reinterpret_cast<const BYTE*>(destination.data()) + CMN_DEVMODE_SIZE, nullptr, 0)) {
    trc_Print(u"step-up: private blob not saved");
    return FALSE;
  }
  return TRUE;
}

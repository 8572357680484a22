// Apply-time fix-ups: the settings that live both in a public devmode field
// and in a private setting, kept in step, and the number helpers they share
// with the merge and the migration.
#include <cstring>

#include "common/fmap.h"
#include "common/merge.h"
#include "common/values.h"

namespace {

bool local_IsNumberType(WORD type) {
  return (type >= CMN_TYPE_FLAGS && type <= CMN_TYPE_DWORD) || type == CMN_TYPE_BYTE || type == CMN_TYPE_LONG;
}

// Sets or clears bits of dmFields.
BOOL local_SetFieldBits(DriverDevmode* devmode, DWORD bits, bool on) {
  LONG fields = 0;
  if (!dm_GetNumber(6, devmode, nullptr, &fields)) return FALSE;
  DWORD value = static_cast<DWORD>(fields);
  value = on ? (value | bits) : (value & ~bits);
  return dm_SetNumber(6, devmode, nullptr, static_cast<LONG>(value));
}

// Bits set or cleared by a flag setting that must equal 1.
BOOL local_SyncFieldsByFlag(DriverDevmode* devmode, DDMID flagId, DWORD bits) {
  LONG flag = 0;
  if (!dm_GetNumber(flagId, devmode, nullptr, &flag)) return FALSE;
  return local_SetFieldBits(devmode, bits, flag == 1);
}

// Whether any of the settings holds a value other than 0; false on a failed read.
bool local_AnySet(DriverDevmode* devmode, PrinterDataBuffer* printerData, const DDMID* ids, size_t n, bool* any) {
  *any = false;
  for (size_t i = 0; i < n; ++i) {
    LONG v = 0;
    if (!dm_GetNumber(ids[i], devmode, printerData, &v)) return false;
    if (v != 0) *any = true;
  }
  return true;
}

}  // namespace

// dm_CopyOutsideDevmode: a zero-filled copy of at most dmSize +
// dmDriverExtra bytes. copy: the caller's buffer. Returns bytes copied.
size_t dm_CopyOutsideDevmode(const DriverDevmode* source, std::span<std::byte> copy) {
  if (copy.empty()) return 0;
  std::memset(copy.data(), 0, copy.size());
  if (!source) return 0;
  const auto* bytes = reinterpret_cast<const BYTE*>(source);
  const size_t size = static_cast<size_t>(bytes[68]) | (static_cast<size_t>(bytes[69]) << 8);
  const size_t extra = static_cast<size_t>(bytes[70]) | (static_cast<size_t>(bytes[71]) << 8);
  // The size words themselves are read in any case: a devmode has them.
  size_t n = size + extra;
  if (n < 72) n = 72;
  if (n > copy.size()) n = copy.size();
  std::memcpy(copy.data(), bytes, n);
  return n;
}

// dm_SetOwnSizes: the driver's own dmSize and dmDriverExtra.
// No result.
void dm_SetOwnSizes(DriverDevmode* devmode) {
  if (!devmode) return;
  auto* bytes = reinterpret_cast<BYTE*>(devmode);
  bytes[68] = static_cast<BYTE>(DM_PUBLIC_BYTES & 0xFF);
  bytes[69] = static_cast<BYTE>(DM_PUBLIC_BYTES >> 8);
  bytes[70] = static_cast<BYTE>(DM_PRIVATE_BYTES & 0xFF);
  bytes[71] = static_cast<BYTE>(DM_PRIVATE_BYTES >> 8);
}

// dm_GetNumber: a numeric setting as a number.
// Returns 1, or 0 (*out 0) for a failed read or a text or font.
BOOL dm_GetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG* out) {
  if (!out) return FALSE;
  *out = 0;
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (!fmap_GetHolder(id, devmode, printerData, &type, &size, &value) || !local_IsNumberType(type)) return FALSE;
  *out = val_GetInt(type, &value);
  return TRUE;
}

// dm_SetNumber: writes a number in the setting's own type and size.
// Returns 1, or 0 for a failed read or write or a non-numeric setting.
BOOL dm_SetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG value) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue old{};
  if (!fmap_GetHolder(id, devmode, printerData, &type, &size, &old) || !local_IsNumberType(type)) return FALSE;
  DdmValue holder{};
  if (!val_Copy(type, &holder, &value)) return FALSE;
  return fmap_SetValue(id, devmode, printerData, type, val_GetSize(&holder, type, static_cast<DWORD>(-1)),
                       &holder) == 0
             ? TRUE
             : FALSE;
}

// dm_CopySetting: fromId of the source buffers into toId of the target ones.
// Returns 1, or 0 for a failed read or write.
BOOL dm_CopySetting(DDMID fromId, DriverDevmode* sourceDevmode, PrinterDataBuffer* sourcePrinterData, DDMID toId,
                    DriverDevmode* targetDevmode, PrinterDataBuffer* targetPrinterData) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (!fmap_GetHolder(fromId, sourceDevmode, sourcePrinterData, &type, &size, &value)) return FALSE;
  if (local_IsNumberType(type)) {
    return dm_SetNumber(toId, targetDevmode, targetPrinterData, val_GetInt(type, &value));
  }
  return fmap_SetValue(toId, targetDevmode, targetPrinterData, type, size, &value) == 0 ? TRUE : FALSE;
}

// ddm_SyncScaleField: DM_SCALE follows bit flag 1324. Returns 1 or 0.
BOOL ddm_SyncScaleField(DriverDevmode* devmode) {
  return local_SyncFieldsByFlag(devmode, 1324, DM_FIELD_SCALE);
}

// ddm_SyncPaperDimFields: DM_PAPERLENGTH | DM_PAPERWIDTH follow bit flag
// 1331. Returns 1 or 0.
BOOL ddm_SyncPaperDimFields(DriverDevmode* devmode) {
  return local_SyncFieldsByFlag(devmode, 1331, DM_FIELD_PAPERDIMS);
}

// ddm_SyncGroupMask: setting 273 from its member settings. Returns 1 or 0.
BOOL ddm_SyncGroupMask(DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  LONG perGroup = 0;
  if (!dm_GetNumber(1314, devmode, printerData, &perGroup)) return FALSE;
  DWORD mask = 0;
  if (perGroup == 1) {
    static constexpr DDMID kGroups[3][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}};
    for (int g = 0; g < 3; ++g) {
      bool any = false;
      if (!local_AnySet(devmode, printerData, kGroups[g], 3, &any)) return FALSE;
      if (any) mask |= 1u << g;
    }
  } else {
    static constexpr DDMID kAll[3] = {274, 278, 282};
    bool any = false;
    if (!local_AnySet(devmode, printerData, kAll, 3, &any)) return FALSE;
    if (any) mask = 7;
  }
  return dm_SetNumber(273, devmode, printerData, static_cast<LONG>(mask));
}

// ddm_SyncTrueTypeOption: dmTTOption and setting 292 in step, in the
// direction fromId gives. Returns 1 or 0.
BOOL ddm_SyncTrueTypeOption(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID fromId) {
  LONG option = 0, driver = 0;
  if (!dm_GetNumber(17, devmode, printerData, &option) || !dm_GetNumber(292, devmode, printerData, &driver))
    return FALSE;
  if (fromId == 17) {
    LONG v = option == 1 ? 1 : (driver != 0 ? 2 : 0);
    return dm_SetNumber(292, devmode, printerData, v);
  }
  return dm_SetNumber(17, devmode, printerData, driver == 1 ? 1 : 3);
}

// ddm_SyncIcmMethod: dmICMMethod from setting 293, DM_ICMMETHOD set.
// Returns 1 or 0.
BOOL ddm_SyncIcmMethod(DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  LONG method = 0;
  if (!dm_GetNumber(293, devmode, printerData, &method)) return FALSE;
  if (!dm_SetNumber(22, devmode, printerData, method == 3 ? 2 : 1)) return FALSE;
  return local_SetFieldBits(devmode, DM_FIELD_ICMMETHOD, true);
}

// ddm_SyncColorField: dmColor from setting 345, DM_COLOR set. Returns 1 or 0.
BOOL ddm_SyncColorField(DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  LONG color = 0;
  if (!dm_GetNumber(345, devmode, printerData, &color)) return FALSE;
  if (!dm_SetNumber(15, devmode, printerData, color == 1 ? 1 : 2)) return FALSE;
  return local_SetFieldBits(devmode, DM_FIELD_COLOR, true);
}

// ddm_SyncTraySource: fromId into toId while setting 457 is on and fromId is
// not the constant. Returns 1 (also when nothing is done) or 0.
BOOL ddm_SyncTraySource(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG constant, DDMID fromId,
                        DDMID toId) {
  LONG gate = 0, from = 0;
  if (!dm_GetNumber(457, devmode, printerData, &gate)) return FALSE;
  if (gate == 0) return TRUE;
  if (!dm_GetNumber(fromId, devmode, printerData, &from)) return FALSE;
  if (from == constant) return TRUE;
  return dm_SetNumber(toId, devmode, printerData, from);
}

// ddm_SyncDefaultSource: the driver's tray into dmDefaultSource.
// Returns 1 or 0.
BOOL ddm_SyncDefaultSource(DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  return ddm_SyncTraySource(devmode, printerData, 258, 265, 13);
}

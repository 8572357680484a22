// The defaults engine: a defaults run over the item groups, checked writes,
// single resets and the default dmFields mask.
#include <cstring>

#include "common/defaults.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/session.h"
#include "common/trace.h"

namespace {

// A dmFields bit, the field it guards and its mask for the classes 0x101,
// 0x102, 0x201 and 0x202. Mask bit 1: default devmode; 2: merge; 4: only
// with the extended fields on a system new enough for them.
struct DefaultFieldRow {
  DWORD bit;
  DDMID id;
  WORD masks[4];
};

constexpr DefaultFieldRow kDefaultFields[] = {
    {0x1, 7, {3, 3, 3, 3}},          {0x2, 8, {3, 3, 3, 3}},          {0x10, 11, {3, 3, 3, 3}},
    {0x100, 12, {3, 3, 3, 3}},       {0x200, 13, {3, 3, 3, 3}},       {0x400, 20, {3, 3, 3, 3}},
    {0x800, 15, {3, 3, 3, 3}},       {0x1000, 16, {3, 3, 3, 3}},      {0x2000, 21, {3, 3, 3, 3}},
    {0x4000, 17, {3, 3, 3, 3}},      {0x8000, 18, {3, 3, 3, 3}},      {0x10000, 19, {0, 0, 3, 3}},
    {0x800000, 22, {7, 7, 7, 7}},    {0x1000000, 23, {7, 7, 7, 7}},   {0x2000000, 24, {7, 7, 7, 7}},
    {0x4000000, 25, {7, 7, 7, 7}},
};
static_assert(sizeof kDefaultFields / sizeof kDefaultFields[0] == 16);

constexpr WORD kRowNeedsExtended = 4;

int local_ClassColumn(WORD osClass) {
  switch (osClass) {
    case DM_OSCLASS_9X_40: return 0;
    case DM_OSCLASS_9X_LATER: return 1;
    case DM_OSCLASS_NT_4: return 2;
    case DM_OSCLASS_NT_5: return 3;
    default: return -1;
  }
}

bool local_IsNumberType(WORD type) {
  return (type >= CMN_TYPE_FLAGS && type <= CMN_TYPE_DWORD) || type == CMN_TYPE_BYTE || type == CMN_TYPE_LONG;
}

// Writes a default. The settings database states a number's type for the
// option lists, which need not be the type the field is stored in; a number
// is written in the field's own type so that the field map takes it.
bool local_WriteDefault(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, DWORD size, WORD type,
                        const DdmValue* value) {
  if (local_IsNumberType(type)) {
    WORD fieldType = 0;
    DWORD fieldSize = 0;
    alignas(8) BYTE raw[8] = {};
    if (fmap_GetValue(id, devmode, printerData, &fieldType, &fieldSize, raw) == 0 && fieldType != type &&
        local_IsNumberType(fieldType)) {
      LONG number = val_GetInt(type, value);
      DdmValue converted{};
      if (!val_Copy(fieldType, &converted, &number)) return false;
      return ddm_SetValueChecked(id, devmode, printerData, -1, fieldType, &converted) != 0;
    }
  }
  return ddm_SetValueChecked(id, devmode, printerData, static_cast<LONG>(size), type, value) != 0;
}

// One group of a defaults run; false when a write failed.
bool local_FillGroup(DdmSession* session, const ItemDescriptor* items, WORD count, DriverDevmode* devmode,
                     PrinterDataBuffer* printerData, const WCHAR* printerName) {
  bool ok = true;
  for (WORD j = 0; j < count; ++j) {
    const ItemDescriptor* d = &items[j];
    DdmValue value{};
    WORD type = 0;
    DWORD size = 0;
    SHORT status = DDM_STATUS_ERROR;
    if (!ddm_GetItemDefault(session, printerData, printerName, d, &value, &type, &size, &status)) {
      // A setting without a usable default keeps its cleared bytes; the
      // printer still gets a buffer it can use.
      if (status != DDM_STATUS_NOT_FOUND) trc_Print(u"ddm_BuildDefaults: no default for DDMID %d", d->id);
      continue;
    }
    if (!local_WriteDefault(d->id, devmode, printerData, size, type, &value)) {
      trc_Print(u"ddm_BuildDefaults: DDMID %d not written", d->id);
      ok = false;
    }
    if (!ddm_FreeItemDefault(d, &value, type)) ok = false;
  }
  return ok;
}

}  // namespace

// ddm_BuildDefaults: fills the given buffers with every item's default.
// devmode, printerData: either may be null. Returns 1, or 0 on a failed write.
BOOL ddm_BuildDefaults(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       const WCHAR* printerName) {
  if (devmode) memset(devmode, 0, DDM_FULL_DEVMODE_BYTES);
  if (printerData) memset(printerData, 0, DDM_PRINTERDATA_BYTES);
  bool ok = true;
  for (DWORD groupId = 0; groupId < ITEM_GROUP_END; ++groupId) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0, kind = 0;
    if (!ddm_GetItemGroup(groupId, &items, &count, &kind)) {
      ok = false;
      continue;
    }
    if (kind == ITEM_KIND_PRINTERDATA ? !printerData : !devmode) continue;
    if (!local_FillGroup(session, items, count, devmode, printerData, printerName)) ok = false;
  }
  return ok ? TRUE : FALSE;
}

// ddm_DefaultFieldsFor: the default dmFields of a class.
// Returns 1 with the mask, 0 (mask 0) for an unknown class or answer.
BOOL ddm_DefaultFieldsFor(WORD osClass, WORD oldAnswer, int extendedByte, int mode, DWORD* mask) {
  if (!mask) return FALSE;
  *mask = 0;
  int column = local_ClassColumn(osClass);
  if (column < 0 || oldAnswer > 1) return FALSE;
  bool extended = extendedByte != 0 && extendedByte != 0xFFFF && extendedByte != -1;
  bool withExtended = extended && oldAnswer == 1;
  DWORD out = 0;
  for (const DefaultFieldRow& row : kDefaultFields) {
    WORD m = row.masks[column];
    if (mode <= 0 || mode > 0xFFFF || !(m & mode)) continue;
    if ((m & kRowNeedsExtended) && !withExtended) continue;
    out |= row.bit;
  }
  *mask = out;
  return TRUE;
}

// ddm_GetDefaultFields: the default dmFields for the running system.
// mode: 1 default devmode, 2 merge. Returns 1 with *mask, else 0.
BOOL ddm_GetDefaultFields(DdmSession* session, DWORD* mask, int mode) {
  if (!mask) return FALSE;
  *mask = 0;
  WORD osClass = 0;
  if (dm_GetOsClass(&osClass) != 1 || local_ClassColumn(osClass) < 0) return FALSE;
  WORD old = dm_IsOsClassOld(nullptr);
  if (old == DM_OSCLASS_UNREADABLE) return FALSE;
  return ddm_DefaultFieldsFor(osClass, old, ddm_GetTable7Byte(session), mode, mask);
}

// ddm_SetValueChecked: one checked write through the field map.
// size -1: by type. Returns 1 written, 0 for a null value or a refusal.
BOOL ddm_SetValueChecked(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG size, WORD type,
                         const DdmValue* value) {
  if (!value) return FALSE;
  DWORD bytes = size == -1 ? val_GetSize(value, type, static_cast<DWORD>(-1)) : static_cast<DWORD>(size);
  return fmap_SetValue(id, devmode, printerData, type, bytes, value) == 0 ? TRUE : FALSE;
}

// ddm_ResetToDefault: writes one setting's default.
// Returns 1 written or no default (also no descriptor), 0 on a failed
// query, write or free.
BOOL ddm_ResetToDefault(DdmSession* session, DriverDevmode* devmode, DDMID id, PrinterDataBuffer* printerData) {
  const ItemDescriptor* d = ddm_FindItemDescriptor(id);
  if (!d) return TRUE;
  DdmValue value{};
  WORD type = 0;
  DWORD size = 0;
  SHORT status = DDM_STATUS_ERROR;
  if (!ddm_GetItemDefault(session, printerData, nullptr, d, &value, &type, &size, &status)) {
    return status == DDM_STATUS_NOT_FOUND ? TRUE : FALSE;
  }
  BOOL ok = local_WriteDefault(id, devmode, printerData, size, type, &value) ? TRUE : FALSE;
  if (!ddm_FreeItemDefault(d, &value, type)) ok = FALSE;
  return ok;
}

// ddm_QueryColorKind: the colour kind of the device.
// Returns 1 or 2, 0xFFFF without one (null session too).
WORD ddm_QueryColorKind(DdmSession* session) {
  if (!session) return 0xFFFF;
  WORD kind = ddm_GetColorKind(session);
  return kind == 1 || kind == 2 ? kind : 0xFFFF;
}

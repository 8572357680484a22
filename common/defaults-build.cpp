// The defaults engine: a defaults run over the item groups, checked writes,
// single resets and the default dmFields mask.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/cfg.h"
#include "common/ddd.h"
#include "common/defaults.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/module.h"
#include "common/session.h"
#include "common/trace.h"
#include "common/units.h"
#include "platform/platform.h"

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

// One defaults run over the groups of the buffers given; ok per part.
struct BuildOutcome {
  bool groupsFound = true;
  bool devmodeOk = true;
  bool printerDataOk = true;
};

BuildOutcome local_Build(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                         const WCHAR* printerName) {
  if (devmode) memset(devmode, 0, DDM_FULL_DEVMODE_BYTES);
  if (printerData) memset(printerData, 0, DDM_PRINTERDATA_BYTES);
  BuildOutcome out;
  for (DWORD groupId = 0; groupId < ITEM_GROUP_END; ++groupId) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0, kind = 0;
    if (!ddm_GetItemGroup(groupId, &items, &count, &kind)) {
      out.groupsFound = false;
      continue;
    }
    const bool toPrinterData = kind == ITEM_KIND_PRINTERDATA;
    if (toPrinterData ? !printerData : !devmode) continue;
    if (!local_FillGroup(session, items, count, devmode, printerData, printerName))
      (toPrinterData ? out.printerDataOk : out.devmodeOk) = false;
  }
  return out;
}

// --------------------------------------------------------- the defaults kept

// Everything a defaults run reads besides the item table: the database's
// two images (as shared by their unchanged files), the configuration read,
// the printer's name, and the machine facts the defaults take (code page,
// locale answers, operating-system class, the resource module, the field
// map). A run whose inputs cannot all be named this way is not kept.
struct DefaultsKey {
  ULONGLONG mainImage = 0;
  ULONGLONG linkedImage = 0;  // kNoLinkedFile without one
  ULONGLONG rulesRead = 0;
  std::u16string printerName;
  UINT codePage = 0;
  int locale[4] = {};
  WORD osClass = 0;
  WORD osOld = 0;
  HMODULE resources = nullptr;
  std::u16string resourcePath;
  ULONG_PTR fieldMap = 0;

  bool operator==(const DefaultsKey& o) const {
    return mainImage == o.mainImage && linkedImage == o.linkedImage && rulesRead == o.rulesRead &&
           printerName == o.printerName && codePage == o.codePage && std::equal(locale, locale + 4, o.locale) &&
           osClass == o.osClass && osOld == o.osOld && resources == o.resources && resourcePath == o.resourcePath &&
           fieldMap == o.fieldMap;
  }
};

constexpr ULONGLONG kNoLinkedFile = ~0ull;

// One part of a run kept: the devmode (with the block behind it) or the
// printer data, every write of which went in.
struct DefaultsPart {
  DefaultsKey key;
  bool printerData = false;
  std::vector<BYTE> bytes;
};

struct DefaultsCache {
  std::mutex lock;
  std::vector<DefaultsPart> parts;  // most recent last
};

constexpr size_t kPartsKept = 16;

DefaultsCache& local_DefaultsCache() {
  static DefaultsCache cache;
  return cache;
}

bool local_KeyOf(DdmSession* session, const WCHAR* printerName, DefaultsKey* key) {
  if (!session || !session->main.open || session->rulesRead == 0) return false;
  key->mainImage = ddd_GetImageNumber(&session->main);
  key->linkedImage = session->linked.open ? ddd_GetImageNumber(&session->linked) : kNoLinkedFile;
  if (key->mainImage == 0 || key->linkedImage == 0) return false;
  key->rulesRead = session->rulesRead;
  key->printerName = printerName ? printerName : u"";
  key->codePage = GetACP();
  cmn_GetLocaleStamp(key->locale);
  if (dm_GetOsClass(&key->osClass) != 1) return false;
  key->osOld = dm_IsOsClassOld(nullptr);
  key->resources = cmn_GetResourceModule();
  const WCHAR* path = mod_GetResourceModulePath();
  key->resourcePath = path ? path : u"";
  key->fieldMap = fmap_Identity();
  return key->fieldMap != 0;
}

// Copies a kept part into the caller's buffer; false when there is none.
bool local_TakeKept(const DefaultsKey& key, bool printerData, BYTE* out, size_t bytes) {
  DefaultsCache& cache = local_DefaultsCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  for (const DefaultsPart& part : cache.parts) {
    if (part.printerData != printerData || part.bytes.size() != bytes || !(part.key == key)) continue;
    memcpy(out, part.bytes.data(), bytes);
    return true;
  }
  return false;
}

void local_Keep(const DefaultsKey& key, bool printerData, const BYTE* bytes, size_t size) {
  DefaultsCache& cache = local_DefaultsCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  std::erase_if(cache.parts, [&](const DefaultsPart& p) { return p.printerData == printerData && p.key == key; });
  if (cache.parts.size() >= kPartsKept) cache.parts.erase(cache.parts.begin());
  cache.parts.push_back(DefaultsPart{key, printerData, std::vector<BYTE>(bytes, bytes + size)});
}

}  // namespace

// ddm_BuildDefaults: fills the given buffers with every item's default.
// devmode, printerData: either may be null. Returns 1, or 0 on a failed write.
// A run over the same inputs (see DefaultsKey) is copied from the one kept;
// with the trace on, every run is made, as its lines are part of it.
BOOL ddm_BuildDefaults(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       const WCHAR* printerName) {
  DefaultsKey key;
  const bool keepable = !trc_IsOn() && local_KeyOf(session, printerName, &key);
  bool devmodeOk = true;
  bool printerDataOk = true;
  bool haveDevmode =
      !devmode || (keepable && local_TakeKept(key, false, reinterpret_cast<BYTE*>(devmode), DDM_FULL_DEVMODE_BYTES));
  bool havePrinterData = !printerData || (keepable && local_TakeKept(key, true, reinterpret_cast<BYTE*>(printerData),
                                                                     DDM_PRINTERDATA_BYTES));
  if (haveDevmode && havePrinterData) return devmodeOk && printerDataOk ? TRUE : FALSE;
  // The parts not kept are built. A run that looked for a text in a
  // resource library of the database depends on those files too, and a
  // failed write may not fail again: neither is kept.
  const DWORD resourceTexts = session && session->main.cache ? session->main.cache->resourceTexts : 0;
  // Every item's default read in one pass over the database; the rows then
  // take theirs from it (a failed pass leaves the lookups one by one).
  if (session && session->main.open) ddd_ReadDefaults(&session->main, &session->linked);
  BuildOutcome run = local_Build(session, haveDevmode ? nullptr : devmode, havePrinterData ? nullptr : printerData,
                                 printerName);
  const bool clean = keepable && run.groupsFound && session->main.cache->resourceTexts == resourceTexts;
  if (!haveDevmode) {
    devmodeOk = run.devmodeOk;
    if (clean && devmodeOk) local_Keep(key, false, reinterpret_cast<const BYTE*>(devmode), DDM_FULL_DEVMODE_BYTES);
  }
  if (!havePrinterData) {
    printerDataOk = run.printerDataOk;
    if (clean && printerDataOk)
      local_Keep(key, true, reinterpret_cast<const BYTE*>(printerData), DDM_PRINTERDATA_BYTES);
  }
  return run.groupsFound && devmodeOk && printerDataOk ? TRUE : FALSE;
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

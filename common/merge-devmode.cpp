// The devmode merge: the public fields of a source devmode (and the private
// part of this driver's own devmodes) taken into a target, the pairs of
// settings resolved and the configuration file's enforced rules applied.
#include <cstring>
#include <vector>

#include "common/cfg.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/paper-resolve.h"
#include "common/session.h"
#include "common/trace.h"

namespace {

struct MergeRow {
  DWORD bit;
  DDMID id;
};

// Paper, colour, print quality and the ICM method have their own steps.
constexpr MergeRow kMergeTable[] = {
    {0x1, 7},         {0x10, 11},        {0x100, 12},       {0x200, 13},       {0x1000, 16},
    {0x4000, 17},     {0x8000, 18},      {0x1000000, 23},   {0x2000000, 24},   {0x4000000, 25},
};
static_assert(sizeof kMergeTable / sizeof kMergeTable[0] == 10);

constexpr DDMID kPublicCheckList[] = {12, 13, 16, 7, 17, 22, 15, 11, 18, 23};
constexpr DDMID kOwnMarks[] = {2, 4, 5, 258, 259};

// Smallest dmSize that holds the fields the merge takes.
constexpr LONG kMergeMinSize = 188;
// Largest dmSize without the ICM and media fields.
constexpr LONG kNoIcmFieldsSize = 211;

bool local_InList(DDMID id, const DDMID* list, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

// Steps 3 to 7; false when the merge must end without the rules.
bool local_MergeFields(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                       PrinterDataBuffer* printerData, HANDLE printer, WORD operation) {
  const bool own = ddm_IsOwnDevmode(session, source, printerData) != 0;
  if (own) {
    std::memcpy(reinterpret_cast<BYTE*>(target) + DM_PUBLIC_BYTES,
                reinterpret_cast<const BYTE*>(source) + DM_PUBLIC_BYTES, DM_PRIVATE_BYTES);
  }
  LONG sourceFields = 0, targetFields = 0;
  if (!dm_GetNumber(6, source, printerData, &sourceFields) || !dm_GetNumber(6, target, printerData, &targetFields))
    return false;
  DWORD mask = 0;
  if (!ddm_GetDefaultFields(session, &mask, DDM_FIELDS_MERGE)) return false;
  if (own) {
    LONG scaleFlag = 0;
    if (!dm_GetNumber(1324, source, printerData, &scaleFlag)) return false;
    if (scaleFlag == 0) mask &= ~DM_FIELD_SCALE;
  }
  DWORD fields = static_cast<DWORD>(targetFields);
  const DWORD from = static_cast<DWORD>(sourceFields);
  for (const MergeRow& row : kMergeTable) {
    if (!(row.bit & mask) || !(row.bit & from)) continue;
    if (!ddm_CheckPublicField(session, source, printerData, row.id, operation)) continue;
    if (!dm_CopySetting(row.id, source, printerData, row.id, target, printerData)) return false;
    fields |= row.bit;
  }
  if (!dm_SetNumber(6, target, printerData, static_cast<LONG>(fields))) return false;
  return ddm_ResolveConstraints(session, target, source, printerData, printer, mask, from, operation) != 0;
}

}  // namespace

// ddm_IsOwnDevmode: this driver's own devmode by its five marks.
// Returns 1, or 0 (null devmode, any mark failing).
BOOL ddm_IsOwnDevmode(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!devmode) return FALSE;
  for (DDMID id : kOwnMarks) {
    if (!ddm_ValidateItem(session, id, devmode, printerData, ITEM_OP_VALIDATE)) return FALSE;
  }
  return TRUE;
}

// ddm_CheckPublicField: whether a public field of the devmode may be taken.
// Returns 1 or 0.
BOOL ddm_CheckPublicField(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id,
                          WORD operation) {
  if (id >= 22 && id <= 25) {
    LONG size = 0;
    if (!dm_GetNumber(4, devmode, printerData, &size) || size <= kNoIcmFieldsSize) return FALSE;
  }
  if (local_InList(id, kPublicCheckList, sizeof kPublicCheckList / sizeof kPublicCheckList[0])) {
    return ddm_ValidateItem(session, id, devmode, printerData, operation);
  }
  return TRUE;
}

// ddm_MergeResolution: the source's print quality into the target.
// Returns 1 (also when nothing is taken) or 0.
BOOL ddm_MergeResolution(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                         PrinterDataBuffer* printerData, WORD operation) {
  if (operation == DM_MERGE_MODEL) {
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE raw[8] = {};
    if (fmap_GetValue(14, source, printerData, &type, &size, raw) != 0) return FALSE;
    DdmValue value{};
    std::memcpy(&value, raw, sizeof value);
    if (!ddm_HasItem(session, 14, &value)) return TRUE;
    if (fmap_SetValue(14, target, printerData, type, size, &value) != 0) return FALSE;
  } else if (operation == DM_MERGE_PLAUSIBLE) {
    LONG quality = 0;
    if (!dm_GetNumber(20, source, printerData, &quality)) return FALSE;
    if (quality <= 0) return TRUE;
    if (!dm_SetNumber(20, target, printerData, quality) || !dm_SetNumber(21, target, printerData, quality))
      return FALSE;
  } else {
    return FALSE;
  }
  LONG fields = 0;
  if (!dm_GetNumber(6, target, printerData, &fields)) return FALSE;
  return dm_SetNumber(6, target, printerData, static_cast<LONG>(static_cast<DWORD>(fields) | DM_FIELD_QUALITY_Y));
}

// ddm_ResolveConstraints: paper, resolution and the fix-ups of a merge.
// Returns 1, or 0 at the first failing step.
BOOL ddm_ResolveConstraints(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                            PrinterDataBuffer* printerData, HANDLE printer, DWORD fieldMask, DWORD sourceFields,
                            WORD operation) {
  const DWORD taken = fieldMask & sourceFields;
  if ((taken & DM_FIELD_PAPER_ANY) &&
      !ddm_FixPaperSelection(session, target, source, printerData, printer, sourceFields))
    return FALSE;
  if ((taken & DM_FIELD_QUALITY_Y) && !ddm_MergeResolution(session, target, source, printerData, operation))
    return FALSE;
  if (!ddm_SyncTrueTypeOption(target, printerData, 17)) return FALSE;
  if (!ddm_SyncColorField(target, printerData)) return FALSE;
  if (!ddm_SyncScaleField(target)) return FALSE;
  if (!ddm_SyncTraySource(target, printerData, 15, 13, 265)) return FALSE;
  return ddm_SyncIcmMethod(target, printerData);
}

// ddm_MergeDevmode: source's public fields (own devmodes: the private part
// too) into target, then the enforced configuration rules.
// Returns 1, or 0 (null target or printer data, a failed step).
BOOL ddm_MergeDevmode(DdmSession* session, DriverDevmode* target, const DriverDevmode* source,
                      PrinterDataBuffer* printerData, HANDLE printer, WORD operation) {
  if (!target || !printerData) return FALSE;
  if (!source) return TRUE;
  // The source may be an application's devmode of only dmSize +
  // dmDriverExtra bytes; every read below goes to this copy instead.
  std::vector<std::byte> copy(DDM_FULL_DEVMODE_BYTES);
  dm_CopyOutsideDevmode(source, copy);
  auto* from = reinterpret_cast<DriverDevmode*>(copy.data());
  LONG size = 0;
  if (dm_GetNumber(4, from, printerData, &size) && size >= kMergeMinSize) {
    if (!local_MergeFields(session, target, from, printerData, printer, operation)) {
      trc_Print(u"ddm_MergeDevmode: merge failed");
      return FALSE;
    }
  }
  if (session && session->rules) dep_ApplyRules(session->rules, target, printerData, 1);
  // The target is handed out as the driver's 1568 bytes, whatever it held.
  dm_SetOwnSizes(target);
  return TRUE;
}

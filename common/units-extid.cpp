// External setting numbers (the outward numbering other programs use) and
// their DDMIDs. The range rows are the field map's own conversion rows, minus
// the password row, which only the field map itself serves.
#include "common/units.h"
#include "fieldmap/extid-tables.h"

namespace {

// Searched first under selector 0x5002: settings that answer to their own
// number, and one pair. Ends with a run whose first is 0, as the shared lists.
constexpr DmaIdRun kIdentityList[] = {
    {0x01C0, 0x01C2, 0x01C0}, {0x0501, 0x0532, 0x0501}, {0x0534, 0x0534, 0x0545}, {0, 0, 0}};

bool local_FindExternal(const DmaIdRun* runs, WORD externalId, DDMID* id) {
  for (const DmaIdRun* run = runs; run->first != 0; ++run) {
    if (externalId >= run->first && externalId <= run->last) {
      *id = static_cast<DDMID>(run->ddmid + (externalId - run->first));
      return true;
    }
  }
  return false;
}

}  // namespace

// cmn_ExternalIdToDdmId: converts an external id to its DDMID.
// selector: 0x5002 searches the identity list first. Returns 1 with *id.
BOOL cmn_ExternalIdToDdmId(WORD externalId, DDMID* id, DWORD selector) {
  if (id == nullptr) return FALSE;
  if (selector == CMN_EXTID_SELECTOR_IDENTITY && local_FindExternal(kIdentityList, externalId, id)) {
    return TRUE;
  }
  for (const DmaIdRange& range : kDmaIdSharedRanges) {
    if (externalId >= range.first && externalId <= range.last) {
      return local_FindExternal(range.runs, externalId, id);
    }
  }
  return FALSE;
}

// cmn_DdmIdToExternalId: the first external id (in row order) naming the DDMID.
// externalId: receives it (null gives 0). Returns 1 when found.
BOOL cmn_DdmIdToExternalId(DDMID id, WORD* externalId) {
  if (externalId == nullptr) return FALSE;
  for (const DmaIdRange& range : kDmaIdSharedRanges) {
    for (const DmaIdRun* run = range.runs; run->first != 0; ++run) {
      WORD count = static_cast<WORD>(run->last - run->first);
      if (id >= run->ddmid && id <= run->ddmid + count) {
        *externalId = static_cast<WORD>(run->first + (id - run->ddmid));
        return TRUE;
      }
    }
  }
  return FALSE;
}

// External setting numbers (the outward numbering other programs use) and
// their DDMIDs. The rows are those of the field map's conversion table, minus
// the password row, which only the field map itself serves.
#include <array>
#include <span>

#include "common/units.h"

namespace {

// A run of consecutive external ids naming consecutive DDMIDs.
struct LocalRun {
  WORD firstExternal;
  WORD lastExternal;
  DDMID firstId;
};

struct LocalRangeRow {
  WORD low;
  WORD high;
  std::span<const LocalRun> runs;
};

constexpr LocalRun kPublic[] = {{0x0001, 0x0019, 0x0001}};
constexpr LocalRun kPrivate1[] = {
    {0x0101, 0x0120, 0x0101}, {0x0121, 0x0122, 0x0728}, {0x0123, 0x012F, 0x0123}};
constexpr LocalRun kPrivate2[] = {{0x0130, 0x0150, 0x0130}, {0x0151, 0x0151, 0x0725},
                                  {0x0152, 0x015A, 0x0152}, {0x015B, 0x015B, 0x0727},
                                  {0x015C, 0x015F, 0x015C}};
constexpr LocalRun kPrivate3[] = {
    {0x0160, 0x0179, 0x0160}, {0x017A, 0x017A, 0x0726}, {0x017B, 0x018F, 0x017B}};
constexpr LocalRun kPrivate4[] = {
    {0x0190, 0x019E, 0x0190}, {0x019F, 0x01B2, 0x072A}, {0x01B3, 0x01BF, 0x01B3}};
constexpr LocalRun kPrivate5[] = {{0x1001, 0x1008, 0x01C0}, {0x1009, 0x1010, 0x01CA}};
constexpr LocalRun kBitFlag1[] = {{0x01C1, 0x01CE, 0x0501}, {0x01CF, 0x01CF, 0x1021},
                                  {0x01D0, 0x01F3, 0x0510}, {0x01F4, 0x0200, 0x0537}};
constexpr LocalRun kBitFlag2[] = {{0x03C1, 0x03C1, 0x0544}, {0x03C5, 0x03C5, 0x0546},
                                  {0x03C8, 0x03C8, 0x054B}, {0x03CA, 0x03CA, 0x0545}};
constexpr LocalRun kNonDev[] = {
    {0x0201, 0x0224, 0x0701}, {0x0225, 0x0228, 0x073F}, {0x0229, 0x022A, 0x0745}};
constexpr LocalRun kPdOption[] = {{0x0301, 0x0320, 0x1001}, {0x0321, 0x032A, 0x1101}};
constexpr LocalRun kPdBitFlag[] = {{0x0381, 0x03A0, 0x1201}};
constexpr LocalRun kPdInit[] = {
    {0x0401, 0x0401, 0x1401}, {0x0402, 0x0402, 0x0535}, {0x0403, 0x0403, 0x1403},
    {0x0404, 0x0404, 0x0534}, {0x0405, 0x0407, 0x1405}, {0x0408, 0x0408, 0x0536},
    {0x0409, 0x040C, 0x1409}, {0x040D, 0x040D, 0x01C8}, {0x040E, 0x0412, 0x140E},
    {0x0413, 0x0414, 0x0743}, {0x0415, 0x041E, 0x1415}, {0x041F, 0x041F, 0x01C9},
    {0x0420, 0x044E, 0x1420}};
constexpr LocalRun kPdOther[] = {
    {0x0501, 0x0501, 0x2009}, {0x0511, 0x0512, 0x200A}, {0x051B, 0x051E, 0x200C},
    {0x051F, 0x0528, 0x1701}, {0x0529, 0x0532, 0x1715}, {0x0533, 0x053C, 0x1729},
    {0x053D, 0x0587, 0x1801}, {0x0588, 0x0591, 0x1901}, {0x0592, 0x0595, 0x2010},
    {0x0596, 0x059F, 0x170B}, {0x0600, 0x0609, 0x171F}, {0x060A, 0x0613, 0x1733},
    {0x0614, 0x0614, 0x2014}};

constexpr std::array<LocalRangeRow, 13> kRangeRows = {{
    {0x0001, 0x0019, kPublic},   {0x0101, 0x012F, kPrivate1}, {0x0130, 0x015F, kPrivate2},
    {0x0160, 0x018F, kPrivate3}, {0x0190, 0x01BF, kPrivate4}, {0x1001, 0x1010, kPrivate5},
    {0x01C1, 0x0200, kBitFlag1}, {0x03C1, 0x03CA, kBitFlag2}, {0x0201, 0x022A, kNonDev},
    {0x0301, 0x032A, kPdOption}, {0x0381, 0x03A0, kPdBitFlag}, {0x0401, 0x044E, kPdInit},
    {0x0501, 0x0614, kPdOther},
}};

// Searched first under selector 0x5002: settings that answer to their own
// number, and one pair.
constexpr LocalRun kIdentityList[] = {
    {0x01C0, 0x01C2, 0x01C0}, {0x0501, 0x0532, 0x0501}, {0x0534, 0x0534, 0x0545}};

// Every run lies inside its row and names the row's ids only once.
constexpr bool local_RowsAreSound() {
  for (const LocalRangeRow& row : kRangeRows) {
    WORD previous = 0;
    for (const LocalRun& run : row.runs) {
      if (run.firstExternal < row.low || run.lastExternal > row.high) return false;
      if (run.firstExternal > run.lastExternal || run.firstExternal <= previous) return false;
      previous = run.lastExternal;
    }
  }
  return true;
}
static_assert(local_RowsAreSound());

bool local_FindExternal(std::span<const LocalRun> runs, WORD externalId, DDMID* id) {
  for (const LocalRun& run : runs) {
    if (externalId >= run.firstExternal && externalId <= run.lastExternal) {
      *id = static_cast<DDMID>(run.firstId + (externalId - run.firstExternal));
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
  for (const LocalRangeRow& row : kRangeRows) {
    if (externalId >= row.low && externalId <= row.high) {
      return local_FindExternal(row.runs, externalId, id);
    }
  }
  return FALSE;
}

// cmn_DdmIdToExternalId: the first external id (in row order) naming the DDMID.
// externalId: receives it (null gives 0). Returns 1 when found.
BOOL cmn_DdmIdToExternalId(DDMID id, WORD* externalId) {
  if (externalId == nullptr) return FALSE;
  for (const LocalRangeRow& row : kRangeRows) {
    for (const LocalRun& run : row.runs) {
      WORD count = static_cast<WORD>(run.lastExternal - run.firstExternal);
      if (id >= run.firstId && id <= run.firstId + count) {
        *externalId = static_cast<WORD>(run.firstExternal + (id - run.firstId));
        return TRUE;
      }
    }
  }
  return FALSE;
}

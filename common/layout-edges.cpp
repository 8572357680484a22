// Finishing edges: from the edge code the user picks to the binding, staple
// and punch positions the settings store, by orientation and feed class.
// The position and edge tables are the field map's own, which converts in the
// other direction.
#include <array>

#include "common/layout.h"
#include "fieldmap/edge-tables.h"

namespace {

// Candidate columns: orientation 1 class A, 1 B, 2 A, 2 B.
constexpr int kCandidates = 4;

// Binding position of edge codes 1-4.
constexpr std::array<std::array<WORD, kCandidates>, 4> kBindingRows = {{
    {6, 5, 5, 6},
    {8, 4, 4, 8},
    {1, 3, 3, 1},
    {2, 7, 7, 2},
}};

// Position-table row of edge rows 1-8.
constexpr std::array<std::array<WORD, kCandidates>, 8> kEdgeRowToPositionRow = {{
    {1, 2, 2, 1},
    {3, 4, 4, 3},
    {4, 1, 1, 4},
    {2, 3, 3, 2},
    {6, 5, 5, 6},
    {5, 7, 7, 5},
    {7, 8, 8, 7},
    {8, 6, 6, 8},
}};
// Rows 1-8 index the shared tables: their row count must hold for these rows.
static_assert(kEdgeRowToPositionRow.size() + 3 == kEdgeTableRows);

// The candidate column of the record, or -1 when no row matches it.
int local_CandidateColumn(const LayBindingRecord& record) {
  int feedClass;
  switch (record.feedClass) {
    case 1: case 4: case 16: feedClass = 0; break;
    case 2: case 8: case 32: feedClass = 1; break;
    default: return -1;
  }
  if (record.orientation == 1) return feedClass;
  if (record.orientation == 2) return 2 + feedClass;
  return -1;
}

}  // namespace

// lay_TranslateBindingEdge: binding position of the record's edge code.
// Returns 0 with *position, or 1 refused (null, code above 4, no candidate).
int lay_TranslateBindingEdge(const LayBindingRecord* record, WORD* position) {
  if (record == nullptr || position == nullptr) return 1;
  if (record->edge == 0) {
    *position = 0;
    return 0;
  }
  if (record->edge > 4) return 1;
  int column = local_CandidateColumn(*record);
  if (column < 0) return 1;
  *position = kBindingRows[record->edge - 1][column];
  return 0;
}

// lay_TranslateEdgeToPos: staple (320) or punch (341) position of the edge.
// Returns 0 with *position, or 1 refused (other id, unknown code, no row).
int lay_TranslateEdgeToPos(DDMID id, const LayBindingRecord* record, WORD* position) {
  if (record == nullptr || position == nullptr) return 1;
  WORD EdgeTableRow::*column;
  if (id == LAY_ID_STAPLE) {
    column = &EdgeTableRow::staple;
  } else if (id == LAY_ID_PUNCH) {
    column = &EdgeTableRow::punch;
  } else {
    return 1;
  }
  // The mark of a row the column does not have is no edge code.
  if (record->edge == kEdgeTableNone) return 1;
  size_t row = 0;
  while (row < kEdgeTableRows && wTblTransEdge[row].*column != record->edge) ++row;
  if (row == kEdgeTableRows) return 1;
  if (row == 0 || row == 9 || row == 10) {
    *position = wTblTransPos[row].*column;
    return 0;
  }
  int candidate = local_CandidateColumn(*record);
  if (candidate < 0) return 1;
  WORD found = wTblTransPos[kEdgeRowToPositionRow[row - 1][candidate]].*column;
  if (found == kEdgeTableNone) return 1;
  *position = found;
  return 0;
}

// Finishing edges: from the edge code the user picks to the binding, staple
// and punch positions the settings store, by orientation and feed class.
// The field map converts positions back to edge codes with the same two
// 11-row tables.
#include <array>

#include "common/layout.h"

namespace {

constexpr WORD kNone = 0xFFFF;
constexpr int kRows = 11;

// Position and edge tables: column 0 staples, column 1 punches.
constexpr std::array<std::array<WORD, 2>, kRows> kPositionTable = {{
    {0, 0}, {3, 2}, {5, 3}, {7, 4}, {1, 1}, {4, kNone},
    {2, kNone}, {6, kNone}, {8, kNone}, {9, 5}, {10, kNone},
}};
constexpr std::array<std::array<WORD, 2>, kRows> kEdgeTable = {{
    {0x000, 0x000}, {0x101, 0x101}, {0x202, 0x202}, {0x303, 0x303},
    {0x404, 0x404}, {0x103, kNone}, {0x104, kNone}, {0x204, kNone},
    {0x203, kNone}, {0x606, 0x606}, {0x707, kNone},
}};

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
  int column;
  if (id == LAY_ID_STAPLE) {
    column = 0;
  } else if (id == LAY_ID_PUNCH) {
    column = 1;
  } else {
    return 1;
  }
  // 0xFFFF marks a row the column does not have; it is no edge code.
  if (record->edge == kNone) return 1;
  int row = 0;
  while (row < kRows && kEdgeTable[row][column] != record->edge) ++row;
  if (row == kRows) return 1;
  if (row == 0 || row == 9 || row == 10) {
    *position = kPositionTable[row][column];
    return 0;
  }
  int candidate = local_CandidateColumn(*record);
  if (candidate < 0) return 1;
  WORD found = kPositionTable[kEdgeRowToPositionRow[row - 1][candidate]][column];
  if (found == kNone) return 1;
  *position = found;
  return 0;
}

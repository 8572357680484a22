// The two finishing-edge tables, row by row: the position code of a staple or
// punch setting and the packed edge code (two edge numbers, high and low byte)
// that stands for it. The field map reads them from position to edge, the
// common library from edge to position; both include this one copy.
//
// Constant data only, no exported symbol.
#pragma once

#include <array>
#include <cstddef>

#include "platform/wintypes.h"

// One row: the staple column (setting 320) and the punch column (setting 341).
struct EdgeTableRow {
  WORD staple;
  WORD punch;
};

inline constexpr size_t kEdgeTableRows = 11;
// A row the column does not have; never a position or an edge code.
inline constexpr WORD kEdgeTableNone = 0xFFFF;

// Position codes.
inline constexpr std::array<EdgeTableRow, kEdgeTableRows> wTblTransPos = {{
    {0, 0}, {3, 2}, {5, 3}, {7, 4}, {1, 1}, {4, kEdgeTableNone},
    {2, kEdgeTableNone}, {6, kEdgeTableNone}, {8, kEdgeTableNone}, {9, 5}, {10, kEdgeTableNone},
}};
// Packed edge codes of the same rows.
inline constexpr std::array<EdgeTableRow, kEdgeTableRows> wTblTransEdge = {{
    {0x0000, 0x0000}, {0x0101, 0x0101}, {0x0202, 0x0202}, {0x0303, 0x0303},
    {0x0404, 0x0404}, {0x0103, kEdgeTableNone}, {0x0104, kEdgeTableNone},
    {0x0204, kEdgeTableNone}, {0x0203, kEdgeTableNone}, {0x0606, 0x0606},
    {0x0707, kEdgeTableNone},
}};

static_assert(wTblTransPos.size() == 11 && wTblTransEdge.size() == 11);

// A row has a punch position exactly when it has a punch edge, so either
// direction refuses the same rows.
constexpr bool edge_TablesPairUp() {
  for (size_t row = 0; row < kEdgeTableRows; ++row) {
    if ((wTblTransPos[row].punch == kEdgeTableNone) != (wTblTransEdge[row].punch == kEdgeTableNone))
      return false;
    if (wTblTransPos[row].staple == kEdgeTableNone || wTblTransEdge[row].staple == kEdgeTableNone)
      return false;
  }
  return true;
}
static_assert(edge_TablesPairUp());

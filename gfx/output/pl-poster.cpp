// Posters: one page spread over columns x rows sheets; the base transform
// of the enlarged virtual page and the tile transforms cut from it.
#include <limits>

#include "pl.h"

namespace {

bool local_FitsShort(long value) {
  return value >= std::numeric_limits<SHORT>::min() && value <= std::numeric_limits<SHORT>::max();
}

// The tile order that follows the base matrix's turn; false for a matrix
// that is neither straight nor quarter-turned.
bool local_TileOrder(const PlMatrix& m, PosterGeometry& g) {
  const bool firstPair = (m.m11 == 0.0f) != (m.m12 == 0.0f);
  const bool secondPair = (m.m21 == 0.0f) != (m.m22 == 0.0f);
  if (!firstPair || !secondPair) return false;
  g.order = PL_TILES_BY_ROW;
  g.columnStep = 1;
  g.rowStep = 1;
  g.firstColumn = 0;
  g.firstRow = 0;
  const bool sameSign = (m.m11 > 0 && m.m22 > 0) || (m.m11 < 0 && m.m22 < 0);
  const bool opposite = (m.m12 > 0 && m.m21 < 0) || (m.m12 < 0 && m.m21 > 0);
  if (!sameSign && opposite) {
    g.order = PL_TILES_BY_COLUMN;
    g.rowStep = -1;
    g.firstRow = g.rows - 1;
  }
  return true;
}

}  // namespace

// pl_PosterGeometry: base transform, tile size and tile order of a poster side.
// setup (null: -1; poster columns and rows below 1 or a virtual page beyond 16 bits: -1), out (null: -1).
// Returns 0, or -1 also for a base matrix that is neither straight nor quarter-turned.
int pl_PosterGeometry(const PageSetup* setup, PosterGeometry* out) {
  if (!setup || !out || setup->posterColumns < 1 || setup->posterRows < 1) return -1;
  PageSetup virtualPage = *setup;
  PaperBlock& paper = virtualPage.outputPaper;
  const long printableWidth = static_cast<long>(paper.printableWidth) * setup->posterColumns;
  const long printableHeight = static_cast<long>(paper.printableHeight) * setup->posterRows;
  const long width = printableWidth + 2L * paper.centredLeft;
  const long height = printableHeight + 2L * paper.centredTop;
  if (!local_FitsShort(width) || !local_FitsShort(height)) return -1;
  paper.printableWidth = static_cast<SHORT>(printableWidth);
  paper.printableHeight = static_cast<SHORT>(printableHeight);
  paper.width = static_cast<SHORT>(width);
  paper.height = static_cast<SHORT>(height);

  PosterGeometry g = {};
  g.columns = setup->posterColumns;
  g.rows = setup->posterRows;
  if (pl_GetPageTransform(&g.base, &virtualPage, 0, 0) != 0) return -1;
  g.tileWidth = pl_ToPixels(setup, setup->outputPaper.printableWidth, PL_AXIS_X);
  g.tileHeight = pl_ToPixels(setup, setup->outputPaper.printableHeight, PL_AXIS_Y);
  if (!local_TileOrder(g.base, g)) return -1;
  *out = g;
  return 0;
}

// pl_PosterTileTransform: the transform of tile n, the base moved by the tile's position.
// geometry (null, or a base neither straight nor quarter-turned: -1), tile 0 to columns x rows - 1 (others: -1), out (null: -1). Returns 0 / -1.
int pl_PosterTileTransform(const PosterGeometry* geometry, int tile, PlMatrix* out) {
  if (!geometry || !out || geometry->columns < 1 || geometry->rows < 1) return -1;
  const PosterGeometry& g = *geometry;
  if (tile < 0 || tile >= g.columns * g.rows) return -1;
  PosterGeometry check = g;
  if (!local_TileOrder(g.base, check)) return -1;
  int row = 0;
  int column = 0;
  if (g.order == PL_TILES_BY_COLUMN) {
    row = tile % g.rows;
    column = tile / g.rows;
  } else {
    row = tile / g.columns;
    column = tile % g.columns;
  }
  const int columnPosition = g.firstColumn + column * g.columnStep;
  const int rowPosition = g.firstRow + row * g.rowStep;
  if (columnPosition < 0 || rowPosition < 0) return -1;

  // The replay walks the tiles one by one; the position must agree with that walk.
  int walkColumn = g.firstColumn;
  int walkRow = g.firstRow;
  for (int i = 0; i < tile; ++i) {
    if (g.order == PL_TILES_BY_COLUMN) {
      walkRow += g.rowStep;
      if (walkRow < 0 || walkRow >= g.rows) {
        walkRow = g.firstRow;
        walkColumn += g.columnStep;
      }
    } else {
      walkColumn += g.columnStep;
      if (walkColumn < 0 || walkColumn >= g.columns) {
        walkColumn = g.firstColumn;
        walkRow += g.rowStep;
      }
    }
  }
  if (walkColumn != columnPosition || walkRow != rowPosition) return -1;

  PlMatrix m = g.base;
  m.tx -= g.tileWidth * static_cast<float>(columnPosition);
  m.ty -= g.tileHeight * static_cast<float>(rowPosition);
  *out = m;
  return 0;
}

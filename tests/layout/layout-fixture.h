// Page set-ups and matrix checks shared by the layout tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "pl.h"

// A paper of width x height (0.1 mm) with a border all round; its margins
// are the centred offsets.
inline PaperBlock layout_Paper(SHORT width, SHORT height, SHORT border) {
  PaperBlock p = {};
  p.width = width;
  p.height = height;
  p.printableWidth = static_cast<SHORT>(width - 2 * border);
  p.printableHeight = static_cast<SHORT>(height - 2 * border);
  p.centredLeft = border;
  p.centredTop = border;
  p.marginLeft = border;
  p.marginRight = border;
  p.marginTop = border;
  p.marginBottom = border;
  p.flag = 1;
  return p;
}

// 1-up portrait at 254 dpi, where one unit is one pixel: form and output
// 2000 x 2800 with a border of 50.
inline PageSetup layout_Setup() {
  PageSetup s = {};
  s.formPaper = layout_Paper(2000, 2800, 50);
  s.outputPaper = s.formPaper;
  s.zoomPercent = 100;
  s.pagesPerSheet = 1;
  s.gridColumns = 1;
  s.gridRows = 1;
  s.resolutionX = 254;
  s.resolutionY = 254;
  s.posterColumns = 1;
  s.posterRows = 1;
  return s;
}

inline void layout_Landscape(PageSetup& s) {
  s.landscape = 1;
  s.pageLandscape = 1;
  s.sheetLandscape = s.gridTurned ? 0 : 1;
}

// N-up: the grid of the page count, turned for 2, 8 and 32.
inline void layout_Nup(PageSetup& s, DWORD pages, DWORD order) {
  s.pagesPerSheet = pages;
  s.nupOrder = order;
  s.gridTurned = (pages == 2 || pages == 8 || pages == 32) ? 1 : 0;
  switch (pages) {
    case 2: s.gridColumns = 1; s.gridRows = 2; break;
    case 4: s.gridColumns = 2; s.gridRows = 2; break;
    case 8: s.gridColumns = 2; s.gridRows = 4; break;
    case 16: s.gridColumns = 4; s.gridRows = 4; break;
    case 32: s.gridColumns = 4; s.gridRows = 8; break;
    default: s.gridColumns = 1; s.gridRows = 1; break;
  }
  s.sheetLandscape = (s.pageLandscape != 0) != (s.gridTurned != 0) ? 1 : 0;
}

inline ::testing::AssertionResult layout_Near(const PlMatrix& got, const PlMatrix& want, float tolerance = 0.001f) {
  const float g[6] = {got.m11, got.m12, got.m21, got.m22, got.tx, got.ty};
  const float w[6] = {want.m11, want.m12, want.m21, want.m22, want.tx, want.ty};
  for (int i = 0; i < 6; ++i) {
    float d = g[i] - w[i];
    if (d < 0) d = -d;
    if (d > tolerance) {
      return ::testing::AssertionFailure() << "value " << i << ": got {" << g[0] << ", " << g[1] << ", " << g[2]
                                           << ", " << g[3] << ", " << g[4] << ", " << g[5] << "}, want {" << w[0]
                                           << ", " << w[1] << ", " << w[2] << ", " << w[3] << ", " << w[4] << ", "
                                           << w[5] << "}";
    }
  }
  return ::testing::AssertionSuccess();
}

// A zero-filled device context (it is far too large for the stack).
inline std::unique_ptr<PdevContext> layout_Context(const PageSetup& page) {
  auto context = std::make_unique<PdevContext>();  // value-initialised: all zero
  context->page = page;
  return context;
}

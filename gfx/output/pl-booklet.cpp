// Booklet halves: where a stored page goes on its half of the turned sheet
// and the transform that puts it there.
#include "pl.h"

namespace {

// Page positions of odd booklet pages, mirrored about the fold.
constexpr DWORD kMirrorLandscape[5] = {3, 2, 1, 0, 4};
constexpr DWORD kMirrorPortrait[5] = {1, 0, 3, 2, 4};

}  // namespace

// pl_BookletPlacement: the placement record of a stored booklet page on cell 0 (left) or 1 (right).
// setup (null: -1), out (null: -1), cell (above 1: -1), page number (below 1: position 4). Returns 0 / -1.
int pl_BookletPlacement(const PageSetup* setup, BookletPlacement* out, DWORD cell, int pageNumber) {
  if (!setup || !out || cell > 1) return -1;
  BookletPlacement p = {};
  pl_PaperToPixels(setup, &setup->formPaper, &p.form);
  p.landscape = setup->landscape;
  PlPaperPixels output = {};
  pl_PaperToPixels(setup, &setup->outputPaper, &output);
  p.outputWidth = output.width;
  p.outputHeight = output.height;
  p.outputPrintableWidth = output.printableWidth;
  p.outputPrintableHeight = output.printableHeight;
  p.outputCentredLeft = output.centredLeft;
  p.outputCentredTop = output.centredTop;
  p.resolutionX = setup->resolutionX;
  p.resolutionY = setup->resolutionY;
  p.bookletMargin = pl_ToPixels(setup, static_cast<float>(setup->bookletCoverValue), PL_AXIS_X);
  p.cell = cell;
  p.foldTurned = setup->bookletFoldKind == 2 ? 1 : 0;
  p.bindingEdgeKind = setup->bindingEdgeKind;
  p.fit = setup->bookletOption1292;
  p.pageLandscape = setup->pageLandscape;
  p.imageShiftKind = setup->imageShiftKind;
  p.imageShiftX = pl_ToPixels(setup, setup->imageShiftX, PL_AXIS_X);
  p.imageShiftY = pl_ToPixels(setup, setup->imageShiftY, PL_AXIS_X);
  p.pagePosition = 4;
  if (pageNumber >= 1 && setup->pagePosition <= 4) {
    DWORD position = setup->pagePosition;
    if (pageNumber % 2 == 1) position = setup->pageLandscape ? kMirrorLandscape[position] : kMirrorPortrait[position];
    p.pagePosition = position;
  }
  *out = p;
  return 0;
}

// pl_BookletTransform: the device transform of a booklet page on its half sheet.
// placement (null: -1), out (null: -1). Returns 0 / -1.
int pl_BookletTransform(const BookletPlacement* placement, PlMatrix* out) {
  if (!placement || !out) return -1;
  const BookletPlacement& p = *placement;
  LayoutRecord r = {};
  pl_SetFormArea(&r, &p.form, p.landscape);
  // The sheet is turned: its x runs along the paper's height, split at the fold.
  r.outputWidth = p.outputHeight;
  r.outputHeight = p.outputWidth;
  const float top = p.outputCentredTop;
  const float bottom = p.outputCentredTop + p.outputPrintableHeight;
  const float middle = (top + bottom) / 2.0f;
  if (p.cell == 0) {
    r.outputLeft = top;
    r.outputRight = middle;
    r.gutterSide = 2;
  } else {
    r.outputLeft = middle;
    r.outputRight = bottom;
    r.gutterSide = 1;
  }
  r.outputTop = p.outputCentredLeft;
  r.outputBottom = p.outputCentredLeft + p.outputPrintableWidth;
  r.gutterFront = p.outputHeight / 2.0f + p.bookletMargin;
  r.gutterBack = r.gutterFront;
  r.bindingEdgeKind = static_cast<BYTE>(p.bindingEdgeKind);
  r.zoom = 0;
  r.zoomPercent = 100;
  r.pageLandscape = p.pageLandscape;
  r.duplexKind = 0;
  r.nupOrder = 0;
  r.pagesPerSheet = 1;
  r.gridTurned = 0;
  r.gridColumns = 1;
  r.gridRows = 1;
  r.sheetLandscape = p.pageLandscape;
  r.fit = p.fit;
  r.pagePosition = p.pagePosition;
  r.imageShiftKind = p.imageShiftKind;
  r.imageShiftX = p.imageShiftX;
  r.imageShiftY = p.imageShiftY;

  PlMatrix layout;
  if (pl_ComputeLayoutTransform(&layout, &r, 1, 1, nullptr) != 0) return -1;
  if (p.foldTurned) pl_Turn180(&layout, p.outputHeight, p.outputWidth);
  const PlMatrix quarter = {0.0f, 1.0f, -1.0f, 0.0f, p.outputWidth, 0.0f};
  pl_MultiplyInto(&layout, &quarter);
  // After the quarter turn the layout is in the paper's own frame again.
  LayoutRecord device = r;
  device.outputWidth = p.outputWidth;
  device.outputHeight = p.outputHeight;
  pl_ToDeviceMatrix(out, &layout, &device);
  return 0;
}

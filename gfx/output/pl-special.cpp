// The cell transforms of a sheet side with the back-side turn, and the
// special transforms built from modified copies of the page set-up: page
// frames, poster guides and the shifted transform of the draw-offset escape.
#include <cstdint>

#include "doc.h"
#include "pl.h"

namespace {

// The output paper as the form, with the sheet's own geometry: no zoom,
// no N-up, no gutter, no binding-edge turn.
PageSetup local_SheetSetup(const PageSetup& page) {
  PageSetup copy = page;
  copy.formPaper = page.outputPaper;
  copy.bindingEdgeKind = 0;
  copy.zoom = 0;
  copy.zoomPercent = 100;
  copy.nupOrder = 0;
  copy.pagesPerSheet = 1;
  copy.gridTurned = 0;
  copy.gutterSide = 0;
  copy.gutterFront = 0;
  copy.gutterBack = 0;
  return copy;
}

}  // namespace

// pl_GetCellTransform: the device transform of a cell on a side, turned on the back side as the feed asks.
// context (null: -1), out (null: -1), setup (null: -1), cell index 0 to 31, side 0 or 1 (others: -1).
// Returns 0, or -1 also when the feed of the back side cannot be read.
int pl_GetCellTransform(PdevContext* context, PlMatrix* out, const PageSetup* setup, int cellIndex, int side) {
  if (!context || !out || !setup || cellIndex < 0 || cellIndex > 31 || side < 0 || side > 1) return -1;
  LayoutRecord record;
  PlMatrix layout;
  if (pl_BuildLayoutRecord(&record, setup) != 0) return -1;
  if (pl_ComputeLayoutTransform(&layout, &record, cellIndex + 1, side + 1, nullptr) != 0) return -1;
  PlMatrix result;
  pl_ToDeviceMatrix(&result, &layout, &record);
  const DWORD kind = setup->duplexKind;
  // Only a two-sided back side can be turned, so only there is the feed read.
  if (side == 1 && (kind == 1 || kind == 2)) {
    // -1 is a failed lookup, never a feed direction.
    const int turned = doc_GetFeedTurned(context);
    if (turned < 0) return -1;
    bool turn;
    if (context->job.duplexStoring && setup->tray == 4) {
      turn = (kind == 1 && !turned) || (kind == 2 && turned);
    } else {
      turn = (kind == 2 && !turned) || (kind == 1 && turned);
    }
    if (turn) pl_Turn180(&result, record.outputWidth, record.outputHeight);
  }
  *out = result;
  return 0;
}

// pl_GetSideCellTransform: the transform of the current cell on the current sheet side.
// context (null: -1), out (null: -1). Returns the pl_GetCellTransform result.
int pl_GetSideCellTransform(PdevContext* context, PlMatrix* out) {
  if (!context) return -1;
  return pl_GetCellTransform(context, out, &context->page, context->pageState.cellIndex, context->pageState.sheetSide);
}

// pl_GetFrameTransform: the transform of the page frames, in the sheet's own coordinates.
// context (null: -1), out (null: -1). Returns the pl_GetCellTransform result.
int pl_GetFrameTransform(PdevContext* context, PlMatrix* out) {
  if (!context || !out) return -1;
  PageSetup copy = local_SheetSetup(context->page);
  copy.pageLandscape = 0;
  copy.sheetLandscape = 0;
  copy.landscape = 0;
  copy.gridColumns = 1;
  copy.gridRows = 1;
  copy.formPaper.marginLeft = 0;
  copy.formPaper.marginRight = 0;
  copy.formPaper.marginTop = 0;
  copy.formPaper.marginBottom = 0;
  copy.pagePosition = 0;
  copy.imageShiftKind = 0;
  copy.imageShiftX = 0;
  copy.imageShiftY = 0;
  // Cell 1 of a 1 x 1 grid is its only cell.
  return pl_GetCellTransform(context, out, &copy, 1, context->pageState.sheetSide);
}

// pl_GetPosterGuideTransform: the transform of the poster guide marks on the current cell and side.
// context (null: -1), out (null: -1). Returns the pl_GetCellTransform result.
int pl_GetPosterGuideTransform(PdevContext* context, PlMatrix* out) {
  if (!context || !out) return -1;
  PageSetup copy = local_SheetSetup(context->page);
  copy.formPaper.marginLeft = copy.formPaper.centredLeft;
  copy.formPaper.marginRight = copy.formPaper.centredLeft;
  copy.formPaper.marginTop = copy.formPaper.centredTop;
  copy.formPaper.marginBottom = copy.formPaper.centredTop;
  return pl_GetCellTransform(context, out, &copy, context->pageState.cellIndex, context->pageState.sheetSide);
}

// pl_BuildShiftedTransform: the page transform of the draw-offset escape moved by an offset in device pixels
// of the page, so that the shift turns with the page's orientation.
// context (null: -1), out (null: -1), x, y offsets (beyond a paper's 16-bit size: -1), landscape. Returns 0 / -1.
int pl_BuildShiftedTransform(PdevContext* context, PlMatrix* out, LONG x, LONG y, DWORD landscape) {
  if (!context || !out) return -1;
  const PageSetup& page = context->page;
  // The offset comes from an application: it is range-checked, not wrapped.
  const int64_t dx = page.resolutionX ? static_cast<int64_t>(x) * 254 / page.resolutionX : 0;
  const int64_t dy = page.resolutionY ? static_cast<int64_t>(y) * 254 / page.resolutionY : 0;
  if (dx < INT16_MIN || dx > INT16_MAX || dy < INT16_MIN || dy > INT16_MAX) return -1;
  // The sheet's printable area as the page, its margins the centred ones.
  PageSetup copy = local_SheetSetup(page);
  PaperBlock& form = copy.formPaper;
  form.marginLeft = form.centredLeft;
  form.marginRight = form.centredLeft;
  form.marginTop = form.centredTop;
  form.marginBottom = form.centredTop;
  copy.imageShiftKind = 0;
  copy.imageShiftX = 0;
  copy.imageShiftY = 0;
  copy.gridColumns = 1;
  copy.gridRows = 1;
  copy.landscape = landscape;
  copy.pageLandscape = landscape;
  copy.sheetLandscape = landscape;
  PlMatrix placed;
  if (pl_GetCellTransform(context, &placed, &copy, 0, context->pageState.sheetSide) != 0) return -1;
  LayoutRecord record;
  pl_BuildLayoutRecord(&record, &copy);
  const bool booklet = context->job.booklet != 0;
  if (booklet && !landscape) pl_Turn180(&placed, record.outputWidth, record.outputHeight);
  if (!booklet && page.pagesPerSheet == 1 && pl_IsBindingTurn(page.bindingEdgeKind, landscape)) {
    pl_Turn180(&placed, record.outputWidth, record.outputHeight);
  }
  if (booklet && page.bookletFoldKind == 2) pl_Turn180(&placed, record.outputWidth, record.outputHeight);
  // The offset moves the page in its own coordinates, before the placement
  // turns it onto the sheet.
  const PlMatrix shift = {1, 0, 0, 1, static_cast<float>(x), static_cast<float>(y)};
  pl_Multiply(out, &shift, &placed);
  return 0;
}

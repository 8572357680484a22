// Layout arithmetic: matrix products, pixel conversion, the layout record
// and the layout transform of one N-up cell.
#include <algorithm>

#include "pl.h"

namespace {

// Order type by N-up order for four or more pages per sheet; orders 0 to 2
// are not offered there and take the placement of order 3.
constexpr int kTypesPortrait[7] = {4, 4, 4, 4, 5, 6, 7};
constexpr int kTypesLandscape[7] = {1, 1, 1, 1, 0, 5, 4};

// Position factors (hx, vy) of the page inside its cell by page position.
struct PositionFactors {
  float hx;
  float vy;
};
constexpr PositionFactors kPortraitFactors[5] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1, -1}};
constexpr PositionFactors kLandscapeFactors[5] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}};

// Back-side mirrors of the page position.
constexpr DWORD kMirrorAcross[5] = {1, 0, 3, 2, 4};  // 0 <-> 1, 2 <-> 3
constexpr DWORD kMirrorAlong[5] = {3, 2, 1, 0, 4};   // 0 <-> 3, 1 <-> 2

constexpr PlMatrix local_Translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }

// Moves the output area so that it keeps the gutter width from its edge.
void local_ApplyGutter(LayoutRecord& r, int sideNumber) {
  DWORD edge = r.gutterSide;
  float width = r.gutterFront;
  if (r.duplexKind != 0 && sideNumber % 2 == 0) {
    if (r.duplexKind == 2) {
      if (edge == 1) edge = 2;
      else if (edge == 2) edge = 1;
    } else if (r.duplexKind == 1) {
      if (edge == 3) edge = 4;
      else if (edge == 4) edge = 3;
    }
    width = r.gutterBack;
  }
  float d = 0.0f;
  switch (edge) {
    case 1:
      d = width - r.outputLeft;
      if (d > 0) {
        r.outputLeft += d;
        if (!r.fit) r.outputRight += d;
      }
      break;
    case 2:
      d = r.outputRight + width - r.outputWidth;
      if (d > 0) {
        r.outputRight -= d;
        if (!r.fit) r.outputLeft -= d;
      }
      break;
    case 3:
      d = width - r.outputHeight + r.outputBottom;
      if (d > 0) {
        r.outputBottom -= d;
        if (!r.fit) r.outputTop -= d;
      }
      break;
    case 4:
      d = width - r.outputTop;
      if (d > 0) {
        r.outputTop += d;
        if (!r.fit) r.outputBottom += d;
      }
      break;
    default:
      break;
  }
}

void local_ApplyImageShift(LayoutRecord& r) {
  DWORD pps = r.pagesPerSheet;
  bool straight = (!r.pageLandscape && (pps == 1 || pps == 4 || pps == 16)) ||
                  (r.pageLandscape && (pps == 2 || pps == 8 || pps == 32));
  if (straight) {
    r.outputLeft += r.imageShiftX;
    r.outputRight += r.imageShiftX;
    r.outputTop += r.imageShiftY;
    r.outputBottom += r.imageShiftY;
  } else {
    r.outputLeft -= r.imageShiftY;
    r.outputRight -= r.imageShiftY;
    r.outputTop += r.imageShiftX;
    r.outputBottom += r.imageShiftX;
  }
}

// The form's printable width and height as the page occupies its cell.
void local_PageSize(const LayoutRecord& r, float& width, float& height) {
  if (r.formLandscape) {
    width = r.bottom - r.top;
    height = r.right - r.left;
  } else {
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
}

}  // namespace

// pl_Multiply: out = a x b, a applied first.
// out, a, b (any null: nothing happens); out may be a or b.
void pl_Multiply(PlMatrix* out, const PlMatrix* a, const PlMatrix* b) {
  if (!out || !a || !b) return;
  PlMatrix r;
  r.m11 = a->m11 * b->m11 + a->m12 * b->m21;
  r.m12 = a->m11 * b->m12 + a->m12 * b->m22;
  r.m21 = a->m21 * b->m11 + a->m22 * b->m21;
  r.m22 = a->m21 * b->m12 + a->m22 * b->m22;
  r.tx = a->tx * b->m11 + a->ty * b->m21 + b->tx;
  r.ty = a->tx * b->m12 + a->ty * b->m22 + b->ty;
  *out = r;
}

// pl_MultiplyInto: a := a x b.
// a, b (either null: nothing happens).
void pl_MultiplyInto(PlMatrix* a, const PlMatrix* b) { pl_Multiply(a, a, b); }

// pl_ToDevice: a length in 1/254 inch as device pixels, length x resolution / 254.
// setup (null: -1), axis 1 x resolution / 0 y resolution, out (null: -1; unchanged when the resolution is 0). Returns 0 / -1.
int pl_ToDevice(const PageSetup* setup, float length, int axis, float* out) {
  if (!setup || !out) return -1;
  WORD resolution = axis == PL_AXIS_X ? setup->resolutionX : setup->resolutionY;
  if (resolution == 0) return -1;
  *out = length * static_cast<float>(resolution) / 254.0f;
  return 0;
}

// pl_ToDeviceInt: pl_ToDevice truncated to an integer.
// setup (null: -1), axis, out (null: -1; unchanged when the resolution is 0). Returns 0 / -1.
int pl_ToDeviceInt(const PageSetup* setup, float length, int axis, LONG* out) {
  float value = 0.0f;
  if (!out || pl_ToDevice(setup, length, axis, &value) != 0) return -1;
  *out = static_cast<LONG>(value);
  return 0;
}

// pl_ToPixels: pl_ToDevice as a value; the length itself when it cannot be converted.
// setup (null: the length), length in 1/254 inch, axis 1 x resolution / 0 y resolution.
float pl_ToPixels(const PageSetup* setup, float length, int axis) {
  float value = length;
  pl_ToDevice(setup, length, axis, &value);
  return value;
}

// pl_PaperToPixels: a paper block in pixels, widths and left-right values with the x resolution.
// setup, paper, out (any null: nothing).
void pl_PaperToPixels(const PageSetup* setup, const PaperBlock* paper, PlPaperPixels* out) {
  if (!setup || !paper || !out) return;
  auto x = [&](SHORT v) { return pl_ToPixels(setup, static_cast<float>(v), PL_AXIS_X); };
  auto y = [&](SHORT v) { return pl_ToPixels(setup, static_cast<float>(v), PL_AXIS_Y); };
  out->width = x(paper->width);
  out->height = y(paper->height);
  out->printableWidth = x(paper->printableWidth);
  out->printableHeight = y(paper->printableHeight);
  out->centredLeft = x(paper->centredLeft);
  out->centredTop = y(paper->centredTop);
  out->marginLeft = x(paper->marginLeft);
  out->marginRight = x(paper->marginRight);
  out->marginTop = y(paper->marginTop);
  out->marginBottom = y(paper->marginBottom);
}

// pl_IsBindingTurn: whether the binding edge turns the printable area by 180 degrees.
// binding edge kind (3 always; 1 on a landscape form; 2 on a portrait form), form landscape. Returns true / false.
bool pl_IsBindingTurn(DWORD bindingEdgeKind, DWORD formLandscape) {
  return bindingEdgeKind == 3 || (bindingEdgeKind == 1 && formLandscape) || (bindingEdgeKind == 2 && !formLandscape);
}

// pl_RoundFlip: the one-pixel correction of a flipped or quarter-turned matrix.
// matrix (null: nothing); other matrices stay unchanged.
void pl_RoundFlip(PlMatrix* m) {
  if (!m) return;
  if (m->m12 == 0.0f && m->m21 == 0.0f) {
    if (m->m11 < 0 && m->m22 < 0) {
      m->tx -= 1.0f;
      m->ty -= 1.0f;
    } else if (m->m11 > 0 && m->m22 < 0) {
      m->tx -= 1.0f;
    } else if (m->m11 < 0 && m->m22 > 0) {
      m->ty -= 1.0f;
    }
  } else if (m->m11 == 0.0f && m->m22 == 0.0f) {
    if (m->m12 > 0 && m->m21 < 0) {
      m->tx -= 1.0f;
    } else if (m->m12 < 0 && m->m21 > 0) {
      m->ty -= 1.0f;
    } else if (m->m12 > 0 && m->m21 > 0) {
      m->tx -= 1.0f;
      m->ty -= 1.0f;
    }
  }
}

// pl_Turn180: appends the half turn of a width x height area.
// matrix (null: nothing), width, height in pixels.
void pl_Turn180(PlMatrix* matrix, float width, float height) {
  const PlMatrix turn = {-1.0f, 0.0f, 0.0f, -1.0f, width, height};
  pl_MultiplyInto(matrix, &turn);
}

// pl_OrderType: the cell order type of a layout.
// pages per sheet, N-up order, sheet landscape. Returns 0 to 7, or -1 when the order has no type.
int pl_OrderType(DWORD pagesPerSheet, DWORD nupOrder, DWORD sheetLandscape) {
  if (pagesPerSheet == 1) return 4;
  if (pagesPerSheet == 2) {
    bool group = nupOrder == 1 || nupOrder == 3 || nupOrder == 4;
    if (!sheetLandscape) return group ? 5 : 1;
    return group ? 1 : 5;
  }
  if (nupOrder > 6) return -1;
  return sheetLandscape ? kTypesLandscape[nupOrder] : kTypesPortrait[nupOrder];
}

// pl_CellPosition: column and row of cell m (modulo the grid) for an order type.
// order type (outside 0 to 7: column m, row m), cell, grid columns and rows (below 1: 1), column, row (null: nothing).
void pl_CellPosition(int type, int cell, int columns, int rows, int* column, int* row) {
  if (!column || !row) return;
  const int g = columns < 1 ? 1 : columns;
  const int h = rows < 1 ? 1 : rows;
  const long long cells = static_cast<long long>(g) * h;
  long long wrapped = cell % cells;
  if (wrapped < 0) wrapped += cells;
  const int m = static_cast<int>(wrapped);
  int c = m;
  int r = m;
  switch (type) {
    case 0: c = m % g; r = m / g; break;
    case 1: c = m / h; r = m % h; break;
    case 2: c = g - 1 - m % g; r = m / g; break;
    case 3: c = g - 1 - m / h; r = m % h; break;
    case 4: c = m % g; r = h - 1 - m / g; break;
    case 5: c = m / h; r = h - 1 - m % h; break;
    case 6: c = g - 1 - m % g; r = h - 1 - m / g; break;
    case 7: c = g - 1 - m / h; r = h - 1 - m % h; break;
    default: break;
  }
  *column = c;
  *row = r;
}

// pl_SetFormArea: the form half of a layout record: sheet size, printable area and margins, with x and y exchanged for a landscape form.
// record, form (either null: nothing), landscape.
void pl_SetFormArea(LayoutRecord* record, const PlPaperPixels* form, DWORD landscape) {
  if (!record || !form) return;
  LayoutRecord& r = *record;
  const PlPaperPixels& f = *form;
  if (!landscape) {
    r.sheetWidth = f.width;
    r.sheetHeight = f.height;
    r.left = f.centredLeft;
    r.bottom = f.centredTop + f.printableHeight;
    r.right = f.centredLeft + f.printableWidth;
    r.top = f.centredTop;
    r.marginLeft = f.marginLeft;
    r.marginRight = f.marginRight;
    r.marginTop = f.marginTop;
    r.marginBottom = f.marginBottom;
  } else {
    r.sheetWidth = f.height;
    r.sheetHeight = f.width;
    r.left = f.centredTop;
    r.bottom = f.centredLeft + f.printableWidth;
    r.right = f.centredTop + f.printableHeight;
    r.top = f.centredLeft;
    r.marginLeft = f.marginTop;
    r.marginRight = f.marginBottom;
    r.marginTop = f.marginLeft;
    r.marginBottom = f.marginRight;
  }
  r.formLandscape = landscape;
}

// pl_BuildLayoutRecord: the layout record of a page set-up, in pixels.
// out (null: -1), setup (null: -1). Returns 0 / -1.
int pl_BuildLayoutRecord(LayoutRecord* out, const PageSetup* setup) {
  if (!out || !setup) return -1;
  LayoutRecord r = {};
  PlPaperPixels form = {};
  PlPaperPixels output = {};
  pl_PaperToPixels(setup, &setup->formPaper, &form);
  pl_PaperToPixels(setup, &setup->outputPaper, &output);
  pl_SetFormArea(&r, &form, setup->landscape);
  r.outputWidth = output.width;
  r.outputHeight = output.height;
  r.outputLeft = output.centredLeft;
  r.outputBottom = output.centredTop + output.printableHeight;
  r.outputRight = output.centredLeft + output.printableWidth;
  r.outputTop = output.centredTop;
  r.bindingEdgeKind = static_cast<BYTE>(setup->bindingEdgeKind);
  r.zoom = setup->zoom;
  r.zoomPercent = setup->zoomPercent;
  r.pageLandscape = setup->pageLandscape;
  r.duplexKind = setup->duplexKind;
  r.nupOrder = setup->nupOrder;
  r.pagesPerSheet = setup->pagesPerSheet;
  r.gridTurned = setup->gridTurned;
  r.gridColumns = static_cast<WORD>(setup->gridColumns);
  r.gridRows = static_cast<WORD>(setup->gridRows);
  r.sheetLandscape = setup->sheetLandscape;
  r.gutterSide = setup->gutterSide;
  r.gutterFront = pl_ToPixels(setup, setup->gutterFront, PL_AXIS_X);
  r.gutterBack = pl_ToPixels(setup, setup->gutterBack, PL_AXIS_X);
  r.fit = setup->fitToPaper;
  r.pagePosition = setup->pagePosition;
  r.imageShiftKind = setup->imageShiftKind;
  r.imageShiftX = pl_ToPixels(setup, setup->imageShiftX, PL_AXIS_X);
  r.imageShiftY = pl_ToPixels(setup, setup->imageShiftY, PL_AXIS_X);
  *out = r;
  return 0;
}

// pl_GetLayoutParams: the layout record of a page set-up.
// out (null: -1), setup (null: -1). Returns 0 / -1.
int pl_GetLayoutParams(LayoutRecord* out, const PageSetup* setup) { return pl_BuildLayoutRecord(out, setup); }

// pl_ComputeLayoutTransform: the layout transform of one cell on one side, in the y-up frame.
// out (null: -1), record (null: -1), cell number from 1, side number from 1, cell rectangle (null: not returned). Returns 0 / -1.
int pl_ComputeLayoutTransform(PlMatrix* out, const LayoutRecord* record, int cellNumber, int sideNumber,
                              PlRect* cellRect) {
  if (!out || !record) return -1;
  // The gutter and the image shift move the output area of this copy only.
  LayoutRecord r = *record;
  PlMatrix t = PL_IDENTITY;

  // 1. Origin of the printable area.
  PlMatrix origin = r.formLandscape
                        ? local_Translation(r.marginBottom - r.left, -(r.marginLeft - r.sheetHeight + r.bottom))
                        : local_Translation(r.marginLeft - r.left, -(r.marginTop - r.sheetHeight + r.bottom));
  pl_MultiplyInto(&t, &origin);

  // 2, 3. Gutter and image shift.
  if (r.gutterSide != 0) local_ApplyGutter(r, sideNumber);
  if (r.imageShiftKind != 0) local_ApplyImageShift(r);

  // 4. Binding-edge turn of the printable area.
  if (pl_IsBindingTurn(r.bindingEdgeKind, r.formLandscape)) {
    const PlMatrix turn = {-1.0f, 0.0f, 0.0f, -1.0f, r.right + r.left, r.top + r.bottom};
    pl_MultiplyInto(&t, &turn);
  }

  // 5. Scale.
  const float s = r.zoom ? static_cast<float>(r.zoomPercent) / 100.0f : 1.0f;

  // 6. Cell placement.
  PlMatrix m;
  if (!r.pageLandscape && r.formLandscape) {
    m = {0.0f, 1.0f, -1.0f, 0.0f, r.bottom, -r.right};
  } else if (r.pageLandscape && !r.formLandscape) {
    m = {0.0f, -1.0f, 1.0f, 0.0f, -r.top, r.left};
  } else {
    m = {1.0f, 0.0f, 0.0f, 1.0f, -r.left, -r.bottom};
  }
  m.m11 *= s;
  m.m12 *= s;
  m.m21 *= s;
  m.m22 *= s;
  m.tx *= s;
  m.ty *= s;

  const int columns = r.gridColumns < 1 ? 1 : r.gridColumns;
  const int rows = r.gridRows < 1 ? 1 : r.gridRows;
  int column = 0;
  int row = 0;
  pl_CellPosition(pl_OrderType(r.pagesPerSheet, r.nupOrder, r.sheetLandscape), cellNumber - 1, columns, rows, &column,
                  &row);
  const float spanX = r.outputRight - r.outputLeft;
  const float spanY = r.outputBottom - r.outputTop;
  PlRect cell;
  cell.left = r.outputLeft + static_cast<float>(column) * spanX / static_cast<float>(columns);
  cell.right = r.outputLeft + static_cast<float>(column + 1) * spanX / static_cast<float>(columns);
  cell.top = r.outputTop + static_cast<float>(row) * spanY / static_cast<float>(rows);
  cell.bottom = r.outputTop + static_cast<float>(row + 1) * spanY / static_cast<float>(rows);

  float pageWidth = 0.0f;
  float pageHeight = 0.0f;
  local_PageSize(r, pageWidth, pageHeight);
  float f = 1.0f;
  if (!r.zoom) {
    float cellWidth = cell.right - cell.left;
    float cellHeight = cell.bottom - cell.top;
    if ((r.pageLandscape != 0) != (r.sheetLandscape != 0)) std::swap(cellWidth, cellHeight);
    // An empty printable area leaves the page unscaled.
    if (pageWidth > 0 && pageHeight > 0) f = std::min(cellHeight / pageHeight, cellWidth / pageWidth);
  }
  const PlMatrix place = r.sheetLandscape ? PlMatrix{0.0f, f, -f, 0.0f, cell.left, cell.top}
                                          : PlMatrix{f, 0.0f, 0.0f, f, cell.left, cell.bottom};
  pl_MultiplyInto(&m, &place);
  pl_MultiplyInto(&t, &m);

  // 7. Position of the page inside its cell.
  DWORD position = r.pagePosition <= 4 ? r.pagePosition : 0;
  if (r.duplexKind != 0 && sideNumber % 2 == 0) {
    bool across = (r.duplexKind == 2 && !r.sheetLandscape) || (r.duplexKind == 1 && r.sheetLandscape);
    bool along = (r.duplexKind == 1 && !r.sheetLandscape) || (r.duplexKind == 2 && r.sheetLandscape);
    if (across) position = kMirrorAcross[position];
    else if (along) position = kMirrorAlong[position];
  }
  const PositionFactors factors = r.sheetLandscape ? kLandscapeFactors[position] : kPortraitFactors[position];
  if (r.gridTurned) std::swap(pageWidth, pageHeight);
  // The slack is measured in the cell the page was placed in: taken from
  // the whole paper it would push a right or bottom page off the printable
  // area by the paper's borders and leave a centred page off centre.
  float sx = spanX / static_cast<float>(columns) - pageWidth * s * f;
  float sy = spanY / static_cast<float>(rows) - pageHeight * s * f;
  if (position == 4) {
    sx *= 0.5f;
    sy *= 0.5f;
  }
  const PlMatrix shift = local_Translation(factors.hx * sx, factors.vy * sy);
  pl_MultiplyInto(&t, &shift);

  // 8. The cell rectangle with y measured from the output height.
  if (cellRect) {
    cellRect->left = cell.left;
    cellRect->right = cell.right;
    cellRect->top = r.outputHeight - cell.bottom;
    cellRect->bottom = r.outputHeight - cell.top;
  }
  *out = t;
  return 0;
}

// pl_ToDeviceMatrix: a layout transform carried into device coordinates, O x (F1 x (L x F2)) with the pixel correction before O.
// out (null: nothing), layout, record (either null: nothing).
void pl_ToDeviceMatrix(PlMatrix* out, const PlMatrix* layout, const LayoutRecord* record) {
  if (!out || !layout || !record) return;
  const PlMatrix f1 = {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, record->sheetHeight};
  const PlMatrix f2 = {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, record->outputHeight};
  const PlMatrix origin = local_Translation(record->left, record->top);
  PlMatrix inner;
  pl_Multiply(&inner, layout, &f2);
  pl_Multiply(&inner, &f1, &inner);
  pl_RoundFlip(&inner);
  pl_Multiply(out, &origin, &inner);
}

// pl_GetPageTransform: the device transform of a cell without the tray lookup; side 1 is turned for duplex kind 2 only.
// out (null: -1), setup (null: -1), cell index 0 to 31, side 0 or 1 (others: -1). Returns 0 / -1.
int pl_GetPageTransform(PlMatrix* out, const PageSetup* setup, int cellIndex, int side) {
  if (!out || !setup || cellIndex < 0 || cellIndex > 31 || side < 0 || side > 1) return -1;
  LayoutRecord record;
  PlMatrix layout;
  if (pl_BuildLayoutRecord(&record, setup) != 0) return -1;
  if (pl_ComputeLayoutTransform(&layout, &record, cellIndex + 1, side + 1, nullptr) != 0) return -1;
  PlMatrix result;
  pl_ToDeviceMatrix(&result, &layout, &record);
  if (side == 1 && setup->duplexKind == 2) pl_Turn180(&result, record.outputWidth, record.outputHeight);
  *out = result;
  return 0;
}

// pl_GetCellRect: the rectangle of a cell on the current side in device pixels {left, top, right, bottom}, truncated.
// context (null: -1), out (null: -1), cell index 0 to 31 (others: -1). Returns 0 / -1.
int pl_GetCellRect(PdevContext* context, LONG out[4], int cellIndex) {
  if (!context || !out || cellIndex < 0 || cellIndex >= 32) return -1;
  LayoutRecord record;
  PlMatrix layout;
  PlRect cell;
  if (pl_BuildLayoutRecord(&record, &context->page) != 0) return -1;
  if (pl_ComputeLayoutTransform(&layout, &record, cellIndex + 1, context->pageState.sheetSide + 1, &cell) != 0) {
    return -1;
  }
  out[0] = static_cast<LONG>(cell.left);
  out[1] = static_cast<LONG>(cell.top);
  out[2] = static_cast<LONG>(cell.right);
  out[3] = static_cast<LONG>(cell.bottom);
  return 0;
}

// pl_IsPageRotated: whether the application's page lies turned on the sheet.
// context (null: 1). Returns 1 / 0.
int pl_IsPageRotated(const PdevContext* context) {
  if (!context) return 1;
  const PageSetup& page = context->page;
  const bool booklet = context->job.booklet != 0;
  bool b = booklet ? page.pageLandscape != 0 : page.landscape != 0;
  if (page.gridTurned) {
    b = page.pageLandscape == 0;
  } else if (page.pagesPerSheet != 1) {
    b = page.pageLandscape != 0;
  }
  if (booklet) b = !b;
  return b ? 1 : 0;
}

// The page layout: the 2x3 transforms that carry the application's device
// coordinates onto the sheet (N-up cells, zoom, page position, gutter, image
// shift, binding-edge and back-side turns, booklet halves, poster tiles),
// computed in single-precision floats in device pixels, and the frame and
// poster guide lines the driver draws itself.
#pragma once

#include "pdev.h"

// A point maps as x' = x*m11 + y*m21 + tx, y' = x*m12 + y*m22 + ty.
struct PlMatrix {
  float m11;
  float m12;
  float m21;
  float m22;
  float tx;
  float ty;
};
// The six values in order, as the filter's transform takes them (&m.m11).
static_assert(sizeof(PlMatrix) == 6 * sizeof(float));

constexpr PlMatrix PL_IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// A cell rectangle in pixels: x from left to right, y from top to bottom.
struct PlRect {
  float left;
  float top;
  float right;
  float bottom;
};

// Axis selectors of pl_ToDevice: 1 takes the x resolution, 0 the y resolution.
constexpr int PL_AXIS_Y = 0;
constexpr int PL_AXIS_X = 1;

// The page set-up in device pixels, as the layout arithmetic reads it.
struct LayoutRecord {
  float sheetWidth;
  float sheetHeight;
  // Printable area of the form (x and y exchanged for a landscape form).
  float left;
  float bottom;
  float right;
  float top;
  float outputWidth;
  float outputHeight;
  float outputLeft;
  float outputBottom;
  float outputRight;
  float outputTop;
  BYTE bindingEdgeKind;
  DWORD zoom;
  WORD zoomPercent;
  DWORD formLandscape;
  DWORD pageLandscape;
  DWORD duplexKind;
  DWORD nupOrder;
  DWORD pagesPerSheet;
  DWORD gridTurned;
  WORD gridColumns;
  WORD gridRows;
  DWORD sheetLandscape;
  DWORD gutterSide;
  float gutterFront;
  float gutterBack;
  DWORD fit;
  DWORD pagePosition;
  float marginLeft;
  float marginRight;
  float marginTop;
  float marginBottom;
  DWORD imageShiftKind;
  float imageShiftX;
  float imageShiftY;
};

// A paper block in pixels.
struct PlPaperPixels {
  float width;
  float height;
  float printableWidth;
  float printableHeight;
  float centredLeft;
  float centredTop;
  float marginLeft;
  float marginRight;
  float marginTop;
  float marginBottom;
};

// Where a stored booklet page goes on its half sheet; lengths in pixels.
struct BookletPlacement {
  PlPaperPixels form;
  DWORD landscape;
  float outputWidth;
  float outputHeight;
  float outputPrintableWidth;
  float outputPrintableHeight;
  float outputCentredLeft;
  float outputCentredTop;
  WORD resolutionX;
  WORD resolutionY;
  float bookletMargin;
  DWORD cell;  // 0 left half, 1 right half
  DWORD foldTurned;
  DWORD bindingEdgeKind;
  DWORD fit;
  DWORD pageLandscape;
  DWORD imageShiftKind;
  float imageShiftX;
  float imageShiftY;
  DWORD pagePosition;
};

// Tile orders of a poster.
constexpr DWORD PL_TILES_BY_ROW = 0;
constexpr DWORD PL_TILES_BY_COLUMN = 1;

struct PosterGeometry {
  PlMatrix base;
  float tileWidth;
  float tileHeight;
  SHORT columns;
  SHORT rows;
  DWORD order;
  int columnStep;
  int rowStep;
  int firstColumn;
  int firstRow;
};

// ------------------------------------------------------------- arithmetic

void pl_Multiply(PlMatrix* out, const PlMatrix* a, const PlMatrix* b);
void pl_MultiplyInto(PlMatrix* a, const PlMatrix* b);
int pl_ToDevice(const PageSetup* setup, float length, int axis, float* out);
int pl_ToDeviceInt(const PageSetup* setup, float length, int axis, LONG* out);
float pl_ToPixels(const PageSetup* setup, float length, int axis);
void pl_PaperToPixels(const PageSetup* setup, const PaperBlock* paper, PlPaperPixels* out);
bool pl_IsBindingTurn(DWORD bindingEdgeKind, DWORD formLandscape);
void pl_RoundFlip(PlMatrix* matrix);
void pl_Turn180(PlMatrix* matrix, float width, float height);
int pl_OrderType(DWORD pagesPerSheet, DWORD nupOrder, DWORD sheetLandscape);
void pl_CellPosition(int orderType, int cell, int columns, int rows, int* column, int* row);

// ------------------------------------------------------------------ records

int pl_BuildLayoutRecord(LayoutRecord* out, const PageSetup* setup);
void pl_SetFormArea(LayoutRecord* record, const PlPaperPixels* form, DWORD landscape);
int pl_GetLayoutParams(LayoutRecord* out, const PageSetup* setup);

// ---------------------------------------------------------------- transforms

int pl_ComputeLayoutTransform(PlMatrix* out, const LayoutRecord* record, int cellNumber, int sideNumber,
                              PlRect* cellRect);
void pl_ToDeviceMatrix(PlMatrix* out, const PlMatrix* layout, const LayoutRecord* record);
int pl_GetCellTransform(PdevContext* context, PlMatrix* out, const PageSetup* setup, int cellIndex, int side);
int pl_GetSideCellTransform(PdevContext* context, PlMatrix* out);
int pl_GetPageTransform(PlMatrix* out, const PageSetup* setup, int cellIndex, int side);
int pl_GetCellRect(PdevContext* context, LONG out[4], int cellIndex);
int pl_GetFrameTransform(PdevContext* context, PlMatrix* out);
int pl_GetPosterGuideTransform(PdevContext* context, PlMatrix* out);
int pl_BuildShiftedTransform(PdevContext* context, PlMatrix* out, LONG x, LONG y, DWORD landscape);
int pl_IsPageRotated(const PdevContext* context);

// ---------------------------------------------------------- booklets, posters

int pl_BookletPlacement(const PageSetup* setup, BookletPlacement* out, DWORD cell, int pageNumber);
int pl_BookletTransform(const BookletPlacement* placement, PlMatrix* out);
int pl_PosterGeometry(const PageSetup* setup, PosterGeometry* out);
int pl_PosterTileTransform(const PosterGeometry* geometry, int tile, PlMatrix* out);

// ------------------------------------------------------- frames and guides

int drw_BeginLines(PdevContext* context, DWORD* previousCache, LONG* halfWidthX, LONG* halfWidthY);
int drw_EndLines(PdevContext* context, DWORD previousCache);
int drw_DrawLineSegment(PdevContext* context, LONG x1, LONG y1, LONG x2, LONG y2);
int drw_DrawPageFrames(PdevContext* context, int cellCount);
int drw_DrawPosterGuides(PdevContext* context);

// The stamp preview: a small page with the stamp drawn on it as it will be
// printed, on the stamp page (1451) and in the stamp dialog (1453). A
// static control whose window procedure is replaced; every paint draws
// from the page's current settings.
#pragma once

#include "sheet.h"

constexpr LONG STPV_PAGE_PREVIEW = 1451;    // the stamp page's preview
constexpr LONG STPV_DIALOG_PREVIEW = 1453;  // the stamp dialog's preview

// The page pictures: portrait (orientation 1) and landscape.
constexpr UINT STPV_PORTRAIT_BITMAP = 530;
constexpr UINT STPV_LANDSCAPE_BITMAP = 529;

// Where the picture and its white page lie in the preview, in pixels.
struct StampPreviewPage {
  UINT bitmap;
  LONG x, y;               // the picture's top left
  LONG pageX, pageY;       // the page area's top left
  LONG pageWidth, pageHeight;
};
inline constexpr StampPreviewPage STPV_PORTRAIT = {STPV_PORTRAIT_BITMAP, 40, 5, 42, 7, 106, 151};
inline constexpr StampPreviewPage STPV_LANDSCAPE = {STPV_LANDSCAPE_BITMAP, 5, 40, 7, 42, 151, 106};
// 106 preview pixels stand for 202 mm of paper.
constexpr double STPV_PIXELS = 106;
constexpr double STPV_MILLIMETRES = 202;

// stpv_ControlHandler: the handler of the preview controls. WM_INITDIALOG
// puts stpv_WndProc in place (the procedure it replaces is kept once in the
// UiState); PSN_SETACTIVE and WM_UI_REFRESH invalidate the preview.
// Returns 0.
LONG stpv_ControlHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);

// stpv_WndProc: paints the preview; the erase of 1451 captures the page
// background again (1 when captured). Everything else, the erase of 1453
// included, goes to the replaced procedure.
LRESULT CALLBACK stpv_WndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// stpv_Paint: one paint of the preview onto dc (the control's client
// area) through a memory context of its own. 1 when the picture was
// copied, 0 when nothing was (a setting that cannot be read, a picture or
// drawing object that cannot be made).
BOOL stpv_Paint(HWND control, HDC dc);
// stpv_PaintThrough: the same through the caller's memory context, which
// is left as it was given (its display list keeps what was drawn on it).
BOOL stpv_PaintThrough(HWND control, HDC dc, HDC memory);

// The stamp palette: entries 0-6 the preset colours, 7 the stamp colour,
// 8-15 their light forms (each channel 128 + half of it); every entry gray
// in monochrome preview mode, flagged PC_NOCOLLAPSE. 1, or 0.
constexpr int STPV_PALETTE_ENTRIES = 16;
BOOL stpv_BuildPalette(COLORREF stampColour, BOOL monochrome, PALETTEENTRY entries[STPV_PALETTE_ENTRIES]);

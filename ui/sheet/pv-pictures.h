// The picture controls of the pages: static controls whose window procedure
// the engine replaces so that a paint draws a stack of bitmaps (layers)
// assembled from the current settings by a rule chosen by the control id.
//
// Rule results: 0 drawn, 1 bad arguments, 2 out of memory, 3 a setting
// unreadable or outside the rule's tables, 4 the settings database
// unreadable, 5 a picture missing, 6 no window, context or bitmap.
#pragma once

#include <cstddef>
#include <span>

#include "common/ddd.h"
#include "sheet.h"

constexpr LONG PV_OK = 0;
constexpr LONG PV_BAD_ARGUMENTS = 1;
constexpr LONG PV_NO_MEMORY = 2;
constexpr LONG PV_BAD_SETTING = 3;
constexpr LONG PV_BAD_DATABASE = 4;
constexpr LONG PV_NO_PICTURE = 5;
constexpr LONG PV_NO_OBJECT = 6;

// The background value that asks for the pattern of bitmap 374.
constexpr COLORREF PV_PATTERN_BACKGROUND = 0x808000;
constexpr UINT PV_PATTERN_BITMAP = 374;
// Pixels of this colour in a layer let what lies below show through.
constexpr COLORREF PV_TRANSPARENT = RGB(255, 0, 255);

// The picture controls.
constexpr LONG PV_CONTROL_PICTURE_1 = 1105;
constexpr LONG PV_CONTROL_PICTURE_2 = 1761;
constexpr LONG PV_CONTROL_PICTURE_3 = 1762;
constexpr LONG PV_LAYOUT_MAIN = 1186;
constexpr LONG PV_MODEL_DOCUMENT = 1187;
constexpr LONG PV_STATE_ICON_1 = 1199;
constexpr LONG PV_STATE_ICON_2 = 1205;
constexpr LONG PV_LAYOUT_2 = 1212;
constexpr LONG PV_BASE_PICTURE = 1217;
constexpr LONG PV_COLOUR_ADJUST = 1282;
constexpr LONG PV_COLOUR_MODE = 1285;
constexpr LONG PV_MODEL_OPTIONS = 1310;
constexpr LONG PV_LAYOUT_3 = 1340;
constexpr LONG PV_STATE_ICON_3 = 1508;
constexpr LONG PV_FINISHING = 1527;
constexpr LONG PV_STATE_ICON_4 = 1531;
constexpr LONG PV_LAYOUT_4 = 1534;
constexpr LONG PV_LAYOUT_5 = 1556;
constexpr LONG PV_BLANK = 1766;

// The pieces of the page-layout previews are placed for a picture of this
// size in pixels (the paper-source page's 128 x 78 unit control). A picture
// control with SS_REALSIZECONTROL shows its layered picture composed at
// that size (other pictures at their layers' extent) and scaled to the
// control, keeping its proportions (a reduction averages the pixels).
constexpr LONG PV_LAYOUT_CANVAS_WIDTH = 191;
constexpr LONG PV_LAYOUT_CANVAS_HEIGHT = 126;

// One layer: a bitmap and its offset from the control's top left. A list
// is a zero-filled array ended by an entry with a null bitmap.
struct PreviewLayer {
  HBITMAP bitmap;
  LONG x;
  LONG y;
};

constexpr LONG PV_LAYERS_FIRST = 10;
constexpr LONG PV_LAYERS_GROWTH = 5;

// The work of one paint: the control and its page, the settings the rule
// reads, the layer list it builds and the palette of its 8-bit pictures.
struct PictureWork {
  HWND page;
  HWND control;
  LONG controlId;
  HMODULE module;
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  PreviewLayer* layers;
  LONG layerCount;
  LONG layerCapacity;
  HPALETTE palette;
};

using PictureRuleFn = LONG (*)(PictureWork* work);

// A row of the picture-control table.
struct PictureRule {
  LONG controlId;
  PictureRuleFn build;  // null: the paint draws nothing
  BYTE layered;
  BYTE background;
  COLORREF backgroundColour;
  BYTE refreshed;  // invalidated by WM_UI_REFRESH
  BYTE capture;    // the erase captures the page background
};

// pv_FindPictureRule: the table row of a control id, or null.
const PictureRule* pv_FindPictureRule(LONG controlId);

// ------------------------------------------------ handler and procedure

LONG pv_PictureControlHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra);
LRESULT CALLBACK pv_PictureWndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// pv_PaintPicture: one paint's layers by the control's rule, drawn onto the
// control; the rule's or the drawing's result (1 without a rule).
LONG pv_PaintPicture(HWND control);
// pv_InvalidatePicture: 0, or 6 when the page or control is missing.
LONG pv_InvalidatePicture(HWND page, LONG controlId);

// ------------------------------------------------------------ drawing

LONG pv_DrawBuffered(HMODULE module, HWND control, HDC dc, const RECT* rect, PreviewLayer* layers, HPALETTE palette,
                     BOOL layered, BOOL background, COLORREF backgroundColour);
LONG pv_CaptureBackground(HWND control, LONG request, LONG pending);
// pv_PictureCanvas: the size a control's layers are composed at: its
// client rectangle's, or with SS_REALSIZECONTROL the layout canvas for a
// layout preview and the layers' extent for another picture.
void pv_PictureCanvas(HWND control, const PreviewLayer* layers, LONG clientWidth, LONG clientHeight, LONG* width,
                      LONG* height);
// pv_FitCanvas: where a canvas reduced to an area lands, proportions kept,
// centred.
RECT pv_FitCanvas(const RECT& area, LONG canvasWidth, LONG canvasHeight);

// ------------------------------------------------------------ settings

// pv_HolderNumber: the number the field map wrote into an 8-byte holder,
// by its type (2 signed and 3 unsigned 16 bits, 8 a byte, else 32 bits).
LONG pv_HolderNumber(WORD type, const BYTE* holder);
// pv_ReadNumber: a setting's number; FALSE when it cannot be read.
BOOL pv_ReadNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* out);

// ------------------------------------------------------------ loading

// pv_LoadResourceBitmap: 0 with *out, 5 no such bitmap, 2 palette not
// created, 6 bitmap not created.
LONG pv_LoadResourceBitmap(HMODULE module, HWND control, UINT number, HPALETTE* palette, HBITMAP* out);
// The shape of a stored device-independent bitmap, as the check reads it.
struct PvDibShape {
  DWORD headerSize;
  LONG width;
  LONG height;
  WORD bits;
  DWORD colours;     // entries of the colour table
  DWORD entrySize;   // 3 for a core header, else 4
  size_t pixelsAt;   // offset of the pixels
};
// pv_ReadDibShape: the shape of a bitmap that passes pv_CheckDib; 0 else.
BOOL pv_ReadDibShape(std::span<const BYTE> dib, PvDibShape* shape);
// pv_CheckDib: whether a stored device-independent bitmap can be handed to
// GDI: a 12-byte or at least 40-byte header, a positive size, 1, 4, 8 or
// 24 bits, at most 2^bits colours, and colours and pixels inside the bytes.
BOOL pv_CheckDib(std::span<const BYTE> dib);
// pv_LoadDibPicture: a bitmap of a settings-database picture; 8-bit
// pictures go through the paint's palette. 0, 2 or 6 as above.
LONG pv_LoadDibPicture(HWND control, std::span<const BYTE> dib, HPALETTE* palette, HBITMAP* out);
// pv_AppendLayer: appends a layer, growing the list (10 entries first, then
// 5 more) so that one closing entry always stays. 0, or 2 without memory
// (the bitmap is then deleted).
LONG pv_AppendLayer(PictureWork* work, HBITMAP bitmap, LONG x, LONG y);
// pv_AddResourceLayer: loads the resource bitmap and appends it.
LONG pv_AddResourceLayer(PictureWork* work, UINT number, LONG x, LONG y);
// pv_FreeLayers: deletes every bitmap, then frees the array. 1 for null.
LONG pv_FreeLayers(PreviewLayer* layers);

// ------------------------------------------------------- simple rules

LONG pv_BuildControlPicture(PictureWork* work);
LONG pv_BuildBasePicture(PictureWork* work);
LONG pv_BuildModelPicture(PictureWork* work);
// pv_LayerHolds: the connector walk over a condition list, with holds[i]
// the outcome of condition i. A list without conditions holds.
BOOL pv_LayerHolds(std::span<const DddCondition> conditions, std::span<const BYTE> holds);
// pv_SetStateIcon: the state icon of 1199, 1205, 1508 or 1531 from the
// page's current settings. 0 set, 1 a key outside the table, 3 a setting
// unreadable, 5 the icon missing, 6 no control.
LONG pv_SetStateIcon(HWND page, LONG controlId);
// pv_StateIconNumber: the icon of a state-icon control for the two values;
// 0 when the first is outside the table.
UINT pv_StateIconNumber(LONG controlId, LONG first, LONG second);

// What the device-context files share: the records behind the handles, the
// registry that tells our records from other objects of the same handle
// kind, the surfaces contexts draw on and the drawing handlers of a kind.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi-dc.h"
#include "platform/gdi-draw.h"
#include "platform/gdi-engine.h"
#include "platform/gdi-print.h"
#include "platform/handles.h"
#include "platform/user.h"
#include "../user/user-private.h"

// Tags open every record; their values are far from small kind numbers so
// that a record is never mistaken for another module's object.
enum GdcTag : uint32_t {
  GDC_TAG_DC = 0x47444301u,
  GDC_TAG_PALETTE = 0x47444302u,
  GDC_TAG_BITMAP = 0x47444303u,
  GDC_TAG_ICON = 0x47444304u,
  GDC_TAG_PEN = 0x47444305u,
  GDC_TAG_BRUSH = 0x47444306u,
  GDC_TAG_FONT = 0x47444307u,
  GDC_TAG_REGION = 0x47444308u,
};

struct GdcObject {
  explicit GdcObject(GdcTag t) : tag(t) {}
  uint32_t tag;
  HANDLE handle = nullptr;
  bool stock = false;
};

struct GdcPalette : GdcObject {
  GdcPalette() : GdcObject(GDC_TAG_PALETTE) {}
  WORD version = 0x300;
  std::vector<PALETTEENTRY> entries;
  int selections = 0;  // contexts it is selected into
};

struct GdcContext;

struct GdcBitmap : GdcObject {
  GdcBitmap() : GdcObject(GDC_TAG_BITMAP) {}
  LONG width = 0;
  LONG height = 0;
  WORD planes = 1;
  WORD bitsPixel = 1;  // device bitmaps: 1 (monochrome) or 32
  LONG rowBytes = 0;
  std::vector<BYTE> bits;  // device bitmaps: rows top first
  GdcContext* selectedInto = nullptr;
  // A DIB section: rows of a multiple of 4 bytes, bottom-up unless topDown,
  // its colour table for 1, 4 and 8 bits.
  bool dib = false;
  bool topDown = false;
  std::vector<RGBQUAD> table;
  // The resource it was loaded from (LoadBitmapW), for the display list.
  HINSTANCE module = nullptr;
  DWORD resourceId = 0;
};

struct GdcPen : GdcObject {
  GdcPen() : GdcObject(GDC_TAG_PEN) {}
  LOGPEN pen{};
  bool dcPen = false;  // DC_PEN: the context's pen colour
};

struct GdcBrush : GdcObject {
  GdcBrush() : GdcObject(GDC_TAG_BRUSH) {}
  LOGBRUSH brush{};
  bool dcBrush = false;  // DC_BRUSH: the context's brush colour
  // BS_PATTERN: a copy of the bitmap's pixels as colours (monochrome: 0 and
  // 1 marks, taking the context's text and background colours).
  LONG patternWidth = 0;
  LONG patternHeight = 0;
  bool patternMono = false;
  std::vector<COLORREF> pattern;
};

struct GdcFont : GdcObject {
  GdcFont() : GdcObject(GDC_TAG_FONT) {}
  LOGFONTW font{};
  int stockIndex = -1;  // the stock font whose height follows the display
};

struct GdcRegion : GdcObject {
  GdcRegion() : GdcObject(GDC_TAG_REGION) {}
  std::vector<RECT> rects;  // disjoint
};

struct GdcIcon : GdcObject {
  GdcIcon() : GdcObject(GDC_TAG_ICON) {}
  HINSTANCE instance = nullptr;
  int width = 0;
  int height = 0;
  BYTE planes = 1;
  BYTE bitsPixel = 1;
  DWORD maskRowBytes = 0;
  DWORD colourRowBytes = 0;
  std::vector<BYTE> mask;
  std::vector<BYTE> colour;
  // A shared icon of LoadIconW: DestroyIcon leaves it.
  bool shared = false;
  DWORD resourceId = 0;
  std::vector<COLORREF> pixels;  // width × height, top first, for drawing
  std::vector<BYTE> transparent;  // 1 where the mask lets the background show
};

enum GdcKind : uint8_t {
  GDC_KIND_DISPLAY = 0,
  GDC_KIND_MEMORY = 1,
  GDC_KIND_WINDOW = 2,
  GDC_KIND_PRINTER = 3,
};

// The printer kind of a context: the printer, its modules and the graphics
// module's device context and surface (dc-printer.cpp).
struct GdcPrinterJob {
  HANDLE printer = nullptr;
  std::u16string deviceName;
  std::u16string driverPath;
  std::u16string configPath;
  bool graphicsLoaded = false;
  bool configLoaded = false;
  bool announced = false;  // CREATEDCPRE was accepted: DELETEDC is due
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* target = nullptr;
  DWORD jobId = 0;
  std::u16string documentName;  // of the open document
  int eventDepth = 0;           // document events of this context now running
  GDIINFO gdiInfo{};
};

// The state SaveDC keeps.
struct GdcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF textColour = 0;
  COLORREF bkColour = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = 0;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  DWORD layout = 0;
  POINT windowOrg{};
  POINT viewportOrg{};
  POINT brushOrg{};
  POINT position{};
  COLORREF dcBrushColour = 0xFFFFFF;
  COLORREF dcPenColour = 0;
  bool clipped = false;
  std::vector<RECT> clip;  // device coordinates, when clipped
};

struct GdcDrawTable;

struct GdcContext : GdcObject {
  GdcContext() : GdcObject(GDC_TAG_DC) {}
  GdcKind kind = GDC_KIND_DISPLAY;
  bool memory = false;  // kind == GDC_KIND_MEMORY
  const GdcDrawTable* draw = nullptr;
  GdcPrinterJob* printer = nullptr;  // kind == GDC_KIND_PRINTER
  GdcPalette* palette = nullptr;  // null: the stock palette (made when first needed)
  GdcBitmap* bitmap = nullptr;    // memory contexts only
  BOOL forceBackground = FALSE;
  // Window contexts: the window, whether the whole window (GetWindowDC) and
  // the paint's clip (client coordinates), when BeginPaint made it.
  HWND window = nullptr;
  bool whole = false;
  bool painting = false;
  RECT paintClip{};
  GdcState state;
  std::vector<GdcState> saved;
  std::vector<PlatDrawItem> drawn;  // memory and display contexts
  // While one call draws several parts (the sides of a frame or an edge),
  // the surface it found once: nothing moves, sizes or clips in between.
  const struct GdcSurface* shared = nullptr;
};

// The surface a context draws on, in device pixels of the context.
struct GdcSurface {
  BYTE* bits = nullptr;  // the top row; null: nothing to draw on
  LONG width = 0;        // of the drawing area, in device pixels
  LONG height = 0;
  LONG stride = 0;       // bytes from one row down to the next (negative: bottom-up)
  LONG originX = 0;      // where device (0, 0) is on the bits
  LONG originY = 0;
  LONG bufferWidth = 0;  // pixels the bits hold per row, and rows
  LONG bufferHeight = 0;
  WORD bitsPixel = 32;
  bool mono = false;     // a monochrome device bitmap: 0 black, 1 white
  const std::vector<RGBQUAD>* table = nullptr;  // 1, 4 and 8 bits of a DIB section
  std::vector<RECT> visible;  // device rectangles that may be drawn (the kind's own limits)
};

// Makes gdc_SurfaceOf give one surface for the guard's life: for a call
// that draws several parts and changes no window, clip or selection.
struct GdcSharedSurface {
  GdcContext* dc;
  const GdcSurface* before;
  GdcSurface surface;
  explicit GdcSharedSurface(GdcContext* context);
  ~GdcSharedSurface() { dc->shared = before; }
  GdcSharedSurface(const GdcSharedSurface&) = delete;
  GdcSharedSurface& operator=(const GdcSharedSurface&) = delete;
};

// Drawing handlers of a kind of context; coordinates are logical.
struct GdcDrawTable {
  BOOL (*patBlt)(GdcContext* dc, int x, int y, int width, int height, DWORD rop);
  BOOL (*stretchBlt)(GdcContext* dc, int x, int y, int width, int height, GdcContext* source, int sx, int sy,
                     int sw, int sh, DWORD rop, bool stretch);
  BOOL (*fillRect)(GdcContext* dc, const RECT& rect, GdcBrush* brush);
  BOOL (*polyline)(GdcContext* dc, const POINT* points, int count, bool closed);
  BOOL (*polygon)(GdcContext* dc, const POINT* points, int count);
  BOOL (*ellipse)(GdcContext* dc, int left, int top, int right, int bottom);
  BOOL (*textOut)(GdcContext* dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                  const INT* dx);
  COLORREF (*setPixel)(GdcContext* dc, int x, int y, COLORREF colour);
  COLORREF (*getPixel)(GdcContext* dc, int x, int y);
  BOOL (*drawIcon)(GdcContext* dc, int x, int y, GdcIcon* icon, int width, int height);
  // A rectangle outlined with the pen and filled with the brush; corners
  // rounded by an ellipse of cornerWidth × cornerHeight when given.
  BOOL (*rectangle)(GdcContext* dc, const RECT& rect, int cornerWidth, int cornerHeight);
};

// The raster handlers of memory, window and display contexts.
const GdcDrawTable* gdc_RasterTable();
// The handlers of printer contexts: text, polygons and ellipses go to the
// graphics module's page; the other drawing calls answer FALSE.
const GdcDrawTable* gdc_PrinterTable();

// The lock every call holds while it uses records. Recursive because a
// handle's close runs the destroy routine, which takes it again.
std::recursive_mutex& gdc_Lock();

// The live record of handle with tag, or null. Call with the lock held.
GdcObject* gdc_Find(HANDLE handle, GdcTag tag);
// The tag of a live record of ours, or 0.
uint32_t gdc_TagOf(HANDLE handle);

template <typename T>
T* gdc_Lookup(HANDLE handle, GdcTag tag) {
  return static_cast<T*>(gdc_Find(handle, tag));
}

// Registers object and gives it a handle (PLAT_HK_GDI); on failure the
// object is deleted and null returned. Call with the lock held.
HANDLE gdc_Register(GdcObject* object);

// Closes the handle of object, which deletes it. Call with the lock held.
void gdc_Release(GdcObject* object);

// Every live context (for the selection checks of DeleteObject). Lock held.
std::vector<GdcContext*> gdc_Contexts();

// The palette selected into a context (the stock one for null).
GdcPalette* gdc_PaletteOf(GdcContext* dc);
const GdcPalette* gdc_PaletteOf(const GdcContext* dc);

// The stock objects (created on first use, never deleted).
GdcPalette* gdc_StockPalette();
GdcBitmap* gdc_StockBitmap();
HGDIOBJ gdc_Stock(int index);

// Printer contexts (dc-printer.cpp): made by CreateDCW for a printer name;
// DeleteDC runs their end and releases the handle (call without the lock);
// the record's delete frees the job.
HDC gdc_CreatePrinterDC(LPCWSTR device, const DEVMODEW* devmode);
void gdc_DeletePrinterDC(HDC dc, GdcContext* context);
void gdc_FreePrinterJob(GdcPrinterJob* job);
bool gdc_IsDisplayName(LPCWSTR name);

// Bytes of a bitmap row of width pixels at bitsPixel bits: a multiple of 2.
LONG gdc_RowBytes(LONG width, WORD bitsPixel);

// Contexts of windows.
HDC gdc_OpenWindowDc(HWND window, bool whole, const RECT* paintClip);
BOOL gdc_CloseWindowDc(HDC dc);
// The current state's pen, brush and font of a context (stock ones when the
// selected object went). Lock held.
GdcPen* gdc_PenOf(GdcContext* dc);
GdcBrush* gdc_BrushOf(GdcContext* dc);
GdcFont* gdc_FontOf(GdcContext* dc);

// The surface of a context (see GdcSurface). Lock held; the user lock is
// taken inside for window contexts.
GdcSurface gdc_SurfaceOf(GdcContext* dc);
// The device size of a context's drawing area (for mirroring).
SIZE gdc_DeviceSize(GdcContext* dc);

// Logical to device coordinates of a context (mirrored for LAYOUT_RTL).
POINT gdc_ToDevice(GdcContext* dc, int x, int y);
RECT gdc_RectToDevice(GdcContext* dc, const RECT& rect);
bool gdc_Mirrored(GdcContext* dc);

// Colours: a COLORREF with PALETTEINDEX or PALETTERGB resolved (0x00bbggrr).
COLORREF gdc_Resolve(GdcContext* dc, COLORREF colour);
// Pixels of surfaces, as 0x00bbggrr; writing picks the nearest the format has.
COLORREF gdc_ReadPixel(const GdcSurface& surface, LONG x, LONG y);
void gdc_WritePixel(const GdcSurface& surface, LONG x, LONG y, COLORREF colour);
// Whether device pixel (x, y) lies on the bits (may be read).
bool gdc_Readable(const GdcSurface& surface, LONG x, LONG y);
// Whether device pixel (x, y) may be drawn (inside the area, the kind's
// limits and the context's clip).
bool gdc_Drawable(const GdcContext* dc, const GdcSurface& surface, LONG x, LONG y);

// The display list: an item drawn by a context (window contexts keep theirs
// with the window).
void gdc_Record(GdcContext* dc, const PlatDrawItem& item);

// The fixed colour tables (256 colours; 16; black and white) and the
// nearest entry of a table.
const RGBQUAD* gdc_FixedTable(WORD bitsPixel, UINT* count);
UINT gdc_Nearest(const RGBQUAD* table, UINT count, COLORREF colour);

// Fonts (dc-fonts.cpp: outline fonts through FreeType; the 32-bit tree,
// which draws no pictures, has the built-in bitmap font of dc-glyphs.cpp).
// A realized font is a LOGFONTW's face files at its pixel size; realized
// fonts and their glyphs live as long as the process.
struct GdcRealFont;
// Metric of a font, in pixels from the top of its cell.
struct GdcMetric {
  LONG height;
  LONG ascent;
  LONG descent;
  LONG advance;  // the average character width
  LONG maxAdvance = 0;
  LONG internalLeading = 0;
  LONG underlineTop = 0;  // the underline's first row
  LONG underlineSize = 1;
  LONG strikeTop = 0;
  const GdcRealFont* real = nullptr;
};
GdcMetric gdc_Metric(const LOGFONTW& font);
LONG gdc_CharAdvance(const GdcMetric& metric, WCHAR c);
// The pixels of a character: rows × width bytes of 0 or 1, the first row
// top rows above the baseline, the first column left of the pen.
struct GdcGlyph {
  LONG left = 0;
  LONG top = 0;
  LONG width = 0;
  LONG rows = 0;
  std::vector<uint8_t> bits;
};
// Never null; stays valid for the process.
const GdcGlyph* gdc_Glyph(const GdcMetric& metric, WCHAR c);
// The dialog base units of a font: the average width of the 52 Latin
// letters, rounded, and the cell height.
SIZE gdc_BaseUnits(const LOGFONTW& font);

// a × b / c rounded half away from zero, as MulDiv (which writes to the
// engine log) answers; -1 for c 0 or a result out of range.
int gdc_MulDiv(int a, int b, int c);

// The display's settings (plat_SetDisplay).
struct GdcDisplay {
  int dpi;
  int depth;
  int width;
  int height;
};
GdcDisplay gdc_Display();
SIZE gdc_ScreenSize();

// Rectangle lists of regions and clips (disjoint rectangles).
std::vector<RECT> gdc_RegionRects(HRGN region);
void gdc_SetRegionRects(HRGN region, std::vector<RECT> rects);
std::vector<RECT> gdc_ClipAnd(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> gdc_ClipMinus(const std::vector<RECT>& a, const std::vector<RECT>& b);
int gdc_ClipKind(const std::vector<RECT>& rects);
RECT gdc_ClipBox(const std::vector<RECT>& rects);

// A brush argument that may be a system colour index + 1 (as FillRect and
// class backgrounds take them): the brush itself when it is a live brush
// (handles are small numbers here too), else the colour's stock brush.
HBRUSH gdc_BrushArgument(HBRUSH brush);

// The stock brush of a system colour.
HBRUSH gdc_SysColourBrush(int index, COLORREF colour);

// The DIB reader behind CreateDIBitmap, SetDIBits, CreateDIBSection,
// StretchDIBits and LoadBitmapW (dc-dib-reader.cpp, which calls nothing
// else of the platform). size: the bytes at info that may be read (0: not
// known, as for a caller's records); bits null: the pixels follow the
// header and table (a packed DIB of size bytes); palette: the entries that
// DIB_PAL_COLORS indices name (required for them).
struct GdcDib {
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  bool topDown = false;
  WORD bitsPixel = 0;
  size_t rowBytes = 0;
  size_t headerSize = 0;
  size_t tableBytes = 0;
  std::vector<RGBQUAD> colours;  // 1, 4 and 8 bits: 2^bits entries
  const BYTE* bits = nullptr;    // the first row of the data
  size_t bitsSize = 0;           // bytes of pixels available (0: not known)
};
bool gdc_ReadDib(const BITMAPINFO* info, size_t size, UINT usage, const std::vector<PALETTEENTRY>* palette,
                 const void* bits, GdcDib* out);
// The colour of pixel (x, row) of a DIB (row 0 is the first row in memory).
COLORREF gdc_DibPixel(const GdcDib& dib, LONG x, LONG row);
// Little-endian reads of the bytes [0, limit) at base; false past limit.
bool gdc_ReadU16(const BYTE* base, size_t limit, size_t at, WORD* value);
bool gdc_ReadU32(const BYTE* base, size_t limit, size_t at, DWORD* value);
// Whether a bitmap of width × height may be made: sides of 1 to 32767 and
// at most 2^24 pixels.
bool gdc_DibSizeOk(LONG width, LONG height);
// The palette entries that DIB_PAL_COLORS name in dc (null: the stock palette).
const std::vector<PALETTEENTRY>* gdc_DibPalette(const GdcContext* dc);
// A new device bitmap (32 bits) of a packed DIB; null for a damaged one.
GdcBitmap* gdc_BitmapFromPackedDib(const BYTE* data, size_t size);

// Runs body on a live context with the locks that drawing needs (the
// device contexts' and, for window surfaces, the window table's); fallback
// (ERROR_INVALID_HANDLE) for an unknown context.
template <typename T, typename F>
T gdc_WithDc(HDC dc, T fallback, F body) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  std::lock_guard<std::recursive_mutex> windows(usr_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fallback;
  }
  return body(context);
}

// Raster pieces shared by the drawing calls.
DWORD gdc_Rop3(BYTE rop, DWORD p, DWORD s, DWORD d);
void gdc_RasterLine(GdcContext* dc, POINT from, POINT to);
BOOL gdc_RasterText(GdcContext* dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                    const INT* dx);

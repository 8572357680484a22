// The application side of the graphics interface: display device contexts,
// logical palettes, device-dependent bitmaps and icons.
//
// Nothing is drawn. The display is a true-colour device of 32 bits per pixel
// in one plane; a device-dependent bitmap of the display keeps its pixels as
// blue, green, red and a zero byte, top row first, each row padded to a
// multiple of 2 bytes as the real system keeps bitmap rows. A bitmap made
// without a device context (or for a memory context holding the stock 1 × 1
// bitmap) is monochrome: bit 1 for pixels nearer white than black.
//
// Every object is a record in the handle table (PLAT_HK_GDI) that a test can
// inspect through the plat_GdiInspect* calls; plat_GdiLiveCount counts the
// records that are still alive, for leak checks.
#pragma once

#include "platform/handles.h"
#include "platform/wintypes.h"

struct HPALETTE__;
typedef HPALETTE__* HPALETTE;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HPEN__;
typedef HPEN__* HPEN;
struct HFONT__;
typedef HFONT__* HFONT;
struct HRGN__;
typedef HRGN__* HRGN;
typedef HANDLE HGDIOBJ;

#define GDI_ERROR 0xFFFFFFFFu

// ---------------------------------------------------------------------------
// Records.

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

// peFlags bits.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

typedef struct tagLOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;  // 12
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAP {
  LONG bmType;  // 0
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per row, a multiple of 2
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // null for a device-dependent bitmap
} BITMAP, *PBITMAP, *LPBITMAP;

static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(LOGPALETTE) == 8);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFO) == 44);

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

// CreateDIBitmap flags and colour-table usages.
#define CBM_INIT 0x04L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// ---------------------------------------------------------------------------
// Device contexts.

// CreateDCW: a device context: the display for driver "DISPLAY" (any
// case), or a null driver with device "DISPLAY"; any other device names a
// printer, whose context gdi-print.h describes (with its failures).
PLATAPI HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode);
// CreateDCA: CreateDCW with ANSI names and an ANSI devmode (converted field
// by field; a devmode whose sizes do not hold fails with
// ERROR_INVALID_PARAMETER).
PLATAPI HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);

// CreateCompatibleDC: a memory context like dc (null: the display), holding
// the stock 1 × 1 monochrome bitmap. Null for an unknown dc.
PLATAPI HDC CreateCompatibleDC(HDC dc);

// DeleteDC: deletes a context of CreateDCW or CreateCompatibleDC (a printer
// context ends as gdi-print.h says); the
// objects selected into it stay alive. FALSE with ERROR_INVALID_HANDLE for
// anything else.
PLATAPI BOOL DeleteDC(HDC dc);

// SelectObject: selects a bitmap into a memory context. Returns the bitmap
// selected before, or null (ERROR_INVALID_PARAMETER) for a display context,
// a palette (SelectPalette selects those), a bitmap already selected into
// another context or an unknown handle.
PLATAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// DeleteObject: deletes a palette or a bitmap. Stock objects stay (TRUE).
// FALSE for an object still selected into a context, or an unknown handle
// (ERROR_INVALID_HANDLE).
PLATAPI BOOL DeleteObject(HGDIOBJ object);

// GetObjectW: a description of a bitmap (a BITMAP) or a palette (its WORD
// entry count). size: bytes at buffer; buffer null: returns the size
// needed. Returns the bytes written, 0 for an unknown handle or a buffer too
// small.
PLATAPI int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// ---------------------------------------------------------------------------
// Palettes.

// CreatePalette: a logical palette with a copy of the entries (flags kept).
// Null with ERROR_INVALID_PARAMETER for a null record, version other than
// 0x300, or 0 entries.
PLATAPI HPALETTE CreatePalette(const LOGPALETTE* palette);

// SelectPalette: selects palette into dc (force background is recorded
// only). Returns the palette selected before (at first the stock default
// palette of 20 colours), null for an unknown context or palette.
PLATAPI HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);

// RealizePalette: maps the selected palette into the system palette. Returns
// its entry count (0 for the stock palette), GDI_ERROR for an unknown dc.
PLATAPI UINT RealizePalette(HDC dc);

// ---------------------------------------------------------------------------
// Bitmaps.

// CreateDIBitmap: a device-dependent bitmap in the format of dc (null: a
// monochrome bitmap) of the header's width and height. With CBM_INIT the
// pixels come from bits, read as described by info (BI_RGB, 1, 4, 8, 16,
// 24 or 32 bits; a 12-byte core header is accepted too); usage
// DIB_RGB_COLORS reads the colour table as colours, DIB_PAL_COLORS as WORD
// indices into the palette selected into dc. Returns null
// (ERROR_INVALID_PARAMETER) for a null header, a width or height of 0 or
// beyond 32767, or with CBM_INIT a missing or unsupported info or bits.
PLATAPI HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                               const BITMAPINFO* info, UINT usage);

// SetDIBits: sets lines scan lines of bitmap from bits, beginning at scan
// line start (counted from the bottom, as DIB rows are). Returns the lines
// set, 0 for an unknown bitmap, an unsupported info or no lines.
PLATAPI int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// GetBitmapBits: copies up to size bytes of the bitmap's pixels (rows top
// first, bmWidthBytes each). bits null: returns the bitmap's size in bytes.
// Returns the bytes copied, 0 for an unknown bitmap.
PLATAPI LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);

// ---------------------------------------------------------------------------
// Icons.

// CreateIcon: an icon of width × height pixels: andBits is the monochrome
// transparency mask (rows of (width + 15) / 16 × 2 bytes), xorBits the
// colour image of planes planes at bitsPixel bits (rows of
// (width × bitsPixel + 15) / 16 × 2 bytes, plane after plane). Both are
// copied. Null (ERROR_INVALID_PARAMETER) for a size of 0 or beyond 256, a
// bit count other than 1, 4, 8, 16, 24 or 32, planes other than 1, or
// missing bits.
PLATAPI HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                         const BYTE* xorBits);

// DestroyIcon: destroys an icon. FALSE (ERROR_INVALID_HANDLE) for anything else.
PLATAPI BOOL DestroyIcon(HICON icon);

// ---------------------------------------------------------------------------
// Inspection, for tests.

typedef struct PlatPaletteInfo {
  WORD version;
  WORD count;
  const PALETTEENTRY* entries;  // count entries, valid while the palette lives
  BOOL stock;                   // the stock default palette
} PlatPaletteInfo;

typedef struct PlatBitmapInfo {
  LONG width;
  LONG height;
  WORD planes;
  WORD bitsPixel;
  LONG rowBytes;
  const BYTE* bits;  // rows top first; valid while the bitmap lives
  DWORD size;        // rowBytes × height × planes
  BOOL selected;     // selected into a memory context
} PlatBitmapInfo;

typedef struct PlatIconInfo {
  HINSTANCE instance;
  int width;
  int height;
  BYTE planes;
  BYTE bitsPixel;
  DWORD maskRowBytes;
  DWORD colourRowBytes;
  const BYTE* mask;  // height rows; valid while the icon lives
  DWORD maskSize;
  const BYTE* colour;  // height rows per plane; valid while the icon lives
  DWORD colourSize;
} PlatIconInfo;

// plat_GdiInspectPalette / Bitmap / Icon: fill info for a live object.
// Return FALSE (info untouched) for another handle or a null info.
PLATAPI BOOL plat_GdiInspectPalette(HPALETTE palette, PlatPaletteInfo* info);
PLATAPI BOOL plat_GdiInspectBitmap(HBITMAP bitmap, PlatBitmapInfo* info);
PLATAPI BOOL plat_GdiInspectIcon(HICON icon, PlatIconInfo* info);

// plat_GdiSelectedPalette: the palette selected into dc, null for an unknown dc.
PLATAPI HPALETTE plat_GdiSelectedPalette(HDC dc);

#define PLAT_GDI_ALL 0
#define PLAT_GDI_DC 1
#define PLAT_GDI_PALETTE 2
#define PLAT_GDI_BITMAP 3
#define PLAT_GDI_ICON 4
#define PLAT_GDI_PEN 5
#define PLAT_GDI_BRUSH 6
#define PLAT_GDI_FONT 7
#define PLAT_GDI_REGION 8

// plat_GdiLiveCount: live objects of a kind (PLAT_GDI_*; stock objects are
// not counted), 0 for an unknown kind.
PLATAPI DWORD plat_GdiLiveCount(DWORD kind);

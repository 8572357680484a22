// Drawing on device contexts: pens, brushes, fonts, regions and stock
// objects; the state of a context; lines, shapes, fills, block transfers
// with every raster operation, text and icons; the display list tests read.
//
// Contexts of this slice draw on surfaces of 32 bits per pixel: a memory
// context on the bitmap selected into it, a window context on its
// top-level window's surface (plat_WindowSurface), the display on nothing
// (what it is asked is only listed). Only MM_TEXT is known: one logical unit
// is one pixel; the window and viewport origins move it. A context with
// LAYOUT_RTL (a window context of a WS_EX_LAYOUTRTL window has it) mirrors x
// about its width: logical x 0 is the right-most pixel.
//
// Text: drawn and measured with FreeType from the outline fonts of the
// machine (scripts/setup.sh installs them), monochrome. The faces programs
// ask for map to Liberation Sans, Serif or Mono, and East Asian faces to
// WenQuanYi Micro Hei, which also draws the East Asian characters of the
// Latin faces. A negative lfHeight is the characters' height (the em), a
// positive one the cell's (16 for 0); lfWidth stretches to that average
// width. Ascent and descent are the face's Windows ascent and descent at the
// size, rounded up. A font with an escapement draws along its angle (tenths
// of a degree, counter-clockwise).
//
// The fixed 256-colour table (GetDIBits into 8 bits, and the display's
// palette at depth 8): entries 0 to 215 are the colour cube of the levels 0,
// 51, 102, 153, 204, 255 (index 36 r + 6 g + b of the level numbers), 216
// to 255 forty greys ((i - 215) × 255 / 41 for entry i); entry 0 is black and
// 215 white. A colour takes the nearest entry (squared distance, the lowest
// index of equal ones).
#pragma once

#include "platform/gdi-dc.h"
#include "platform/gdi-types.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Records.

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width
  COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;  // BS_PATTERN: the bitmap
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

typedef struct tagICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5

// Hatch styles.
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// GetObjectType.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Font weights, character sets, qualities.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// Raster operations (ROP3 codes; the high word's low byte is the truth
// table: bit (P << 2 | S << 1 | D) gives the result for pattern, source
// and destination bits P, S, D).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Mapping, background and stretch modes, layouts.
#define MM_TEXT 1
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define LAYOUT_RTL 0x00000001u
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008u
#define GDI_ERROR_LAYOUT 0xFFFFFFFFu

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256

// ExtTextOutW.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080

// DrawTextW.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// GetDeviceCaps.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define DT_RASDISPLAY 1
#define RC_BITBLT 0x0001
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800

// Images.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008

// The system's own icons (LoadIconW with a null module).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_INFORMATION IDI_ASTERISK
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDC_ARROW MAKEINTRESOURCEW(32512)

// ---------------------------------------------------------------------------
// Objects. Every object is in plat_GdiLiveCount until DeleteObject; stock
// objects are not counted and DeleteObject leaves them (TRUE).

// CreatePen / CreatePenIndirect: a pen (PS_NULL draws nothing). Null with
// ERROR_INVALID_PARAMETER for an unknown style.
PLATAPI HPEN CreatePen(int style, int width, COLORREF colour);
PLATAPI HPEN CreatePenIndirect(const LOGPEN* pen);

// Brushes: solid, hatched (drawn as solid lines of the colour on the
// background mode), pattern (the bitmap's pixels tile from the brush origin;
// the bitmap is copied), BS_NULL. CreateBrushIndirect takes every style.
PLATAPI HBRUSH CreateSolidBrush(COLORREF colour);
PLATAPI HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
PLATAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLATAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// CreateFontW / CreateFontIndirectW: a font of the record (the face name is
// kept, every face has the metric above). Null for a null record.
PLATAPI HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                          DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision, DWORD clipPrecision,
                          DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
PLATAPI HFONT CreateFontIndirectW(const LOGFONTW* font);

// Regions: rectangles and unions of them.
PLATAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLATAPI HRGN CreateRectRgnIndirect(const RECT* rect);
// CombineRgn: target = a op b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
// RGN_COPY a). Returns the new region's kind, ERROR for bad handles.
PLATAPI int CombineRgn(HRGN target, HRGN a, HRGN b, int mode);
PLATAPI BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
PLATAPI int GetRgnBox(HRGN region, LPRECT rect);
PLATAPI BOOL PtInRegion(HRGN region, int x, int y);
PLATAPI int OffsetRgn(HRGN region, int x, int y);

// GetStockObject: the stock object of the index (null for another index).
PLATAPI HGDIOBJ GetStockObject(int index);

// GetObjectType: OBJ_* of a live object, 0 otherwise.
PLATAPI DWORD GetObjectType(HGDIOBJ object);

// GetCurrentObject: the object of kind OBJ_PEN, OBJ_BRUSH, OBJ_FONT,
// OBJ_BITMAP or OBJ_PAL selected into dc; null otherwise.
PLATAPI HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// ---------------------------------------------------------------------------
// Bitmaps (beyond gdi-dc.h).

// CreateBitmap: a device-dependent bitmap of 1 bit (monochrome) or 32 bits
// per pixel (other counts are taken as 32), from bits (rows of
// bmWidthBytes, top first) or zero. Null for a bad size or planes other than 1.
PLATAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);

// CreateCompatibleBitmap: a bitmap in the format of dc: the bitmap selected
// into a memory context (monochrome for the stock one), 32 bits for window
// and display contexts. Null for an unknown dc or a bad size.
PLATAPI HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// CreateDIBSection: a bitmap whose bits the caller reads and writes at
// *bits, laid out as info describes (1, 4, 8, 16, 24 or 32 bits, BI_RGB,
// rows bottom-up for a positive height, each a multiple of 4 bytes; the
// colour table of 1, 4 and 8 bits kept with it, DIB_PAL_COLORS through the
// palette of dc). section must be null. Null (ERROR_INVALID_PARAMETER) for a
// bad description.
PLATAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                 DWORD offset);

// GetDIBits: copies lines scan lines from start (from the bottom) of bitmap
// into bits in the format of info's header (1, 4, 8, 16, 24 or 32 bits;
// into 1, 4 and 8 bits each pixel takes the nearest entry of the fixed
// table of its size, which is written to info's colour table: black and
// white; the 16 colours of the stock palette's first eight and last eight;
// the fixed 256-colour table). bits null: fills the header (size of image)
// and the colour table. Returns the lines copied, 0 for bad arguments.
PLATAPI int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);

// SetDIBitsToDevice / StretchDIBits: draws a device-independent image on dc.
// Returns the lines drawn (StretchDIBits: the source lines), 0 on failure.
PLATAPI int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                              UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
PLATAPI int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                          int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// DIB colour tables of a DIB section selected into dc (entries from start).
// Return the entries copied, 0 otherwise.
PLATAPI UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
PLATAPI UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);

// LoadBitmapW: the bitmap resource id of module as a 32-bit device bitmap
// (the display's format); the bitmap remembers (module, id) for the display
// list. Null with the resource errors, ERROR_INVALID_DATA for a damaged one.
PLATAPI HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);

// LoadImageW: IMAGE_BITMAP as LoadBitmapW (a DIB section with
// LR_CREATEDIBSECTION; a BMP file with LR_LOADFROMFILE), IMAGE_ICON as
// LoadIconW with LR_SHARED, else a new icon that DestroyIcon frees. Sizes are
// not looked at. Null on failure.
PLATAPI HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);

// ---------------------------------------------------------------------------
// Palettes (beyond gdi-dc.h).

// GetNearestPaletteIndex: the entry nearest to colour (squared distance,
// lowest index of equal ones). CLR_INVALID for an unknown palette.
PLATAPI UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
PLATAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
PLATAPI UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// GetNearestColor: the colour dc draws for colour (PALETTEINDEX and
// PALETTERGB resolved through the selected palette).
PLATAPI COLORREF GetNearestColor(HDC dc, COLORREF colour);

// ---------------------------------------------------------------------------
// Context state.

PLATAPI int SaveDC(HDC dc);  // a level number, 0 on failure
// RestoreDC: level > 0 that saved state, < 0 relative (-1 the last).
PLATAPI BOOL RestoreDC(HDC dc, int level);
PLATAPI int SetMapMode(HDC dc, int mode);  // MM_TEXT only; the previous mode
PLATAPI int GetMapMode(HDC dc);
PLATAPI BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATAPI BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
PLATAPI BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATAPI BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
PLATAPI BOOL OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATAPI BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATAPI BOOL LPtoDP(HDC dc, LPPOINT points, int count);
PLATAPI BOOL DPtoLP(HDC dc, LPPOINT points, int count);
PLATAPI COLORREF SetTextColor(HDC dc, COLORREF colour);  // CLR_INVALID for an unknown dc
PLATAPI COLORREF GetTextColor(HDC dc);
PLATAPI COLORREF SetBkColor(HDC dc, COLORREF colour);
PLATAPI COLORREF GetBkColor(HDC dc);
PLATAPI int SetBkMode(HDC dc, int mode);  // TRANSPARENT or OPAQUE; 0 on failure
PLATAPI int GetBkMode(HDC dc);
PLATAPI UINT SetTextAlign(HDC dc, UINT align);  // GDI_ERROR on failure
PLATAPI UINT GetTextAlign(HDC dc);
PLATAPI int SetROP2(HDC dc, int mode);  // 0 on failure
PLATAPI int GetROP2(HDC dc);
PLATAPI int SetStretchBltMode(HDC dc, int mode);
PLATAPI COLORREF SetDCBrushColor(HDC dc, COLORREF colour);
PLATAPI COLORREF SetDCPenColor(HDC dc, COLORREF colour);
// SetLayout: LAYOUT_RTL mirrors x (LAYOUT_BITMAPORIENTATIONPRESERVED keeps
// blitted bitmaps unmirrored). Returns the previous layout, GDI_ERROR on failure.
PLATAPI DWORD SetLayout(HDC dc, DWORD layout);
PLATAPI DWORD GetLayout(HDC dc);

// Clipping: one region per context (null: none); rectangles in logical units.
PLATAPI int SelectClipRgn(HDC dc, HRGN region);
PLATAPI int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
PLATAPI int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
PLATAPI int GetClipBox(HDC dc, LPRECT rect);
PLATAPI int GetClipRgn(HDC dc, HRGN region);  // 1 with a clip region, 0 without, -1 on failure

// GetDeviceCaps: a display (memory and window contexts too) of the
// resolution and depth plat_SetDisplay sets (96 dots per inch, 32 bits by
// default); HORZRES and VERTRES the screen; NUMCOLORS and SIZEPALETTE 256
// at depth 8. 0 for an unknown index or dc.
PLATAPI int GetDeviceCaps(HDC dc, int index);

// ---------------------------------------------------------------------------
// Drawing. All return FALSE (0) for an unknown dc.

PLATAPI BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
PLATAPI BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
PLATAPI BOOL Polyline(HDC dc, const POINT* points, int count);
PLATAPI BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
PLATAPI BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
PLATAPI BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
PLATAPI BOOL Polygon(HDC dc, const POINT* points, int count);
PLATAPI int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
PLATAPI int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
PLATAPI BOOL InvertRect(HDC dc, const RECT* rect);
PLATAPI BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
PLATAPI BOOL PaintRgn(HDC dc, HRGN region);
// PatBlt: the raster operation of the selected brush and the destination.
PLATAPI BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// BitBlt / StretchBlt: source and destination combined by the ROP3 of rop
// with the selected brush (nearest pixel for a stretch, but a reduction in
// the HALFTONE stretch mode averages the source pixels each target pixel
// covers; a negative width or height mirrors). A monochrome source takes the destination's text colour
// for 0 and background colour for 1; a colour source copied into a
// monochrome destination gives 1 where it has the source's background colour.
PLATAPI BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
PLATAPI BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                        int sourceWidth, int sourceHeight, DWORD rop);
PLATAPI COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);  // the colour set, CLR_INVALID outside
PLATAPI COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the surface or the clip
PLATAPI BOOL DrawFocusRect(HDC dc, const RECT* rect);
// DrawEdge: a 3-D frame (the EDGE_* and BF_* flags of the real call).
PLATAPI BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT 0x000F
#define BF_ADJUST 0x2000

// ---------------------------------------------------------------------------
// Text.

// TextOutW / ExtTextOutW: draws count characters at (x, y) by the text
// alignment (ETO_OPAQUE fills rect with the background colour first,
// ETO_CLIPPED clips to it; dx gives each character's advance). TextOutA
// takes ANSI text.
PLATAPI BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
PLATAPI BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
PLATAPI BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                         const INT* dx);

// DrawTextW: text in rect (count -1: NUL-ended) by DT_* flags: alignments,
// DT_SINGLELINE, DT_WORDBREAK (breaks at spaces and between Chinese and
// Japanese characters, but not before a closing mark, a small kana or "ー"
// nor after an opening bracket; a word too long for a line breaks where it
// must), DT_EXPANDTABS (8 characters), "&" marks a mnemonic
// (underlined, "&&" is "&") unless DT_NOPREFIX, DT_NOCLIP, DT_CALCRECT
// (nothing drawn; rect gets the size the text needs: its right edge moves
// to the widest line, its bottom to the last line). Returns the height of
// the text (from rect's top), 0 on failure.
PLATAPI int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
PLATAPI int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
PLATAPI int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);

// Extents and metrics of the selected font (the metric above).
PLATAPI BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
PLATAPI BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
PLATAPI BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                   LPSIZE size);
struct tagTEXTMETRICW;
PLATAPI BOOL GetTextMetricsW(HDC dc, struct tagTEXTMETRICW* metrics);
PLATAPI int GetTextFaceW(HDC dc, int count, LPWSTR face);
PLATAPI BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);

// ---------------------------------------------------------------------------
// Icons.

// LoadIconW: icon id of module (the container's icon of that number), or
// with a null module one of the system's IDI_* icons (plain 32 × 32
// pictures of our own). One shared handle per module and id, which
// DestroyIcon leaves alive. Null with the resource errors.
PLATAPI HICON LoadIconW(HINSTANCE module, LPCWSTR name);
PLATAPI HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// DrawIcon / DrawIconEx: the icon's mask and colour image at (x, y)
// (DrawIconEx stretches to width × height when given).
PLATAPI BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
PLATAPI BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                        UINT flags);
PLATAPI BOOL GetIconInfo(HICON icon, PICONINFO info);
PLATAPI HICON CopyIcon(HICON icon);

// ---------------------------------------------------------------------------
// Window contexts.

// GetDC: a context of window's client area (null: the display); GetWindowDC
// the same for the whole window. A context of a window draws on its
// top-level window's surface, clipped to the window and its parents.
// ReleaseDC frees it (1; 0 for a context of another kind or an unknown one).
// GetDC and ReleaseDC write a line each to the engine log.
PLATAPI HDC GetDC(HWND window);
PLATAPI HDC GetWindowDC(HWND window);
PLATAPI int ReleaseDC(HWND window, HDC dc);
// WindowFromDC: the window of a window context, null otherwise.
PLATAPI HWND WindowFromDC(HDC dc);

// ---------------------------------------------------------------------------
// Settings and inspection, for tests.

// plat_SetDisplay: the display's resolution in dots per inch (0: 96), depth
// (8, 16 or 32; 0: 32) and size in pixels (0: 1024 × 768). Only
// GetDeviceCaps, the metrics and the palettes follow the depth: surfaces
// stay 32 bits. plat_ResetMachineFacts brings back the defaults. FALSE for a
// depth other than those.
PLATAPI BOOL plat_SetDisplay(UINT dpi, UINT depth, UINT width, UINT height);

// The display list: what a context drew, in order. A window context's
// items are kept with its window (read them by the window); a memory
// context's with the context.
#define PLAT_DRAW_TEXT 1    // text at (x, y) with font face, height, weight
#define PLAT_DRAW_FILL 2    // a rectangle filled with colour (FillRect, PatBlt with PATCOPY, shapes)
#define PLAT_DRAW_BLIT 3    // a block transfer: rectangle, rop, the source bitmap's resource id
#define PLAT_DRAW_ICON 4    // an icon: its box and resource id
#define PLAT_DRAW_LINE 5    // a line or polyline: its bounding box and pen colour

typedef struct PlatDrawItem {
  DWORD kind;          // PLAT_DRAW_*
  RECT rect;           // device pixels of the target (TEXT: its box; ICON: icon's box)
  COLORREF colour;     // FILL: the brush colour; TEXT: the text colour; LINE: the pen colour
  DWORD rop;           // BLIT, FILL by PatBlt or FillRect: the raster operation
  DWORD resourceId;    // BLIT, ICON: the resource number (0: not a resource)
  HINSTANCE module;    // its module
  WCHAR text[128];     // TEXT: the characters (cut to 127)
  WCHAR face[32];      // TEXT: the font's face
  LONG height;         // TEXT: the height the font asks (|lfHeight|, 16 for 0)
  LONG weight;         // TEXT: the font's weight
  LONG escapement;     // TEXT: tenths of a degree
} PlatDrawItem;

// plat_DrawCount: items of a window (HWND) or a memory context (HDC).
// plat_DrawGet: item index; FALSE out of range. plat_DrawClear forgets them.
PLATAPI DWORD plat_DrawCount(HANDLE owner);
PLATAPI BOOL plat_DrawGet(HANDLE owner, DWORD index, PlatDrawItem* item);
PLATAPI void plat_DrawClear(HANDLE owner);

// plat_GdiFixedColour: entry index of the fixed 256-colour table.
PLATAPI COLORREF plat_GdiFixedColour(UINT index);

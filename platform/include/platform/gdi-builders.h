// Builders of the graphics engine's objects, for the print host and the
// tests: what the engine would hand a driver's Drv* entry points when an
// application draws. Each builder returns a record the engine services of
// gdi-engine.h know; each plat_Free* frees one (null: nothing). Records
// that a builder takes (a pattern surface, a translation, a font) are not
// owned by the new object unless stated: free them after it.
//
// Canned glyphs. The engine has no font engine: every glyph handle h gives
// the same small shapes, worked out from g = h & 0xFF:
//   w = 4 + (g & 3) pixels wide, t = 6 + ((g >> 2) & 3) rows tall.
//   Outline (FO_PATHOBJ), 28.4 units relative to the glyph's reference
//   point (y grows downward, so the glyph stands on the baseline at y 0):
//     record 1  PD_BEGINSUBPATH                         (0,0) (16w,0) (16w,-16t)
//     record 2  PD_BEZIERS|PD_ENDSUBPATH|PD_CLOSEFIGURE (16w-16,-16t-16) (16,-16t-16) (0,-16t)
//   i.e. a move, two lines, one three-point Bézier and a close.
//   PATHOBJ fl = PO_BEZIERS, cCurves 3; bounds (0, -16t-16, 16w, 0).
//   Bitmap (FO_GLYPHBITS): ptlOrigin (0, -t), sizlBitmap (w, t), one byte
//   per row (most significant bit first): the first and the last row have
//   all w pixels set, every other row its first and its last pixel, so
//   w = 4 gives rows 0xF0, 0x90 ... 0x90, 0xF0.
//   GLYPHDATA: hg = h, fxD = fxAB = 16(w + 1), fxA 0, fxInkTop 16t,
//   fxInkBottom 0, rclInk (0, -t, w, 0), ptqD.x.HighPart = fxD (the rest 0).
// The shapes do not follow the font's transform.
#pragma once

#include "platform/gdi-engine.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Colours.

// plat_EngColor: the PAL_BGR colour index of red, green, blue (0x00RRGGBB).
PLATAPI ULONG plat_EngColor(BYTE red, BYTE green, BYTE blue);

// plat_EngParseColor: a colour named by a script: "#RRGGBB", or one of
// black, white, red, green, blue, cyan, magenta, yellow, gray (any case).
// Returns TRUE with *colour as PAL_BGR index, FALSE for anything else.
PLATAPI BOOL plat_EngParseColor(const char* text, ULONG* colour);

// ---------------------------------------------------------------------------
// Surfaces.

#define PLAT_BITMAP_TOPDOWN 0x0001

// plat_BuildBitmap: an engine bitmap (STYPE_BITMAP) of format BMF_1BPP to
// BMF_32BPP, zero-filled. flags: PLAT_BITMAP_TOPDOWN or 0 (bottom-up, as
// a DIB: the top row last in memory). rowBytes: the row step in bytes, 0
// for the smallest multiple of 4 that holds a row; a smaller step than a
// row needs is refused. Returns the surface (its hsurf works with
// EngLockSurface and EngDeleteSurface), or null for a bad argument.
PLATAPI SURFOBJ* plat_BuildBitmap(ULONG format, LONG width, LONG height, DWORD flags, LONG rowBytes);

// plat_BuildCompressedBitmap: a bitmap of format BMF_4RLE, BMF_8RLE,
// BMF_JPEG or BMF_PNG holding a copy of bytes (pvScan0 = pvBits, lDelta 0).
PLATAPI SURFOBJ* plat_BuildCompressedBitmap(ULONG format, LONG width, LONG height, const void* bytes, ULONG size);

// plat_BitmapRow: the first byte of visible row y (0 = top) of a bitmap;
// null for a surface without bits or a row outside it.
PLATAPI BYTE* plat_BitmapRow(SURFOBJ* surface, LONG y);

// plat_FreeBitmap: frees a built bitmap (EngDeleteSurface of its handle).
PLATAPI VOID plat_FreeBitmap(SURFOBJ* surface);

// ---------------------------------------------------------------------------
// Paths and clips.

// One record of a path to build: flags PD_*, count points in 28.4.
typedef struct PlatPathRecord {
  FLONG flags;
  ULONG count;
  const POINTFIX* points;
} PlatPathRecord;

// plat_BuildPath: a path of the given records (copied); pathFlags: PO_*
// flags to add (PO_BEZIERS is set when a record has PD_BEZIERS). Null for
// a record without points.
PLATAPI PATHOBJ* plat_BuildPath(const PlatPathRecord* records, ULONG count, FLONG pathFlags);

// plat_BuildPolygonPath: one sub-path through count points (28.4), closed
// when closed is TRUE.
PLATAPI PATHOBJ* plat_BuildPolygonPath(const POINTFIX* points, ULONG count, BOOL closed);

// plat_BuildEllipsePath: an ellipse in the rectangle (28.4) as four Bézier
// curves, marked PO_ELLIPSE.
PLATAPI PATHOBJ* plat_BuildEllipsePath(const RECTFX* bounds);

// plat_FreePath: EngDeletePath.
PLATAPI VOID plat_FreePath(PATHOBJ* path);

// plat_BuildTrivialClip / plat_BuildRectClip: a clip of DC_TRIVIAL (bounds
// may be null: the whole page) or DC_RECT with the rectangle.
PLATAPI CLIPOBJ* plat_BuildTrivialClip(const RECTL* bounds);
PLATAPI CLIPOBJ* plat_BuildRectClip(const RECTL* rect);

// plat_BuildRegionClip: a DC_COMPLEX clip whose area is the path's (copied;
// the path stays the caller's). Bounds: the path's bounds in whole pixels
// (left and top rounded down, right and bottom up).
PLATAPI CLIPOBJ* plat_BuildRegionClip(PATHOBJ* region);

PLATAPI VOID plat_FreeClip(CLIPOBJ* clip);

// ---------------------------------------------------------------------------
// Colour translations and transforms.

#define PLAT_XLATE_IDENTITY 0        // low three bytes kept, the fourth 0
#define PLAT_XLATE_SWAP_RB 1         // first and third bytes swapped, the fourth 0
#define PLAT_XLATE_IDENTITY_ALPHA 2  // all four bytes kept (XO_TRIVIAL)
#define PLAT_XLATE_TABLE 3           // XO_TABLE over the given entries

// plat_BuildXlate: a translation of kind (PLAT_XLATE_*); table and count
// for the table kind (copied). Source and target types are PAL_BGR
// (PAL_INDEXED as source for the table kind). Null for a bad argument.
PLATAPI XLATEOBJ* plat_BuildXlate(ULONG kind, const ULONG* table, ULONG count);
PLATAPI VOID plat_FreeXlate(XLATEOBJ* xlate);

// plat_BuildXform: a transform with the matrix; its complexity is
// GX_IDENTITY, GX_OFFSET, GX_SCALE or GX_GENERAL as the values say.
PLATAPI XFORMOBJ* plat_BuildXform(const XFORML* matrix);
PLATAPI VOID plat_FreeXform(XFORMOBJ* xform);

// ---------------------------------------------------------------------------
// Brushes and line attributes.

// plat_BuildSolidBrush: a solid brush of the colour index.
PLATAPI BRUSHOBJ* plat_BuildSolidBrush(ULONG colour);

// plat_BuildHatchBrush: a hatch brush HS_HORIZONTAL..HS_DIAGCROSS drawn on
// target (may be null), with its own 8 × 8 BMF_1BPP pattern (bits 1 on the
// hatch lines) and its own table translation {back, fore}. Null for another
// hatch index.
PLATAPI BRUSHOBJ* plat_BuildHatchBrush(ULONG hatch, ULONG fore, ULONG back, SURFOBJ* target);

// plat_BuildPatternBrush: a pattern brush over pattern (required) with
// xlate and mask (may be null), drawn on target; hatch index HS_DDI_MAX.
PLATAPI BRUSHOBJ* plat_BuildPatternBrush(SURFOBJ* pattern, XLATEOBJ* xlate, SURFOBJ* mask, SURFOBJ* target);

// plat_BrushRealizeCount: how often DrvRealizeBrush was called for brush.
PLATAPI ULONG plat_BrushRealizeCount(BRUSHOBJ* brush);

PLATAPI VOID plat_FreeBrush(BRUSHOBJ* brush);

// plat_BuildLineAttrs: line attributes with a copy of the style array
// (styleCount values, may be 0). width and miterLimit as given.
PLATAPI LINEATTRS* plat_BuildLineAttrs(FLONG flags, ULONG join, ULONG endCap, FLOAT_LONG width, FLOATL miterLimit,
                                       const FLOAT_LONG* style, ULONG styleCount, FLOAT_LONG styleState);
PLATAPI VOID plat_FreeLineAttrs(LINEATTRS* attrs);

// ---------------------------------------------------------------------------
// Fonts and strings.

typedef struct PlatFontSpec {
  ULONG iUniq;          // the font's unique id
  FLONG flFontType;     // FO_TYPE_* | FO_SIM_*
  XFORML xform;         // notional to device space
  LPCWSTR familyName;   // may be null: empty
  LPCWSTR faceName;     // may be null: the family name
  BYTE charSet;         // jWinCharSet
  BYTE pitchAndFamily;  // jWinPitchAndFamily
  USHORT weight;        // usWinWeight (0: 400)
  FWORD unitsPerEm;     // 0: 2048
  FWORD ascender;       // fwdWinAscender (0: 80 % of the em)
  FWORD descender;      // fwdWinDescender (0: 20 % of the em)
  FWORD aveCharWidth;   // 0: half the em
  FWORD maxCharInc;     // 0: the em
  LONG resolution;      // sizLogResPpi, both (0: 600)
} PlatFontSpec;

// plat_BuildFont: a font object with its own IFIMETRICS (names behind the
// record, offsets from its start), its transform and a glyph cache.
PLATAPI FONTOBJ* plat_BuildFont(const PlatFontSpec* spec);
PLATAPI VOID plat_FreeFont(FONTOBJ* font);

typedef struct PlatStringSpec {
  ULONG count;              // glyphs
  const HGLYPH* glyphs;     // count handles
  const POINTL* positions;  // count positions (copied as given)
  LPCWSTR text;             // count characters, or null (pwszOrg null)
  ULONG charInc;            // ulCharInc
  FLONG flAccel;            // SO_*
  RECTL background;         // rclBkGround
  ULONG pieceSize;          // 0: one array in pgp; n: pgp null, pieces of n
} PlatStringSpec;

// plat_BuildString: a string object; each glyph position carries the glyph's
// canned bitmap in pgdf->pgb. Null when count is 0 or an array is missing.
PLATAPI STROBJ* plat_BuildString(const PlatStringSpec* spec);

// plat_SetStringPieceSize: enumeration in pieces of n glyphs (0: one array).
PLATAPI VOID plat_SetStringPieceSize(STROBJ* string, ULONG pieceSize);
PLATAPI VOID plat_FreeString(STROBJ* string);

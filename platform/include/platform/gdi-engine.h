// The graphics engine as a printer graphics driver sees it: the records the
// engine hands to the driver's Drv* entry points, the constants in them, and
// the Eng* and *OBJ_* services a driver calls back.
//
// This engine does not rasterise. Surfaces, palettes and the objects below
// are plain records; EngBitBlt and EngStretchBltROP only record what they
// were asked. Every service writes one readable line with its arguments and
// its result to <root>/log/engine.log (pointers to records are shown by
// their contents, other pointers as "ptr" or "null", so that two runs of
// the same document give the same log).
//
// Record shapes are the driver interface's, with three choices of ours:
// GDIINFO keeps its three pattern-pointer slots 32 bits wide (304 bytes on
// every word size), IFIMETRICS carries no trailing alignment pointer (184
// bytes on every word size, so its strings start at byte 184), and the
// offsets inside IFIMETRICS are 32-bit.
#pragma once

#include <cstddef>

#include "platform/gdi-types.h"
#include "platform/kernel.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Base types and handles.

typedef ULONG* PULONG;
typedef float FLOATL;
typedef LONG FIX;
typedef ULONG FLONG;
typedef ULONG ROP4;
typedef ULONG MIX;
typedef SHORT FWORD;
typedef USHORT FSHORT;
typedef LONG PTRDIFF;
typedef LONG LDECI4;
typedef ULONG_PTR HGLYPH;
typedef LONG_PTR (*PFN)(void);

struct HSURF__;
typedef HSURF__* HSURF;
struct DHSURF__;
typedef DHSURF__* DHSURF;
struct DHPDEV__;
typedef DHPDEV__* DHPDEV;
struct HDEV__;
typedef HDEV__* HDEV;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

#define HGLYPH_INVALID ((HGLYPH)-1)
#define DDI_ERROR 0xFFFFFFFFu

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef struct _RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECTL, *PRECTL;

// Device coordinates in 28.4 fixed point (16 units to the pixel).
typedef struct _POINTFIX {
  FIX x;
  FIX y;
} POINTFIX, *PPOINTFIX;

typedef struct _RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
} RECTFX, *PRECTFX;

typedef struct _POINTE {
  FLOATL x;
  FLOATL y;
} POINTE, *PPOINTE;

// A 32.32 fixed-point vector.
typedef struct _POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
} POINTQF, *PPOINTQF;

typedef union _FLOAT_LONG {
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;

typedef struct tagCOLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT;

static_assert(sizeof(COLORADJUSTMENT) == 24);

// ---------------------------------------------------------------------------
// Surfaces.

#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

#define BMF_1BPP 1
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6
#define BMF_4RLE 7
#define BMF_8RLE 8
#define BMF_JPEG 9
#define BMF_PNG 10

// fjBitmap bits.
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020
#define BMF_WINDOW_BLT 0x0040

typedef struct _SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;  // first scan line (the top row); rows step by lDelta
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;

// Hooks of EngAssociateSurface: the drawing calls the driver takes itself.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000

// ---------------------------------------------------------------------------
// Clip objects.

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3

#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3

#define TC_RECTANGLES 0
#define TC_PATHOBJ 2

#define OC_BANK_CLIP 1

typedef struct _CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
} CLIPOBJ, *PCLIPOBJ;

// ---------------------------------------------------------------------------
// Paths.

#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

typedef struct _PATHOBJ {
  FLONG fl;
  ULONG cCurves;
} PATHOBJ, *PPATHOBJ;

// One record of a path: a run of points of one kind within a sub-path.
typedef struct _PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
} PATHDATA, *PPATHDATA;

// Fill modes of DrvFillPath.
#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

// ---------------------------------------------------------------------------
// Transforms.

#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3

// Modes of XFORMOBJ_bApplyXform.
#define XF_LTOL 0
#define XF_INV_LTOL 1
#define XF_LTOFX 2
#define XF_INV_FXTOL 3

typedef struct _XFORMOBJ {
  ULONG ulReserved;
} XFORMOBJ, *PXFORMOBJ;

typedef struct _XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
} XFORML, *PXFORML;

typedef struct _FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

// ---------------------------------------------------------------------------
// Brushes, colour translations, line attributes.

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define HS_DDI_MAX 6

typedef struct _BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF for a brush that must be realized
  PVOID pvRbrush;
  FLONG flColorType;
} BRUSHOBJ, *PBRUSHOBJ;

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020

// Palette kinds of EngCreatePalette and of XLATEOBJ's iSrcType/iDstType.
// PAL_BGR colour index: 0x00RRGGBB, blue in bits 0-7, the byte order of a
// 24-bit pixel in memory (blue, green, red).
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

typedef struct _XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
} XLATEOBJ, *PXLATEOBJ;

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2

#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

typedef struct _LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

// ---------------------------------------------------------------------------
// Fonts and strings.

#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000

// Glyph modes (DrvGetGlyphMode, FONTOBJ_cGetGlyphs).
#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2

// DrvQueryFontTree and DrvQueryFontData modes.
#define QFT_LIGATURES 1
#define QFT_KERNPAIRS 2
#define QFT_GLYPHSET 3
#define QFD_GLYPHANDBITMAP 1
#define QFD_GLYPHANDOUTLINE 2
#define QFD_MAXEXTENTS 3

// STROBJ flAccel bits.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_GLYPHINDEX_TEXTOUT 0x00000100

typedef struct _FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZEL sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
} FONTOBJ, *PFONTOBJ;

// A 1-bit glyph image: rows of (cx + 7) / 8 bytes, most significant bit
// first, top row first; ptlOrigin is the top-left corner relative to the
// glyph's reference point.
typedef struct _GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[4];
} GLYPHBITS, *PGLYPHBITS;

typedef union _GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
} GLYPHDEF, *PGLYPHDEF;

typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;

typedef struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
} GLYPHDATA, *PGLYPHDATA;

typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;  // null when the glyphs must be enumerated in pieces
  LPWSTR pwszOrg;
} STROBJ, *PSTROBJ;

typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE, *PPANOSE;

// Offsets (dp*) count from the start of the record.
typedef struct _IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
} IFIMETRICS, *PIFIMETRICS;

static_assert(sizeof(IFIMETRICS) == 184);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108);
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120);
static_assert(offsetof(IFIMETRICS, achVendId) == 160);
static_assert(offsetof(IFIMETRICS, panose) == 172);

// IFIMETRICS flInfo bits the driver sets.
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_INTEGER_WIDTH 0x00000400
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_RIGHT_HANDED 0x00010000
#define FM_INFO_INTEGRAL_SCALING 0x00020000
#define FM_INFO_90DEGREE_ROTATIONS 0x00040000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00080000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000

typedef struct _FONTSIM {
  PTRDIFF dpBold;
  PTRDIFF dpItalic;
  PTRDIFF dpBoldItalic;
} FONTSIM, *PFONTSIM;

typedef struct _FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  FSHORT fsSelection;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
} FONTDIFF, *PFONTDIFF;

static_assert(sizeof(FONTSIM) == 12);
static_assert(sizeof(FONTDIFF) == 20);

typedef struct _FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
} FD_KERNINGPAIR, *PFD_KERNINGPAIR;

static_assert(sizeof(FD_KERNINGPAIR) == 6);

typedef struct _WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
} WCRUN, *PWCRUN;

typedef struct _FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;

typedef struct _FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;

static_assert(sizeof(FD_DEVICEMETRICS) == 124);

// ---------------------------------------------------------------------------
// Device description: GDIINFO, COLORINFO, DEVINFO.

typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

static_assert(sizeof(COLORINFO) == 120);

#define DT_RASPRINTER 2
#define PRIMARY_ORDER_ABC 0
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define GDIINFO_VERSION_4 0x400

// Our own layout: the three pattern slots (pHTPatA/B/C) stay 32 bits wide,
// so the record has 304 bytes on every word size. A printer driver leaves
// them 0.
typedef struct _GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  ULONG pHTPatA;
  ULONG pHTPatB;
  ULONG pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

static_assert(sizeof(GDIINFO) == 304);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, ulHTOutputFormat) == 240);

// flGraphicsCaps bits.
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000

typedef struct _DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

// 300 bytes on a 32-bit build; the palette handle widens it on 64 bits.
static_assert(sizeof(DEVINFO) == (sizeof(void*) == 8 ? 312 : 300));

// ---------------------------------------------------------------------------
// Driver enable data and the function index of every entry point.

typedef struct _DRVFN {
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;

typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DRVQUERY_USERMODE 1
#define ED_ABORTDOC 1
#ifndef ERROR_BAD_DRIVER_LEVEL
#define ERROR_BAD_DRIVER_LEVEL 119L
#endif

#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvSynchronize 38L
#define INDEX_DrvSaveScreenBits 40L
#define INDEX_DrvGetModes 41L
#define INDEX_DrvFree 42L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryFontCaps 44L
#define INDEX_DrvLoadFontFile 45L
#define INDEX_DrvUnloadFontFile 46L
#define INDEX_DrvFontManagement 47L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryFontFile 51L
#define INDEX_DrvMovePanning 52L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvSetPixelFormat 54L
#define INDEX_DrvDescribePixelFormat 55L
#define INDEX_DrvSwapBuffers 56L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvIcmCreateColorTransform 64L
#define INDEX_DrvIcmDeleteColorTransform 65L
#define INDEX_DrvIcmCheckBitmapBits 66L
#define INDEX_DrvIcmSetDeviceGammaRamp 67L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvTransparentBlt 74L
#define INDEX_LAST 89L

// The driver's brush realization, found at INDEX_DrvRealizeBrush.
typedef BOOL (*PFN_DrvRealizeBrush)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                    XLATEOBJ* xlate, ULONG hatch);

// ---------------------------------------------------------------------------
// Engine services the driver calls.

#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// EngAllocMem: a block of bytes (always zero-filled here); flags and tag are
// recorded only. Returns the block, or null for a size of 0 or no memory.
PLATAPI PVOID EngAllocMem(ULONG flags, ULONG bytes, ULONG tag);

// EngFreeMem: frees a block of EngAllocMem or EngComputeGlyphSet (null: nothing).
PLATAPI VOID EngFreeMem(PVOID block);

// EngCreateDeviceSurface: a device-managed surface (STYPE_DEVICE, no bits).
// dhsurf: the driver's own value kept in it; format: a BMF_* format.
// Returns its handle, or null for a negative size or an unknown format.
PLATAPI HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format);

// EngAssociateSurface: ties a surface to a device and records the hooks.
// The surface's dhpdev becomes the one the host gave the device
// (plat_EngSetDevicePdev). Returns TRUE, or FALSE for an unknown surface.
PLATAPI BOOL EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks);

// EngDeleteSurface: frees a surface made here. FALSE for an unknown handle.
PLATAPI BOOL EngDeleteSurface(HSURF surface);

// EngLockSurface: the record of a surface handle (null for an unknown one).
// EngUnlockSurface: gives it back (nothing to do here).
PLATAPI SURFOBJ* EngLockSurface(HSURF surface);
PLATAPI VOID EngUnlockSurface(SURFOBJ* surface);

// EngCreatePalette: a palette of the given kind (PAL_*); colours: count
// entries copied (may be null with 0). Returns its handle, or null for an
// unknown kind or PAL_INDEXED without colours.
PLATAPI HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colours, FLONG red, FLONG green, FLONG blue);

// EngDeletePalette: frees a palette. FALSE for an unknown handle.
PLATAPI BOOL EngDeletePalette(HPALETTE palette);

// EngEraseSurface: fills rect (clipped to the bitmap) of a bitmap surface
// made by the engine with colour (its low bits in the surface's format);
// device surfaces and records made elsewhere are left as they are.
// Returns TRUE; FALSE with ERROR_INVALID_PARAMETER for a null argument.
PLATAPI BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG colour);

// EngBitBlt: the engine's own block transfer. Records its eleven arguments;
// nothing is drawn. Returns TRUE.
PLATAPI BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                       POINTL* brushOrigin, ROP4 rop4);

// EngStretchBltROP: the engine's own stretching transfer. Records its
// thirteen arguments; nothing is drawn. Returns TRUE.
PLATAPI BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                              RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

// EngComputeGlyphSet: a glyph set of one run: characters first..first+count-1
// with the handles 0..count-1 (identity handles from character 0). The code
// page is recorded only. Returns the set (free it with EngFreeMem), or null
// for a count outside 1..65535 or a run that would pass character 0xFFFF.
PLATAPI FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count);

// EngFindResource: the bytes of resource name of type in module (a module
// handle of the loader). Types that the resource container does not know
// as kinds of their own are kept there as raw data under their number.
// Returns the bytes (valid while the module is loaded) with *size, or null
// (*size 0) when the module or the resource is missing.
PLATAPI PVOID EngFindResource(HANDLE module, int name, int type, PULONG size);

// EngDeletePath: frees a path made by the engine (CLIPOBJ_ppoGetPath) or a
// builder. Unknown or null paths are ignored.
PLATAPI VOID EngDeletePath(PATHOBJ* path);

// BRUSHOBJ_pvAllocRbrush: bytes for the driver's realization of brush, owned
// by the brush object and freed with it. Null for a null or unknown brush.
PLATAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG bytes);

// BRUSHOBJ_pvGetRbrush: the driver's realization of brush. The first call
// for a hatch or pattern brush calls the registered driver's DrvRealizeBrush
// (index 12) with the brush's target, pattern, mask, translation and hatch
// index; later calls give the kept record. Null for a solid or unknown
// brush, without a registered driver, or when the realization failed.
PLATAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);

// XLATEOBJ_iXlate: a colour translated as the object's kind says (identity,
// red/blue swap, identity keeping 0xFF000000, or its table; an index past
// the table gives 0). A null object gives the colour unchanged.
PLATAPI ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG colour);

// XFORMOBJ_iGetXform: the transform's complexity (GX_*), its matrix into
// out (may be null). DDI_ERROR for a null or unknown object.
PLATAPI ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out);

// XFORMOBJ_bApplyXform: transforms count points (with the offset).
// XF_LTOL: POINTL to POINTL; XF_LTOFX: POINTL to POINTFIX (28.4);
// XF_INV_LTOL and XF_INV_FXTOL the inverse (POINTL, and POINTFIX to POINTL).
// Results are rounded to the nearest unit, halves away from zero. FALSE for
// a null argument, an unknown mode or object, or a singular inverse.
PLATAPI BOOL XFORMOBJ_bApplyXform(XFORMOBJ* xform, ULONG mode, ULONG count, PVOID in, PVOID out);

// PATHOBJ_vGetBounds: the smallest RECTFX holding every point of the path
// (all 0 for an empty, null or unknown path).
PLATAPI VOID PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds);

// PATHOBJ_vEnumStart / PATHOBJ_bEnum: the path's records in order. bEnum
// fills data (count 0 when none are left) and returns TRUE while more
// records follow, FALSE with the last one.
PLATAPI VOID PATHOBJ_vEnumStart(PATHOBJ* path);
PLATAPI BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data);

// CLIPOBJ_ppoGetPath: the clip area as a new path (free it with
// EngDeletePath): the region of a DC_COMPLEX clip, the rectangle of a
// DC_RECT clip. Null for a trivial, null or unknown clip.
PLATAPI PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip);

// STROBJ_vEnumStart / STROBJ_bEnum: the string's glyphs, all at once or in
// pieces of the string's piece size. bEnum gives the count and the first
// position of the piece and returns TRUE while glyphs remain after it,
// FALSE with the last piece; DDI_ERROR for a null or unknown string.
PLATAPI VOID STROBJ_vEnumStart(STROBJ* string);
PLATAPI BOOL STROBJ_bEnum(STROBJ* string, ULONG* count, GLYPHPOS** glyphs);

// FONTOBJ_pxoGetXform: the font's transform from notional to device space;
// null for a null or unknown font.
PLATAPI XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font);

// FONTOBJ_pifi: the font's metrics; null for a null or unknown font.
PLATAPI IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font);

// FONTOBJ_cGetGlyphs: the data of one glyph (count must be 1) in mode
// FO_GLYPHBITS (gdf.pgb) or FO_PATHOBJ (gdf.ppo), from the canned glyph
// table (gdi-builders.h). *glyph stays valid until the font's next call.
// Returns 1, or 0 for another mode or count, a null argument or an unknown font.
PLATAPI ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* handles, PVOID* glyph);

// ---------------------------------------------------------------------------
// The host side: the driver's function table and its devices.

// plat_EngRegisterDriver: keeps a copy of the driver's table (null or 0 rows:
// forgets it); BRUSHOBJ_pvGetRbrush finds DrvRealizeBrush in it.
PLATAPI VOID plat_EngRegisterDriver(const DRVFN* table, ULONG count);

// plat_EngDriverFunction: the registered entry point of index; null when none.
PLATAPI PFN plat_EngDriverFunction(ULONG index);

// plat_EngCreateDevice: a new engine device handle for DrvEnablePDEV.
// plat_EngSetDevicePdev: the driver's device context of it, which
// EngAssociateSurface puts into surfaces (FALSE for an unknown device).
// plat_EngDeleteDevice: frees it (FALSE for an unknown device).
PLATAPI HDEV plat_EngCreateDevice(void);
PLATAPI BOOL plat_EngSetDevicePdev(HDEV device, DHPDEV pdev);
PLATAPI BOOL plat_EngDeleteDevice(HDEV device);

// plat_EngSurfaceHooks: the hooks recorded for a surface (0 when unknown).
PLATAPI FLONG plat_EngSurfaceHooks(HSURF surface);

// plat_EngLivePathCount: paths made and not yet deleted (builders,
// CLIPOBJ_ppoGetPath), so a test can see that a driver frees what it asked for.
PLATAPI ULONG plat_EngLivePathCount(void);

// plat_EngLogPath: the engine log file (UTF-8 host path) of the machine root.
PLATAPI const char* plat_EngLogPath(void);

// ---------------------------------------------------------------------------
// Window-system and font services of the desktop.

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *LPNEWTEXTMETRICW;

typedef struct tagENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONTW, *LPENUMLOGFONTW;

static_assert(sizeof(TEXTMETRICW) == 60);
static_assert(sizeof(NEWTEXTMETRICW) == 76);
static_assert(sizeof(ENUMLOGFONTW) == 284);

// The callback gets an ENUMLOGFONTW and a NEWTEXTMETRICW behind these types.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                                     LPARAM data);

// One installed font face.
typedef struct PlatFontFace {
  LPCWSTR family;    // family name ("Arial")
  LPCWSTR fullName;  // full face name ("Arial Bold")
  BOOL trueType;     // TRUE: a TrueType face; FALSE: a vector face
} PlatFontFace;

// plat_SetFontList: the installed faces in enumeration order (copied).
// faces null: the default list (Arial, Courier New and Times New Roman in
// four faces each, Symbol, and the vector face Modern). Returns FALSE with
// ERROR_INVALID_PARAMETER for a face without family or full name (the list
// is then unchanged). The machine reset restores the default list.
PLATAPI BOOL plat_SetFontList(const PlatFontFace* faces, DWORD count);

// GetDesktopWindow: the desktop window (always the same handle).
PLATAPI HWND GetDesktopWindow(void);

// GetDC: a device context of window (null: the screen). Returns the handle,
// which ReleaseDC gives back.
PLATAPI HDC GetDC(HWND window);

// ReleaseDC: frees a device context of GetDC. Returns 1, or 0 for an unknown one.
PLATAPI int ReleaseDC(HWND window, HDC dc);

// EnumFontFamiliesW: calls proc for the installed faces. family null: one
// call per family (its first face), in list order; otherwise one call per
// face of that family (case-insensitive). Each call gets an ENUMLOGFONTW
// (face name = family, full name, style taken from the full name behind
// the family, "Regular" when none) and a NEWTEXTMETRICW, with
// TRUETYPE_FONTTYPE for TrueType faces and 0 for vector ones. Stops when
// proc returns 0. Returns proc's last result, 1 when it was never called,
// 0 for a handle that is no graphics object or a null proc.
PLATAPI int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data);

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define JOHAB_CHARSET 130
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define RUSSIAN_CHARSET 204
#define BALTIC_CHARSET 186

#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2
#define TCI_SRCFONTSIG 3

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE, *LPFONTSIGNATURE;

typedef struct tagCHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
} CHARSETINFO, *PCHARSETINFO, *LPCHARSETINFO;

// TranslateCharsetInfo: the character set, code page and code-page bit of
// one of them. TCI_SRCCHARSET: source holds the character set itself (cast
// to a pointer); TCI_SRCCODEPAGE: the code page itself; TCI_SRCFONTSIG:
// source points to the two fsCsb words, the lowest known bit counts.
// Returns TRUE with info filled (fsUsb 0, fsCsb[0] the one bit), FALSE for
// an unknown value, a null info or an unknown flag.
PLATAPI BOOL TranslateCharsetInfo(DWORD* source, LPCHARSETINFO info, DWORD flags);

// MulDiv: number × numerator / denominator with a 64-bit product, rounded
// to the nearest integer, halves away from zero. -1 for a zero denominator
// or a result outside 32 bits.
PLATAPI int MulDiv(int number, int numerator, int denominator);

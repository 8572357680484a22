// The drawing code behind the block transfers, paths and brushes: the one
// request every transfer entry point hands on, the mix and raster-operation
// tables, the path dispatcher and path writer, the device clip kept in the
// device context, the brush realization and the brush selection.
#pragma once

#include <array>
#include <utility>

#include "clip-records.h"
#include "gfx-bodies.h"
#include "pdev.h"

struct PdlWriterState;
struct ColourContext;
struct ColourResultCell;

// ------------------------------------------------------------ transfers

// Call kinds of a BltRequest.
constexpr DWORD DRW_CALL_COPYBITS = 0;
constexpr DWORD DRW_CALL_STRETCH = 1;
constexpr DWORD DRW_CALL_BITBLT = 2;
constexpr DWORD DRW_CALL_STRETCH_ROP = 3;

// One block-transfer call as every entry point hands it to drw_BltDispatch.
struct BltRequest {
  SURFOBJ* destination;
  SURFOBJ* source;
  SURFOBJ* mask;
  CLIPOBJ* clip;
  XLATEOBJ* xlate;
  RECTL* destinationRect;  // as the caller passed it (may be unordered)
  RECTL* sourceRect;       // a copy of the destination for copy bits and bit-block calls
  POINTL* sourceOrigin;
  POINTL* maskOrigin;
  BRUSHOBJ* brush;
  POINTL* brushOrigin;  // the halftone origin for a stretch with a raster operation
  DWORD rop4;           // background ROP3 in bits 8-15, foreground in bits 0-7
  DWORD callKind;       // DRW_CALL_*
  COLORADJUSTMENT* adjustment;
  DWORD stretchMode;
};

// A mix's low four bits (mix 16 at index 0) to its ROP3.
constexpr std::array<BYTE, 16> MixToRop3Table = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                                 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// {ROP3, mix}: the 16 raster operations that do not read the source.
constexpr std::array<std::pair<BYTE, BYTE>, 16> Rop3ToMixPairs = {{{0xFF, 16},
                                                                   {0x00, 1},
                                                                   {0x05, 2},
                                                                   {0x0A, 3},
                                                                   {0x0F, 4},
                                                                   {0x50, 5},
                                                                   {0x55, 6},
                                                                   {0x5A, 7},
                                                                   {0x5F, 8},
                                                                   {0xA0, 9},
                                                                   {0xA5, 10},
                                                                   {0xAA, 11},
                                                                   {0xAF, 12},
                                                                   {0xF0, 13},
                                                                   {0xF5, 14},
                                                                   {0xFA, 15}}};

// The copy mix, also the mix of every ROP3 outside the table.
constexpr MIX DRW_MIX_COPY = 13;

ROP4 drw_MixToRop4(MIX mix);
// low: the mix of bits 0-7 (foreground), high: of bits 8-15 (background).
void drw_Rop4ToMix(ROP4 rop4, MIX* low, MIX* high);
BOOL drw_BltDispatch(const BltRequest* request);

// drw_FormatBits: bits per pixel of an uncompressed engine bitmap format (0 otherwise).
DWORD drw_FormatBits(ULONG format);

// The body of the image code a source transfer ends in.
BOOL drw_TransferImage(PdevContext* context, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, LONG width, LONG height,
                       POINTL* sourceOrigin, POINTL* maskOrigin, const RECTL* callerDestination,
                       const RECTL* orderedDestination, XLATEOBJ* xlate, BRUSHOBJ* brush, POINTL* brushOrigin,
                       DWORD ropKind, DWORD operation);

// ---------------------------------------------------------------- paths

// Draw kinds.
constexpr DWORD DRW_DRAW_STROKE = 1;
constexpr DWORD DRW_DRAW_FILL = 2;
constexpr DWORD DRW_DRAW_BOTH = 3;

// Path classes.
constexpr int DRW_PATH_ELLIPSE = 1;
constexpr int DRW_PATH_RECTANGLE = 2;
constexpr int DRW_PATH_GENERAL = 3;

// Clip kinds kept in the context.
constexpr DWORD DRW_CLIP_NONE = 0;
constexpr DWORD DRW_CLIP_RECT = 1;
constexpr DWORD DRW_CLIP_PATH = 2;
constexpr DWORD DRW_CLIP_UNKNOWN = 3;

// 1 drawn, 0 declined, -1 error.
LONG drw_PathDispatch(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                      LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options, DWORD kind);
// From the path object, or (path null) from the serialised records. 1 / 0.
int drw_SendPath(PdlWriterState* writer, PATHOBJ* path, const SerializedPath* records, DWORD count, BOOL* sent);
// 1 ok, 0 failure.
int drw_SetClip(PdevContext* context, CLIPOBJ* clip, const RECTL* bounds, const SavedClip* saved);
int drw_SetClipForBounds(PdevContext* context, CLIPOBJ* clip, const RECTL* bounds);
// 0, -1 bad input (no clip object), -2 no memory.
int drw_SaveClip(SavedClip* out, CLIPOBJ* clip, const RECTL* destination);
int drw_CopyPathForQueue(PATHOBJ* path, SerializedPath* out, DWORD* size, DWORD* count);
// result = first followed by second (six values m11, m12, m21, m22, dx, dy).
void drw_ComposeTransform(float result[6], const float first[6], const float second[6]);

// -------------------------------------------------------------- brushes

// Brush targets.
constexpr BYTE DRW_TARGET_PEN = 1;
constexpr BYTE DRW_TARGET_FILL = 2;
constexpr BYTE DRW_TARGET_BOTH = 3;

// The fixed part of a realized brush; the bits and the palette follow it.
struct RealizedBrush {
  DWORD width;
  DWORD height;
  DWORD format;
  DWORD flags;
  DWORD paletteCount;
  DWORD paletteOffset;  // from the record's start
  DWORD style;          // the hatch index; 6 and above: a pattern
};
constexpr DWORD DRW_BRUSH_HEADER_BYTES = sizeof(RealizedBrush);

// The engine's hatch index to the printer's hatch code (any other: 1).
constexpr std::array<BYTE, 6> HatchCodeTable = {2, 3, 4, 5, 6, 7};

int drw_SelectBrush(PdevContext* context, BYTE target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4);
// 0 failure, 1 colour (3 bytes a pixel), 2 gray (1 byte a pixel).
int drw_ConvertPatternColours(PdevContext* context, ColourResultCell* cell, ColourContext* colour, const BYTE* pixels,
                              DWORD width, DWORD height, BYTE* out);

// Colour transforms that take the document's RGB from a source colour space
// to sRGB: from an ICC profile with a lookup table (scanner A2B0), from an
// ICC matrix-and-curves profile, or from a built-in display model chosen by
// colour temperature and gamma. Each ends in 12-bit linear sRGB, encoded to
// bytes with the sRGB transfer curve.
//
// Pixels are three bytes in the order blue, green, red. Profile bytes are
// read through bound-checked big-endian helpers.
//
// A transform handed to the build functions must be zero-filled or set up
// with icc_InitTransform: a table it already holds is freed first.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Grid of the lookup-table kind: 17 points per axis, three 16-bit outputs each.
constexpr DWORD ICC_GRID = 17;
constexpr DWORD ICC_GRID_POINTS = ICC_GRID * ICC_GRID * ICC_GRID;  // 4913
constexpr DWORD ICC_TABLE_BYTES = ICC_GRID_POINTS * 3 * 2;         // 29478

constexpr DWORD ICC_SRGB_ENTRIES = 4096;
constexpr DWORD ICC_CURVE_ENTRIES = 256;
constexpr DWORD ICC_GAMMA_COUNT = 5;

// Transform modes.
constexpr LONG ICC_MODE_NONE = -1;   // pixels are copied
constexpr LONG ICC_MODE_MATRIX = 0;
constexpr LONG ICC_MODE_TABLE = 1;

// Results of icc_LoadProfile.
constexpr int ICC_OK = 0;
constexpr int ICC_CANNOT_OPEN = -2;
constexpr int ICC_READ_FAILED = -3;   // a read or seek failed, the file is short, a tag lies past its end
constexpr int ICC_CANNOT_CLOSE = -4;
constexpr int ICC_NOT_PROFILE = -5;
constexpr int ICC_WRONG_KIND = -6;    // not RGB, not display or scanner, or a display profile over Lab
constexpr int ICC_NO_TRANSFORM = -7;  // a connection space other than XYZ and Lab, or no usable tags
constexpr int ICC_NO_MEMORY = -8;

// Lower corner of the near-white cube, per channel (the upper is 0xFFFF).
constexpr DWORD ICC_NEAR_WHITE_LOW = 0xEFFF;

// One transform. corners[k] is the output at the cube corner whose red is
// high when bit 2 of k is set, green with bit 1, blue with bit 0; corner 7
// (white) is 0xFFFF in every channel.
struct ColourTransform {
  WORD curves[3][ICC_CURVE_ENTRIES];  // red, green, blue: byte to linear 16-bit
  LONG matrix[9];                     // 16.16, rows red, green, blue over red, green, blue
  WORD* table;                        // 17^3 x (red, green, blue); (r * 17 + g) * 17 + b; null unless mode 1
  LONG mode;                          // ICC_MODE_*
  BOOL nearWhite;
  WORD corners[8][3];
};

// sRGB encoding of 12-bit linear values: round(255 * sRGB(i / 4095)).
extern const BYTE SrgbEncodeTable[ICC_SRGB_ENTRIES];
// Gamma curves round(65535 * (i / 255)^g) for g = 1.0, 1.4, 1.8, 2.2, 2.6.
extern const WORD GammaCurveTables[ICC_GAMMA_COUNT][ICC_CURVE_ENTRIES];
// The gamma x 10 of each curve above.
extern const int GammaCurveTenths[ICC_GAMMA_COUNT];
// The temperatures with primaries, in the order of TemperaturePrimaries.
extern const int TemperatureKelvins[3];
// XYZ of the red, green and blue primaries, per temperature: [t][primary][X, Y, Z].
extern const double TemperaturePrimaries[3][3][3];
// XYZ to linear sRGB, rows red, green, blue.
extern const double XyzToLinearSrgb[3][3];
// The columns (x, y, z) of the space in which white points are adapted: [column][component].
extern const double AdaptationPrimaries[3][3];
// The D50 white of the profile connection space, X, Y, Z.
extern const double ConnectionWhite[3];
// The linearised Bradford cone response, rows over X, Y, Z.
extern const double BradfordConeResponse[3][3];

// icc_InitTransform: an empty transform (mode -1, no table, flag 0).
// transform: null does nothing.
void icc_InitTransform(ColourTransform* transform);

// icc_LoadProfile: builds the transform of an RGB display or scanner profile.
// transform: the record; path: ANSI file path (either null: -2).
// Returns ICC_* (0: built). Every failure leaves mode -1 and no table.
int icc_LoadProfile(ColourTransform* transform, LPCSTR path);

// icc_BuildTemperatureTransform: the built-in display model at 5000, 6500 or
// 9300 K with gamma x 10 of 10, 14, 18, 22 or 26.
// transform: the record (null: -1). Returns 0, or -1 with mode -1 for other values.
int icc_BuildTemperatureTransform(ColourTransform* transform, int kelvin, int gammaTenths);

// icc_ApplyTransform: count blue-green-red pixels from src through the
// transform to dst (they may be the same buffer).
// transform null or mode -1: the pixels are copied; src or dst null: nothing happens.
void icc_ApplyTransform(const ColourTransform* transform, const BYTE* src, BYTE* dst, size_t count);

// icc_FreeTransform: frees the table; mode -1, near-white flag 0.
// transform: null does nothing.
void icc_FreeTransform(ColourTransform* transform);

// icc_BuildAdaptation: the white-point adaptation of (x, y, z) to D65
// followed by XyzToLinearSrgb.
// out: the 3x3 result (null: FALSE). FALSE when the white is degenerate.
BOOL icc_BuildAdaptation(double out[3][3], double whiteX, double whiteY, double whiteZ);

// icc_BuildConnectionAdaptation: connection-space XYZ (D50) to linear sRGB,
// adapted to D65 with the Bradford cone response that made the profile's
// colorants, so that a D50 colorant set taken from sRGB gives sRGB back.
// out: the 3x3 result (null: FALSE).
BOOL icc_BuildConnectionAdaptation(double out[3][3]);

// ------------------------------------------------------------ support

// icc_Invert3: the inverse of m by cofactors. FALSE (out untouched) for a zero determinant or null.
BOOL icc_Invert3(const double m[3][3], double out[3][3]);
// icc_Multiply3: out = a x b (out may be a or b). Null: nothing happens.
void icc_Multiply3(const double a[3][3], const double b[3][3], double out[3][3]);
// icc_SwapBytes32: the 32-bit value with its byte order reversed.
DWORD icc_SwapBytes32(DWORD value);
// icc_AllocLocked: a zero-filled moveable block of bytes, locked; null when out of memory.
void* icc_AllocLocked(size_t bytes);
// icc_FreeLocked: unlocks and frees a block of icc_AllocLocked (null: nothing).
void icc_FreeLocked(void* block);
// icc_ReadBlock: reads exactly bytes from the file pointer, in pieces.
// file: an open handle. FALSE on a read failure or a short file.
BOOL icc_ReadBlock(HANDLE file, void* buffer, DWORD bytes);

// Colour adjustment (brightness, saturation, contrast) as a 16.16 colour
// matrix and as a gray gain-and-offset pair, their application to pixels,
// and the check that a file is an RGB display or scanner ICC profile.
//
// Pixels are three bytes in the order blue, green, red. Used by both driver
// modules: the graphics module per job, the user interface for its preview
// and for the profile a user picks.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Adjustment values are clamped to this range.
constexpr SHORT CLR_ADJUST_MIN = -100;
constexpr SHORT CLR_ADJUST_MAX = 100;

// Word indexes of a ColourMatrix.
constexpr size_t CLR_MATRIX_WORDS = 12;
constexpr size_t CLR_ROW_RED = 0;    // words 0-2: red output over red, green, blue input
constexpr size_t CLR_ROW_GREEN = 3;  // words 3-5
constexpr size_t CLR_ROW_BLUE = 6;   // words 6-8
constexpr size_t CLR_OFFSET = 9;     // words 9-11: the offset, stored three times

// Twelve 16.16 fixed-point values: nine coefficients by output row, then the offset three times.
struct ColourMatrix {
  LONG words[CLR_MATRIX_WORDS];
};

// A gray adjustment in 16.16 fixed point.
struct GrayAdjust {
  LONG gain;
  LONG offset;
};

// Results of clr_CheckIccProfile.
constexpr int CLR_ICC_OK = 0;
constexpr int CLR_ICC_NO_PATH = -1;
constexpr int CLR_ICC_CANNOT_OPEN = -2;
constexpr int CLR_ICC_SHORT = -3;
constexpr int CLR_ICC_CANNOT_CLOSE = -4;
constexpr int CLR_ICC_NOT_PROFILE = -5;
constexpr int CLR_ICC_WRONG_KIND = -6;     // not RGB, or a class other than display and scanner
constexpr int CLR_ICC_WRONG_PCS = -7;      // a connection space other than XYZ and Lab

// Bytes of the ICC header and the tag count that follows it.
constexpr DWORD CLR_ICC_HEADER_BYTES = 132;

// clr_BuildAdjustMatrix: the colour matrix of one (brightness, saturation,
// contrast) set, each value clamped to -100..100.
// out: the matrix to fill. Returns 0, or -1 when out is null.
int clr_BuildAdjustMatrix(ColourMatrix* out, SHORT brightness, SHORT saturation, SHORT contrast);

// clr_ApplyAdjustMatrix: count blue-green-red pixels from src through the
// matrix to dst (src and dst may be the same buffer). 4 MiB or more into a
// separate buffer are written with streaming stores (around the caches).
// matrix null: the pixels are copied; src or dst null: nothing happens.
void clr_ApplyAdjustMatrix(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count);

// The kernels of clr_ApplyAdjustMatrix, narrowest first: pixel by pixel
// (every CPU), 16 pixels at a time (SSSE3), 32 (AVX2), 64 (AVX-512 VBMI).
constexpr int CLR_KERNEL_PIXELS = 0;
constexpr int CLR_KERNEL_16 = 1;
constexpr int CLR_KERNEL_32 = 2;
constexpr int CLR_KERNEL_64 = 3;

// When the groups write around the caches (streaming stores).
constexpr int CLR_STREAM_NEVER = 0;
constexpr int CLR_STREAM_LARGE = 1;   // large outputs to a separate buffer (what clr_ApplyAdjustMatrix does)
constexpr int CLR_STREAM_ALWAYS = 2;  // any output to a separate buffer

// clr_ApplyAdjustMatrixWith: clr_ApplyAdjustMatrix with the widest kernel it
// may use and its streaming named (tests and benchmarks); every choice gives
// the same bytes. Returns 0, or -1 when this CPU has no such kernel or the
// streaming value is unknown (nothing is written).
int clr_ApplyAdjustMatrixWith(const ColourMatrix* matrix, const BYTE* src, BYTE* dst, size_t count, int kernel,
                              int streaming);

// clr_BuildGrayAdjust: the gray gain and offset of one (brightness,
// contrast) pair, each clamped to -100..100.
// out: the pair to fill. Returns 0, or -1 when out is null.
int clr_BuildGrayAdjust(GrayAdjust* out, SHORT brightness, SHORT contrast);

// clr_ApplyGrayAdjust: count gray bytes from src through the adjustment to dst.
// adjust null: the bytes are copied; src or dst null: nothing happens.
void clr_ApplyGrayAdjust(const GrayAdjust* adjust, const BYTE* src, BYTE* dst, size_t count);

// clr_CheckIccProfile: whether the file is an RGB display or scanner ICC
// profile with an XYZ or Lab connection space.
// path: ANSI file path (null: -1). Returns CLR_ICC_* (0 when it is one).
int clr_CheckIccProfile(LPCSTR path);

// clr_IsProfilePathAllowed: whether a profile path may be opened at all: no
// device or namespace prefix ("\\.\", "\\?\", either slash), and not a
// folder or device. Drive and UNC paths are allowed.
// path: ANSI file path (null or empty: FALSE).
BOOL clr_IsProfilePathAllowed(LPCSTR path);

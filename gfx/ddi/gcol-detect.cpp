// Colour detection: the exact and near-gray tests, the scans of RGB and
// indexed images, the detection of one drawing and the job's result cell.
#include <algorithm>
#include <cstdint>
#include <span>

#include "gcol.h"

namespace {

// Bytes of one byte-aligned row of width pixels of the given depth.
uint64_t local_RowBytes(DWORD width, DWORD bits) { return (static_cast<uint64_t>(width) * bits + 7) / 8; }

bool local_PassesTest(BYTE b0, BYTE b1, BYTE b2, int test) {
  return test == GCOL_TEST_EXACT ? gcol_IsEqualGray(b0, b1, b2) != 0 : gcol_IsNearGray(b0, b1, b2) != 0;
}

int local_GrayResult(int test) { return test == GCOL_TEST_EXACT ? GCOL_GRAY : GCOL_NEAR_GRAY; }

// Pixel n of an indexed row, most significant bits first.
DWORD local_IndexAt(std::span<const BYTE> row, DWORD n, DWORD bits) {
  switch (bits) {
    case 1: return (row[n / 8] >> (7 - n % 8)) & 1u;
    case 4: return n % 2 == 0 ? row[n / 2] >> 4 : row[n / 2] & 0x0Fu;
    default: return row[n];
  }
}

}  // namespace

// gcol_IsEqualGray: the exact gray test of one colour.
// a, b, c: its three bytes. Returns 1 when they are equal, else 0.
int gcol_IsEqualGray(BYTE a, BYTE b, BYTE c) { return a == b && b == c ? 1 : 0; }

// gcol_IsNearGray: the near-gray test of one colour.
// b0, b1, b2: its three bytes. Returns 1 when gray or within the tolerance of its brightness quarter.
int gcol_IsNearGray(BYTE b0, BYTE b1, BYTE b2) {
  if (gcol_IsEqualGray(b0, b1, b2)) return 1;
  const double mean = (static_cast<double>(b0) + b1 + b2) / 3.0;
  const int low = std::min({b0, b1, b2});
  const int high = std::max({b0, b1, b2});
  const int tolerance = GrayToleranceTable[static_cast<size_t>(static_cast<int>(mean / 64.0) & 3)];
  return mean - tolerance <= low && mean + tolerance >= high ? 1 : 0;
}

// gcol_ScanRgb: whether every 24-bit pixel of an image passes a gray test.
// pixels: rows of width × 3 bytes; test 1 exact, 2 near gray. Returns 1 colour, 2 / 3 gray, 4 other test or no pixels.
int gcol_ScanRgb(const BYTE* pixels, DWORD width, DWORD height, int test) {
  if (test != GCOL_TEST_EXACT && test != GCOL_TEST_NEAR) return GCOL_NOT_TESTED;
  const uint64_t total = static_cast<uint64_t>(width) * height * 3;
  if (total == 0) return local_GrayResult(test);
  if (!pixels) return GCOL_NOT_TESTED;
  for (const BYTE* p = pixels; p != pixels + total; p += 3)
    if (!local_PassesTest(p[0], p[1], p[2], test)) return GCOL_COLOUR;
  return local_GrayResult(test);
}

// gcol_ScanIndexed: the gray test of an indexed image, its palette first.
// pixels: rows of 1, 4 or 8 bits; palette: paletteCount 3-byte entries. Returns 1, 2, 3, or 4 (other depth or test).
int gcol_ScanIndexed(const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette, DWORD paletteCount,
                     DWORD bits, int test) {
  if (bits != 1 && bits != 4 && bits != 8) return GCOL_NOT_TESTED;
  if (test != GCOL_TEST_EXACT && test != GCOL_TEST_NEAR) return GCOL_NOT_TESTED;
  if (!palette && paletteCount != 0) return GCOL_NOT_TESTED;
  const std::span<const BYTE> entries(palette, palette ? static_cast<size_t>(paletteCount) * 3 : 0);
  bool paletteGray = true;
  for (size_t at = 0; at < entries.size() && paletteGray; at += 3)
    paletteGray = local_PassesTest(entries[at], entries[at + 1], entries[at + 2], test);
  if (paletteGray) return local_GrayResult(test);

  const uint64_t rowBytes = local_RowBytes(width, bits);
  if (rowBytes * height == 0) return local_GrayResult(test);
  if (!pixels) return GCOL_NOT_TESTED;
  for (DWORD y = 0; y < height; ++y) {
    const std::span<const BYTE> row(pixels + y * rowBytes, static_cast<size_t>(rowBytes));
    for (DWORD x = 0; x < width; ++x) {
      const DWORD index = local_IndexAt(row, x, bits);
      // An index past the palette names no colour: nothing to test.
      if (index >= paletteCount) continue;
      const size_t at = static_cast<size_t>(index) * 3;
      if (!local_PassesTest(entries[at], entries[at + 1], entries[at + 2], test)) return GCOL_COLOUR;
    }
  }
  return local_GrayResult(test);
}

// gcol_DetectColour: runs the page's colour detection over one drawing.
// cell: result cell (null: -1); set: page colour set or null; format 4 RGB or 11 indexed. Returns 0 ok, -1 failure.
int gcol_DetectColour(ColourResultCell* cell, PageColorSet* set, PdevContext* context, const BYTE* pixels,
                      DWORD width, DWORD height, const BYTE* palette, DWORD paletteCount, DWORD format,
                      DWORD bits) {
  if (!cell) return -1;
  int result = GCOL_NOT_TESTED;
  if (!doc_IsPageColourSettled(context)) {
    const int test = doc_UseExactGrayTest(context) ? GCOL_TEST_EXACT : GCOL_TEST_NEAR;
    if (format == GCOL_FORMAT_RGB && bits == 24)
      result = gcol_ScanRgb(pixels, width, height, test);
    else if (format == GCOL_FORMAT_INDEXED && (bits == 1 || bits == 4 || bits == 8) && palette)
      result = gcol_ScanIndexed(pixels, width, height, palette, paletteCount, bits, test);
    if (result == GCOL_NOT_TESTED) return -1;
    cell->result = static_cast<DWORD>(result);
    if (result == GCOL_COLOUR && doc_MarkPageColour(context) != 0) return -1;
  } else {
    cell->result = static_cast<DWORD>(result);
  }
  if (set && set->valid) {
    const BOOL rgbPalette = TRUE;
    if (pcs_ScanBitmap(set, pixels, width, height, bits, rgbPalette, palette, paletteCount) != 0) return -1;
  }
  return 0;
}

// gcol_DetectPixel: the detection of one drawn colour (a brush, a pen, a text or mask colour)
// on the context's page. context (null: -1), pixel: blue, green, red (null: -1). Returns 0 / -1.
int gcol_DetectPixel(PdevContext* context, const BYTE* pixel) {
  if (!context || !pixel) return -1;
  return gcol_DetectColour(context->colourResult, &context->pageState.colours, context, pixel, 1, 1, nullptr, 0,
                           GCOL_FORMAT_RGB, 24);
}

// gcol_CreateResultCell: allocates the job's detection result cell (result 0).
// out: receives the cell (null: -1). Returns 0, -1, or -2 without memory.
int gcol_CreateResultCell(ColourResultCell** out) {
  if (!out) return -1;
  *out = static_cast<ColourResultCell*>(GlobalAlloc(GPTR, sizeof(ColourResultCell)));
  return *out ? 0 : -2;
}

// gcol_FreeResultCell: frees the result cell and clears the pointer.
// cell: pointer to the cell pointer (null or empty: nothing). Returns 0.
int gcol_FreeResultCell(ColourResultCell** cell) {
  if (cell && *cell) {
    GlobalFree(*cell);
    *cell = nullptr;
  }
  return 0;
}

// The quarter turn of an image on a turned page, into the job's rotate
// buffer, and the descriptor changes that go with it.
#include <cstdint>
#include <cstring>
#include <utility>

#include "drw-image.h"
#include "hba.h"

namespace {

// Images at most this wide or tall are drawn unturned.
constexpr WORD kSmallestTurned = 64;

constexpr BYTE kFormatRgb = 4;
constexpr BYTE kFormatGray = 3;

// Bits per stored pixel of a descriptor's rows.
DWORD local_StoredBits(const ImageDescriptor& d) {
  if (d.pixelFormat == kFormatRgb) return 24;
  if (d.pixelFormat == kFormatGray) return 8;
  return d.bitsPerComponent;
}

}  // namespace

// ras_CreateRotateBuffer: an empty rotate buffer.
// out (null: -1). Returns 0, or -2 without memory.
int ras_CreateRotateBuffer(RotateBuffer** out) {
  if (!out) return -1;
  *out = static_cast<RotateBuffer*>(GlobalAlloc(GPTR, sizeof(RotateBuffer)));
  return *out ? 0 : -2;
}

// ras_FreeRotateBuffer: frees the buffer and its data.
// buffer (null: nothing). Returns 0.
int ras_FreeRotateBuffer(RotateBuffer* buffer) {
  if (!buffer) return 0;
  if (buffer->data) GlobalFree(buffer->data);
  GlobalFree(buffer);
  return 0;
}

// ras_EnsureRotateBuffer: grows the buffer to at least size bytes; the old
// block is freed only once the new one is there. buffer (null: -1). Returns 0, or -2 without memory.
int ras_EnsureRotateBuffer(RotateBuffer* buffer, DWORD size) {
  if (!buffer) return -1;
  if (buffer->data && buffer->size >= size) return 0;
  auto* grown = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size ? size : 1));
  if (!grown) return -2;
  if (buffer->data) GlobalFree(buffer->data);
  buffer->data = grown;
  buffer->size = size;
  return 0;
}

// ras_RotateImage90: turns an image a quarter clockwise into the buffer:
// width rows of height pixels, each padded to rowAlignment bytes (0: 1).
// Pixels of 8, 16, 24 or 32 bits; rowBytes: the source's row step. Returns 0 with *out, 1 failure.
int ras_RotateImage90(RotateBuffer* buffer, DWORD width, DWORD height, DWORD rowBytes, DWORD bitsPerPixel,
                      const BYTE* pixels, DWORD rowAlignment, BYTE** out) {
  if (!buffer || !pixels || !out) return 1;
  *out = nullptr;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return 1;
  const uint64_t pixelBytes = bitsPerPixel / 8;
  if (static_cast<uint64_t>(rowBytes) < width * pixelBytes) return 1;
  const uint64_t align = rowAlignment ? rowAlignment : 1;
  const uint64_t outRow = (height * pixelBytes + align - 1) / align * align;
  const uint64_t total = outRow * width;
  if (total > 0xFFFFFFFFu) return 1;
  if (ras_EnsureRotateBuffer(buffer, static_cast<DWORD>(total)) != 0) return 1;
  BYTE* target = buffer->data;
  std::memset(target, 0, static_cast<size_t>(total));
  for (uint64_t j = 0; j < height; ++j) {
    const BYTE* row = pixels + j * rowBytes;
    const uint64_t column = (height - 1 - j) * pixelBytes;
    for (uint64_t i = 0; i < width; ++i)
      std::memcpy(target + i * outRow + column, row + i * pixelBytes, static_cast<size_t>(pixelBytes));
  }
  *out = target;
  return 0;
}

// ras_TurnForPage: on a turned page, turns an image larger than 64 × 64
// and moves its point to (left, bottom), swaps its size and turns its transform.
// context, descriptor, pixels (null: 0). Returns 1 turned, 0 drawn as it is.
int ras_TurnForPage(PdevContext* context, ImageDescriptor* descriptor, const BYTE** pixels, float left,
                    float bottom) {
  if (!context || !descriptor || !pixels || !*pixels) return 0;
  if (!context->pageState.pageRotation || !context->rotate) return 0;
  ImageDescriptor& d = *descriptor;
  if (d.width <= kSmallestTurned || d.height <= kSmallestTurned) return 0;
  // A mask's rows would no longer match the turned image.
  if (d.maskKind == 2 || d.sourceKind != 2) return 0;
  const DWORD bits = local_StoredBits(d);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const DWORD rowBytes = d.width * (bits / 8);
  BYTE* turned = nullptr;
  if (ras_RotateImage90(context->rotate, d.width, d.height, rowBytes, bits, *pixels, 1, &turned) != 0) return 0;
  *pixels = turned;
  std::swap(d.width, d.height);
  d.x = left;
  d.y = bottom;
  const float* m = d.transform;
  // Subtracted from zero so that a zero stays +0.
  const float turnedTransform[6] = {0.0f - m[1], m[0], 0.0f - m[3], m[2], 0.0f, 0.0f};
  std::memcpy(d.transform, turnedTransform, sizeof turnedTransform);
  return 1;
}

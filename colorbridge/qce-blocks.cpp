// The image-block store of a context: blocks with two kept data copies and
// a pixel buffer filled in order and read back in pieces.
#include <cstdint>
#include <cstring>

#include "qce-local.h"

namespace {

constexpr WORD kData1 = 1;
constexpr WORD kData2 = 2;
constexpr WORD kPixels = 3;

void local_FreeBlock(QceImgBlock* block) {
  qce_Release(block->data1);
  qce_Release(block->data2);
  qce_Release(block->pixels);
  qce_Release(block);
}

// Copies length bytes into a new block; null without memory.
BYTE* local_Keep(const void* data, DWORD length) {
  auto* copy = static_cast<BYTE*>(qce_Alloc(length));
  if (copy) std::memcpy(copy, data, length);
  return copy;
}

}  // namespace

// QCE_CreateImgBlock32: appends a block with a zero-filled pixel buffer of
// width × height × 3 bytes. context (null: null). Returns the block, or null (nothing added).
DRV_EXPORT QceImgBlock* QCE_CreateImgBlock32(QceContext* context, WORD width, WORD height) {
  if (!context) return nullptr;
  auto* block = static_cast<QceImgBlock*>(qce_Alloc(sizeof(QceImgBlock)));
  if (!block) return nullptr;
  const uint64_t size = static_cast<uint64_t>(width) * height * 3;
  if (size != 0) {
    block->pixels = static_cast<BYTE*>(qce_Alloc(static_cast<SIZE_T>(size)));
    if (!block->pixels) {
      qce_Release(block);
      return nullptr;
    }
    block->pixelSize = static_cast<DWORD>(size);
    block->cursor = block->pixels;
  }
  QceImgBlock** tail = &context->blocks;
  while (*tail) tail = &(*tail)->next;
  *tail = block;
  return block;
}

// QCE_GetHeadImgBlock32: the context's first block.
// context (null: null). Returns the block or null.
DRV_EXPORT QceImgBlock* QCE_GetHeadImgBlock32(QceContext* context) { return context ? context->blocks : nullptr; }

// QCE_GetNextImgBlock32: the block after a block.
// block (null: null). Returns the block or null.
DRV_EXPORT QceImgBlock* QCE_GetNextImgBlock32(QceImgBlock* block) { return block ? block->next : nullptr; }

// QCE_StoreData32: keeps data 1 or 2 (once each), or adds pixel bytes (type 3)
// at the write position when they fit. Returns 0, or -1 (null block or data, no room, other type).
DRV_EXPORT SHORT QCE_StoreData32(QceImgBlock* block, WORD type, const void* data, DWORD length) {
  if (!block || !data) return -1;
  if (type == kData1 || type == kData2) {
    DWORD& size = type == kData1 ? block->data1Size : block->data2Size;
    BYTE*& kept = type == kData1 ? block->data1 : block->data2;
    if (kept || length == 0) return -1;
    kept = local_Keep(data, length);
    if (!kept) return -1;
    size = length;
    return 0;
  }
  if (type != kPixels || !block->pixels) return -1;
  const size_t used = static_cast<size_t>(block->cursor - block->pixels);
  if (length > block->pixelSize - used) return -1;
  std::memcpy(block->cursor, data, length);
  block->cursor += length;
  return 0;
}

// QCE_GetStoredData32: copies data 1 or 2, or a piece of the pixel buffer
// from a read position (byte offset, 0 at first). Returns 0, the position after the piece, or -1.
DRV_EXPORT LONG QCE_GetStoredData32(QceImgBlock* block, WORD type, void* buffer, DWORD length, DWORD* outLength,
                                    LONG position) {
  if (!block || !buffer || !outLength) return -1;
  if (type == kData1 || type == kData2) {
    const DWORD size = type == kData1 ? block->data1Size : block->data2Size;
    const BYTE* kept = type == kData1 ? block->data1 : block->data2;
    if (size == 0 || !kept) return -1;
    const DWORD n = length < size ? length : size;
    std::memcpy(buffer, kept, n);
    *outLength = n;
    return 0;
  }
  if (type != kPixels) return -1;
  const uint64_t size = block->pixelSize;
  if (size == 0 || !block->pixels) return -1;
  if (position < 0 || static_cast<uint64_t>(position) >= size) return -1;
  const uint64_t from = static_cast<uint64_t>(position);
  const uint64_t end = from + length;
  const uint64_t n = end > size ? size - from : length;
  std::memcpy(buffer, block->pixels + from, static_cast<size_t>(n));
  *outLength = static_cast<DWORD>(n);
  // Reaching the buffer's end closes the reading; a piece inside it gives
  // the position of the next one.
  if (from + n >= size) return 0;
  return static_cast<LONG>(from + n);
}

// QCE_ClearStoredData32: frees every block with its data and pixels.
// context (null: -1). Returns 0 / -1.
DRV_EXPORT SHORT QCE_ClearStoredData32(QceContext* context) {
  if (!context) return -1;
  while (QceImgBlock* block = context->blocks) {
    context->blocks = block->next;
    local_FreeBlock(block);
  }
  return 0;
}

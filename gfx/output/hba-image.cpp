// Image adapters: the image mask and the image with all their rows at once,
// and the pending image of direct printing, whose rows arrive in pieces and
// whose back-end call follows the last byte.
#include <cstring>

#include "hba-local.h"

namespace {

// The image call's arguments as the image command carries them: the mask
// part only for mask kind 2, the source part only for source kind 2, the
// palette only for the indexed formats. A replayed image and a direct one
// thus give the same call.
struct LocalImageArgs {
  BYTE hasMask;
  BYTE reserved;
  DWORD maskBytes;
  BYTE hasSource;
  BYTE pixelFormat;
  BYTE paletteEntryBits;
  WORD paletteEntries;
  WORD paletteBytes;
  const BYTE* palette;
  BYTE formatByte;
  BYTE bitsPerComponent;
  BYTE dataKind;
  DWORD imageBytes;
};

bool local_HasPalette(BYTE format) { return format >= 8 && format <= 11; }

LocalImageArgs local_ImageArgs(const ImageDescriptor& d) {
  LocalImageArgs a{};
  a.hasMask = d.maskKind != 1 ? 1 : 0;
  a.hasSource = d.sourceKind != 1 ? 1 : 0;
  if (d.maskKind == 2) {
    a.reserved = d.reserved != 0 ? 1 : 0;
    a.maskBytes = d.maskBytes;
  }
  if (d.sourceKind == 2) {
    a.pixelFormat = d.pixelFormat;
    if (local_HasPalette(d.pixelFormat)) {
      a.paletteEntryBits = d.paletteEntryBits;
      a.paletteEntries = d.paletteEntries;
      a.paletteBytes = d.paletteBytes;
      a.palette = d.paletteBytes ? d.palette : nullptr;
    }
    a.formatByte = d.formatByte;
    a.bitsPerComponent = d.bitsPerComponent;
    a.dataKind = d.dataKind;
    a.imageBytes = d.imageBytes;
  }
  return a;
}

int local_CallImage(const HbaBound& b, const ImageDescriptor& d, const LocalImageArgs& a, const void* maskRows,
                    const void* imageRows) {
  return b.table->pHB_DrawImage(b.handle, d.x, d.y, d.transform, d.width, d.height, a.hasMask, a.reserved,
                                a.maskBytes, a.hasSource, a.pixelFormat, a.paletteEntryBits, a.paletteEntries,
                                a.paletteBytes, a.palette, a.formatByte, a.bitsPerComponent, a.dataKind,
                                a.imageBytes, a.maskBytes ? maskRows : nullptr,
                                a.imageBytes ? imageRows : nullptr, 0);
}

int local_CallMask(const HbaBound& b, const ImageMaskDescriptor& d, const void* rows) {
  return b.table->pHB_DrawImageMask(b.handle, d.x, d.y, d.transform, d.width, d.height, d.polarity != 0 ? 1 : 0,
                                    d.byteCount, d.byteCount ? rows : nullptr);
}

// Makes a pending image of the session: the descriptor copy and a buffer
// for the announced bytes. Returns false (nothing kept) when a block cannot be had.
bool local_MakePending(OutputStream* stream, DWORD kind, void* descriptor, DWORD expected) {
  BackendJobBlock* block = stream->backend;
  BYTE* data = static_cast<BYTE*>(CD_MALLOC(stream, &stream->liveAllocations, expected));
  if (!data) {
    CD_FREE(stream, &stream->liveAllocations, descriptor);
    return false;
  }
  block->pendingDescriptor = descriptor;
  block->pendingKind = kind;
  block->pendingData = data;
  block->pendingExpected = expected;
  block->pendingReceived = 0;
  return true;
}

}  // namespace

// hba_FreePending: drops the session's pending image with its descriptor copy and buffer.
// stream (null or without a session: nothing). No result.
void hba_FreePending(OutputStream* stream) {
  if (!stream || !stream->backend) return;
  BackendJobBlock* block = stream->backend;
  // The palette copy lives in the descriptor's block.
  CD_FREE(stream, &stream->liveAllocations, block->pendingDescriptor);
  CD_FREE(stream, &stream->liveAllocations, block->pendingData);
  block->pendingDescriptor = nullptr;
  block->pendingData = nullptr;
  block->pendingKind = HBA_PENDING_NONE;
  block->pendingExpected = 0;
  block->pendingReceived = 0;
}

// hba_DrawImageMask: an image mask with all its rows.
// stream, descriptor (null: -1), rows (byteCount bytes; null with a count: -1). Returns the back end's result or -1.
int hba_DrawImageMask(OutputStream* stream, const ImageMaskDescriptor* descriptor, const void* rows) {
  HbaBound b;
  if (!descriptor || (descriptor->byteCount && !rows) || !hba_GetBound(stream, &b)) return -1;
  return local_CallMask(b, *descriptor, rows);
}

// hba_DrawImage: an image with its mask rows and image rows.
// stream, descriptor (null: -1), maskRows, imageRows (each needed when its count is sent). Returns the result or -1.
int hba_DrawImage(OutputStream* stream, const ImageDescriptor* descriptor, const void* maskRows,
                  const void* imageRows) {
  HbaBound b;
  if (!descriptor || !hba_GetBound(stream, &b)) return -1;
  const LocalImageArgs a = local_ImageArgs(*descriptor);
  if ((a.maskBytes && !maskRows) || (a.imageBytes && !imageRows) || (a.paletteBytes && !a.palette)) return -1;
  return local_CallImage(b, *descriptor, a, maskRows, imageRows);
}

// hba_BeginImageMask: an image mask whose rows follow through hba_AddImageRows.
// stream, descriptor (null: -1). Returns 0 while rows are awaited, else the back end's result, or -1.
int hba_BeginImageMask(OutputStream* stream, const ImageMaskDescriptor* descriptor) {
  HbaBound b;
  if (!descriptor || !hba_GetBound(stream, &b)) return -1;
  hba_FreePending(stream);
  if (descriptor->byteCount == 0) return local_CallMask(b, *descriptor, nullptr);
  void* copy = CD_MALLOC(stream, &stream->liveAllocations, sizeof(ImageMaskDescriptor));
  if (!copy) return -1;
  std::memcpy(copy, descriptor, sizeof(ImageMaskDescriptor));
  return local_MakePending(stream, HBA_PENDING_MASK, copy, descriptor->byteCount) ? 0 : -1;
}

// hba_BeginImage: an image whose mask rows, then image rows, follow through hba_AddImageRows.
// stream, descriptor (null, or a palette size without bytes: -1). Returns 0 while rows are awaited, else the
// back end's result, or -1.
int hba_BeginImage(OutputStream* stream, const ImageDescriptor* descriptor) {
  HbaBound b;
  if (!descriptor || !hba_GetBound(stream, &b)) return -1;
  hba_FreePending(stream);
  const LocalImageArgs a = local_ImageArgs(*descriptor);
  if (a.paletteBytes && !a.palette) return -1;
  const unsigned long long expected = static_cast<unsigned long long>(a.maskBytes) + a.imageBytes;
  if (expected == 0) return local_CallImage(b, *descriptor, a, nullptr, nullptr);
  if (expected > 0xFFFFFFFFull) return -1;
  // The descriptor copy with its palette behind it, in one block.
  auto* copy = static_cast<BYTE*>(
      CD_MALLOC(stream, &stream->liveAllocations, sizeof(ImageDescriptor) + a.paletteBytes));
  if (!copy) return -1;
  ImageDescriptor kept = *descriptor;
  if (a.paletteBytes) {
    std::memcpy(copy + sizeof(ImageDescriptor), a.palette, a.paletteBytes);
    kept.palette = copy + sizeof(ImageDescriptor);
  } else {
    kept.palette = nullptr;
  }
  std::memcpy(copy, &kept, sizeof kept);
  return local_MakePending(stream, HBA_PENDING_IMAGE, copy, static_cast<DWORD>(expected)) ? 0 : -1;
}

// hba_AddImageRows: appends rows to the pending image; the back end is called after its last byte.
// stream, rows (null with a length: the image is dropped, -1), length. Returns 0 while waiting, the back end's
// result after the last byte, or -1 (nothing pending, or more bytes than announced: the image is dropped).
int hba_AddImageRows(OutputStream* stream, const void* rows, DWORD length) {
  if (!stream || !stream->backend) return -1;
  BackendJobBlock* block = stream->backend;
  if (block->pendingKind == HBA_PENDING_NONE || !block->pendingDescriptor || !block->pendingData) return -1;
  if (length == 0) return 0;
  const DWORD room = block->pendingExpected - block->pendingReceived;
  if (!rows || length > room) {
    hba_FreePending(stream);
    return -1;
  }
  std::memcpy(block->pendingData + block->pendingReceived, rows, length);
  block->pendingReceived += length;
  if (block->pendingReceived < block->pendingExpected) return 0;

  HbaBound b;
  int result = -1;
  if (hba_GetBound(stream, &b)) {
    if (block->pendingKind == HBA_PENDING_MASK) {
      ImageMaskDescriptor mask;
      std::memcpy(&mask, block->pendingDescriptor, sizeof mask);
      result = local_CallMask(b, mask, block->pendingData);
    } else {
      ImageDescriptor image;
      std::memcpy(&image, block->pendingDescriptor, sizeof image);
      const LocalImageArgs a = local_ImageArgs(image);
      result = local_CallImage(b, image, a, block->pendingData, block->pendingData + a.maskBytes);
    }
  }
  hba_FreePending(stream);
  return result;
}

// hba_DrawDataFont: glyphs from a font-data block.
// stream, x, y, value, block (4 bytes, a little-endian total size, the rest; null: -1). Returns the result or -1.
int hba_DrawDataFont(OutputStream* stream, float x, float y, DWORD value, const void* block) {
  HbaBound b;
  if (!block || !hba_GetBound(stream, &b)) return -1;
  return b.table->pHB_DrawDataFont(b.handle, x, y, value, block);
}

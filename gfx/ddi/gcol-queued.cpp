// Deferred images and the colour enhancement: the band test that tells a
// further band of the same picture from a new one, and the two passes of
// the enhancement over the queued images.
#include <cstdint>
#include <cstring>
#include <memory>

#include "gcol.h"
#include "hba.h"
#include "imq.h"

namespace {

constexpr DWORD kRopKindRop3 = 2;
constexpr DWORD kSourceCopy = 0xCC;

bool local_EnhancementOn(const ColourContext* context) {
  return context->qce != nullptr && context->enhancementMode != 0 && context->bridge.begin != nullptr;
}

// One queued image's pixels, locked, with its size checked against its
// descriptor: width × height × 3 bytes.
struct QueuedPixels {
  BYTE* bytes = nullptr;
  size_t size = 0;
  WORD width = 0;
  WORD height = 0;
};

bool local_Pixels(ImageQueueNode* node, QueuedPixels* out) {
  const ImageDescriptor* descriptor = imq_GetDescriptor(node);
  if (!descriptor) return false;
  const size_t size = static_cast<size_t>(descriptor->width) * descriptor->height * 3;
  BYTE* bytes = imq_LockPixels(node);
  if (!bytes || imq_GetPixelSize(node) < size) return false;
  *out = QueuedPixels{bytes, size, descriptor->width, descriptor->height};
  return true;
}

// Scratch memory of one image's size; null without memory.
std::unique_ptr<BYTE[]> local_Scratch(size_t size) {
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[size ? size : 1]);
}


}  // namespace

// gcol_BandTest: whether an image continues the picture of the queue's band record.
// queue (null: 8), the image's depth, ROP, source kind, size. Returns 6 new picture, 7 further band, 8 other image.
int gcol_BandTest(ImageQueue* queue, DWORD bits, DWORD ropKind, DWORD operation, WORD sourceKind, DWORD width,
                  DWORD height) {
  if (!queue) return GCOL_BAND_NOT_TRUE_COLOUR;
  ImageBandRecord& band = queue->band;
  if ((bits != 16 && bits != 24 && bits != 32) || ropKind != kRopKindRop3 || operation != kSourceCopy) {
    band = ImageBandRecord{};
    return GCOL_BAND_NOT_TRUE_COLOUR;
  }
  if (band.kind == sourceKind && band.depth == bits) {
    if (band.width == 0) {
      if (height == band.height) return GCOL_BAND_CONTINUES;
    } else if (band.height == 0) {
      if (width == band.width) return GCOL_BAND_CONTINUES;
    } else if (width == band.width) {
      // Bands of one picture share their width from now on.
      band.height = 0;
      return GCOL_BAND_CONTINUES;
    } else if (height == band.height) {
      band.width = 0;
      return GCOL_BAND_CONTINUES;
    }
  }
  band = ImageBandRecord{sourceKind, static_cast<WORD>(bits), width, height, width, height};
  return GCOL_BAND_NEW_PICTURE;
}

// gcol_GetImageDisposition: whether images are being deferred.
// context (null: -1). Returns 4 deferring, 3 drawn at once.
int gcol_GetImageDisposition(const ColourContext* context) {
  if (!context) return -1;
  return context->imageSteps & GCOL_IMAGE_DEFERRING ? 4 : 3;
}

// gcol_RunQueuedEnhancement: analyses and converts the queued images before replay.
// context, queue (null: -1); final: the last flush of the job. Returns 0, -1, -2 no memory, -6 enhancement failure.
int gcol_RunQueuedEnhancement(ColourContext* context, ImageQueue* queue, int final) {
  if (!context || !queue) return -1;
  const bool deferring = (context->imageSteps & GCOL_IMAGE_DEFERRING) != 0;
  if (!final) context->imageSteps = static_cast<WORD>(context->imageSteps & ~GCOL_IMAGE_DEFERRING);
  if (queue->count == 0) return 0;
  bool enhance = local_EnhancementOn(context);
  const ColourBridgeBinding& bridge = context->bridge;
  if (enhance && bridge.begin(context->qce, context->enhancementMode) != 0) return GCOL_ENHANCE_FAILED;
  const WORD steps = context->imageSteps;
  const ColourTransform* table = steps & GCOL_STEP_TABLE ? context->tableA : nullptr;
  const ColourTransform* icc = steps & GCOL_STEP_ICC ? context->icc2 : nullptr;
  const ColourMatrix* matrix = steps & GCOL_STEP_MATRIX ? context->imageMatrix : nullptr;
  if (!enhance && !table && !icc && !matrix) return 0;

  // Pass 1: the table and profile steps, then the analysis of every image.
  for (ImageQueueNode* node = queue->head; node; imq_GetNext(node, &node)) {
    QueuedPixels pixels;
    if (!local_Pixels(node, &pixels)) return -1;
    if (table) icc_ApplyTransform(table, pixels.bytes, pixels.bytes, pixels.size / 3);
    if (icc) icc_ApplyTransform(icc, pixels.bytes, pixels.bytes, pixels.size / 3);
    if (enhance && bridge.param(context->qce, pixels.bytes, pixels.width, pixels.height) != 0)
      return GCOL_ENHANCE_FAILED;
  }
  if (enhance) {
    const SHORT ended = bridge.end(context->qce);
    if (ended == 1)
      enhance = false;  // the library needs no conversion
    else if (ended != 0)
      return GCOL_ENHANCE_FAILED;
  }

  // Pass 2: the conversion, then the image matrix.
  for (ImageQueueNode* node = queue->head; node; imq_GetNext(node, &node)) {
    QueuedPixels pixels;
    if (!local_Pixels(node, &pixels)) return -1;
    if (enhance) {
      auto scratch = local_Scratch(pixels.size);
      if (!scratch) return GCOL_ENHANCE_NO_MEMORY;
      if (bridge.convert(context->qce, pixels.bytes, scratch.get(), pixels.width, pixels.height) != 0)
        return GCOL_ENHANCE_FAILED;
      std::memcpy(pixels.bytes, scratch.get(), pixels.size);
    }
    if (matrix) clr_ApplyAdjustMatrix(matrix, pixels.bytes, pixels.bytes, pixels.size / 3);
  }
  if (final && deferring && local_EnhancementOn(context)) bridge.remove(context->qce);
  return 0;
}

// The colour pipeline's conversions: the steps chosen for a text or
// graphics colour and for an image, and their application to blue, green,
// red pixels.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "common/fmap.h"
#include "common/units.h"
#include "common/values.h"
#include "gcol.h"
#include "gfx-bodies.h"
#include "imq.h"

namespace {

// Settings the conversions read.
constexpr WORD kColorMode = 270;
constexpr WORD kEnhancementMode = 291;
constexpr WORD kGrayCheck = 454;
constexpr WORD kTextBlack = 1326;
constexpr WORD kGraphicsBlack = 1327;

constexpr DWORD kMaxExtent = 65535;

const ColourMatrix* local_Matrix(const ColourContext* context, int kind) {
  return kind == GCOL_KIND_GRAPHICS ? context->graphicsMatrix : context->textMatrix;
}

const GrayAdjust* local_Gray(const ColourContext* context, int kind) {
  return kind == GCOL_KIND_GRAPHICS ? context->graphicsGray : context->textGray;
}

// Image step 0x20: 255 - ((B × 28 + G × 151 + R × 77) >> 8).
void local_InvertedGray(const BYTE* bgr, BYTE* out, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, bgr += 3)
    out[i] = static_cast<BYTE>(255 - ((bgr[0] * 28 + bgr[1] * 151 + bgr[2] * 77) >> 8));
}

// The image steps from source to target (the same buffer, or two that do
// not overlap): the first step that runs reads the source, the later ones
// work in place, and the source is copied only when no colour step runs.
// 2 when the output became gray (one byte a pixel at the target's start),
// else 1.
int local_ImageSteps(const ColourContext* context, const BYTE* source, BYTE* target, size_t count) {
  const WORD steps = context->imageSteps;
  const BYTE* from = source;
  if ((steps & GCOL_STEP_TABLE) && context->tableA) {
    icc_ApplyTransform(context->tableA, from, target, count);
    from = target;
  }
  if ((steps & GCOL_STEP_ICC) && context->icc2) {
    icc_ApplyTransform(context->icc2, from, target, count);
    from = target;
  }
  if ((steps & GCOL_STEP_MATRIX) && context->imageMatrix) {
    clr_ApplyAdjustMatrix(context->imageMatrix, from, target, count);
    from = target;
  }
  if (from != target) std::memmove(target, from, count * 3);
  if (steps & GCOL_STEP_BLACK_OR_INVERT) {
    // Each gray byte lands at or before the pixel it comes from.
    local_InvertedGray(target, target, count);
    return 2;
  }
  return 1;
}

// The image steps from source to target, whatever their overlap.
int local_ConvertInto(const ColourContext* context, const BYTE* source, BYTE* target, size_t count) {
  const size_t bytes = count * 3;
  const bool apart = source == target || source + bytes <= target || target + bytes <= source;
  if (apart) return local_ImageSteps(context, source, target, count);
  std::memmove(target, source, bytes);
  return local_ImageSteps(context, target, target, count);
}

}  // namespace

// gcol_ReadSetting: one numeric setting of the job.
// settings, value (null: -1). Returns 0, or -1 when the setting does not read.
int gcol_ReadSetting(const ColourSettingsSource* settings, WORD id, LONG* value) {
  if (!settings || !settings->devmode || !value) return -1;
  *value = 0;
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, settings->devmode, settings->printerData, &type, &size, raw) != 0) return -1;
  DdmValue number{};
  std::memcpy(&number, raw, sizeof number);
  *value = val_GetInt(type, &number);
  return 0;
}

// gcol_SelectSteps: the steps of one text or graphics colour.
// context, inputs (null: 0). Returns the step word.
WORD gcol_SelectSteps(const ColourContext* context, const ColourStepInputs* inputs) {
  if (!context || !inputs || inputs->watermark) return 0;
  WORD steps = 0;
  const bool graphics = inputs->kind == GCOL_KIND_GRAPHICS;
  const bool checkGray = inputs->grayCheck == 3 || (graphics ? inputs->grayCheck == 2 : inputs->grayCheck == 1);
  if (checkGray && inputs->isGray) {
    steps |= GCOL_STEP_GRAY;
    if (local_Gray(context, inputs->kind)) steps |= GCOL_STEP_GRAY_ADJUST;
  }
  const bool colourAllowed =
      inputs->colourMode == 1 ? inputs->blackSetting == 0 : (steps & GCOL_STEP_GRAY) == 0;
  if (colourAllowed) {
    if (local_Matrix(context, inputs->kind)) steps |= GCOL_STEP_MATRIX;
    if (context->tableA) steps |= GCOL_STEP_TABLE;
    if (context->icc1) steps |= GCOL_STEP_ICC;
  }
  if (inputs->blackSetting == 1) steps |= GCOL_STEP_BLACK_OR_INVERT;
  return steps;
}

// gcol_ApplyColourSteps: runs text or graphics steps from source to target.
// target holds pixels × 3 bytes. Returns 2 when the gray steps ran (one byte a pixel), else 1; -1 for null input.
int gcol_ApplyColourSteps(const ColourContext* context, int kind, WORD steps, const BYTE* source, BYTE* target,
                          size_t pixels) {
  if (!context || (pixels && (!source || !target))) return -1;
  if (steps & GCOL_STEP_GRAY) {
    pix_RgbToGray(source, target, static_cast<DWORD>(pixels), 1);
    if (steps & GCOL_STEP_GRAY_ADJUST) clr_ApplyGrayAdjust(local_Gray(context, kind), target, target, pixels);
    for (size_t i = 0; i < pixels; ++i) target[i] = static_cast<BYTE>(255 - target[i]);
    // The colour steps work on three bytes a pixel; the output is gray now.
    return 2;
  }
  if (pixels) std::memmove(target, source, pixels * 3);
  if ((steps & GCOL_STEP_TABLE) && context->tableA) icc_ApplyTransform(context->tableA, target, target, pixels);
  if ((steps & GCOL_STEP_ICC) && context->icc1) icc_ApplyTransform(context->icc1, target, target, pixels);
  if ((steps & GCOL_STEP_MATRIX) && local_Matrix(context, kind))
    clr_ApplyAdjustMatrix(local_Matrix(context, kind), target, target, pixels);
  if (steps & GCOL_STEP_BLACK_OR_INVERT) {
    for (size_t i = 0; i < pixels; ++i) {
      BYTE* p = target + 3 * i;
      const BYTE value = p[0] == 255 && p[1] == 255 && p[2] == 255 ? 255 : 0;
      p[0] = p[1] = p[2] = value;
    }
  }
  return 1;
}

// gcol_ConvertColour: converts a text (kind 0) or graphics (kind 1) colour.
// target holds width × height × 3 bytes. Returns 1 RGB, 2 gray, -1 bad input or settings, -5 too large or no memory.
int gcol_ConvertColour(ColourContext* context, ColourResultCell* cell, PdevContext* device,
                       const ColourSettingsSource* settings, const BYTE* source, BYTE* target, DWORD width,
                       DWORD height, int kind, BOOL useCached) {
  if (!context || !source || !target) return -1;
  if (width > kMaxExtent || height > kMaxExtent) return -5;
  ColourStepInputs inputs{};
  inputs.kind = kind == GCOL_KIND_GRAPHICS ? GCOL_KIND_GRAPHICS : GCOL_KIND_TEXT;
  if (gcol_ReadSetting(settings, kColorMode, &inputs.colourMode) != 0) return -1;
  if (gcol_ReadSetting(settings, inputs.kind == GCOL_KIND_GRAPHICS ? kGraphicsBlack : kTextBlack,
                       &inputs.blackSetting) != 0)
    return -1;
  if (gcol_ReadSetting(settings, kGrayCheck, &inputs.grayCheck) != 0) return -1;
  inputs.watermark = doc_IsWatermarkDrawing(device) != 0;
  const DWORD cached = cell ? cell->result : GCOL_NOT_TESTED;
  if (cached == GCOL_GRAY)
    inputs.isGray = TRUE;
  else if (cached == GCOL_COLOUR && useCached)
    inputs.isGray = FALSE;
  else
    inputs.isGray = gcol_ScanRgb(source, width, height, GCOL_TEST_EXACT) == GCOL_GRAY;
  const WORD steps = gcol_SelectSteps(context, &inputs);
  if (inputs.kind == GCOL_KIND_GRAPHICS)
    context->graphicsSteps = steps;
  else
    context->textSteps = steps;

  const size_t pixels = static_cast<size_t>(width) * height;
  if (steps == 0) {
    std::memmove(target, source, pixels * 3);
    return 1;
  }
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[pixels * 3 + 1]);
  if (!scratch) {
    std::memmove(target, source, pixels * 3);
    return -5;
  }
  const int result = gcol_ApplyColourSteps(context, inputs.kind, steps, source, scratch.get(), pixels);
  std::memcpy(target, scratch.get(), result == 2 ? pixels : pixels * 3);
  return result;
}

// gcol_ConvertImage: runs the image steps over an RGB image, or over the
// palette of an indexed one. Returns 1 RGB, 2 gray (one byte a pixel or entry), -1 bad input, -5 too large.
int gcol_ConvertImage(ColourContext* context, const BYTE* pixels, BYTE* output, DWORD width, DWORD height,
                      const BYTE* palette, BYTE* outputPalette, DWORD paletteCount, DWORD format, DWORD bits,
                      BOOL blackAndWhitePalette) {
  if (!context) return -1;
  if (width > kMaxExtent || height > kMaxExtent) return -5;
  if (format == GCOL_FORMAT_RGB) {
    if (!pixels) return -1;
    BYTE* target = output ? output : const_cast<BYTE*>(pixels);
    return local_ConvertInto(context, pixels, target, static_cast<size_t>(width) * height);
  }
  if (format == GCOL_FORMAT_INDEXED && (bits == 1 || bits == 4 || bits == 8)) {
    if (!palette || paletteCount > 256) return -1;
    if (blackAndWhitePalette) context->imageSteps |= GCOL_STEP_BLACK_OR_INVERT;
    BYTE* target = outputPalette ? outputPalette : const_cast<BYTE*>(palette);
    return local_ConvertInto(context, palette, target, paletteCount);
  }
  return -1;
}

// gcol_PrepareImage: sets the image steps before a source transfer and
// decides, with enhancement on, whether the image waits in the queue. Returns 0, or -1 (bad input, settings or flush).
int gcol_PrepareImage(ColourContext* context, ImageQueue* queue, const ColourSettingsSource* settings,
                      PdevContext* device, DWORD width, DWORD height, DWORD bits, DWORD ropKind, DWORD operation,
                      WORD sourceKind) {
  if (!context) return -1;
  LONG colourMode = 0, enhancement = 0;
  if (gcol_ReadSetting(settings, kColorMode, &colourMode) != 0) return -1;
  if (gcol_ReadSetting(settings, kEnhancementMode, &enhancement) != 0) return -1;
  context->enhancementMode = static_cast<BYTE>(enhancement);
  WORD steps = static_cast<WORD>(context->imageSteps & GCOL_IMAGE_DEFERRING);
  if (context->imageMatrix) steps |= GCOL_STEP_MATRIX;
  if (context->tableA) steps |= GCOL_STEP_TABLE;
  if (context->icc2) steps |= GCOL_STEP_ICC;
  context->imageSteps = steps;
  if (context->enhancementMode != 0 && context->qce) {
    switch (gcol_BandTest(queue, bits, ropKind, operation, sourceKind, width, height)) {
      case GCOL_BAND_NOT_TRUE_COLOUR:
        if (imq_Flush(device, 0) != 0) return -1;
        context->imageSteps &= static_cast<WORD>(~GCOL_IMAGE_DEFERRING);
        break;
      case GCOL_BAND_NEW_PICTURE:
        if (imq_Flush(device, 0) != 0) return -1;
        context->imageSteps |= GCOL_IMAGE_DEFERRING;
        break;
      default:
        context->imageSteps |= GCOL_IMAGE_DEFERRING;
        break;
    }
  }
  if (colourMode == 1) context->imageSteps |= GCOL_STEP_BLACK_OR_INVERT;
  return 0;
}

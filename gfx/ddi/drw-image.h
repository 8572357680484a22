// Raster images: source pixels cut out of the engine's bitmap and brought to
// the printer's image forms, image masks in the brush colour, the deferred
// images of the colour enhancement, and the quarter turn of large images on
// a turned page.
#pragma once

#include "drw.h"

struct ImageDescriptor;

// How drw_ExtractPixels brings a source row to the printer's pixels.
constexpr int DRW_XLATE_TRANSLATE = 0;   // every pixel through the translation
constexpr int DRW_XLATE_COPY = 1;        // 24-bit rows copied as they are
constexpr int DRW_XLATE_COPY_THREE = 2;  // 32-bit pixels: their first three bytes
constexpr int DRW_XLATE_SWAP = 3;        // first and third bytes swapped while copying
constexpr int DRW_XLATE_INDEXED = 4;     // 1-, 4- and 8-bit sources keep their indices

// Extraction modes.
constexpr int DRW_EXTRACT_IMAGE = 0;
constexpr int DRW_EXTRACT_MASK = 1;

// Image counters of the device context.
constexpr size_t DRW_COUNT_DRAWN = 0;
constexpr size_t DRW_COUNT_QUEUED = 1;

int drw_ClassifyTranslation(XLATEOBJ* xlate, DWORD bits);
int drw_IsMaskImage(SURFOBJ* source, LONG width, LONG height, const POINTL* sourceOrigin, XLATEOBJ* xlate,
                    BRUSHOBJ* brush, DWORD ropKind, DWORD operation);
BYTE* drw_ExtractPixels(const POINTL* sourceOrigin, SURFOBJ* source, LONG width, LONG height, XLATEOBJ* xlate,
                        int mode, HGLOBAL* out);
BYTE* drw_ExtractMask(SURFOBJ* mask, const POINTL* maskOrigin, LONG width, LONG height, HGLOBAL* out);
BOOL drw_SendImage(PdevContext* context, SURFOBJ* source, SURFOBJ* mask, LONG width, LONG height,
                   const POINTL* sourceOrigin, const POINTL* maskOrigin, const RECTL* destination, XLATEOBJ* xlate,
                   const float transform[6], CLIPOBJ* clip);
BOOL drw_SendImageMask(PdevContext* context, SURFOBJ* source, LONG width, LONG height, const POINTL* sourceOrigin,
                       const RECTL* destination, XLATEOBJ* xlate, const float transform[6], DWORD operation);

// ------------------------------------------------------------- rotation

// The job's buffer for turned images; it grows to the largest one.
struct RotateBuffer {
  DWORD size;
  BYTE* data;
};

int ras_CreateRotateBuffer(RotateBuffer** out);
int ras_FreeRotateBuffer(RotateBuffer* buffer);
int ras_EnsureRotateBuffer(RotateBuffer* buffer, DWORD size);
int ras_RotateImage90(RotateBuffer* buffer, DWORD width, DWORD height, DWORD rowBytes, DWORD bitsPerPixel,
                      const BYTE* pixels, DWORD rowAlignment, BYTE** out);
// The page-rotation step of an image about to be written: turns the pixels
// when the page is turned and the image is large enough, and updates the
// descriptor. pixels (in/out). Returns 1 turned, 0 left as it is.
int ras_TurnForPage(PdevContext* context, ImageDescriptor* descriptor, const BYTE** pixels, float left,
                    float bottom);

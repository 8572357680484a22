// Replay of the image queue: the images that waited for the colour
// enhancement are drawn in the order they came, each under its saved clip.
#include "drw-image.h"
#include "hba.h"
#include "imq.h"
#include "pws.h"

namespace {

constexpr BYTE kRopKindRop3 = 2;
constexpr DWORD kSourceCopy = 0xCC;

bool local_DrawNode(PdevContext* context, ImageQueueNode* node) {
  const BYTE* pixels = imq_LockPixels(node);
  ImageDescriptor d = *imq_GetDescriptor(node);
  if (!pixels || imq_GetPixelSize(node) < d.imageBytes || d.sourceKind != 2 || d.maskKind == 2) return false;
  PdlWriterState* writer = context->writer;
  if (pws_SetRopMode(writer, kRopKindRop3, kSourceCopy) != 0) return false;
  const SavedClip* clip = imq_GetClip(node);
  if (drw_SetClip(context, nullptr, &clip->destination, clip) != 1) return false;
  // The caller's rectangle is gone; its bottom is the top plus the height
  // the transform scales the image to.
  const float bottom = d.transform[3] != 0.0f ? d.y + static_cast<float>(d.height) / d.transform[3] : d.y;
  ras_TurnForPage(context, &d, &pixels, d.x, bottom);
  if (pws_DrawImage(writer, &d) != 0) return false;
  if (pws_WriteImageRows(writer, pixels, d.imageBytes) != 0) return false;
  ++context->imageCounters[DRW_COUNT_DRAWN];
  return true;
}

}  // namespace

// imq_Replay: draws the queued images of the context in order, removing
// each once drawn; the first failure stops and leaves the rest queued.
// context (null: 0; no queue: 1). Returns 1 when all were drawn, 0 on failure.
int imq_Replay(PdevContext* context) {
  if (!context) return 0;
  ImageQueue* queue = context->imageQueue;
  if (!queue) return 1;
  ImageQueueNode* node = nullptr;
  while (imq_GetEnd(queue, IMQ_HEAD, &node) == 0) {
    if (!context->writer || !local_DrawNode(context, node)) return 0;
    imq_Remove(queue, node, TRUE, TRUE);
  }
  return 1;
}

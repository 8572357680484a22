// The page and job state that the colour detection and the colour pipeline
// ask about. These read only the page flags, the page colour mode, the
// watermark flag and the job's colour settings.
#include "gcol.h"

namespace {

// Document open, output begun and page begun: a page is drawing.
constexpr DWORD kPageDrawing = 0x0007;

bool local_PageDrawing(const PdevContext* context) {
  return (context->pageState.pageFlags & kPageDrawing) == kPageDrawing;
}

bool local_JobHasWatermark(const PdevContext* context) {
  return context->job.watermarkUnclipped != 0 || context->job.watermarkClipped != 0;
}

}  // namespace

// doc_IsPageColourSettled: whether the page's colour needs no decision.
// context (null: 1). Returns 0 only while a page draws with colour mode 0.
int doc_IsPageColourSettled(PdevContext* context) {
  if (!context) return 1;
  if (local_PageDrawing(context) && context->pageState.pageColourMode == 0) return 0;
  return 1;
}

// doc_UseExactGrayTest: whether detection uses the exact gray test.
// context (null: 0). Returns 1 when undecided and the near-gray option is off.
int doc_UseExactGrayTest(PdevContext* context) {
  if (doc_IsPageColourSettled(context)) return 0;
  return context->job.nearGray == 0 ? 1 : 0;
}

// doc_MarkPageColour: marks the undecided page as a colour page.
// context (null: -1). Returns 0, or -1 when the page colour is settled.
int doc_MarkPageColour(PdevContext* context) {
  if (doc_IsPageColourSettled(context)) return -1;
  context->pageState.pageColourMode = 2;
  return 0;
}

// doc_IsWatermarkDrawing: whether the watermark overlay is being drawn.
// context (null: 0). Returns 1 while the flag is set and the job has a watermark.
int doc_IsWatermarkDrawing(PdevContext* context) {
  if (!context) return 0;
  return context->pageState.watermarkDrawing != 0 && local_JobHasWatermark(context) ? 1 : 0;
}

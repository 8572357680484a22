// The job's deferred-image queue: its creation with the spill work file,
// its destruction, and its flush (the colour enhancement of the queued
// images, then their replay).
#include "gfx-bodies.h"
#include "imq.h"
#include "pws.h"
#include "wkf.h"

// imq_Create: a zero-filled spill work file, reset with the owner module and
// enabled, and an empty queue. spill, queue (outputs; either null: -1, both
// cleared on failure), instance (unused), owner. Returns 0, -1 or -2 (no memory).
int imq_Create(WorkFile** spill, ImageQueue** queue, HMODULE /*instance*/, HMODULE owner) {
  if (!spill || !queue) return -1;
  *spill = nullptr;
  *queue = nullptr;
  auto* work = static_cast<WorkFile*>(GlobalAlloc(GPTR, sizeof(WorkFile)));
  if (!work) return -2;
  if (wkf_Reset(work, FALSE, owner) != 0) {
    GlobalFree(work);
    return -1;
  }
  work->enabled = 1;
  ImageQueue* list = imq_CreateList();
  if (!list) {
    GlobalFree(work);
    return -2;
  }
  *spill = work;
  *queue = list;
  return 0;
}

// imq_Destroy: deletes the spill file when one was made (with its entry in
// the temporary-file list), frees it, frees the queue and its nodes.
// spill, queue (either may be null). Returns 0, or -1 when the file could not be deleted.
int imq_Destroy(WorkFile* spill, ImageQueue* queue) {
  int result = 0;
  if (spill) {
    // A file whose writes were cancelled is disabled but still on disk.
    if (wkf_Delete(spill) != 0) result = -1;
    GlobalFree(spill);
  }
  if (queue) imq_FreeList(queue);
  return result;
}

// imq_Flush: enhances and draws the queued images of the context; on any
// failure the queue is emptied, pixels freed. context (null: -1), kind
// (non-zero: the final flush of a page). Returns 0 / -1; 0 for an empty queue.
int imq_Flush(PdevContext* context, int kind) {
  if (!context) return -1;
  ImageQueue* queue = context->imageQueue;
  if (!queue || (queue->count == 0 && !queue->head)) return 0;
  if (gcol_EnhanceQueuedImages(context->colour, queue, kind) == 0 && imq_Replay(context) == 1) return 0;
  imq_Clear(queue);
  return -1;
}

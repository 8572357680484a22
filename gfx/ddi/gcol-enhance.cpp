// The deferred colour enhancement of queued images, run before the queue
// is replayed.
#include "gcol.h"
#include "pws.h"

// gcol_EnhanceQueuedImages: enhances the images of the queue before replay.
// colour, queue (either null: nothing to do, 0), final flush or not.
// Returns 0, or the enhancement's failure.
int gcol_EnhanceQueuedImages(ColourContext* colour, ImageQueue* queue, int final) {
  if (!colour || !queue) return 0;
  return gcol_RunQueuedEnhancement(colour, queue, final);
}

// The image queue. Nothing is queued yet, so a flush has nothing to do.
#include "gfx-bodies.h"

// imq_Flush: replays the queued images of the context. Returns 0.
int imq_Flush(PdevContext* /*context*/, int /*kind*/) { return 0; }

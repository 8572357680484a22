// The back-end session of a job. The back end is not bound yet; starting
// and ending a session succeed without one.
#include "doc.h"

// hbif_StartSession: starts the back end for the job. Returns 0 / -1 (no context).
int hbif_StartSession(PdevContext* context) { return context ? 0 : -1; }

// hbif_EndSession: ends the session of a stream. Returns 0 (no session).
int hbif_EndSession(OutputStream* /*stream*/) { return 0; }

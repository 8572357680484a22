// Private to platform/spooler: the job calls' failure switches and the
// record of every write that reached a job (spooler-record.cpp).
#pragma once

#include "platform/spooler.h"

// splrec_ShouldFail: whether this call of the kind (PLAT_SPL_CALL_*) is the
// one set up to fail; counts the call and, when it fails, sets the error.
bool splrec_ShouldFail(DWORD call);

// splrec_WriteLimit: how many of size bytes this WritePrinter call may write
// (less than size when it is set up as a short write); counts the call.
DWORD splrec_WriteLimit(DWORD size);

// splrec_NoteWrite: records one WritePrinter call that reached a job.
void splrec_NoteWrite(DWORD jobId, DWORD requested, DWORD written, BOOL result);

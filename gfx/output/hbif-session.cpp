// The back-end session of a job: its end frees every block the session took
// and reports a leak through the error sink.
#include "doc.h"
#include "hba.h"
#include "hbif.h"
#include "ost.h"

// hbif_FreeWorkArea: frees the work-area descriptor with its one-node list.
// stream, counter, descriptor (null: nothing). No result.
void hbif_FreeWorkArea(OutputStream* stream, DWORD* counter, HbWorkArea* descriptor) {
  if (!descriptor) return;
  CD_FREE(stream, counter, descriptor->node);
  CD_FREE(stream, counter, descriptor->list);
  CD_FREE(stream, counter, descriptor);
}

// hbif_EndSession: finalises and unloads the back end and frees the session's blocks.
// stream (null or without a session: 0). Returns the OR of the end results.
int hbif_EndSession(OutputStream* stream) {
  if (!stream || !stream->backend) return 0;
  BackendJobBlock* block = stream->backend;
  DWORD* counter = &stream->liveAllocations;
  int result = 0;
  HbFunctionTable* table = block->functions;
  if (table && table->pHB_Finalize && block->handle) result |= table->pHB_Finalize(block->handle);
  block->handle = nullptr;
  hba_FreePending(stream);
  hbif_FreeWorkArea(stream, counter, block->workDescriptor);
  CD_FREE(stream, counter, block->colour);
  CD_FREE(stream, counter, block->settings);
  CD_FREE(stream, counter, block->printerInfo);
  CD_FREE(stream, counter, block->raster);
  CD_FREE(stream, counter, block->jobHeader);
  CD_FREE(stream, counter, block->jobTrailer);
  CD_FREE(stream, counter, block->debug);
  CD_FREE(stream, counter, block->workArea);
  hbif_UnbindBackend(stream, counter, table);
  CD_FREE(stream, counter, block);
  stream->backend = nullptr;
  if (*counter > 0) hbif_ErrorSink(0, u"Memory Error", u"hbif_EndSession Error", MB_OK);
  return result;
}

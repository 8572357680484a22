// Adapters of the job and the page: the job start with its smoothing mode,
// the page start with the session's records, header and trailer buffers.
#include <cstring>

#include "hba-local.h"

namespace {

// Bytes 4-7 of the printer information follow the stream's printer handle.
void local_PutHandle(BYTE* record, HANDLE printer) {
  const auto value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer));
  for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<BYTE>(value >> (8 * i));
}

int local_StartPage(const HbaBound& b, const BYTE* recordB, const BYTE* info, const BYTE* recordA) {
  if (b.table->pHB_StartPage(b.handle, recordB, info, recordA) == -1) return -1;
  if (b.table->pHB_SetColorParameter(b.handle, b.block->colour) == -1) return -1;
  return 0;
}

}  // namespace

// hba_StartJob: opens an output job, then sets the smoothing mode when that worked.
// stream, jobMode (the back end gets bits 6-7), a, b. Returns the first failing result, or -1.
int hba_StartJob(OutputStream* stream, BYTE jobMode, WORD a, WORD b) {
  HbaBound bound;
  if (!hba_GetBound(stream, &bound)) return -1;
  const int started = bound.table->pHB_StartJob(bound.handle, static_cast<BYTE>(jobMode >> 6));
  if (started != 0) return started;
  return bound.table->pHB_SetRasterSmoothingMode(bound.handle, a, b);
}

// hba_EndJob: closes the output job.
// stream. Returns the back end's result or -1.
int hba_EndJob(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_EndJob(b.handle) : -1;
}

// hba_StartPage: starts a sheet side with the session's page records, then sends the colour record.
// stream (without printer information: -1). Returns 0, or -1 when either call answers -1.
int hba_StartPage(OutputStream* stream) {
  HbaBound b;
  if (!hba_GetBound(stream, &b) || !b.block->printerInfo) return -1;
  if (stream->printer) local_PutHandle(b.block->printerInfo, stream->printer);
  return local_StartPage(b, b.block->pageRecordB, b.block->printerInfo, b.block->pageRecordA);
}

// hba_StartPageRecords: starts a sheet side with recorded page records, then the colour record.
// stream, the 20-byte, 540-byte and 48-byte records (null: -1). Returns 0, or -1 when either call answers -1.
int hba_StartPageRecords(OutputStream* stream, const BYTE* recordB20, const BYTE* printerInfo540,
                         const BYTE* recordA48) {
  HbaBound b;
  if (!recordB20 || !printerInfo540 || !recordA48 || !hba_GetBound(stream, &b)) return -1;
  // A replayed side goes to the job the stream holds now, not the one it was recorded in.
  BYTE info[HBIF_PRINTER_INFO_BYTES];
  std::memcpy(info, printerInfo540, sizeof info);
  if (stream->printer) local_PutHandle(info, stream->printer);
  return local_StartPage(b, recordB20, info, recordA48);
}

// hba_EndPage: ends the sheet side.
// stream. Returns the back end's result or -1.
int hba_EndPage(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_EndPage(b.handle, 0) : -1;
}

// hba_ShowPage: the side is complete.
// stream. Returns the back end's result or -1.
int hba_ShowPage(OutputStream* stream) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_ShowPage(b.handle) : -1;
}

// hba_SetPatternResolution: the resolution of the patterns.
// stream, resolution. Returns the back end's result or -1.
int hba_SetPatternResolution(OutputStream* stream, WORD resolution) {
  HbaBound b;
  return hba_GetBound(stream, &b) ? b.table->pHB_SetPatternResolution(b.handle, resolution) : -1;
}

// hba_SetColorParameter: a colour record for the page.
// stream, record (null: the session's own; none: -1). Returns the back end's result or -1.
int hba_SetColorParameter(OutputStream* stream, const void* record) {
  HbaBound b;
  if (!hba_GetBound(stream, &b)) return -1;
  if (!record) record = b.block->colour;
  if (!record) return -1;
  return b.table->pHB_SetColorParameter(b.handle, record);
}

// hba_SendJobHeaderOrTrailer: hands the job header or trailer to the back end.
// stream, counted buffer (total, length, bytes), size (below 8 or null buffer: -1), header flag.
// Returns 0 unless the back end answers -1.
int hba_SendJobHeaderOrTrailer(OutputStream* stream, const void* counted, DWORD size, BOOL header) {
  HbaBound b;
  if (!counted || size < 8 || !hba_GetBound(stream, &b)) return -1;
  const int result =
      header ? b.table->pHB_SendJobHeader(b.handle, counted) : b.table->pHB_SendJobTrailer(b.handle, counted);
  return result == -1 ? -1 : 0;
}

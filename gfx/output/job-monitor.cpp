// The job's side of the document monitor: the availability test, sending a
// job's record (which yields the job identifier of the job header) and
// ending the session at the end of the job.
#include <cstring>

#include "common/bytes.h"
#include "common/jobinfo.h"
#include "qjm.h"

namespace {


// A text in its field of width bytes (the record is zeroed, so a shorter
// text ends in a 0 byte).
void local_PutText(BYTE* at, const char* text, size_t width) {
  if (text) std::memcpy(at, text, strnlen(text, width));
}

// Seconds from now until the next hh:mm of the local day (time: low byte
// hour, high byte minute).
DWORD local_DelayUntil(WORD delayedTime) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LONG target = (delayedTime & 0xFF) * 3600 + (delayedTime >> 8) * 60;
  LONG seconds = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  return static_cast<DWORD>(seconds < target ? target - seconds : target - seconds + 86400);
}

}  // namespace

// job_IsMonitorAvailable: whether a monitor session can be opened and closed.
// Returns 1 or 0.
int job_IsMonitorAvailable(void) {
  QJM_HANDLE handle = InitializeJobLens(0);
  if (!handle) return 0;
  return qjm_Uninitialize(handle) != 0 ? 1 : 0;
}

// job_SendToMonitor: opens a session and sends the job's record; the job
// identifier goes to jobIdOut (64 bytes). Returns 1, 3, 5, 6 or 7.
int job_SendToMonitor(QJM_HANDLE* handleOut, char* jobIdOut, WORD faxFlag, BOOL finishing, DWORD modeCode,
                      const char* portName, const char* documentName, const char* jobName, const char* printerName,
                      const char* userName, const char* faxName, const char* faxNumber, WORD delayedTime) {
  if (!handleOut || !jobIdOut || !portName || !documentName || !printerName || !userName) return JOB_MONITOR_MISSING;
  if (faxFlag == 0) {
    if (!jobName) return JOB_MONITOR_MISSING;
  } else if (faxFlag == 1) {
    if (!faxName || !faxNumber) return JOB_MONITOR_MISSING;
  } else {
    return JOB_MONITOR_BAD_FAX_FLAG;
  }
  if (std::strlen(portName) >= 260 || std::strlen(documentName) >= 260 || std::strlen(printerName) >= 256 ||
      std::strlen(userName) >= 64)
    return JOB_MONITOR_TOO_LONG;
  if (faxFlag == 0 ? std::strlen(jobName) >= 80 : std::strlen(faxName) >= 32 || std::strlen(faxNumber) >= 32)
    return JOB_MONITOR_TOO_LONG;

  QJM_HANDLE handle = InitializeJobLens(0);
  if (!handle) return JOB_MONITOR_FAILED;
  char client[QJM_ID_BYTES + 1] = {};
  char job[QJM_ID_BYTES + 1] = {};
  if (!qjm_CreateClientId(handle, client) || !qjm_CreateJobId(handle, job) ||
      std::strlen(client) >= QJM_ID_BYTES || std::strlen(job) >= QJM_ID_BYTES) {
    qjm_Uninitialize(handle);
    return JOB_MONITOR_FAILED;
  }
  size_t idLength = std::strlen(client) + 1 + std::strlen(job);
  if (idLength >= 48) {
    qjm_Uninitialize(handle);
    return JOB_MONITOR_TOO_LONG;
  }
  char id[QJM_ID_BYTES] = {};
  std::memcpy(id, client, std::strlen(client));
  id[std::strlen(client)] = '.';
  std::memcpy(id + std::strlen(client) + 1, job, std::strlen(job));
  std::memcpy(jobIdOut, id, idLength + 1);

  JobLensJobRecord record{};
  BYTE* h = record.bytes;
  cmn_StoreLE32(h, QJM_HEADER_BYTES);
  cmn_StoreLE32(h + 4, 1);
  cmn_StoreLE32(h + 8, 3);
  cmn_StoreLE32(h + 12, 11);
  local_PutText(h + 16, portName, 260);
  local_PutText(h + 276, printerName, 256);
  local_PutText(h + 532, userName, 64);
  // The destinations follow the header: its pointer field holds their offset.
  cmn_StoreLE32(h + 596, QJM_HEADER_BYTES);
  BYTE* d = h + QJM_HEADER_BYTES;
  cmn_StoreLE32(d, QJM_DESTINATION_BYTES);
  cmn_StoreLE32(d + 4, modeCode);
  cmn_StoreLE32(d + 8, static_cast<DWORD>(plat_time(nullptr)));
  local_PutText(d + 12, portName, 260);
  local_PutText(d + 272, id, 64);
  local_PutText(d + 336, documentName, 260);
  if (faxFlag == 1) {
    local_PutText(d + 596, faxName, 32);
    local_PutText(d + 628, faxNumber, 32);
  } else {
    cmn_StoreLE32(d + 660, finishing ? 1 : 0);
    local_PutText(d + 732, jobName, 80);
  }
  if (modeCode == 5) cmn_StoreLE32(d + 664, local_DelayUntil(delayedTime));

  if (!qjm_SetJobData(handle, &record)) {
    qjm_Uninitialize(handle);
    return JOB_MONITOR_FAILED;
  }
  *handleOut = handle;
  return JOB_MONITOR_DONE;
}

// job_EndMonitor: runs the monitor for the job and closes its session.
// Returns 1, 3 when either call failed, 6 without handle.
int job_EndMonitor(QJM_HANDLE handle) {
  if (!handle) return JOB_MONITOR_MISSING;
  int32_t run = qjm_Exec(handle);
  int32_t closed = qjm_Uninitialize(handle);
  return run && closed ? JOB_MONITOR_DONE : JOB_MONITOR_FAILED;
}

// job_CloseMonitor: closes the job's session without running the monitor.
// Returns 1, 3 when it failed, 6 without handle.
int job_CloseMonitor(QJM_HANDLE handle) {
  if (!handle) return JOB_MONITOR_MISSING;
  return qjm_Uninitialize(handle) ? JOB_MONITOR_DONE : JOB_MONITOR_FAILED;
}

// job_SendRecordToMonitor: sends the job information builder's record.
// Returns the session handle, or 0 when nothing was sent.
ULONG_PTR job_SendRecordToMonitor(const JobInfoRecord* record, char* jobIdOut) {
  if (!record) return 0;
  QJM_HANDLE handle = 0;
  WORD delayed = static_cast<WORD>(record->hour | record->minute << 8);
  int result = job_SendToMonitor(&handle, jobIdOut, record->faxFlag, record->finishing, record->mode, record->port,
                                 record->document, record->jobName, record->printer, record->user, record->faxName,
                                 record->faxNumber, delayed);
  return result == JOB_MONITOR_DONE ? handle : 0;
}

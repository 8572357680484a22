// The document-monitor hook: the JobLens library bound by name at run time,
// the job record sent to it and the session of a job.
#pragma once

#include "platform/platform.h"
#include "qjm_api.h"

// The HKLM key of the installed monitor.
constexpr char QJM_INSTALL_KEY[] = "SOFTWARE\\Tesk\\Cordalink\\Client\\JobLens";

// The library's entries, looked up in this order; the first 14 are required.
#define QJM_FOR_EACH_ENTRY(X)                                                                                    \
  X(QjmSetGroupStyle)                                                                                            \
  X(QjmCreateJobId)                                                                                              \
  X(QjmSetJobId)                                                                                                 \
  X(QjmUnInitializeJobLens)                                                                                      \
  X(QjmInitializeJobLens)                                                                                        \
  X(QjmSetDestinationCount)                                                                                      \
  X(QjmSetPortName)                                                                                              \
  X(QjmSetFriendlyName)                                                                                          \
  X(QjmSetParamStyle)                                                                                            \
  X(QjmCreateClientId)                                                                                           \
  X(QjmExecJobLens)                                                                                              \
  X(QjmExecJobLensPreferences)                                                                                   \
  X(QjmSetJobDestinations)                                                                                       \
  X(QjmSetQjmData)                                                                                               \
  X(QjmExecJobLensWithStatus)                                                                                    \
  X(QjmExecJobLensPreferencesWithStatus)                                                                         \
  X(QjmSetQjmDataEx)
constexpr int QJM_REQUIRED_ENTRIES = 14;
constexpr int QJM_ENTRY_COUNT = 17;

struct QjmFunctionTable {
  HMODULE module;
  LONG useCount;
  BOOL hasDataEx;
#define QJM_TABLE_SLOT(name) decltype(&name) p##name;
  QJM_FOR_EACH_ENTRY(QJM_TABLE_SLOT)
#undef QJM_TABLE_SLOT
};

// The job record: the 600-byte header, then its 812-byte destinations.
constexpr DWORD QJM_HEADER_BYTES = QJM_RECORD_HEADER_BYTES;
constexpr DWORD QJM_DESTINATION_BYTES = QJM_RECORD_DESTINATION_BYTES;
struct JobLensJobRecord {
  BYTE bytes[QJM_HEADER_BYTES + QJM_DESTINATION_BYTES];
};

// Results of the job-level calls.
constexpr int JOB_MONITOR_DONE = 1;
constexpr int JOB_MONITOR_FAILED = 3;
constexpr int JOB_MONITOR_TOO_LONG = 5;
constexpr int JOB_MONITOR_MISSING = 6;
constexpr int JOB_MONITOR_BAD_FAX_FLAG = 7;

QJM_HANDLE InitializeJobLens(int32_t value);
int32_t qjm_Uninitialize(QJM_HANDLE handle);
int32_t qjm_Exec(QJM_HANDLE handle);
int32_t qjm_CreateJobId(QJM_HANDLE handle, char* buffer);
int32_t qjm_CreateClientId(QJM_HANDLE handle, char* buffer);
int32_t qjm_SetJobData(QJM_HANDLE handle, const JobLensJobRecord* record);
// The process-wide table (tests read the use count and the module).
const QjmFunctionTable* qjm_GetTable(void);

int job_IsMonitorAvailable(void);
int job_SendToMonitor(QJM_HANDLE* handleOut, char* jobIdOut, WORD faxFlag, BOOL finishing, DWORD modeCode,
                      const char* portName, const char* documentName, const char* jobName, const char* printerName,
                      const char* userName, const char* faxName, const char* faxNumber, WORD delayedTime);
int job_EndMonitor(QJM_HANDLE handle);
int job_CloseMonitor(QJM_HANDLE handle);
// job_SendRecordToMonitor: the module's sender of the job information
// builder; the session handle, or 0.
ULONG_PTR job_SendRecordToMonitor(const struct JobInfoRecord* record, char* jobIdOut);

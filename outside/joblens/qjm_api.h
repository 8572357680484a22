// Entry points of the JobLens document-monitor library, as the graphics
// module binds them by name and the stand-in exports them. C linkage;
// handles are small non-zero numbers; every answer is non-zero on success.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t QJM_HANDLE;

// Identifier buffers hold this many bytes, terminator included.
#define QJM_ID_BYTES 64

// Sizes of the job record the hook builds and of the converted layout.
#define QJM_RECORD_HEADER_BYTES 600
#define QJM_RECORD_DESTINATION_BYTES 812
#define QJM_DATA_HEADER_BYTES 532
#define QJM_DATA_ENTRY_BYTES 660

QJM_HANDLE QjmInitializeJobLens(int32_t value);
int32_t QjmUnInitializeJobLens(QJM_HANDLE handle);
int32_t QjmCreateClientId(QJM_HANDLE handle, char* buffer);
int32_t QjmCreateJobId(QJM_HANDLE handle, char* buffer);
int32_t QjmExecJobLens(QJM_HANDLE handle);
// The job record: a 600-byte header followed by its 812-byte destinations.
int32_t QjmSetQjmDataEx(QJM_HANDLE handle, const void* record);
// The converted layout: a 532-byte header followed by 660-byte entries.
int32_t QjmSetQjmData(QJM_HANDLE handle, const void* data);

// Bound with the others but never called by the driver.
int32_t QjmSetGroupStyle(QJM_HANDLE handle, int32_t style);
int32_t QjmSetJobId(QJM_HANDLE handle, const char* jobId);
int32_t QjmSetDestinationCount(QJM_HANDLE handle, uint32_t count);
int32_t QjmSetPortName(QJM_HANDLE handle, const char* portName);
int32_t QjmSetFriendlyName(QJM_HANDLE handle, const char* friendlyName);
int32_t QjmSetParamStyle(QJM_HANDLE handle, int32_t style);
int32_t QjmExecJobLensPreferences(QJM_HANDLE handle);
int32_t QjmSetJobDestinations(QJM_HANDLE handle, const void* destinations);
int32_t QjmExecJobLensWithStatus(QJM_HANDLE handle, int32_t* status);
int32_t QjmExecJobLensPreferencesWithStatus(QJM_HANDLE handle, int32_t* status);

#ifdef __cplusplus
}
#endif

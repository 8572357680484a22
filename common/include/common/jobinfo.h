// Job information for the outside document monitor: the 1056-byte block of
// ANSI texts (printer, port, document, user, job name, fax destination),
// the record handed to the module's sender, and the builder.
#pragma once

#include "common/ddm-types.h"
#include "common/session.h"
#include "platform/wintypes.h"

constexpr DWORD JOB_INFO_BYTES = 1056;

// Offsets and sizes of the block's texts (each NUL-terminated).
constexpr DWORD JOB_OFF_JOBNAME = 0;      // 80 + terminator
constexpr DWORD JOB_OFF_PORT = 81;        // 260
constexpr DWORD JOB_OFF_DOCUMENT = 342;   // 260 + terminator
constexpr DWORD JOB_OFF_PRINTER = 603;    // 256
constexpr DWORD JOB_OFF_USER = 860;       // 64 + terminator
constexpr DWORD JOB_OFF_JOBID = 925;      // 64 + terminator
constexpr DWORD JOB_OFF_FAXNAME = 990;    // 32 + terminator
constexpr DWORD JOB_OFF_FAXNUMBER = 1023; // 32 + terminator

struct JobInfoBlock {
  BYTE bytes[JOB_INFO_BYTES];
};

// What the sender receives; the texts point into the block.
struct JobInfoRecord {
  WORD faxFlag;  // 1 for a fax job
  DWORD mode;
  const char* jobName;  // null for fax jobs
  const char* port;
  const char* document;
  const char* printer;
  const char* user;
  char* jobId;
  const char* faxName;    // null for other jobs
  const char* faxNumber;  // null for other jobs
  BYTE hour;
  BYTE minute;
  BOOL finishing;
};

struct JobInfoSource {
  HMODULE resources;
  HANDLE printer;
  DdmSession* session;
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
  const BYTE* faxData;  // fax send data, or null
  DWORD faxSize;
  DWORD faxIndex;
  DWORD faxCount;
  const WCHAR* documentName;
  const WCHAR* printerName;  // optional
  const WCHAR* portName;     // optional
  const WCHAR* userName;     // optional
};

// job_IsMonitorActive: whether a document monitor takes job information.
// 0 in the user-interface module.
int job_IsMonitorActive(void);
// job_SendJobInfo: hands the record to the module's sender, which writes
// the job identifier to jobIdOut. User-interface module: 1 (nothing is
// sent); graphics module: the monitor session handle, 0 without a sender.
ULONG_PTR job_SendJobInfo(const JobInfoRecord* record, char* jobIdOut);
// The graphics module's sender (its document-monitor hook): the session
// handle, or 0.
using JobMonitorSender = ULONG_PTR (*)(const JobInfoRecord* record, char* jobIdOut);
// job_SetMonitorSender: installs the sender (null: none).
void job_SetMonitorSender(JobMonitorSender sender);
// job_FillJobInfo: the block and record of a job (steps before sending).
// Returns 1, or 0 when a step fails (block and record then undefined).
BOOL job_FillJobInfo(const JobInfoSource* source, JobInfoBlock* block, JobInfoRecord* record);
// job_BuildJobInfo: builds the job information and hands it to the sender.
// Returns 0 in the user-interface module; the sender's answer in the
// graphics module (0 when a step fails).
ULONG_PTR job_BuildJobInfo(const JobInfoSource* source, char* jobIdOut);

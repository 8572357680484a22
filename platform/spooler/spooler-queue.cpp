// A printer's queue: its jobs in the order they were started, from the job
// records of every process (EnumJobsW level 1), job commands (SetJobW) and
// the test hook that marks a job printed.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "spooler-internal.h"

namespace {

// Whether a job belongs to the printer: by its identity, or by name for
// records without one.
bool local_OfPrinter(const SplJobRecord& job, const SplPrinterHandle& printer) {
  // Two nonzero serials settle the match alone, so a job of serial 7 stays out of a printer of
  // serial 9 even when both share a name. If either is 0, the case-blind name comparison decides.
  if (job.printerSerial != 0 && printer.serial != 0) return job.printerSerial == printer.serial;
  return splint_SameName(job.printer, printer.name);
}

// The printer's queue: every job not aborted, by id.
std::vector<SplJobRecord> local_Queue(const SplPrinterHandle& printer) {
  // Ids are gathered and sorted before any record is read, because readdir gives no useful order
  // and callers rely on ascending ids for paging and positions.
  std::vector<DWORD> ids;
  // A jobs folder that cannot be opened gives an empty queue, not an error.
  if (DIR* folder = opendir(splint_JobsFolder().c_str())) {
    while (dirent* entry = readdir(folder)) {
      const char* name = entry->d_name;
      const size_t length = strlen(name);
      if (length <= 4 || strcmp(name + length - 4, ".job") != 0) continue;
      char* end = nullptr;
      const unsigned long id = strtoul(name, &end, 10);
      // The digits must reach exactly to the suffix: "12.job" gives 12, while "12a.job" stops
      // early and is skipped. Id 0 is refused here as it is in local_JobOf.
      if (end == name + length - 4 && id > 0 && id <= 0xFFFFFFFFul) ids.push_back(static_cast<DWORD>(id));
    }
    closedir(folder);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<SplJobRecord> jobs;
  for (DWORD id : ids) {
    SplJobRecord job;
    // No lock is held between listing and reading, so a record deleted meanwhile fails to read and
    // is just left out.
    if (splint_ReadJob(id, &job) && job.state != "aborted" && local_OfPrinter(job, printer))
      jobs.push_back(std::move(job));
  }
  return jobs;
}

// The pause flag is separate from the state, so a paused job that is printed reports both bits.
// Any state other than these two adds none.
DWORD local_Status(const SplJobRecord& job) {
  DWORD status = job.paused ? JOB_STATUS_PAUSED : 0;
  if (job.state == "printing") status |= JOB_STATUS_SPOOLING;
  if (job.state == "printed") status |= JOB_STATUS_PRINTED;
  return status;
}

// The 64-bit tick count is split into FILETIME halves: 0x100000002 becomes low 2, high 1. The
// result is in UTC, as FileTimeToSystemTime applies no time zone.
SYSTEMTIME local_Submitted(uint64_t ticks) {
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME out{};
  FileTimeToSystemTime(&time, &out);
  return out;
}

// The job of the printer with id, under the write lock; false when none.
bool local_JobOf(const SplPrinterHandle& printer, DWORD id, SplJobRecord* job) {
  // The record must be read before its state and printer can be tested, so *job may already be
  // filled when this returns false. Use it only on true.
  return id != 0 && splint_ReadJob(id, job) && job->state != "aborted" && local_OfPrinter(*job, printer);
}

}  // namespace

PLATAPI BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE jobs, DWORD bufferSize,
                       LPDWORD needed, LPDWORD returned) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!splint_EnumStart(needed, returned)) return FALSE;
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The queue is read once and serves both the measuring and the filling pass, so the size checked
  // matches what is written even if jobs change meanwhile.
  std::vector<SplJobRecord> queue = local_Queue(*object);
  SplPrinterRecord record;
  // Prefers the name in the stored printer record and falls back to the one kept in the handle
  // when that record cannot be loaded.
  const std::u16string printerName = splint_LoadPrinter(object->name, &record) ? record.name : object->name;
  WCHAR machine[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD machineChars = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(machine, &machineChars);
  const std::u16string machineName = machine;
  // Both ends are clamped without computing firstJob + count, which could wrap. With 5 jobs,
  // firstJob 3 and count 10 give from 3 and to 5; firstJob 9 gives an empty range.
  const size_t from = std::min<size_t>(firstJob, queue.size());
  const size_t to = from + std::min<size_t>(count, queue.size() - from);
  DWORD size = static_cast<DWORD>((to - from) * sizeof(JOB_INFO_1W));
  for (size_t i = from; i < to; ++i) {
    const SplJobRecord& job = queue[i];
    size += splint_StringBytes(printerName) + splint_StringBytes(machineName) + splint_StringBytes(job.user) +
            splint_StringBytes(job.document) + splint_StringBytes(job.datatype);
  }
  *needed = size;
  // The needed size is already stored, so a caller can probe with a null buffer and retry. An
  // empty range needs 0 bytes and succeeds even without a buffer.
  if (size > 0 && (!jobs || bufferSize < size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Strings start right behind the array of fixed-size entries, and each splint_PutString call
  // moves tail past the text it stored.
  DWORD tail = static_cast<DWORD>((to - from) * sizeof(JOB_INFO_1W));
  for (size_t i = from; i < to; ++i) {
    const SplJobRecord& job = queue[i];
    JOB_INFO_1W info{};
    info.JobId = job.id;
    info.pPrinterName = splint_PutString(jobs, tail, printerName);
    info.pMachineName = splint_PutString(jobs, tail, machineName);
    info.pUserName = splint_PutString(jobs, tail, job.user);
    info.pDocument = splint_PutString(jobs, tail, job.document);
    info.pDatatype = splint_PutString(jobs, tail, job.datatype);
    info.Status = local_Status(job);
    info.Priority = 1;
    // Position counts from 1 in the whole queue, not in the returned range: with firstJob 3 the
    // first entry has position 4.
    info.Position = static_cast<DWORD>(i + 1);
    info.TotalPages = job.pages;
    info.PagesPrinted = job.state == "printed" ? job.pages : 0;
    info.Submitted = local_Submitted(job.submitted);
    std::memcpy(jobs + (i - from) * sizeof(JOB_INFO_1W), &info, sizeof info);
  }
  *returned = static_cast<DWORD>(to - from);
  return TRUE;
}

PLATAPI BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE job, DWORD command) {
  (void)job;
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Held until return, so the record read below cannot be changed by another lock holder before it
  // is written back or deleted.
  SplWriteLock lock;
  SplJobRecord record;
  if (!local_JobOf(*object, jobId, &record)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (command) {
    case JOB_CONTROL_DELETE:
    case JOB_CONTROL_CANCEL:
      // The data goes before the record, so an interruption between the two leaves a job that can
      // still be found and deleted again.
      unlink(splint_JobDataPath(jobId).c_str());
      unlink(splint_JobRecordPath(jobId).c_str());
      splint_NoteChange(object->serial, PRINTER_CHANGE_DELETE_JOB);
      return TRUE;
    case JOB_CONTROL_PAUSE:
    case JOB_CONTROL_RESUME:
      // Only the flag changes; the state stays, so resuming brings back the status the job had.
      // The change is announced only after the record is stored.
      record.paused = command == JOB_CONTROL_PAUSE;
      if (!splint_WriteJob(record)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
      }
      splint_NoteChange(object->serial, PRINTER_CHANGE_SET_JOB);
      return TRUE;
    case JOB_CONTROL_RESTART:
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

// Takes no printer handle, so it reaches a job of any printer by id alone. Afterwards EnumJobsW
// reports the job as printed, with PagesPrinted equal to TotalPages.
PLATAPI BOOL plat_SpoolerSetJobPrinted(DWORD jobId) {
  SplWriteLock lock;
  SplJobRecord record;
  if (jobId == 0 || !splint_ReadJob(jobId, &record) || record.state == "aborted") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  record.state = "printed";
  if (!splint_WriteJob(record)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  // A record without a serial is resolved through its printer name, since change notices are
  // addressed by serial.
  const uint64_t serial = record.printerSerial ? record.printerSerial : splint_SerialOf(record.printer);
  splint_NoteChange(serial, PRINTER_CHANGE_SET_JOB);
  return TRUE;
}

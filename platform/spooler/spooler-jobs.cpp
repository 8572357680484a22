// Print jobs: each document started on a printer handle becomes a job with
// a machine-wide id; its bytes are appended to spool/jobs/<id>.spl and its
// record (document, user, printer, state, counts) replaced whole in
// spool/jobs/<id>.job, so another process can follow the job as it grows.
// The queue's calls over these records are in spooler-queue.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "spooler-internal.h"
#include "spooler-record.h"

namespace {

// Turns the document calls on a printer handle into files on disk. StartDocPrinterW takes the next
// id under the write lock, creates an empty data file, writes the counter and the record, and
// stores the id in the handle. The page and write calls find their job through that id, and
// EndDocPrinter or AbortPrinter clears it, so a handle carries one job at a time. Document bytes
// go straight to the data file, whose size becomes the byte count when the document ends.
std::string local_DataPath(DWORD id) { return splint_JobsFolder() + "/" + std::to_string(id) + ".spl"; }
std::string local_CounterPath() { return splint_JobsFolder() + "/last-id"; }

// Gives 0 when the counter file can't be read or holds no number, so the first job of a fresh
// spool folder gets id 1.
DWORD local_ReadLastId() {
  std::vector<std::byte> bytes;
  if (!splint_ReadWhole(local_CounterPath(), &bytes)) return 0;
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return static_cast<DWORD>(strtoul(text.c_str(), nullptr, 10));
}

bool local_WriteText(const std::string& path, const std::string& text) {
  return splint_WriteAtomic(path,
                            std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size()));
}

// Values are kept on one line each; a line end inside one is escaped.
std::string local_Escape(const std::u16string& value) {
  std::string out;
  for (char ch : splint_Utf8(value)) {
    // The backslash is doubled so that the escapes stay unambiguous: C:\new is kept as C:\\new and
    // comes back unchanged, where a single \n would be read as a line end.
    if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out;
}

using JobRecord = SplJobRecord;

bool local_WriteRecord(const JobRecord& job) { return splint_WriteJob(job); }
bool local_ReadRecord(DWORD id, JobRecord* job) { return splint_ReadJob(id, job); }

}  // namespace

std::string splint_JobsFolder() { return splint_SpoolFolder() + "/jobs"; }

std::string splint_JobRecordPath(DWORD id) { return splint_JobsFolder() + "/" + std::to_string(id) + ".job"; }

std::string splint_JobDataPath(DWORD id) { return local_DataPath(id); }

// The text fields go through local_Escape, but state is written as it stands and so has to be a
// plain word such as "done". A field added here needs its branch in splint_ReadJob, which skips
// keys it doesn't know.
bool splint_WriteJob(const SplJobRecord& job) {
  std::string text = "id=" + std::to_string(job.id) + "\n" + "document=" + local_Escape(job.document) + "\n" +
                     "user=" + local_Escape(job.user) + "\n" + "printer=" + local_Escape(job.printer) + "\n" +
                     "datatype=" + local_Escape(job.datatype) + "\n" + "state=" + job.state + "\n" +
                     "pages=" + std::to_string(job.pages) + "\n" + "bytes=" + std::to_string(job.bytes) + "\n" +
                     "printerSerial=" + std::to_string(job.printerSerial) + "\n" +
                     "paused=" + (job.paused ? "1" : "0") + "\n" + "submitted=" + std::to_string(job.submitted) +
                     "\n";
  return local_WriteText(splint_JobRecordPath(job.id), text);
}

// Returns false only when the file can't be read, and then leaves *job alone. Otherwise a field
// without a line keeps its default, and a key that appears twice takes its last value.
bool splint_ReadJob(DWORD id, SplJobRecord* job) {
  std::vector<std::byte> bytes;
  if (!splint_ReadWhole(splint_JobRecordPath(id), &bytes)) return false;
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  *job = SplJobRecord{};
  // The id comes from the argument; the id line in the file is not read back.
  job->id = id;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Split at the first '=', so a document name may hold further ones: document=a=b gives the
    // value a=b.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) {
        char e = value[++i];
        plain += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        plain += value[i];
      }
    }
    if (key == "document") job->document = splint_Wide(plain);
    else if (key == "user") job->user = splint_Wide(plain);
    else if (key == "printer") job->printer = splint_Wide(plain);
    else if (key == "datatype") job->datatype = splint_Wide(plain);
    else if (key == "state") job->state = plain;
    else if (key == "pages") job->pages = static_cast<DWORD>(strtoul(plain.c_str(), nullptr, 10));
    else if (key == "bytes") job->bytes = strtoull(plain.c_str(), nullptr, 10);
    else if (key == "printerSerial") job->printerSerial = strtoull(plain.c_str(), nullptr, 10);
    else if (key == "paused") job->paused = plain == "1";
    else if (key == "submitted") job->submitted = strtoull(plain.c_str(), nullptr, 10);
  }
  return true;
}

namespace {

// The handle's open job; sets ERROR_INVALID_HANDLE or ERROR_SPL_NO_STARTDOC.
SplPrinterHandle* local_OpenJob(HANDLE printer) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A jobId of 0 marks a handle with no document open; local_Finish puts it back to that.
  if (!object->jobId) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return object;
}

// Ends the handle's job with the given state. The handle lets go of the job even when the record
// could not be read or written, so a new document can be started on it; the result still tells of
// the failure.
bool local_Finish(SplPrinterHandle* object, const char* state, bool dropBytes) {
  SplWriteLock lock;
  JobRecord job;
  bool ok = local_ReadRecord(object->jobId, &job);
  struct stat st {};
  if (dropBytes) unlink(local_DataPath(object->jobId).c_str());
  else if (stat(local_DataPath(object->jobId).c_str(), &st) == 0)
    job.bytes = static_cast<unsigned long long>(st.st_size);
  // Needed when the read failed: job is then still at its defaults and has no id to name its file
  // by.
  job.id = object->jobId;
  job.state = state;
  // A page left open still counts: two ended pages and one without EndPagePrinter give pages=3.
  if (object->inPage) ++job.pages;
  // The write stands before && ok so that it runs even after a failed read.
  ok = local_WriteRecord(job) && ok;
  object->jobId = 0;
  object->inPage = false;
  return ok;
}

}  // namespace

// Returns the new job's id, or 0 on failure. The caller's data is gathered before the lock is
// taken, and the handle gets its jobId only after the data file, counter and record are all
// written.
PLATAPI DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (!docInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (object->jobId) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  if (splrec_ShouldFail(PLAT_SPL_CALL_STARTDOC)) return 0;
  DOC_INFO_1W info;
  // Copied out because a byte pointer promises no alignment for the structure.
  memcpy(&info, docInfo, sizeof info);
  JobRecord job;
  job.document = splint_Text(info.pDocName);
  job.datatype = info.pDatatype ? splint_Text(info.pDatatype) : u"RAW";
  job.printer = object->name;
  job.printerSerial = object->serial;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // The high half is widened before the shift, as a 32-bit value would lose its bits: high 1 and
  // low 2 give 4294967298.
  job.submitted = static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
  WCHAR user[256];
  DWORD userChars = 256;
  if (GetUserNameW(user, &userChars)) job.user = user;
  SplWriteLock lock;
  if (!splint_MakeFolders(splint_JobsFolder())) {
    SetLastError(ERROR_WRITE_FAULT);
    return 0;
  }
  // Read and written back under one lock; otherwise two callers could both read 7 and both take id
  // 8.
  job.id = local_ReadLastId() + 1;
  // The file has to exist from here on, because WritePrinter opens it without O_CREAT.
  int fd = open(local_DataPath(job.id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // The counter is written before the record, so an id whose record fails is used up and not given
  // out again.
  if (fd < 0 || !local_WriteText(local_CounterPath(), std::to_string(job.id)) || !local_WriteRecord(job)) {
    if (fd >= 0) close(fd);
    SetLastError(ERROR_WRITE_FAULT);
    return 0;
  }
  close(fd);
  object->jobId = job.id;
  object->inPage = false;
  splint_NoteChange(object->serial, PRINTER_CHANGE_ADD_JOB);
  return job.id;
}

// Only marks the handle; the page is counted by EndPagePrinter or by the end of the document. Two
// starts in a row count as one page.
PLATAPI BOOL StartPagePrinter(HANDLE printer) {
  SplPrinterHandle* object = local_OpenJob(printer);
  if (!object) return FALSE;
  if (splrec_ShouldFail(PLAT_SPL_CALL_STARTPAGE)) return FALSE;
  object->inPage = true;
  return TRUE;
}

PLATAPI BOOL EndPagePrinter(HANDLE printer) {
  SplPrinterHandle* object = local_OpenJob(printer);
  if (!object) return FALSE;
  if (object->inPage) {
    SplWriteLock lock;
    JobRecord job;
    // The record is read afresh for each page, since other calls may have replaced it in between.
    if (local_ReadRecord(object->jobId, &job)) {
      ++job.pages;
      local_WriteRecord(job);
    }
  }
  object->inPage = false;
  // Asked after the page was counted, so a failure made here leaves the count raised.
  if (splrec_ShouldFail(PLAT_SPL_CALL_ENDPAGE)) return FALSE;
  return TRUE;
}

PLATAPI BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  SplPrinterHandle* object = local_OpenJob(printer);
  if (!object) return FALSE;
  // A null buffer is accepted for a write of zero bytes.
  if (!written || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both switches count every write with valid arguments.
  const DWORD limit = splrec_WriteLimit(size);
  if (splrec_ShouldFail(PLAT_SPL_CALL_WRITE)) {
    splrec_NoteWrite(object->jobId, size, 0, FALSE);
    return FALSE;
  }
  int fd = open(local_DataPath(object->jobId).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    splrec_NoteWrite(object->jobId, size, 0, FALSE);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  const BYTE* bytes = static_cast<const BYTE*>(data);
  DWORD done = 0;
  // One write may take only part of the bytes: with a limit of 10 it may take 6 and then 4. An
  // interrupted call is repeated; any other error ends the loop with done short of limit.
  while (done < limit) {
    ssize_t n = write(fd, bytes + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<DWORD>(n);
  }
  close(fd);
  *written = done;
  // Success is measured against limit, not size, so with a limit below size the call succeeds and
  // *written tells the smaller count.
  const BOOL ok = done == limit ? TRUE : FALSE;
  splrec_NoteWrite(object->jobId, size, done, ok);
  if (!ok) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL EndDocPrinter(HANDLE printer) {
  SplPrinterHandle* object = local_OpenJob(printer);
  if (!object) return FALSE;
  // The job is closed before splrec_ShouldFail is asked, so the handle has no open job afterwards
  // even when FALSE is returned.
  const bool finished = local_Finish(object, "done", false);
  splint_NoteChange(object->serial, PRINTER_CHANGE_SET_JOB);
  if (splrec_ShouldFail(PLAT_SPL_CALL_ENDDOC)) return FALSE;
  if (!finished) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL AbortPrinter(HANDLE printer) {
  SplPrinterHandle* object = local_OpenJob(printer);
  if (!object) return FALSE;
  // Drops the bytes but keeps the record with the state "aborted", so the job's end can still be
  // read.
  local_Finish(object, "aborted", true);
  splint_NoteChange(object->serial, PRINTER_CHANGE_DELETE_JOB);
  return TRUE;
}

PLATAPI BOOL plat_SpoolerGetJobFile(DWORD jobId, BOOL record, char* out, DWORD size) {
  if (!jobId || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = record ? splint_JobRecordPath(jobId) : local_DataPath(jobId);
  // size counts the ending zero too: a path of 20 characters needs 21. Whether the file exists is
  // not checked.
  if (size < path.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(out, path.c_str(), path.size() + 1);
  return TRUE;
}

PLATAPI DWORD plat_SpoolerGetLastJobId(void) { return local_ReadLastId(); }

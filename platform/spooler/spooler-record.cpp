// Failure switches of the job calls and the record of WritePrinter calls.
// The switches belong to this process, as a test sets them up for itself;
// the write record lives with the jobs under the machine root, so a test
// can follow writes made by a helper process.
#include "spooler-record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/machine.h"
#include "spooler-internal.h"

namespace {

constexpr DWORD kCallKinds = PLAT_SPL_CALL_ADDFORM + 1;

// Calls left before the one that fails (PLAT_SPL_EVERY_CALL: each); 0 is off.
struct SplArm {
  DWORD left = 0;
  DWORD value = 0;  // the error, or the short write's byte count
};

std::mutex g_armLock;
SplArm g_fail[kCallKinds];
SplArm g_short;

void local_Disarm() {
  std::lock_guard<std::mutex> guard(g_armLock);
  for (SplArm& arm : g_fail) arm = SplArm{};
  g_short = SplArm{};
}

bool local_Fires(SplArm& arm) {
  if (arm.left == 0) return false;
  if (arm.left == PLAT_SPL_EVERY_CALL) return true;
  return --arm.left == 0;
}

std::string local_RecordPath() { return splint_SpoolFolder() + "/jobs/writes.log"; }

// One record line: "job requested written result".
bool local_ParseLine(const std::string& line, PLAT_SPL_WRITE* record) {
  unsigned long v[4];
  const char* p = line.c_str();
  for (unsigned long& value : v) {
    char* end = nullptr;
    errno = 0;
    value = strtoul(p, &end, 10);
    if (end == p || errno != 0 || value > 0xFFFFFFFFul) return false;
    p = end;
  }
  record->jobId = static_cast<DWORD>(v[0]);
  record->requested = static_cast<DWORD>(v[1]);
  record->written = static_cast<DWORD>(v[2]);
  record->result = v[3] ? TRUE : FALSE;
  return true;
}

}  // namespace

bool splrec_ShouldFail(DWORD call) {
  if (call == 0 || call >= kCallKinds) return false;
  std::lock_guard<std::mutex> guard(g_armLock);
  if (!local_Fires(g_fail[call])) return false;
  SetLastError(g_fail[call].value ? g_fail[call].value : static_cast<DWORD>(ERROR_WRITE_FAULT));
  return true;
}

DWORD splrec_WriteLimit(DWORD size) {
  std::lock_guard<std::mutex> guard(g_armLock);
  if (!local_Fires(g_short)) return size;
  return g_short.value < size ? g_short.value : size;
}

void splrec_NoteWrite(DWORD jobId, DWORD requested, DWORD written, BOOL result) {
  char line[64];
  int n = snprintf(line, sizeof line, "%u %u %u %d\n", static_cast<unsigned>(jobId), static_cast<unsigned>(requested),
                   static_cast<unsigned>(written), result ? 1 : 0);
  if (n <= 0) return;
  if (!splint_MakeFolders(splint_SpoolFolder() + "/jobs")) return;
  // One short append per call: appends of a line this size do not interleave.
  int fd = open(local_RecordPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t done;
  do {
    done = write(fd, line, static_cast<size_t>(n));
  } while (done < 0 && errno == EINTR);
  close(fd);
}

// plat_SpoolerFailCall: arms the n-th call of a kind to fail with error.
// call: PLAT_SPL_CALL_*; n: 1 = next, PLAT_SPL_EVERY_CALL = each, 0 = off.
PLATAPI void plat_SpoolerFailCall(DWORD call, DWORD n, DWORD error) {
  if (call == 0 || call >= kCallKinds) return;
  plat_AddResetHook(local_Disarm);
  std::lock_guard<std::mutex> guard(g_armLock);
  g_fail[call] = SplArm{n, error};
}

// plat_SpoolerShortWrite: arms the n-th WritePrinter call to write at most
// bytes. n: as plat_SpoolerFailCall.
PLATAPI void plat_SpoolerShortWrite(DWORD n, DWORD bytes) {
  plat_AddResetHook(local_Disarm);
  std::lock_guard<std::mutex> guard(g_armLock);
  g_short = SplArm{n, bytes};
}

// plat_SpoolerGetJobWrites: the recorded WritePrinter calls of a job (0: all).
// out/capacity: where to copy (may be null). Returns the record count.
PLATAPI DWORD plat_SpoolerGetJobWrites(DWORD jobId, PLAT_SPL_WRITE* out, DWORD capacity) {
  std::vector<std::byte> bytes;
  if (!splint_ReadWhole(local_RecordPath(), &bytes)) return 0;
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  DWORD count = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    PLAT_SPL_WRITE record{};
    if (local_ParseLine(text.substr(at, end - at), &record) && (jobId == 0 || record.jobId == jobId)) {
      if (out && count < capacity) out[count] = record;
      ++count;
    }
    at = end + 1;
  }
  return count;
}

// plat_SpoolerGetJobBytes: a job's bytes so far.
// out/size: where to copy (may be null). Returns the job's byte count.
PLATAPI DWORD plat_SpoolerGetJobBytes(DWORD jobId, BYTE* out, DWORD size) {
  if (!jobId) return 0;
  char path[1024];
  if (!plat_SpoolerGetJobFile(jobId, FALSE, path, sizeof path)) return 0;
  std::vector<std::byte> bytes;
  if (!splint_ReadWhole(path, &bytes)) return 0;
  const uint64_t total = bytes.size();
  if (total > 0xFFFFFFFFull) return 0;
  if (out && size) memcpy(out, bytes.data(), bytes.size() < size ? bytes.size() : size);
  return static_cast<DWORD>(bytes.size());
}

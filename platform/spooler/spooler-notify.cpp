// Printer change notifications across processes. Every printer has a file
// of 32 counters (spool/changes/<serial>.chg), one per PRINTER_CHANGE_* bit,
// that each change of any process counts up in place; a notification keeps
// the counters it has seen and is signalled while one of its filter's bits
// has moved on. Waits watch the file (kernel-objects.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "../kernel/kernel-objects.h"
#include "spooler-internal.h"

namespace {

constexpr int kBits = 32;
constexpr size_t kFileBytes = kBits * 8;

struct Counters {
  uint64_t count[kBits] = {};
};

std::string local_ChangeFile(uint64_t serial) {
  return splint_SpoolFolder() + "/changes/" + std::to_string(serial) + ".chg";
}

void local_Decode(const unsigned char* bytes, size_t size, Counters* out) {
  *out = Counters{};
  for (int i = 0; i < kBits && static_cast<size_t>(i + 1) * 8 <= size; ++i) {
    uint64_t value = 0;
    for (int b = 7; b >= 0; --b) value = value << 8 | bytes[i * 8 + b];
    out->count[i] = value;
  }
}

bool local_Read(const std::string& path, Counters* out) {
  *out = Counters{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char bytes[kFileBytes] = {};
  const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
  close(fd);
  if (n < 0) return false;
  local_Decode(bytes, static_cast<size_t>(n), out);
  return true;
}

// Locks the whole file against other processes' changes (lock: false unlocks).
void local_Lock(int fd, bool lock) {
  struct flock range {};
  range.l_type = lock ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_len = 0;
  while (fcntl(fd, F_OFD_SETLKW, &range) != 0 && errno == EINTR) {
  }
}

// Adds one to the counter of every bit of changes (none: makes the file).
void local_Count(uint64_t serial, DWORD changes) {
  if (!splint_MakeFolders(splint_SpoolFolder() + "/changes")) return;
  const int fd = open(local_ChangeFile(serial).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  local_Lock(fd, true);
  unsigned char bytes[kFileBytes] = {};
  const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
  Counters counters;
  local_Decode(bytes, n > 0 ? static_cast<size_t>(n) : 0, &counters);
  for (int i = 0; i < kBits; ++i) {
    if (changes & (1u << i)) ++counters.count[i];
  }
  for (int i = 0; i < kBits; ++i) {
    for (int b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<unsigned char>(counters.count[i] >> (8 * b));
  }
  // Written in place: the waits of every process watch this file.
  if (changes != 0 || n < static_cast<ssize_t>(kFileBytes)) {
    ssize_t ignored = pwrite(fd, bytes, sizeof bytes, 0);
    (void)ignored;
  }
  local_Lock(fd, false);
  close(fd);
}

struct ChangeNotice {
  std::mutex lock;
  uint64_t serial = 0;
  std::u16string name;  // the printer's name when the notification was made
  DWORD filter = 0;
  std::string path;
  Counters seen;
};

// The filter's bits whose counters moved past what the notice has seen.
DWORD local_Moved(const ChangeNotice& notice, const Counters& now) {
  DWORD moved = 0;
  for (int i = 0; i < kBits; ++i) {
    if ((notice.filter & (1u << i)) && now.count[i] != notice.seen.count[i]) moved |= 1u << i;
  }
  return moved;
}

bool local_Ready(void* object, bool) {
  auto* notice = static_cast<ChangeNotice*>(object);
  Counters now;
  local_Read(notice->path, &now);
  std::lock_guard<std::mutex> guard(notice->lock);
  // A wait does not reset the notification; reading it does.
  return local_Moved(*notice, now) != 0;
}

std::string local_Watch(void* object) { return static_cast<ChangeNotice*>(object)->path; }

void local_Destroy(void* object) { delete static_cast<ChangeNotice*>(object); }

constexpr KernWaitOps kNoticeOps = {local_Ready, local_Watch, local_Destroy};

}  // namespace

void splint_NoteChange(uint64_t serial, DWORD changes) {
  if (serial != 0 && changes != 0) local_Count(serial, changes);
}

PLATAPI HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD options,
                                                  LPVOID notifyOptions) {
  (void)options;
  (void)notifyOptions;
  SplPrinterHandle* object = splint_HandleObject(printer);
  SplPrinterRecord record;
  if (!object || !splint_LoadPrinter(object->name, &record) || record.serial == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  if (filter == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* notice = new ChangeNotice;
  notice->serial = record.serial;
  notice->name = record.name;
  notice->filter = filter;
  notice->path = local_ChangeFile(record.serial);
  // The file exists before anyone watches it.
  local_Count(record.serial, 0);
  local_Read(notice->path, &notice->seen);
  HANDLE handle = kern_WaitableCreate(PLAT_HK_CHANGE, &kNoticeOps, notice);
  return handle ? handle : INVALID_HANDLE_VALUE;
}

PLATAPI BOOL FindNextPrinterChangeNotification(HANDLE change, LPDWORD changeWord, LPVOID notifyOptions,
                                               LPVOID* notifyInfo) {
  (void)notifyOptions;
  if (notifyInfo) *notifyInfo = nullptr;
  if (changeWord) *changeWord = 0;
  auto* notice = static_cast<ChangeNotice*>(kern_WaitableObject(change, PLAT_HK_CHANGE));
  // A printer that goes by another name now is another printer to this notification.
  if (!notice || splint_SerialOf(notice->name) != notice->serial) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Counters now;
  local_Read(notice->path, &now);
  DWORD moved = 0;
  {
    std::lock_guard<std::mutex> guard(notice->lock);
    moved = local_Moved(*notice, now);
    notice->seen = now;
  }
  if (changeWord) *changeWord = moved;
  return TRUE;
}

PLATAPI BOOL FindClosePrinterChangeNotification(HANDLE change) {
  return plat_HandleFree(change, PLAT_HK_CHANGE);
}

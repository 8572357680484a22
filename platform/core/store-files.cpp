// The files of the machine's stores: replaced whole through a flushed
// temporary file, read without ever waiting on something that is not a
// file, and the leftovers of killed writers swept away.
#include "store-files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace storefile {
namespace {

// Writes files durably and remembers, per path, the Stamp each had when flushed. A replacing write
// sweeps the folder, fills and flushes a scratch file, renames it over the target, flushes the
// folder and notes the new Stamp; a creating write fills the final path directly. EnsureFlushed
// later skips the disk when a Stamp still matches the noted one. The table is shared by the whole
// process under a mutex, and this atomic counter gives concurrent writers different scratch names.
std::atomic<unsigned> g_counter{0};

Stamp local_StampOf(const struct stat& info);

std::string local_Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The root needs its own case: for /x the slash is at 0 and the substring would be empty.
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool local_Flush(int fd) {
  while (fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A file's bytes and what reading them back needs (its size and blocks);
// its times may lag, which nothing reads after a crash.
bool local_FlushData(int fd) {
  while (fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool local_WriteAll(int fd, std::span<const std::byte> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop resumes at done. Zero counts as
    // failure, which keeps it from spinning.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The writer's process id of a scratch name "<prefix>.<pid>.<n>" whose
// prefix ends in ".tmp" or is "deleted"; 0 for another name.
pid_t local_ScratchOwner(const std::string& name) {
  // Parsed from the right because the prefix may itself contain dots: index.tmp.1234.7 gives
  // counter 7, pid 1234 and prefix index.tmp.
  const size_t last = name.rfind('.');
  if (last == std::string::npos || last == 0) return 0;
  const size_t before = name.rfind('.', last - 1);
  if (before == std::string::npos) return 0;
  const std::string prefix = name.substr(0, before);
  const bool scratch = prefix == "deleted" || (prefix.size() > 4 && prefix.compare(prefix.size() - 4, 4, ".tmp") == 0);
  if (!scratch) return 0;
  const std::string pid = name.substr(before + 1, last - before - 1);
  const std::string counter = name.substr(last + 1);
  // At most nine digits keep the value within pid_t: 999999999 still fits in 32 bits.
  if (pid.empty() || counter.empty() || pid.size() > 9 ||
      pid.find_first_not_of("0123456789") != std::string::npos ||
      counter.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return static_cast<pid_t>(std::atol(pid.c_str()));
}

// The files this process has written or flushed, by path, with the stamp
// they had then (a later write gives a new inode or new times).
struct FlushedFiles {
  std::mutex lock;
  std::unordered_map<std::string, Stamp> stamps;
};

FlushedFiles& local_Flushed() {
  static auto* flushed = new FlushedFiles;
  return *flushed;
}

void local_NoteFlushed(const std::string& path, const Stamp& stamp) {
  if (!stamp.exists) return;
  FlushedFiles& f = local_Flushed();
  std::lock_guard<std::mutex> guard(f.lock);
  // Bounds the table. A forgotten stamp costs only another flush in EnsureFlushed.
  if (f.stamps.size() >= 4096) f.stamps.clear();
  f.stamps[path] = stamp;
}

// Signal 0 delivers nothing and only tests the process. A failure other than ESRCH, such as EPERM,
// does not prove it gone, so its files stay. Pid 0 is ruled out first because kill would address
// the caller's own process group.
bool local_ProcessGone(pid_t pid) { return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

// The folder's entry of a renamed file reaches the disk only with the folder.
bool FlushFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = local_Flush(fd);
  close(fd);
  return ok;
}

std::string ScratchName(const std::string& prefix) {
  return prefix + "." + std::to_string(getpid()) + "." + std::to_string(g_counter++);
}

void SweepStale(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  // Collected first, so that nothing is removed while readdir walks the folder.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  SweepStaleListed(folder, names);
}

void SweepStaleListed(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!local_ProcessGone(local_ScratchOwner(name))) continue;
    std::error_code ignored;
    std::filesystem::remove_all(folder + "/" + name, ignored);
  }
}

bool WriteReplacing(const std::string& path, std::span<const std::byte> bytes) {
  SweepStale(local_Folder(path));
  return WriteReplacingSwept(path, bytes);
}

bool WriteReplacingSwept(const std::string& path, std::span<const std::byte> bytes) {
  const std::string folder = local_Folder(path);
  // Placed beside the target so that rename stays within one folder and swaps the name in one
  // step.
  const std::string temp = ScratchName(path + ".tmp");
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Without the flush a power cut can leave the new name on an empty file.
  bool ok = local_WriteAll(fd, bytes) && local_FlushData(fd);
  if (close(fd) != 0) ok = false;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  FlushFolder(folder);
  // Stamped after the rename, which may itself change the file's ctime; an earlier stamp might
  // then fail to match.
  local_NoteFlushed(path, StampOf(path));
  return true;
}

namespace {

bool local_WriteNew(const std::string& path, std::span<const std::byte> bytes, bool sweep) {
  // O_EXCL makes this fail when the path exists, so an existing file is neither overwritten nor
  // unlinked below. With no rename, a reader can see the file while it is still being filled.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string folder = local_Folder(path);
  if (sweep) SweepStale(folder);
  bool ok = local_WriteAll(fd, bytes) && local_FlushData(fd);
  struct stat info {};
  // Taken after the flush, from the open descriptor. If fstat fails the write still succeeds; the
  // flush just goes unrecorded.
  const bool known = ok && fstat(fd, &info) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    return false;
  }
  FlushFolder(folder);
  if (known) local_NoteFlushed(path, local_StampOf(info));
  return true;
}

}  // namespace

bool WriteNew(const std::string& path, std::span<const std::byte> bytes) { return local_WriteNew(path, bytes, true); }

bool WriteNewSwept(const std::string& path, std::span<const std::byte> bytes) {
  return local_WriteNew(path, bytes, false);
}

namespace {

int64_t local_Nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

Stamp local_StampOf(const struct stat& info) {
  Stamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modified = local_Nanoseconds(info.st_mtim);
  stamp.changed = local_Nanoseconds(info.st_ctim);
  return stamp;
}

}  // namespace

bool KnownFlushed(const std::string& path, const Stamp& stamp) {
  if (!stamp.exists) return false;
  FlushedFiles& f = local_Flushed();
  std::lock_guard<std::mutex> guard(f.lock);
  auto it = f.stamps.find(path);
  return it != f.stamps.end() && it->second == stamp;
}

bool EnsureFlushed(const std::string& path, const Stamp& stamp) {
  if (KnownFlushed(path, stamp)) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  // The stamp noted is the one read here before flushing, not the argument, so a later write
  // normally leaves a mismatch and leads to another flush.
  const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && local_FlushData(fd);
  close(fd);
  if (ok) local_NoteFlushed(path, local_StampOf(info));
  return ok;
}

Stamp StampOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Stamp{};
  return local_StampOf(info);
}

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return local_Nanoseconds(t);
}

// Tells whether the file's last change lies far enough before readAt that a later change would
// carry a different time.
bool Settled(const Stamp& stamp, int64_t readAt) {
  if (!stamp.exists) return true;
  // Kernel ticks are at most 10 ms; a file system that keeps whole seconds
  // shows no nanoseconds at all.
  const bool wholeSeconds = stamp.modified % 1000000000 == 0 && stamp.changed % 1000000000 == 0;
  // A file changed at 10.004 s and read at 10.030 s is not settled, since 10.004 is not below
  // 9.980; read at 10.060 s it is. With whole seconds, a change at 10 s needs a read after 12 s.
  const int64_t margin = wholeSeconds ? int64_t{2000000000} : int64_t{50000000};
  // A program can set mtime back but not ctime, so the later one counts.
  const int64_t latest = stamp.modified > stamp.changed ? stamp.modified : stamp.changed;
  return latest < readAt - margin;
}

bool ReadRegular(const std::string& path, std::vector<std::byte>* bytes, size_t limit) {
  Stamp ignored;
  return ReadRegularStamped(path, bytes, limit, &ignored);
}

bool ReadRegularStamped(const std::string& path, std::vector<std::byte>* bytes, size_t limit, Stamp* stamp) {
  *stamp = Stamp{};
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > limit) {
    close(fd);
    return false;
  }
  *stamp = local_StampOf(info);
  bytes->resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  bool ok = true;
  while (done < bytes->size()) {
    const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // An early end of file, as when the file shrank, still counts as success with fewer bytes; a
    // read error returns false but leaves the bytes read so far and the stamp.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  bytes->resize(done);
  return ok;
}

}  // namespace storefile

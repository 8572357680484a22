// Private to the platform: the files of the machine's stores (registry,
// spooler), written whole and replaced at once, and read only when they are
// regular files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace storefile {

// Replaces the file at path with bytes: a new file "<path>.tmp.<pid>.<n>"
// is written and flushed, renamed over the old one and the folder flushed,
// so after a crash or a power cut the name holds the old or the new bytes
// whole. Stale temporary files of writers that no longer run are removed
// from the folder first. False when a step fails (the old file stays).
bool WriteReplacing(const std::string& path, std::span<const std::byte> bytes);
// The same for a caller that has just swept the folder (SweepStaleListed).
bool WriteReplacingSwept(const std::string& path, std::span<const std::byte> bytes);

// Writes a file that is not there yet straight under its name (made
// exclusively, written, flushed, the folder flushed): no scratch file and
// no rename. Only for a store whose reader takes a file that does not read
// back whole as missing, so a reader or a crash sees no file or the whole
// one. False, with nothing left behind, when the name is taken or a step
// fails.
bool WriteNew(const std::string& path, std::span<const std::byte> bytes);
bool WriteNewSwept(const std::string& path, std::span<const std::byte> bytes);

// Flushes a folder, so that the entries renamed, made or removed in it
// reach the disk. False when it cannot be opened or flushed.
bool FlushFolder(const std::string& folder);

// Reads the regular file at path whole, at most limit bytes (a longer file
// reads as missing). Never waits: a FIFO, socket or device reads as missing.
bool ReadRegular(const std::string& path, std::vector<std::byte>* bytes, size_t limit);

// The name "<prefix>.<pid>.<n>" of this process's next scratch file or
// folder beside a store file (prefix "values.dat.tmp", "deleted").
std::string ScratchName(const std::string& prefix);

// Removes from folder the scratch files "<name>.tmp.<pid>.<n>" and the
// scratch folders "deleted.<pid>.<n>" whose process no longer exists.
void SweepStale(const std::string& folder);
// The same over names the caller has just listed in folder.
void SweepStaleListed(const std::string& folder, const std::vector<std::string>& names);

// What tells one content of a file (or folder) from the next without reading
// it: a file replaced by rename has a new inode, one changed in place a new
// size or change time.
struct Stamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modified = 0, changed = 0;  // nanoseconds since 1970
  bool operator==(const Stamp&) const = default;
};

// Whether this process knows the file at path with this stamp to be on the
// disk: it wrote it with a completed flush or flushed it since. A file seen
// in the page cache may be a killed writer's, never flushed.
bool KnownFlushed(const std::string& path, const Stamp& stamp);
// Flushes the file at path (its bytes) unless KnownFlushed says it is on
// the disk already. False when it cannot be opened or flushed.
bool EnsureFlushed(const std::string& path, const Stamp& stamp);

// The stamp of path now (exists false when there is nothing there).
Stamp StampOf(const std::string& path);
// The clock the file system stamps files with, in nanoseconds since 1970.
int64_t Now();
// Whether a copy read at readAt (Now() before the read) with this stamp stays
// good for as long as the stamp stays the same. The file system's clock runs
// in ticks, so a file changed again within the tick of its last change could
// keep its stamp: a copy of a file that recent is read again next time.
bool Settled(const Stamp& stamp, int64_t readAt);

// ReadRegular that also gives the stamp of the file it read.
bool ReadRegularStamped(const std::string& path, std::vector<std::byte>* bytes, size_t limit, Stamp* stamp);

// Decoded store files kept in memory by path, each read again when its
// file's stamp has changed, so a write of any process is seen at the next
// call. load(path, &stamp) reads the file, sets its stamp as read and gives
// the decoded value.
template <typename T>
class StampedCache {
 public:
  using Load = std::function<std::shared_ptr<const T>(const std::string& path, Stamp* stamp)>;

  // seen (when given) gets the stamp of the file the value stands for.
  std::shared_ptr<const T> Get(const std::string& path, const Load& load, Stamp* seen = nullptr) {
    const int64_t readAt = Now();
    const Stamp now = StampOf(path);
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = entries_.find(path);
      if (it != entries_.end() && it->second.settled && it->second.stamp == now) {
        if (seen) *seen = now;
        return it->second.value;
      }
    }
    Stamp read;
    std::shared_ptr<const T> value = load(path, &read);
    if (seen) *seen = read;
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[path] = Entry{read, Settled(read, readAt), value};
    return value;
  }

  // The kept copy when it is still good (one stat), else null; nothing is read.
  std::shared_ptr<const T> Kept(const std::string& path) {
    const Stamp now = StampOf(path);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.settled && it->second.stamp == now) return it->second.value;
    return nullptr;
  }

  // Drops every copy (the machine root changed, or a test resets the process).
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
  }

 private:
  static constexpr size_t kMaxEntries = 4096;
  struct Entry {
    Stamp stamp;
    bool settled = false;
    std::shared_ptr<const T> value;
  };
  std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace storefile

// Named objects across processes: one file per object, held by a shared
// flock of every process with a handle, and for events their state. A file
// that no process holds is no object: a maker writes it anew, an open of it
// finds nothing and removes it.
//
// File layout (little-endian 32-bit fields):
//   0  "DRVO"   4  kind   8  manual reset   12  state (1 set)
//   16 name length in UTF-16 units, then the units
// The state is changed under an open-file-description lock of its four
// bytes, so a test-and-clear is one step across processes; a change is
// written in place, which is what waits of other processes watch.
// A mutex is owned across processes through an open-file-description lock
// of bytes 8-11 (unused by mutexes), which the system lets go when the
// owner's process ends; its state is 1 while an owner holds it, so a taker
// that finds it still 1 knows the last owner ended without releasing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kernel-objects.h"

struct KernShared {
  int fd = -1;
  std::string path;
  std::string folder;
  KernObjectKind kind = KERN_OBJECT_EVENT;
  bool manualReset = false;
};

namespace {

constexpr char kMagic[4] = {'D', 'R', 'V', 'O'};
constexpr off_t kOwnerAt = 8;
constexpr off_t kStateAt = 12;
constexpr size_t kHeadBytes = 20;
constexpr size_t kLongestName = 32767;

void local_PutU32(std::vector<unsigned char>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t local_U32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

bool local_WriteAll(int fd, const std::vector<unsigned char>& bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool local_ReadAll(int fd, unsigned char* out, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the file the head of a new object, open to everyone (mode 0666) or
// to the user alone.
bool local_WriteHead(int fd, const KernSharedInit& init, std::u16string_view name, unsigned mode) {
  std::vector<unsigned char> bytes(kMagic, kMagic + 4);
  local_PutU32(bytes, init.kind);
  local_PutU32(bytes, init.manualReset ? 1 : 0);
  local_PutU32(bytes, init.initialState ? 1 : 0);
  local_PutU32(bytes, static_cast<uint32_t>(name.size()));
  for (char16_t unit : name) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  // Written over in place: a file left by the name's last holder has the
  // same length, and cutting it first would free and take its block again.
  // A file that holds this very head already (the name made and closed
  // again and again) is left as it is, so its make changes nothing on disk.
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  if ((info.st_mode & 07777) != mode) fchmod(fd, mode);
  if (static_cast<size_t>(info.st_size) == bytes.size()) {
    std::vector<unsigned char> old(bytes.size());
    if (local_ReadAll(fd, old.data(), old.size(), 0) && old == bytes) return true;
  }
  if (!local_WriteAll(fd, bytes, 0)) return false;
  return static_cast<size_t>(info.st_size) <= bytes.size() || ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// Reads the head of a file another process made; false when it is damaged
// or names another object (a long name's hash collided).
bool local_ReadHead(int fd, std::u16string_view name, KernObjectKind* kind, bool* manualReset) {
  unsigned char head[kHeadBytes];
  if (!local_ReadAll(fd, head, sizeof head, 0) || memcmp(head, kMagic, 4) != 0) return false;
  const uint32_t length = local_U32(head + 16);
  if (length != name.size() || length > kLongestName) return false;
  std::vector<unsigned char> units(length * 2u);
  if (length && !local_ReadAll(fd, units.data(), units.size(), kHeadBytes)) return false;
  for (size_t i = 0; i < length; ++i) {
    if ((units[2 * i] | units[2 * i + 1] << 8) != name[i]) return false;
  }
  *kind = static_cast<KernObjectKind>(local_U32(head + 4));
  *manualReset = local_U32(head + 8) != 0;
  return true;
}

void local_LockState(int fd, bool lock) {
  struct flock range {};
  range.l_type = lock ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kStateAt;
  range.l_len = 4;
  while (fcntl(fd, F_OFD_SETLKW, &range) != 0 && errno == EINTR) {
  }
}

bool local_ReadState(int fd) {
  unsigned char state[4] = {};
  return local_ReadAll(fd, state, 4, kStateAt) && local_U32(state) != 0;
}

void local_WriteState(int fd, bool set) {
  std::vector<unsigned char> state;
  local_PutU32(state, set ? 1 : 0);
  local_WriteAll(fd, state, kStateAt);
}

DWORD local_OpenError(int error) {
  if (error == ENOENT) return ERROR_FILE_NOT_FOUND;
  if (error == EACCES || error == EPERM) return ERROR_ACCESS_DENIED;
  return ERROR_PATH_NOT_FOUND;
}

}  // namespace

KernShared* kern_SharedAttach(const KernObjectName& name, const KernSharedInit& init, bool* existed, DWORD* error) {
  *existed = false;
  KernFolderLock folderLock(name.folder);
  if (!folderLock.held()) {
    *error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  const unsigned mode = init.everyone ? 0666 : 0600;
  const int fd = open(name.file.c_str(), O_RDWR | O_CLOEXEC | (init.create ? O_CREAT : 0), mode);
  if (fd < 0) {
    *error = local_OpenError(errno);
    return nullptr;
  }
  auto* shared = new KernShared;
  shared->fd = fd;
  shared->path = name.file;
  shared->folder = name.folder;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: a new file, or one a dead process left behind.
    if (!init.create) {
      unlink(name.file.c_str());
      close(fd);
      delete shared;
      *error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    if (!local_WriteHead(fd, init, name.name, mode)) {
      unlink(name.file.c_str());
      close(fd);
      delete shared;
      *error = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    shared->kind = init.kind;
    shared->manualReset = init.manualReset;
  } else {
    KernObjectKind kind = KERN_OBJECT_EVENT;
    bool manualReset = false;
    if (!local_ReadHead(fd, name.name, &kind, &manualReset) || kind != init.kind) {
      close(fd);
      delete shared;
      *error = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    shared->kind = kind;
    shared->manualReset = manualReset;
    *existed = true;
  }
  // Only holders under the folder lock ever take it exclusively, so this
  // cannot wait.
  flock(fd, LOCK_SH);
  return shared;
}

void kern_SharedDetach(KernShared* shared) {
  if (!shared) return;
  // The file stays: with no holder left it is no object any more, and the
  // next maker writes it anew (as it does over one a dead process left),
  // so a name made and closed again and again costs no new file each time.
  close(shared->fd);
  delete shared;
}

const std::string& kern_SharedPath(const KernShared* shared) { return shared->path; }

bool kern_SharedManualReset(const KernShared* shared) { return shared->manualReset; }

bool kern_SharedIsSet(KernShared* shared) { return local_ReadState(shared->fd); }

void kern_SharedSetState(KernShared* shared, bool set) {
  local_LockState(shared->fd, true);
  local_WriteState(shared->fd, set);
  local_LockState(shared->fd, false);
}

bool kern_SharedTake(KernShared* shared) {
  local_LockState(shared->fd, true);
  const bool set = local_ReadState(shared->fd);
  if (set && !shared->manualReset) local_WriteState(shared->fd, false);
  local_LockState(shared->fd, false);
  return set;
}

void kern_SharedLockState(KernShared* shared, bool lock) { local_LockState(shared->fd, lock); }

bool kern_SharedIsSetLocked(KernShared* shared) { return local_ReadState(shared->fd); }

bool kern_SharedMutexTryOwn(KernShared* shared, bool* abandoned) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kOwnerAt;
  range.l_len = 4;
  int status;
  while ((status = fcntl(shared->fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
  }
  if (status != 0) return false;
  *abandoned = local_ReadState(shared->fd);
  local_WriteState(shared->fd, true);
  return true;
}

void kern_SharedMutexLetGo(KernShared* shared, bool abandoned) {
  local_WriteState(shared->fd, abandoned);
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kOwnerAt;
  range.l_len = 4;
  while (fcntl(shared->fd, F_OFD_SETLK, &range) != 0 && errno == EINTR) {
  }
}

void kern_SharedTakeLocked(KernShared* shared) {
  if (!shared->manualReset) local_WriteState(shared->fd, false);
}

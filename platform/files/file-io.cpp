// Open files: CreateFileW with the system's dispositions and last-error
// codes, sharing modes enforced between the handles open in this process
// (and, through advisory locks, those of other processes),
// reads, writes, the file pointer, sizes and times.

// 64-bit file offsets on 32-bit hosts too.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "files-private.h"
#include "platform/handles.h"

namespace {

struct FileRecord {
  int fd = -1;
  std::string host;
  dev_t device = 0;
  ino_t inode = 0;
  DWORD access = 0;  // files_kRead | files_kWrite | files_kDelete
  DWORD share = 0;
  bool deleteOnClose = false;
  bool directory = false;
  DWORD type = FILE_TYPE_DISK;  // what was opened: a file, a pipe, a device
  int lockFd = -1;  // holds the sharing locks; never duplicated with fd
};

struct FileState {
  std::mutex lock;  // held across a sharing check and the registration of the open
  std::vector<FileRecord*> open;
};

FileState& local_Files() {
  static FileState* state = new FileState;
  return *state;
}

constexpr const char* kAttributeName = "user.drv.attributes";
constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether an existing open conflicts with a new one (the system's rule: each
// side's access must be within the other side's sharing).
bool local_Conflicts(DWORD haveAccess, DWORD haveShare, DWORD wantAccess, DWORD wantShare) {
  // An open without data or delete access (attributes only) takes no part.
  if (haveAccess == 0 || wantAccess == 0) return false;
  auto within = [](DWORD access, DWORD share) {
    if ((access & files_kRead) && !(share & FILE_SHARE_READ)) return false;
    if ((access & files_kWrite) && !(share & FILE_SHARE_WRITE)) return false;
    if ((access & files_kDelete) && !(share & FILE_SHARE_DELETE)) return false;
    return true;
  };
  return !within(wantAccess, haveShare) || !within(haveAccess, wantShare);
}

bool local_ShareAllowsLocked(dev_t device, ino_t inode, DWORD access, DWORD share) {
  for (const FileRecord* file : local_Files().open) {
    if (file->device == device && file->inode == inode &&
        local_Conflicts(file->access, file->share, access, share)) {
      return false;
    }
  }
  return true;
}

void local_CloseFile(void* object) {
  auto* file = static_cast<FileRecord*>(object);
  FileState& state = local_Files();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    for (auto it = state.open.begin(); it != state.open.end(); ++it) {
      if (*it == file) {
        state.open.erase(it);
        break;
      }
    }
    if (file->deleteOnClose) {
      // Only the file this handle opened, not one made since at the same path.
      struct stat info;
      if (lstat(file->host.c_str(), &info) == 0 && info.st_dev == file->device && info.st_ino == file->inode) {
        unlink(file->host.c_str());
      }
    }
  }
  if (file->fd >= 0) close(file->fd);
  if (file->lockFd >= 0) close(file->lockFd);
  delete file;
}

FileRecord* local_File(HANDLE handle) { return static_cast<FileRecord*>(plat_HandleGet(handle, PLAT_HK_FILE)); }

DWORD local_ReduceAccess(DWORD access, DWORD flags) {
  DWORD reduced = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | GENERIC_EXECUTE | FILE_EXECUTE)) {
    reduced |= files_kRead;
  }
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) reduced |= files_kWrite;
  if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) reduced |= files_kDelete;
  return reduced;
}

// Sharing between processes: every open holds shared advisory locks (open
// file description locks, released when its descriptor closes, also when
// the process dies) on marker bytes far past any data, one per access it
// has and one per access it denies. The locks never touch reads or writes.
constexpr off_t kShareLockBase = static_cast<off_t>(0x7FFF000000000000LL);
constexpr off_t kAccessByte = 0;  // + bit index: read 0, write 1, delete 2
constexpr off_t kDenyByte = 3;

bool local_ByteHeld(int fd, off_t offset) {
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShareLockBase + offset;
  probe.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool local_HoldByte(int fd, off_t offset) {
  struct flock lock{};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockBase + offset;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

DWORD local_ShareBitOf(int index) { return index == 0 ? FILE_SHARE_READ : index == 1 ? FILE_SHARE_WRITE : FILE_SHARE_DELETE; }

// Whether the opens of other descriptions (other processes) allow this one.
bool local_OthersAllow(int fd, DWORD access, DWORD share) {
  if (access == 0) return true;
  for (int i = 0; i < 3; ++i) {
    if ((access & (1u << i)) && local_ByteHeld(fd, kDenyByte + i)) return false;
    if (!(share & local_ShareBitOf(i)) && local_ByteHeld(fd, kAccessByte + i)) return false;
  }
  return true;
}

// Takes the locks on a descriptor of its own, so that a descriptor
// duplicated from the data one (a file mapping) does not keep them.
int local_TakeShareLocks(const std::string& host, DWORD access, DWORD share) {
  if (access == 0) return -1;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fd = open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  for (int i = 0; i < 3; ++i) {
    if (access & (1u << i)) local_HoldByte(fd, kAccessByte + i);
    if (!(share & local_ShareBitOf(i))) local_HoldByte(fd, kDenyByte + i);
  }
  return fd;
}

// The attributes a new or replaced file starts with, set through its
// descriptor and only where they differ from what the file has: a file
// without the stored mark reads as archive only, as a new file is.
void local_SetCreationAttributes(int fd, struct stat& info, bool created, DWORD attributes) {
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (mode != (info.st_mode & 07777) && fchmod(fd, mode) == 0) info.st_mode = (info.st_mode & ~07777u) | mode;
  const DWORD stored = attributes & kStoredAttributes;
  if (stored == FILE_ATTRIBUTE_ARCHIVE) {
    if (!created) fremovexattr(fd, kAttributeName);
    return;
  }
  char text[16];
  snprintf(text, sizeof(text), "%u", static_cast<unsigned>(stored));
  // A file system without extended attributes keeps only the read-only flag.
  fsetxattr(fd, kAttributeName, text, strlen(text), 0);
}

}  // namespace

bool files_ShareAllows(dev_t device, ino_t inode, DWORD access, DWORD share) {
  std::lock_guard<std::mutex> guard(local_Files().lock);
  return local_ShareAllowsLocked(device, inode, access, share);
}

bool files_OtherProcessesAllow(const std::string& host, DWORD access, DWORD share) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return true;
  bool allowed = local_OthersAllow(fd, access, share);
  close(fd);
  return allowed;
}

int files_HandleFd(HANDLE handle, DWORD* access) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (access) *access = file->access;
  return file->fd;
}

FILETIME files_StatTime(const struct timespec& time) {
  return kern_TicksToFileTime(kern_UnixToTicks(time.tv_sec, time.tv_nsec));
}

DWORD files_TypeOf(const struct stat& info) {
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return FILE_TYPE_DISK;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_UNKNOWN;
}

DWORD files_Attributes(const std::string& host, const struct stat& info, bool isLink) {
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // A FIFO, socket or device under a file name is no file: the device mark
  // lets a caller that wants a file see it.
  if (files_TypeOf(info) != FILE_TYPE_DISK) return attributes | FILE_ATTRIBUTE_DEVICE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  char stored[16] = {};
  ssize_t got = getxattr(host.c_str(), kAttributeName, stored, sizeof(stored) - 1);
  if (got > 0) {
    attributes |= static_cast<DWORD>(strtoul(stored, nullptr, 10)) & kStoredAttributes;
  } else if (!S_ISDIR(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
  }
  if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool files_SetAttributes(const std::string& host, DWORD attributes) {
  struct stat info;
  if (stat(host.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return false;
  char stored[16];
  snprintf(stored, sizeof(stored), "%u", static_cast<unsigned>(attributes & kStoredAttributes));
  // A file system without extended attributes keeps only the read-only flag.
  setxattr(host.c_str(), kAttributeName, stored, strlen(stored), 0);
  return true;
}

bool files_Times(int fd, const std::string& host, bool noFollow, FILETIME* creation, FILETIME* access,
                 FILETIME* write) {
  struct statx info;
  int rc = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info)
                   : statx(AT_FDCWD, host.c_str(), noFollow ? AT_SYMLINK_NOFOLLOW : 0,
                           STATX_BASIC_STATS | STATX_BTIME, &info);
  if (rc != 0) return false;
  auto convert = [](const struct statx_timestamp& stamp) {
    return kern_TicksToFileTime(kern_UnixToTicks(stamp.tv_sec, stamp.tv_nsec));
  };
  if (creation) *creation = (info.stx_mask & STATX_BTIME) ? convert(info.stx_btime) : convert(info.stx_mtime);
  if (access) *access = convert(info.stx_atime);
  if (write) *write = convert(info.stx_mtime);
  return true;
}

PLATAPI HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  (void)security;
  (void)templateFile;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string full;
  std::string host;
  DWORD error = 0;
  if (!path || !files_FullPath(kern_WView(path), &full, &error) || !files_ToHost(full, &host, &error)) {
    SetLastError(path ? error : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (files_HasBadNameChars(std::u16string_view(full).substr(full.rfind(u'\\') + 1))) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const DWORD reduced = local_ReduceAccess(access, flagsAndAttributes);
  if (disposition == TRUNCATE_EXISTING && !(reduced & files_kWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool noFollow = (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  FileState& state = local_Files();
  std::lock_guard<std::mutex> guard(state.lock);

  struct stat linkInfo;
  struct stat info;
  bool isLink = lstat(host.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
  if (isLink && noFollow) {
    // A link cannot be opened as itself here; refusing it is the safe answer.
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  bool exists = stat(host.c_str(), &info) == 0;
  bool directory = exists && S_ISDIR(info.st_mode);
  // Opened without waiting: a FIFO or device under the name must not stop
  // the caller. What the descriptor is, is looked at once it is open.
  int openFlags = O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0);
  if (directory) {
    if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    openFlags |= O_RDONLY | O_DIRECTORY;
  } else if ((reduced & files_kWrite) && (reduced & files_kRead)) {
    openFlags |= O_RDWR;
  } else if (reduced & files_kWrite) {
    openFlags |= O_WRONLY;
  } else {
    openFlags |= O_RDONLY;
  }
  if ((access & FILE_APPEND_DATA) && !(access & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL))) {
    openFlags |= O_APPEND;
  }
  DWORD successError = NO_ERROR;
  const DWORD attributes = flagsAndAttributes & 0xFFFFu & ~FILE_ATTRIBUTE_DIRECTORY;
  bool created = false;
  int fd = -1;
  if (exists) {
    if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    bool readOnly = !directory && !(info.st_mode & S_IWUSR);
    if (readOnly && ((reduced & (files_kWrite | files_kDelete)) || disposition == CREATE_ALWAYS ||
                     disposition == TRUNCATE_EXISTING)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (!local_ShareAllowsLocked(info.st_dev, info.st_ino, reduced, share)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    fd = open(host.c_str(), openFlags);
    if (fd < 0) {
      SetLastError(errno == ELOOP ? ERROR_CANT_ACCESS_FILE : files_ErrnoToError(errno));
      return INVALID_HANDLE_VALUE;
    }
    // Another process's open may forbid this one; nothing is truncated before that is known.
    if (!directory && !local_OthersAllow(fd, reduced, share)) {
      close(fd);
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    struct stat now {};
    if (truncate && fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_size == 0) {
      // An empty file has nothing to cut: only its times change, as a cut
      // changes them, and its path is not opened a second time.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
      futimens(fd, times);
    } else if (truncate) {
      int truncated = open(host.c_str(), openFlags | O_TRUNC);
      if (truncated < 0) {
        int err = errno;
        close(fd);
        SetLastError(err == ELOOP ? ERROR_CANT_ACCESS_FILE : files_ErrnoToError(err));
        return INVALID_HANDLE_VALUE;
      }
      close(fd);
      fd = truncated;
    }
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) successError = ERROR_ALREADY_EXISTS;
  } else {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      SetLastError(isLink ? ERROR_FILE_NOT_FOUND : files_MissingError(host));
      return INVALID_HANDLE_VALUE;
    }
    fd = open(host.c_str(), openFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      int err = errno;
      SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND
                   : err == EEXIST                 ? ERROR_FILE_EXISTS
                                                   : files_ErrnoToError(err));
      return INVALID_HANDLE_VALUE;
    }
    created = true;
  }
  struct stat opened {};
  fstat(fd, &opened);
  if (created || disposition == CREATE_ALWAYS) {
    DWORD wanted = attributes & ~FILE_ATTRIBUTE_NORMAL;
    local_SetCreationAttributes(fd, opened, created, wanted | FILE_ATTRIBUTE_ARCHIVE);
  }
  const DWORD type = files_TypeOf(opened);
  // A file or folder reads and writes as usual; a pipe or device stays
  // non-blocking, so a read of it answers at once.
  if (type == FILE_TYPE_DISK) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* file = new FileRecord;
  file->type = type;
  file->fd = fd;
  file->host = host;
  file->device = opened.st_dev;
  file->inode = opened.st_ino;
  file->access = reduced;
  file->share = share;
  file->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  file->directory = directory;
  HANDLE handle = plat_HandleAlloc(PLAT_HK_FILE, file, local_CloseFile);
  if (!handle) {
    close(fd);
    if (created) unlink(host.c_str());
    delete file;
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  if (!directory) file->lockFd = local_TakeShareLocks(host, reduced, share);
  state.open.push_back(file);
  SetLastError(successError);
  return handle;
}

PLATAPI HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  if (!path) return CreateFileW(nullptr, access, share, security, disposition, flagsAndAttributes, templateFile);
  std::u16string wide = kern_AnsiToUtf16(path);
  return CreateFileW(wide.c_str(), access, share, security, disposition, flagsAndAttributes, templateFile);
}

namespace {

int64_t local_OverlappedOffset(const OVERLAPPED* overlapped) {
  return static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// The file of a read or write, checked for the access it needs and placed at
// the overlapped offset when one is given; null (last error set) otherwise.
FileRecord* local_IoFile(HANDLE handle, DWORD access, LPCVOID buffer, DWORD count,
                         const OVERLAPPED* overlapped) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!(file->access & access) || file->directory) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!buffer && count > 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  if (overlapped && lseek(file->fd, local_OverlappedOffset(overlapped), SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return file;
}

}  // namespace

PLATAPI BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  FileRecord* file = local_IoFile(handle, files_kRead, buffer, toRead, overlapped);
  if (!file) return FALSE;
  DWORD total = 0;
  while (total < toRead) {
    ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + total, toRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetLastError(ERROR_READ_FAULT);
      if (read) *read = total;
      return FALSE;
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read) *read = total;
  if (overlapped) overlapped->InternalHigh = total;
  return TRUE;
}

PLATAPI BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  FileRecord* file = local_IoFile(handle, files_kWrite, buffer, toWrite, overlapped);
  if (!file) return FALSE;
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t put = ::write(file->fd, static_cast<const char*>(buffer) + total, toWrite - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      if (written) *written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(put);
  }
  if (written) *written = total;
  if (overlapped) overlapped->InternalHigh = total;
  return TRUE;
}

PLATAPI BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD method) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = lseek(file->fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat info;
    base = fstat(file->fd, &info) == 0 ? info.st_size : 0;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t target = base + distance.QuadPart;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  if (lseek(file->fd, target, SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (newPointer) newPointer->QuadPart = target;
  return TRUE;
}

PLATAPI DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  LARGE_INTEGER move;
  move.QuadPart = distanceHigh
                      ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                      : static_cast<LONGLONG>(distance);
  LARGE_INTEGER result;
  if (!SetFilePointerEx(handle, move, &result, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = result.u.HighPart;
  // Callers tell a position of 0xFFFFFFFF from a failure by the last error.
  SetLastError(NO_ERROR);
  return result.u.LowPart;
}

PLATAPI BOOL SetEndOfFile(HANDLE handle) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(file->access & files_kWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  FileRecord* file = local_File(handle);
  if (!file || !size) {
    SetLastError(file ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  struct stat info;
  if (fstat(file->fd, &info) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  size->QuadPart = file->directory ? 0 : info.st_size;
  return TRUE;
}

PLATAPI DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  SetLastError(NO_ERROR);
  return size.u.LowPart;
}

PLATAPI DWORD GetFileType(HANDLE handle) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(NO_ERROR);
  return file->type;
}

PLATAPI BOOL FlushFileBuffers(HANDLE handle) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(file->access & files_kWrite)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  fsync(file->fd);
  return TRUE;
}

PLATAPI BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!files_Times(file->fd, file->host, false, creation, lastAccess, lastWrite)) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* lastAccess,
                         const FILETIME* lastWrite) {
  (void)creation;  // the host keeps no settable creation time
  FileRecord* file = local_File(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto convert = [](const FILETIME* time) {
    struct timespec out;
    // A null time, or 0, leaves that time as it is.
    if (!time || kern_FileTimeToTicks(*time) == 0) {
      out.tv_sec = 0;
      out.tv_nsec = UTIME_OMIT;
      return out;
    }
    int64_t seconds, nanoseconds;
    kern_TicksToUnix(kern_FileTimeToTicks(*time), &seconds, &nanoseconds);
    out.tv_sec = seconds;
    out.tv_nsec = nanoseconds;
    return out;
  };
  struct timespec times[2] = {convert(lastAccess), convert(lastWrite)};
  if (futimens(file->fd, times) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
  FileRecord* file = local_File(handle);
  if (!file || !info) {
    SetLastError(file ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  *info = BY_HANDLE_FILE_INFORMATION{};
  info->dwFileAttributes = files_Attributes(file->host, st, false);
  files_Times(file->fd, file->host, false, &info->ftCreationTime, &info->ftLastAccessTime, &info->ftLastWriteTime);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  uint64_t size = file->directory ? 0 : static_cast<uint64_t>(st.st_size);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

// Operations on files and folders by path: delete, move, copy, folders,
// attributes, temporary file names.

// 64-bit file offsets on 32-bit hosts too.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files-private.h"
#include "platform/handles.h"

namespace {

// Resolves a path to its host form; sets the error and answers false when it cannot.
bool local_Host(LPCWSTR path, std::string* host) {
  DWORD error = 0;
  // files_ToHost hands its error back through a parameter and local_Host turns that into the
  // thread's last error, so callers that get false can return failure at once.
  if (!files_ToHost(path, host, &error)) {
    SetLastError(error);
    return false;
  }
  return true;
}

// Whether every open handle of the file lets it be deleted or renamed.
bool local_MayRemove(const struct stat& info) {
  // The file is named by device and inode rather than by path. The delete or rename shares read,
  // write and delete itself, so the answer turns on what the existing handles share.
  return files_ShareAllows(info.st_dev, info.st_ino, files_kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Copies the data, times and attributes of one regular file, with the last error set whenever it
// answers false. CopyFileW uses it directly, MoveFileExW when a rename would cross file systems.
// Share modes are not looked at here, so callers check them beforehand.
bool local_CopyBytes(const std::string& from, const std::string& to, bool failIfExists) {
  // Opened without waiting on a FIFO; only a regular file is copied.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    SetLastError(files_ErrnoToError(errno));
    return false;
  }
  struct stat info {};
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The flag was needed for the open alone; the reads below use an ordinary blocking descriptor.
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
  // O_EXCL makes the existence test part of the open itself, so a target that appears after
  // CopyFileW's own check still fails when failIfExists is set. Without it an existing target is
  // cut to zero length and rewritten.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0666);
  if (out < 0) {
    // errno is saved first because close may overwrite it.
    int err = errno;
    close(in);
    SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : err == ENOENT ? ERROR_PATH_NOT_FOUND : files_ErrnoToError(err));
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t got = read(in, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file and a good result, while a negative count other than an
    // interrupted read ends the copy as failed.
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    // write may take fewer bytes than asked. If 65536 were read and 40000 written, the next round
    // writes the remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  // The copy keeps the source's last write time, as the system's copy does.
  struct timespec times[2] = {info.st_atim, info.st_mtim};
  // Set after the last write, since each write would move the modification time again. Both times
  // come from the fstat made before reading, so the access time is the one from before the copy.
  futimens(out, times);
  close(in);
  close(out);
  if (!ok) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  // Attributes go by path and come last, once the data is complete and both descriptors are
  // closed. A failure in this step does not fail the copy.
  struct stat made;
  if (stat(from.c_str(), &made) == 0) files_SetAttributes(to, files_Attributes(from, made, false));
  return true;
}

}  // namespace

PLATAPI BOOL DeleteFileW(LPCWSTR path) {
  std::string host;
  if (!local_Host(path, &host)) return FALSE;
  struct stat info;
  // lstat looks at the entry itself, so a link is judged as a link and unlink below removes it
  // while its target stays.
  if (lstat(host.c_str(), &info) != 0) {
    SetLastError(files_MissingError(host));
    return FALSE;
  }
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Links skip the read-only and sharing checks, because removing a link leaves the file it points
  // to untouched.
  if (!S_ISLNK(info.st_mode)) {
    // unlink asks for write permission on the folder, not on the file, so a read-only file would
    // vanish without this explicit test.
    if (!(info.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Handles known by inode are asked first; other processes are asked by host path only when
    // those agree.
    if (!local_MayRemove(info) ||
        !files_OtherProcessesAllow(host, files_kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (unlink(host.c_str()) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL DeleteFileA(LPCSTR path) {
  // Null is passed on before any conversion, so the wide function decides which error a missing
  // path gives.
  if (!path) return DeleteFileW(nullptr);
  std::u16string wide = kern_AnsiToUtf16(path);
  return DeleteFileW(wide.c_str());
}

namespace {

// Both host paths of a move or copy; a missing target is a bad parameter.
bool local_HostPair(LPCWSTR existing, LPCWSTR target, std::string* from, std::string* to) {
  if (!local_Host(existing, from)) return false;
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return local_Host(target, to);
}

}  // namespace

// Tries a plain rename first and falls back to copy and delete when the two paths lie on different
// file systems. The checks before the rename supply the sharing, read-only and replace rules,
// which rename itself does not apply.
PLATAPI BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  std::string from, to;
  if (!local_HostPair(existing, target, &from, &to)) return FALSE;
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) {
    SetLastError(files_MissingError(from));
    return FALSE;
  }
  // Folders are exempt from the share check. A read-only source may be moved, unlike in
  // DeleteFileW, since only a replaced target is tested for write permission.
  if (!S_ISDIR(info.st_mode) && !local_MayRemove(info)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  struct stat targetInfo;
  // A rename that only changes the case of the name finds itself as target.
  bool sameFile = lstat(to.c_str(), &targetInfo) == 0 && targetInfo.st_ino == info.st_ino &&
                  targetInfo.st_dev == info.st_dev;
  // The path look-up can answer with the spelling already on disk, so the last name is taken again
  // from the caller's text. For C:\d\readme.txt moved to C:\d\README.TXT, the host folder is kept
  // and README.TXT is appended, which gives rename a different name to change to.
  if (sameFile) {
    DWORD error = 0;
    std::u16string fullTarget;
    files_FullPath(kern_WView(target), &fullTarget, &error);
    std::string parent = to.substr(0, to.rfind('/'));
    to = parent + "/" + kern_Utf16ToUtf8(std::u16string_view(fullTarget).substr(fullTarget.rfind(u'\\') + 1));
  } else if (lstat(to.c_str(), &targetInfo) == 0) {
    // Replacement is for files only: a folder on either side is refused even with
    // MOVEFILE_REPLACE_EXISTING.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(targetInfo.st_mode) || S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // The replaced file is lost, so it must pass the same read-only and sharing tests as one being
    // deleted.
    if (!(targetInfo.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!local_MayRemove(targetInfo)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  int err = errno;
  // EXDEV means the rename would cross file systems. Folders are left out because local_CopyBytes
  // handles a single regular file; they fall through to the error below.
  if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(info.st_mode)) {
    // An existing target has already passed the replace checks above, so the copy may overwrite
    // it. The source is removed only after the copy succeeded.
    if (!local_CopyBytes(from, to, false)) return FALSE;
    unlink(from.c_str());
    return TRUE;
  }
  SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : files_ErrnoToError(err));
  return FALSE;
}

PLATAPI BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) {
  // MOVEFILE_REPLACE_EXISTING is not passed, so an existing target fails with ERROR_ALREADY_EXISTS
  // unless it is the source itself.
  return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED);
}

PLATAPI BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  std::string from, to;
  if (!local_HostPair(existing, target, &from, &to)) return FALSE;
  struct stat info;
  // stat follows links, so copying a link copies the file behind it, matching the open in
  // local_CopyBytes.
  if (stat(from.c_str(), &info) != 0) {
    SetLastError(files_MissingError(from));
    return FALSE;
  }
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The source is read while others may hold it: it must allow reading.
  if (!files_ShareAllows(info.st_dev, info.st_ino, files_kRead, FILE_SHARE_READ)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  struct stat targetInfo;
  // A missing target needs no checks. An existing one is tested before anything is opened, because
  // opening it for the copy would already empty it.
  if (stat(to.c_str(), &targetInfo) == 0) {
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(targetInfo.st_mode) || !(targetInfo.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!files_ShareAllows(targetInfo.st_dev, targetInfo.st_ino, files_kWrite, FILE_SHARE_READ)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  return local_CopyBytes(from, to, failIfExists) ? TRUE : FALSE;
}

PLATAPI BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  (void)security;
  std::u16string full;
  DWORD error = 0;
  // A null path stops before files_FullPath runs and leaves error at 0, so that case gets its own
  // code.
  if (!path || !files_FullPath(kern_WView(path), &full, &error)) {
    SetLastError(path ? error : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Checks the last name alone, the one about to be created. For C:\a\b this is b, the text after
  // the last backslash.
  if (files_HasBadNameChars(std::u16string_view(full).substr(full.rfind(u'\\') + 1))) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  std::string host;
  if (!files_ToHost(full, &host, &error)) {
    SetLastError(error);
    return FALSE;
  }
  // The process umask narrows the 0777. EEXIST is reported for a file of that name as well as for
  // a folder.
  if (mkdir(host.c_str(), 0777) != 0) {
    int err = errno;
    SetLastError(err == EEXIST ? ERROR_ALREADY_EXISTS : err == ENOENT ? ERROR_PATH_NOT_FOUND : files_ErrnoToError(err));
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  if (!path) return CreateDirectoryW(nullptr, security);
  std::u16string wide = kern_AnsiToUtf16(path);
  return CreateDirectoryW(wide.c_str(), security);
}

PLATAPI BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string host;
  if (!local_Host(path, &host)) return FALSE;
  struct stat info;
  // With lstat a link to a folder does not count as a folder, so it ends in ERROR_DIRECTORY and
  // stays in place.
  if (lstat(host.c_str(), &info) != 0) {
    SetLastError(files_MissingError(host));
    return FALSE;
  }
  if (!S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (rmdir(host.c_str()) != 0) {
    int err = errno;
    // POSIX lets rmdir report a folder that still has entries with either of these two codes.
    SetLastError(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY : files_ErrnoToError(err));
    return FALSE;
  }
  return TRUE;
}

PLATAPI DWORD GetFileAttributesW(LPCWSTR path) {
  std::string host;
  if (!local_Host(path, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat linkInfo;
  if (lstat(host.c_str(), &linkInfo) != 0) {
    SetLastError(files_MissingError(host));
    return INVALID_FILE_ATTRIBUTES;
  }
  bool isLink = S_ISLNK(linkInfo.st_mode);
  struct stat info;
  // For a link whose target cannot be reached the link's own data stands in, so the call still
  // succeeds.
  if (stat(host.c_str(), &info) != 0) info = linkInfo;
  return files_Attributes(host, info, isLink);
}

PLATAPI DWORD GetFileAttributesA(LPCSTR path) {
  if (!path) return GetFileAttributesW(nullptr);
  std::u16string wide = kern_AnsiToUtf16(path);
  return GetFileAttributesW(wide.c_str());
}

PLATAPI BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host;
  DWORD error = 0;
  // One statx for the entry itself (the path's look-up gives it when the
  // path is spelled as the host has it); a link's target takes one more.
  struct statx linkInfo;
  bool seen = false;
  if (!path || !files_ToHostSeen(kern_WView(path), &host, &error, &linkInfo, &seen)) {
    SetLastError(path ? error : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // A second look-up is made only when the path resolution did not already fill linkInfo.
  if (!seen &&
      statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &linkInfo) != 0) {
    SetLastError(files_MissingError(host));
    return FALSE;
  }
  bool isLink = S_ISLNK(linkInfo.stx_mode);
  struct statx target = linkInfo;
  const bool hasTarget =
      !isLink || statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &target) == 0;
  if (!hasTarget) target = linkInfo;
  // Only mode and size are filled in and the other fields stay zero, so files_Attributes must not
  // depend on more than these for this call.
  struct stat st {};
  st.st_mode = target.stx_mode;
  st.st_size = static_cast<off_t>(target.stx_size);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  data.dwFileAttributes = files_Attributes(host, st, isLink);
  // A link without a reachable target keeps zero in all three times.
  if (hasTarget) {
    auto convert = [](const struct statx_timestamp& stamp) {
      return kern_TicksToFileTime(kern_UnixToTicks(stamp.tv_sec, stamp.tv_nsec));
    };
    // Not every file system records a creation time. stx_mask tells whether it was delivered, and
    // the last write time takes its place otherwise.
    data.ftCreationTime = (target.stx_mask & STATX_BTIME) ? convert(target.stx_btime) : convert(target.stx_mtime);
    data.ftLastAccessTime = convert(target.stx_atime);
    data.ftLastWriteTime = convert(target.stx_mtime);
  }
  // Folders report size 0. A file of 5 GiB, 0x140000000 bytes, gives 1 in the high half and
  // 0x40000000 in the low half.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info) = data;
  return TRUE;
}

PLATAPI BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string host;
  if (!local_Host(path, &host)) return FALSE;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    SetLastError(files_MissingError(host));
    return FALSE;
  }
  // NORMAL on its own means that no attribute is set, hence zero. The directory bit is dropped
  // below, so a value read from a folder can be written back.
  if (attributes == FILE_ATTRIBUTE_NORMAL) attributes = 0;
  if (!files_SetAttributes(host, attributes & ~FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(files_ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

// Has two modes. A nonzero unique just builds the name without touching the disk; zero searches
// for a free number and leaves an empty file behind that reserves the name.
PLATAPI UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!folder || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string hostFolder;
  if (!local_Host(folder, &hostFolder)) return 0;
  struct stat info;
  if (stat(hostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::u16string base(kern_WView(folder));
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base.push_back(u'\\');
  // At most three characters of the prefix are used. Folder C:\tmp, prefix report and number
  // 0x1A2B give C:\tmp\rep1A2B.tmp.
  base += kern_WView(prefix).substr(0, 3);
  auto nameOf = [&](UINT number) {
    char hex[8];
    // The mask leaves at most four hex digits, so the text and its NUL fit the eight bytes. Digits
    // are not padded: 10 becomes A.
    snprintf(hex, sizeof(hex), "%X", number & 0xFFFFu);
    return base + kern_Utf8ToUtf16(hex) + u".tmp";
  };
  auto copyOut = [&](const std::u16string& name) {
    // The caller's buffer holds MAX_PATH characters.
    if (name.size() + 1 > MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    kern_WCopyOut(name, tempFileName, MAX_PATH);
    return true;
  };
  if (unique != 0) {
    unique &= 0xFFFFu;
    return copyOut(nameOf(unique)) ? unique : 0;
  }
  // Start from the clock so that two programs seldom try the same numbers.
  UINT start = (GetTickCount() & 0xFFFFu) ? (GetTickCount() & 0xFFFFu) : 1u;
  UINT number = start;
  do {
    std::u16string name = nameOf(number);
    // CREATE_NEW tests and creates in one step, so two programs cannot both obtain the same name.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      if (!copyOut(name)) return 0;
      // Clears the error that an earlier, already taken number may have left.
      SetLastError(NO_ERROR);
      return number;
    }
    DWORD error = GetLastError();
    // These four errors are treated as a number in use and the search goes on; any other ends it,
    // with CreateFileW's error left for the caller.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_SHARING_VIOLATION &&
        error != ERROR_ACCESS_DENIED) {
      return 0;
    }
    // Runs from 1 to 0xFFFF and back to 1, skipping 0 because that return value means failure.
    // Returning to start means every number was tried.
    number = (number % 0xFFFFu) + 1;
  } while (number != start);
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

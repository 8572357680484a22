// Paths of the machine root: the system's drive-letter paths mapped to
// host folders under the root, the current directory and the fixed folders.

// 64-bit file offsets on 32-bit hosts too.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../core/store-files.h"
#include "files-private.h"
#include "platform/machine.h"

namespace {

// Translates between drive-letter paths and host paths, and answers the system's folder and
// path-name calls on top of that. A path first goes through files_FullPath, which makes it
// absolute by text alone, then through files_ToHostSeen, which finds the host spelling under the
// machine root, or under the host's own root for z:. The only path state is the current directory,
// kept behind a lock in its full form with a lower-case drive letter; the code relies on that form
// when it cuts off the first three characters. Folder listings are cached to make look-ups without
// regard to case cheap.
struct PathState {
  std::mutex lock;
  std::u16string currentDirectory = u"c:\\";
};

// Built on first use, so the registration object below and other static initialisers can reach it
// in whatever order they run.
PathState& local_State() {
  static PathState* state = new PathState;
  return *state;
}

void local_ResetPaths() {
  PathState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.currentDirectory = u"c:\\";
}

// Registers the reset of the current directory with the machine facts.
struct ResetRegistration {
  ResetRegistration() { plat_AddResetHook(local_ResetPaths); }
} g_registration;

// Returns a copy, so callers work on a stable value after the lock is released.
std::u16string local_CurrentDirectory() {
  PathState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.currentDirectory;
}

bool local_IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t local_LowerLetter(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Splits "a\b\c" into its components, resolving "." and ".." and trimming
// the trailing dots and blanks the system drops from names.
void local_Push(std::vector<std::u16string>& parts, std::u16string_view text) {
  // "a\.\b\..\c. " gives "a" and "c": the dot is skipped, ".." takes "b" back out, and the last
  // name loses its dot and blank.
  size_t at = 0;
  while (at <= text.size()) {
    size_t next = text.find(u'\\', at);
    if (next == std::u16string_view::npos) next = text.size();
    std::u16string part(text.substr(at, next - at));
    at = next + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // At the root ".." has nothing to remove, so a path cannot climb above its drive.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (!part.empty()) parts.push_back(part);
  }
}

// A host folder's entry names as listed, kept per folder while the
// folder's stamp (which every creation, removal or rename in it changes)
// stays the same, so a name looked up without regard to case costs one
// stat once the folder has settled.
struct FolderListing {
  // The UTF-16 form is for comparing; the host path is built from the bytes as listed, which are
  // sure to name the entry.
  std::vector<std::pair<std::u16string, std::string>> entries;  // as UTF-16, as listed
};

storefile::StampedCache<FolderListing>& local_Listings() {
  static auto* cache = new storefile::StampedCache<FolderListing>;
  return *cache;
}

// An empty folder string stands for the host root. A folder that cannot be opened yields an empty
// listing, so look-ups in it find nothing. The shared pointer keeps a listing alive for its reader
// even if the cache replaces it.
std::shared_ptr<const FolderListing> local_List(const std::string& folder) {
  return local_Listings().Get(folder.empty() ? "/" : folder, [](const std::string& path, storefile::Stamp* stamp) {
    // The stamp before the listing: a change during it is seen next time.
    *stamp = storefile::StampOf(path);
    auto listing = std::make_shared<FolderListing>();
    if (DIR* dir = opendir(path.c_str())) {
      while (struct dirent* item = readdir(dir)) listing->entries.emplace_back(kern_Utf8ToUtf16(item->d_name), item->d_name);
      closedir(dir);
    }
    return std::shared_ptr<const FolderListing>(std::move(listing));
  });
}

// The matching entry of a host folder, exact first (unless the caller has
// just found the exact name missing), then ignoring case.
bool local_MatchEntry(const std::string& folder, const std::u16string& name, std::string* entry,
                      bool exactMissing = false) {
  std::string exact = kern_Utf16ToUtf8(name);
  struct stat info;
  // lstat rather than stat, so a link with a missing target still counts as an entry.
  if (!exactMissing && lstat((folder + "/" + exact).c_str(), &info) == 0) {
    *entry = exact;
    return true;
  }
  std::shared_ptr<const FolderListing> listing = local_List(folder);
  // A host folder may hold both "Read" and "READ"; asked for "read", the one listed first wins.
  for (const auto& [candidate, listed] : listing->entries) {
    if (kern_WEqualNoCase(candidate, name)) {
      *entry = listed;
      return true;
    }
  }
  return false;
}

// Lexical normalisation of an absolute host path: no ".", "..", "//".
std::string local_NormalHost(const std::string& host) {
  // "/srv//m/./x/../c" becomes "/srv/m/c". Links are not looked at; the result is meant for
  // comparing path prefixes as text.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= host.size()) {
    size_t next = host.find('/', at);
    if (next == std::string::npos) next = host.size();
    std::string part = host.substr(at, next - at);
    at = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

// Purely textual, the file need not exist. With the current directory "c:\work", the path
// "..\a/b." starts from "work", drops it for "..", and ends as "c:\a\b". *full is written only on
// success.
bool files_FullPath(std::u16string_view path, std::u16string* full, DWORD* error) {
  std::u16string text(path);
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  // The long-path prefix names the same path.
  if (text.rfind(u"\\\\?\\", 0) == 0 || text.rfind(u"\\\\.\\", 0) == 0) text.erase(0, 4);
  // Tested after the prefix is cut, so a path made of the prefix alone counts as empty too.
  if (text.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (text.rfind(u"\\\\", 0) == 0) {
    *error = ERROR_BAD_NETPATH;
    return false;
  }
  std::u16string cwd = local_CurrentDirectory();
  char16_t drive = cwd[0];
  std::vector<std::u16string> parts;
  std::u16string_view rest = text;
  if (text.size() >= 2 && text[1] == u':' && local_IsLetter(text[0])) {
    // One current directory is kept, not one per drive: "d:name" resolves from the root of d:
    // while the current directory is on c:.
    drive = local_LowerLetter(text[0]);
    rest = std::u16string_view(text).substr(2);
    // "c:name" is relative to the current directory when it is on that drive.
    if ((rest.empty() || rest[0] != u'\\') && drive == cwd[0]) local_Push(parts, std::u16string_view(cwd).substr(3));
  } else if (text[0] != u'\\') {
    local_Push(parts, std::u16string_view(cwd).substr(3));
  }
  local_Push(parts, rest);
  std::u16string out;
  out.push_back(drive);
  out += u":\\";
  // Separators go between parts only. A root is therefore exactly three characters with a final
  // backslash, and any longer path ends without one.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(u'\\');
    out += parts[i];
  }
  *full = out;
  return true;
}

bool files_ToHost(std::u16string_view path, std::string* host, DWORD* error) {
  return files_ToHostSeen(path, host, error, nullptr, nullptr);
}

// Tries the whole path as spelled first, then walks it part by part. A missing file is no failure:
// the unknown parts are appended as given, so that a caller can create the file at the returned
// path.
bool files_ToHostSeen(std::u16string_view path, std::string* host, DWORD* error, struct statx* seenInfo, bool* seen) {
  if (seen) *seen = false;
  std::u16string full;
  if (!files_FullPath(path, &full, error)) return false;
  std::string out;
  // z: is the host's root, written as an empty string so that appending "/" and a part gives a
  // proper path. The other letters are folders under the machine root.
  if (full[0] == u'z') {
    out = "";
  } else {
    out = std::string(plat_GetMachineRoot()) + "/" + static_cast<char>(full[0]);
  }
  std::vector<std::u16string> parts;
  local_Push(parts, std::u16string_view(full).substr(3));
  // A path spelled as the host has it needs no look-up of its parts.
  const bool triedExact = !out.empty() && !parts.empty();
  if (triedExact) {
    std::string exact = out;
    for (const std::u16string& part : parts) {
      exact += '/';
      exact += kern_Utf16ToUtf8(part);
    }
    struct stat info;
    // Both calls leave a final link unfollowed, so the answer is the same either way; statx also
    // asks for the creation time, which lstat cannot give.
    const bool there = seenInfo ? statx(AT_FDCWD, exact.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                                        seenInfo) == 0
                                : lstat(exact.c_str(), &info) == 0;
    if (there) {
      if (seen) *seen = seenInfo != nullptr;
      *host = exact;
      return true;
    }
  }
  // Drive c: always exists; other letters only when their folder does. A
  // first part found shows the drive's folder is there already.
  const bool driveC = full[0] == u'c';
  if (driveC && parts.empty()) mkdir(out.c_str(), 0777);
  // Once a part is missing nothing below it can exist, so the rest is appended without look-ups.
  // If the host only has "c/data", then "c:\Data\New\x.txt" becomes "c/data/New/x.txt" under the
  // root.
  bool exists = true;
  bool spelledExactly = true;  // every part so far found under its own spelling
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::u16string& part = parts[i];
    std::string entry;
    // The last part under an exact spelling so far is the whole path tried above.
    const bool exactMissing = triedExact && spelledExactly && i + 1 == parts.size();
    const bool found = exists && local_MatchEntry(out, part, &entry, exactMissing);
    // A drive folder made now is empty: the part stays missing.
    if (!found && i == 0 && driveC) mkdir(out.c_str(), 0777);
    if (found) {
      // After a part found under another spelling, the path built here differs from the one tried
      // above, so the last part needs its own exact look-up again.
      spelledExactly = spelledExactly && entry == kern_Utf16ToUtf8(part);
      out += '/';
      out += entry;
    } else {
      exists = false;
      out += '/';
      out += kern_Utf16ToUtf8(part);
    }
  }
  // Only "z:\" itself gets here with nothing appended.
  if (out.empty()) out.push_back('/');
  *host = out;
  return true;
}

bool files_ToHost(const WCHAR* path, std::string* host, DWORD* error) {
  if (!path) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  return files_ToHost(kern_WView(path), host, error);
}

// Maps each longer prefix anew before making it, so a folder already there as "Windows" is reused
// instead of getting a twin "windows". The result of mkdir is not checked, since the folder
// usually exists already. Returns an empty string when the path has no full form.
std::string files_EnsureFolder(std::u16string_view systemFolder) {
  std::u16string full;
  DWORD error = 0;
  if (!files_FullPath(systemFolder, &full, &error)) return std::string();
  std::vector<std::u16string> parts;
  local_Push(parts, std::u16string_view(full).substr(3));
  std::u16string walk = full.substr(0, 3);
  std::string host;
  files_ToHost(walk, &host, &error);
  for (const std::u16string& part : parts) {
    if (walk.back() != u'\\') walk += u'\\';
    walk += part;
    files_ToHost(walk, &host, &error);
    mkdir(host.c_str(), 0777);
  }
  return host;
}

// ENOENT gives ERROR_FILE_NOT_FOUND whichever part is missing; files_MissingError is the one that
// looks at the parent folder to tell the two cases apart.
DWORD files_ErrnoToError(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD files_MissingError(const std::string& host) {
  size_t slash = host.rfind('/');
  // A slash at index 0 means the parent is the host root, which needs no check.
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat info;
  if (stat(host.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

bool files_HasBadNameChars(std::u16string_view name) {
  for (char16_t c : name) {
    if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*') {
      return true;
    }
  }
  return false;
}

PLATAPI BOOL plat_ToHostPath(const WCHAR* path, char* out, DWORD outSize) {
  std::string host;
  DWORD error = 0;
  if (!files_ToHost(path, &host, &error)) {
    SetLastError(error);
    return FALSE;
  }
  // outSize counts bytes with the closing NUL. Nothing is written when the path does not fit.
  if (!out || outSize < host.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(out, host.c_str(), host.size() + 1);
  return TRUE;
}

PLATAPI BOOL plat_FromHostPath(const char* hostPath, WCHAR* out, DWORD outChars) {
  if (!hostPath || hostPath[0] != '/') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both sides are normalised before the comparison, so a doubled or trailing slash in either does
  // not hide that the path lies under the root.
  std::string host = local_NormalHost(hostPath);
  std::string root = local_NormalHost(plat_GetMachineRoot());
  std::string rest;
  char drive = 'z';
  // <root>/<letter>[/...] is that drive; anything else is the host's z:.
  if (host.size() >= root.size() + 2 && host.compare(0, root.size(), root) == 0 && host[root.size()] == '/' &&
      host[root.size() + 1] >= 'a' && host[root.size() + 1] <= 'y' &&
      (host.size() == root.size() + 2 || host[root.size() + 2] == '/')) {
    // With root "/srv/m", "/srv/m/c/a" becomes "c:\a", while "/srv/m/cache" has no slash after the
    // letter and becomes "z:\srv\m\cache". The letter z is left out of the range because it stands
    // for the host root.
    drive = host[root.size() + 1];
    rest = host.substr(root.size() + 2);
  } else {
    rest = host == "/" ? "" : host;
  }
  std::u16string wide;
  wide.push_back(static_cast<char16_t>(drive));
  wide += u":";
  std::u16string tail = kern_Utf8ToUtf16(rest);
  for (char16_t& c : tail) {
    if (c == u'/') c = u'\\';
  }
  wide += tail.empty() ? u"\\" : tail;
  if (!kern_WCopyOut(wide, out, outChars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Current directory, full paths and fixed folders.

namespace {

// The OS's getter convention: length without NUL when it fits, else the size needed with NUL.
DWORD local_GetterResult(std::u16string_view text, WCHAR* buffer, DWORD size) {
  // For "c:\windows", ten characters, a size of 11 copies and returns 10; a size of 10 or a null
  // buffer returns 11 and writes nothing.
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  kern_WCopyOut(text, buffer, size);
  return static_cast<DWORD>(text.size());
}

}  // namespace

PLATAPI DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  if (files_FolderGetterFails(PLAT_FOLDER_CURRENT)) return 0;
  return local_GetterResult(local_CurrentDirectory(), buffer, size);
}

// Keeps the full system path in the caller's spelling, not the host's, and only after the folder
// is seen to exist. A failed call leaves the old directory in place.
PLATAPI BOOL SetCurrentDirectoryW(LPCWSTR path) {
  std::u16string full;
  DWORD error = 0;
  std::string host;
  if (!path || !files_FullPath(kern_WView(path), &full, &error) || !files_ToHost(full, &host, &error)) {
    SetLastError(path ? error : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    SetLastError(files_MissingError(host));
    return FALSE;
  }
  if (!S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // Locked only now: files_FullPath above takes the same lock to read the current directory, and
  // the mutex is not recursive, so locking earlier would deadlock.
  PathState& state = local_State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.currentDirectory = full;
  return TRUE;
}

PLATAPI DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  std::u16string full;
  DWORD error = 0;
  if (!path || !files_FullPath(kern_WView(path), &full, &error)) {
    SetLastError(path ? error : ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view given = kern_WView(path);
  // files_FullPath drops a closing separator, but this call has to keep it: "c:\a\" must not come
  // back as "c:\a".
  bool trailing = !given.empty() && (given.back() == u'\\' || given.back() == u'/');
  if (trailing && full.back() != u'\\') full.push_back(u'\\');
  DWORD result = local_GetterResult(full, buffer, size);
  if (filePart) {
    *filePart = nullptr;
    // The result equals the length only when the text was really copied, so the buffer is valid
    // here. For "c:\a\b.txt" the pointer is buffer + 5, at "b.txt"; a path ending in a separator
    // has no file part and gets null.
    if (result == full.size() && full.back() != u'\\') *filePart = buffer + full.rfind(u'\\') + 1;
  }
  return result;
}

PLATAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  if (files_FolderGetterFails(PLAT_FOLDER_WINDOWS)) return 0;
  // Made before the path is handed out, so a caller can create files in it at once.
  files_EnsureFolder(u"c:\\windows");
  return local_GetterResult(u"c:\\windows", buffer, size);
}

PLATAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  if (files_FolderGetterFails(PLAT_FOLDER_SYSTEM)) return 0;
  files_EnsureFolder(u"c:\\windows\\system32");
  return local_GetterResult(u"c:\\windows\\system32", buffer, size);
}

PLATAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  if (files_FolderGetterFails(PLAT_FOLDER_TEMP)) return 0;
  WCHAR value[MAX_PATH + 1];
  DWORD length = GetEnvironmentVariableW(u"TMP", value, MAX_PATH + 1);
  // A length above MAX_PATH is the size needed, not a copied value, and the array then holds
  // nothing usable. TMP is tried first, then TEMP, then the fixed folder.
  if (length == 0 || length > MAX_PATH) length = GetEnvironmentVariableW(u"TEMP", value, MAX_PATH + 1);
  std::u16string folder = (length == 0 || length > MAX_PATH) ? u"c:\\temp" : std::u16string(value, length);
  std::u16string full;
  DWORD error = 0;
  if (!files_FullPath(folder, &full, &error)) full = u"c:\\temp";
  files_EnsureFolder(full);
  // Callers append a file name directly to this path, so it must end with a separator.
  if (full.back() != u'\\') full.push_back(u'\\');
  return local_GetterResult(full, buffer, size);
}

// No separate short names are produced: once the path is known to exist, it is returned just as
// the caller spelled it. Because of that, the long form below can share this code.
PLATAPI DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) {
  std::string host;
  DWORD error = 0;
  if (!path || !files_ToHost(path, &host, &error)) {
    SetLastError(path ? error : ERROR_INVALID_PARAMETER);
    return 0;
  }
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    SetLastError(files_MissingError(host));
    return 0;
  }
  return local_GetterResult(kern_WView(path), buffer, size);
}

PLATAPI DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) { return GetShortPathNameW(path, buffer, size); }

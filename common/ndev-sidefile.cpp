// The job side-data file: which paths are used at all, and reading and
// rewriting the file without following a link or touching a file that is
// not one of ours.
#include <cstring>
#include <string>

#include "common/ndev.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

// The one fixed place besides the four directories.
constexpr const WCHAR* kFixedPath = u"c:\\vtfdp.tmp";
constexpr const WCHAR* kNamePrefixes[] = {u"VTF", u"ddm"};
constexpr const WCHAR* kNameSuffix = u".tmp";
constexpr size_t kAffixChars = 3;
constexpr size_t kSuffixChars = 4;

using Text = std::u16string;

// The absolute form of a path; empty when it cannot be had.
Text local_FullPath(const WCHAR* path) {
  WCHAR first[MAX_PATH];
  DWORD n = GetFullPathNameW(path, MAX_PATH, first, nullptr);
  if (n == 0) return {};
  if (n < MAX_PATH) return Text(first, n);
  Text bigger(n, u'\0');
  DWORD again = GetFullPathNameW(path, n, bigger.data(), nullptr);
  if (again == 0 || again >= n) return {};
  bigger.resize(again);
  return bigger;
}

// A directory without its trailing "\", made absolute; empty on failure.
Text local_Directory(Text directory) {
  if (directory.empty()) return {};
  Text full = local_FullPath(directory.c_str());
  while (!full.empty() && full.back() == u'\\') full.pop_back();
  return full;
}

template <typename Getter>
Text local_DirectoryOf(Getter getter) {
  WCHAR buffer[MAX_PATH];
  DWORD n = getter(buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return local_Directory(Text(buffer, n));
}

bool local_SameText(const Text& a, const Text& b) {
  return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// VTF*.tmp or ddm*.tmp, any case, and nothing that could name another
// stream or a pattern.
bool local_NameAccepted(const Text& name) {
  if (name.size() < kAffixChars + kSuffixChars) return false;
  for (WCHAR c : name) {
    if (c == u':' || c == u'*' || c == u'?' || c < 0x20) return false;
  }
  bool prefix = false;
  for (const WCHAR* p : kNamePrefixes) prefix = prefix || _wcsnicmp(name.c_str(), p, kAffixChars) == 0;
  return prefix && _wcsicmp(name.c_str() + name.size() - kSuffixChars, kNameSuffix) == 0;
}

// The file may be used: a regular file, not reached through a link, with
// one name only, and not over the size limit.
bool local_FileUsable(HANDLE file, DWORD* size) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if ((info.dwFileAttributes & kNotPlain) != 0) return false;
  // A second name would let an accepted name reach a file kept elsewhere.
  if (info.nNumberOfLinks != 1) return false;
  if (info.nFileSizeHigh != 0 || info.nFileSizeLow > NDEV_SIDE_FILE_MAX_BYTES) return false;
  *size = info.nFileSizeLow;
  return true;
}

struct LocalFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~LocalFile() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// Opens an accepted, existing file without following a link at its name.
bool local_Open(const WCHAR* path, DWORD access, LocalFile* file, DWORD* size) {
  if (!ndev_IsSideDataPathAccepted(path)) return false;
  file->handle = CreateFileW(path, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file->handle == INVALID_HANDLE_VALUE) return false;
  return local_FileUsable(file->handle, size);
}

}  // namespace

// ndev_IsSideDataPathAccepted: the path names an accepted side-data file.
// path: null or empty gives 0. Returns 1 or 0.
BOOL ndev_IsSideDataPathAccepted(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return FALSE;
  const Text full = local_FullPath(path);
  const size_t slash = full.rfind(u'\\');
  if (full.empty() || slash == Text::npos) return FALSE;
  if (local_SameText(full, kFixedPath)) return TRUE;
  if (!local_NameAccepted(full.substr(slash + 1))) return FALSE;
  const Text directory = full.substr(0, slash);
  const Text places[] = {
      local_DirectoryOf([](WCHAR* b, DWORD n) { return GetTempPathW(n, b); }),
      local_DirectoryOf([](WCHAR* b, DWORD n) { return static_cast<DWORD>(GetWindowsDirectoryW(b, n)); }),
      local_DirectoryOf([](WCHAR* b, DWORD n) { return static_cast<DWORD>(GetSystemDirectoryW(b, n)); }),
      local_DirectoryOf([](WCHAR* b, DWORD n) { return GetCurrentDirectoryW(n, b); }),
  };
  for (const Text& place : places) {
    if (!place.empty() && local_SameText(directory, place)) return TRUE;
  }
  return FALSE;
}

// ndev_ReadSideDataFile: the whole content of an accepted side-data file.
// path, bytes, size: required. Returns 1 with a new block, or 0.
BOOL ndev_ReadSideDataFile(const WCHAR* path, BYTE** bytes, DWORD* size) {
  if (bytes == nullptr || size == nullptr) return FALSE;
  *bytes = nullptr;
  *size = 0;
  LocalFile file;
  DWORD total = 0;
  if (!local_Open(path, GENERIC_READ, &file, &total) || total == 0) return FALSE;
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (buffer == nullptr) return FALSE;
  DWORD done = 0;
  while (done < total) {
    DWORD got = 0;
    if (!ReadFile(file.handle, buffer + done, total - done, &got, nullptr) || got == 0) break;
    done += got;
  }
  if (done != total) {
    GlobalFree(buffer);
    return FALSE;
  }
  *bytes = buffer;
  *size = total;
  return TRUE;
}

// ndev_WriteSideDataFile: replaces the content of an accepted side-data file.
// path: required; bytes: size bytes (null only with size 0). Returns 1 or 0.
BOOL ndev_WriteSideDataFile(const WCHAR* path, const BYTE* bytes, DWORD size) {
  if ((bytes == nullptr && size != 0) || size > NDEV_SIDE_FILE_MAX_BYTES) return FALSE;
  LocalFile file;
  DWORD existing = 0;
  if (!local_Open(path, GENERIC_WRITE, &file, &existing)) return FALSE;
  // Cut only now: every check above has passed on this very handle.
  if (SetFilePointer(file.handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(file.handle)) {
    return FALSE;
  }
  DWORD done = 0;
  while (done < size) {
    DWORD wrote = 0;
    if (!WriteFile(file.handle, bytes + done, size - done, &wrote, nullptr) || wrote == 0) return FALSE;
    done += wrote;
  }
  return TRUE;
}

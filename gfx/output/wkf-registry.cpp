// The registry list of work files: every work file is listed under
// HKEY_LOCAL_MACHINE while it exists, so that the next job can delete the
// files a crashed job left behind.
#include <string>
#include <string_view>

#include "wkf.h"

namespace {

WCHAR local_root[MAX_PATH] = u"Software\\Velmora Tesk\\VT QRN Printer Driver\\";

// Longest key name, with its NUL.
constexpr DWORD kNameChars = PLAT_REG_MAX_KEY_NAME + 1;

// root + "TempFile" (no trailing separator).
std::u16string local_ListKey() {
  std::u16string key(local_root);
  if (!key.empty() && key.back() != u'\\') key.push_back(u'\\');
  key += WKF_LIST_KEY;
  key.pop_back();
  return key;
}

// The list entry of a file: its path with every "\" made "/".
std::u16string local_EntryName(std::u16string_view path) {
  std::u16string name(path);
  for (auto& c : name) {
    if (c == u'\\') c = u'/';
  }
  return name;
}

bool local_RemoveEntry(HKEY list, const WCHAR* name) { return RegDeleteKeyW(list, name) == ERROR_SUCCESS; }

}  // namespace

// wkf_SetRegistryRoot: replaces the registry root of the temporary-file
// list (cut at MAX_PATH - 1 characters).
// root (null: -1). Returns 0 / -1.
int wkf_SetRegistryRoot(const WCHAR* root) {
  if (!root) return -1;
  size_t n = 0;
  for (; n + 1 < MAX_PATH && root[n]; ++n) local_root[n] = root[n];
  local_root[n] = 0;
  return 0;
}

// wkf_GetRegistryRoot: the registry root of the temporary-file list.
// No arguments. Returns the root text.
const WCHAR* wkf_GetRegistryRoot(void) { return local_root; }

// wkf_AddTempFileEntry: lists a work file, its creation time as the key's default value.
// path (null or empty: -1). Returns 0 / -1.
int wkf_AddTempFileEntry(const WCHAR* path) {
  if (!path || !path[0]) return -1;
  std::u16string key = local_ListKey() + u"\\" + local_EntryName(path);
  HKEY entry = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &entry) != ERROR_SUCCESS) return -1;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  WCHAR stamp[64];
  wsprintfW(stamp, u"[%04d,%02d/%02d,%02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
            now.wSecond);
  DWORD bytes = static_cast<DWORD>((std::u16string_view(stamp).size() + 1) * sizeof(WCHAR));
  LSTATUS status = RegSetValueExW(entry, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp), bytes);
  RegCloseKey(entry);
  return status == ERROR_SUCCESS ? 0 : -1;
}

// wkf_RemoveTempFileEntry: removes a work file from the list.
// path (null or empty: -1). Returns 0 / -1.
int wkf_RemoveTempFileEntry(const WCHAR* path) {
  if (!path || !path[0]) return -1;
  std::u16string key = local_ListKey() + u"\\" + local_EntryName(path);
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS ? 0 : -1;
}

// wkf_DeleteStaleFiles: deletes the listed work files that no job holds
// open and empties the list of every entry it no longer needs. Only names
// that this module makes are deleted; other entries are dropped unused.
// No arguments. Returns 0, -1 when the list is missing or cannot be walked.
int wkf_DeleteStaleFiles(void) {
  std::u16string key = local_ListKey();
  HKEY list = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &list) != ERROR_SUCCESS) return -1;
  int result = 0;
  DWORD index = 0;
  for (;;) {
    WCHAR name[kNameChars];
    DWORD chars = kNameChars;
    LSTATUS status = RegEnumKeyExW(list, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      result = -1;
      break;
    }
    std::u16string path(name, chars);
    for (auto& c : path) {
      if (c == u'/') c = u'\\';
    }
    bool remove = true;
    if (wkf_IsOwnTempName(path.c_str())) {
      // A file that another job holds open cannot be opened: only its entry goes.
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        remove = DeleteFileW(path.c_str()) != FALSE;
      }
    }
    if (!remove) {
      ++index;
      continue;
    }
    if (!local_RemoveEntry(list, name)) {
      result = -1;
      break;
    }
    index = 0;
  }
  RegCloseKey(list);
  return result;
}

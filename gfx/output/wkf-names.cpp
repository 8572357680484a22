// Names of work files: where a new one is made, and whether a listed path
// is one of ours.
#include <array>
#include <string>
#include <string_view>

#include "wkf.h"

namespace {

// The folders tried for a work file, in order. Each returns the length
// without NUL (0 on failure), the folder getters' convention.
DWORD local_TempFolder(WCHAR* buffer, DWORD chars) { return GetTempPathW(chars, buffer); }
DWORD local_WindowsFolder(WCHAR* buffer, DWORD chars) { return GetWindowsDirectoryW(buffer, chars); }
DWORD local_SystemFolder(WCHAR* buffer, DWORD chars) { return GetSystemDirectoryW(buffer, chars); }
DWORD local_CurrentFolder(WCHAR* buffer, DWORD chars) { return GetCurrentDirectoryW(chars, buffer); }

using FolderGetter = DWORD (*)(WCHAR*, DWORD);
constexpr std::array<FolderGetter, 4> kFolders = {local_TempFolder, local_WindowsFolder, local_SystemFolder,
                                                  local_CurrentFolder};

WCHAR local_Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

bool local_SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (local_Lower(a[i]) != local_Lower(b[i])) return false;
  }
  return true;
}

bool local_IsHex(WCHAR c) {
  c = local_Lower(c);
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// "VTP" + 1 to 4 hex digits + ".tmp", any case.
bool local_IsTempLeaf(std::u16string_view leaf) {
  constexpr std::u16string_view kTail = u".tmp";
  std::u16string_view prefix = WKF_TEMP_PREFIX;
  if (leaf.size() < prefix.size() + 1 + kTail.size()) return false;
  if (!local_SameText(leaf.substr(0, prefix.size()), prefix)) return false;
  if (!local_SameText(leaf.substr(leaf.size() - kTail.size()), kTail)) return false;
  std::u16string_view digits = leaf.substr(prefix.size(), leaf.size() - prefix.size() - kTail.size());
  if (digits.empty() || digits.size() > 4) return false;
  for (WCHAR c : digits) {
    if (!local_IsHex(c)) return false;
  }
  return true;
}

// Whether any part between separators is "." or "..".
bool local_HasDotPart(std::u16string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view part = path.substr(start, end - start);
    if (part == u"." || part == u"..") return true;
    start = end + 1;
  }
  return false;
}

std::u16string_view local_TrimSeparator(std::u16string_view folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
  return folder;
}

}  // namespace

// spf_MakeTempFileName: makes a new empty temporary file named "VTP..."
// in the first of the temporary, Windows, system and current folders that
// works; "c:\vtqrn.tmp" when none does.
// name (MAX_PATH characters; null: 0). Returns 1 / 0.
int spf_MakeTempFileName(WCHAR* name) {
  if (!name) return 0;
  for (FolderGetter getter : kFolders) {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = getter(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    if (GetTempFileNameW(folder, WKF_TEMP_PREFIX, 0, name) != 0) return 1;
  }
  std::u16string_view last = WKF_LAST_RESORT_NAME;
  last.copy(name, last.size());
  name[last.size()] = 0;
  return 1;
}

// wkf_IsOwnTempName: whether the path is a work-file name this module makes.
// path (null: FALSE). Returns TRUE / FALSE.
BOOL wkf_IsOwnTempName(const WCHAR* path) {
  if (!path) return FALSE;
  std::u16string_view full = path;
  if (full.empty() || local_HasDotPart(full)) return FALSE;
  if (local_SameText(full, WKF_LAST_RESORT_NAME)) return TRUE;
  size_t cut = full.find_last_of(u"\\/");
  if (cut == std::u16string_view::npos) return FALSE;
  if (!local_IsTempLeaf(full.substr(cut + 1))) return FALSE;
  std::u16string_view parent = local_TrimSeparator(full.substr(0, cut + 1));
  for (FolderGetter getter : kFolders) {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = getter(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    std::u16string_view candidate = local_TrimSeparator(std::u16string_view(folder, n));
    if (!candidate.empty() && local_SameText(parent, candidate)) return TRUE;
  }
  return FALSE;
}

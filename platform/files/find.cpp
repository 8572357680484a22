// Folder search: FindFirstFileW / FindNextFileW over a snapshot of the
// folder taken at the first call, in the order the system's file system
// gives (names compared in upper case), with "." and ".." first.

// 64-bit file offsets on 32-bit hosts too.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files-private.h"
#include "platform/handles.h"

namespace {

// Searches one host folder against a wildcard mask and hands the hits out one call at a time.
// FindFirstFileW splits the pattern into folder and mask, maps the folder to its host path, reads
// it whole, filters, sorts, and returns the first entry with a handle that owns the remaining
// state. FindNextFileW then only steps an index through those stored entries, so files made or
// removed later do not show up in a running search. FindClose gives the handle back.
struct FindState {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

void local_FreeFind(void* object) { delete static_cast<FindState*>(object); }

// Tries the mask as written first and only then the forms that stand for a name without extension,
// so a dot in the mask is literal wherever the name has one.
bool local_Match(std::u16string_view pattern, std::u16string_view name) {
  // "*.*" is every name, and "name.*" also names "name" (no extension).
  if (pattern == u"*.*") return true;
  if (files_WildMatch(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      name.find(u'.') == std::u16string_view::npos) {
    return files_WildMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  // A final dot asks for names without extension: "*." takes "makefile" through the mask "*", but
  // not "a.txt", which has a dot.
  if (!pattern.empty() && pattern.back() == u'.' && name.find(u'.') == std::u16string_view::npos) {
    return files_WildMatch(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

std::u16string local_Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = kern_WUpper(c);
  return out;
}

}  // namespace

// Walks both texts once and keeps a single point to fall back to, the latest '*'. For "a*c" on
// "abcbc" the star first covers "b", the "c" at index 2 leaves "bc" unmatched, so the star is
// widened until the last "c" ends both texts.
bool files_WildMatch(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || kern_WUpper(pattern[p]) == kern_WUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      // Lets the star swallow one more character and retries what follows it. Earlier stars need
      // no retry, because the latest one can absorb whatever they would have.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Leftover pattern must be stars alone: "ab*" matches "ab", "ab?" does not.
  return p == pattern.size();
}

PLATAPI HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string text(kern_WView(pattern));
  size_t cut = text.find_last_of(u"\\/");
  std::u16string folder, mask;
  if (cut == std::u16string::npos) {
    // "c:*.txt" has no separator; its folder is "c:", which files_FullPath resolves against the
    // current directory when that is on the same drive.
    if (text.size() >= 2 && text[1] == u':') {
      folder = text.substr(0, 2);
      mask = text.substr(2);
    } else {
      folder = u".";
      mask = text;
    }
  } else {
    folder = text.substr(0, cut + 1);
    mask = text.substr(cut + 1);
  }
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string fullFolder;
  std::string host;
  DWORD error = 0;
  if (!files_FullPath(folder, &fullFolder, &error) || !files_ToHost(fullFolder, &host, &error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(host.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A full path of three characters is a root such as "c:\", which lists no "." or "..".
  const bool driveRoot = fullFolder.size() == 3;
  auto* state = new FindState;
  while (struct dirent* item = readdir(dir)) {
    std::string entryName = item->d_name;
    if (driveRoot && (entryName == "." || entryName == "..")) continue;
    std::u16string name = kern_Utf8ToUtf16(entryName);
    // cFileName has room for MAX_PATH units with the NUL, so a longer name is left out rather than
    // cut to one that opens nothing.
    if (name.size() >= MAX_PATH || !local_Match(mask, name)) continue;
    std::string entryHost = host + "/" + entryName;
    struct stat linkInfo, info;
    if (lstat(entryHost.c_str(), &linkInfo) != 0) continue;
    bool isLink = S_ISLNK(linkInfo.st_mode);
    // Size and attributes come from a link's target; a link whose target is missing falls back to
    // its own record and still gets listed.
    if (stat(entryHost.c_str(), &info) != 0) info = linkInfo;
    WIN32_FIND_DATAW found{};
    found.dwFileAttributes = files_Attributes(entryHost, info, isLink);
    files_Times(-1, entryHost, false, &found.ftCreationTime, &found.ftLastAccessTime, &found.ftLastWriteTime);
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    found.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found.nFileSizeLow = static_cast<DWORD>(size);
    kern_WCopyOut(name, found.cFileName, MAX_PATH);
    state->entries.push_back(found);
  }
  closedir(dir);
  // readdir gives no useful order, hence the sort. The dot test comes before the name test, as
  // names starting with "!" would otherwise precede ".".
  std::sort(state->entries.begin(), state->entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    std::u16string_view na = kern_WView(a.cFileName), nb = kern_WView(b.cFileName);
    bool dotsA = na == u"." || na == u"..", dotsB = nb == u"." || nb == u"..";
    if (dotsA != dotsB) return dotsA;
    return local_Upper(na) < local_Upper(nb);
  });
  if (state->entries.empty()) {
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = state->entries[0];
  state->next = 1;
  // From here the handle owns the state and local_FreeFind is its destructor; only when no handle
  // was made is the state deleted here.
  HANDLE handle = plat_HandleAlloc(PLAT_HK_FIND, state, local_FreeFind);
  if (!handle) {
    delete state;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

PLATAPI BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto* state = static_cast<FindState*>(plat_HandleGet(find, PLAT_HK_FIND));
  if (!state || !data) {
    SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The index stays put at the end, so further calls keep answering ERROR_NO_MORE_FILES.
  if (state->next >= state->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = state->entries[state->next++];
  return TRUE;
}

PLATAPI BOOL FindClose(HANDLE find) { return plat_HandleFree(find, PLAT_HK_FIND); }

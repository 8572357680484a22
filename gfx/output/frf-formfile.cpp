// The form-registration file: a copy of the commands replayed for a form
// registration, written next to the spooler output into a folder the
// settings name. Only a plain file name inside the allowed base folder is
// accepted, so a devmode cannot point the copy anywhere on the machine.
#include <cstring>
#include <string>
#include <string_view>

#include "common/convert.h"
#include "ost.h"
#include "wkf.h"

namespace {

constexpr WCHAR kYen = u'\u00A5';
constexpr int kTextChars = 256;  // 255 characters and the NUL
constexpr std::u16string_view kFormExtension = u".kfd";
// Longest folder and name texts the devmode holds.
constexpr size_t kFolderChars = 128;
constexpr size_t kNameChars = 9;

FrfFolderHook local_folderHook = nullptr;

bool local_IsSeparator(WCHAR c) { return c == u'\\' || c == u'/' || c == kYen; }

WCHAR local_Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// A devmode text, cut at its field's length.
std::u16string local_Text(LONG_PTR value, size_t maxChars) {
  if (value == -1 || value == 0) return {};
  const auto* text = reinterpret_cast<const WCHAR*>(value);
  size_t n = 0;
  while (n < maxChars && text[n]) ++n;
  return std::u16string(text, n);
}

// Every separator made "\" and any trailing ones dropped.
std::u16string local_Normal(std::u16string_view path) {
  std::u16string out(path);
  for (auto& c : out) {
    if (local_IsSeparator(c)) c = u'\\';
  }
  while (out.size() > 1 && out.back() == u'\\') out.pop_back();
  return out;
}

bool local_HasDotPart(std::u16string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !local_IsSeparator(path[end])) ++end;
    std::u16string_view part = path.substr(start, end - start);
    if (part == u"." || part == u"..") return true;
    start = end + 1;
  }
  return false;
}

// A drive path "X:\..." or a network path "\\server\share...".
bool local_IsAbsolute(std::u16string_view path) {
  if (path.size() >= 3 && path[1] == u':' && local_IsSeparator(path[2])) {
    WCHAR d = local_Lower(path[0]);
    return d >= u'a' && d <= u'z';
  }
  return path.size() >= 5 && local_IsSeparator(path[0]) && local_IsSeparator(path[1]) &&
         !local_IsSeparator(path[2]);
}

bool local_IsPlainName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (WCHAR c : name) {
    if (local_IsSeparator(c) || c == u':') return false;
  }
  return true;
}

// Whether folder is base or lies below it (both normalised, case-insensitive).
bool local_IsInside(std::u16string_view folder, std::u16string_view base) {
  if (base.empty() || folder.size() < base.size()) return false;
  for (size_t i = 0; i < base.size(); ++i) {
    if (local_Lower(folder[i]) != local_Lower(base[i])) return false;
  }
  return folder.size() == base.size() || base.back() == u'\\' || folder[base.size()] == u'\\';
}

// The folder form files may go into: the "FormFolder" value under the
// registry root, else the model's default for the folder setting.
std::u16string local_BaseFolder(PdevContext* context) {
  WCHAR value[MAX_PATH] = {};
  DWORD bytes = sizeof(value);
  DWORD type = 0;
  std::u16string root(wkf_GetRegistryRoot());
  while (!root.empty() && root.back() == u'\\') root.pop_back();
  if (RegGetValueW(HKEY_LOCAL_MACHINE, root.c_str(), FRF_BASE_VALUE, RRF_RT_REG_SZ, &type, value, &bytes) ==
          ERROR_SUCCESS &&
      value[0]) {
    return std::u16string(value);
  }
  void* fallback = nullptr;
  WORD valueType = 0;
  std::u16string base;
  if (context->mainFile &&
      ddd_GetDefaultValue(context->mainFile, context->linkedFile, FRF_FOLDER_ID, &fallback, &valueType) == DDD_OK &&
      fallback) {
    const auto* text = static_cast<const WCHAR*>(fallback);
    size_t n = 0;
    while (n < MAX_PATH && text[n]) ++n;
    base.assign(text, n);
  }
  if (fallback) ddd_FreeMemory(fallback);
  return base;
}

bool local_FolderAllowed(PdevContext* context, std::u16string_view folder) {
  if (!local_IsAbsolute(folder) || local_HasDotPart(folder)) return false;
  std::u16string base = local_BaseFolder(context);
  if (!local_IsAbsolute(base) || local_HasDotPart(base)) return false;
  return local_IsInside(local_Normal(folder), local_Normal(base));
}

// The box of a folder that cannot be used: OK -1 (go on without the file), else -2.
int local_FolderErrorBox(HMODULE owner) {
  WCHAR text[kTextChars] = {};
  if (owner) LoadStringW(owner, FRF_STRING_FOLDER_ERROR, text, kTextChars);
  int answer = MessageBoxW(GetActiveWindow(), text, u"警告", MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND);
  return answer == IDOK ? -1 : -2;
}

}  // namespace

// frf_SetFolderHookForTests: a hook asked before every folder is made; when
// it answers TRUE the folder counts as made without asking the system. Null: none.
void frf_SetFolderHookForTests(FrfFolderHook hook) { local_folderHook = hook; }

// frf_MakeFolder: makes one folder; a failure asks whether the job goes on.
// owner (module of the box text; null: empty text), path (null: -1 through the box). Returns 0, -1 (OK) or
// -2 (Cancel).
int frf_MakeFolder(HMODULE owner, const WCHAR* path) {
  if (path && local_folderHook && local_folderHook(path)) return 0;
  if (path && (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)) return 0;
  return local_FolderErrorBox(owner);
}

// frf_CreateFolders: makes every folder of a path that is missing.
// path (null or empty: 0), owner (module of the box text). Returns 0, -1 or -2 as frf_MakeFolder.
int frf_CreateFolders(const WCHAR* path, HMODULE owner) {
  if (!path || !path[0]) return 0;
  size_t length = std::u16string_view(path).size();
  HGLOBAL block = GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR));
  if (!block) return frf_MakeFolder(owner, path);
  auto* copy = static_cast<WCHAR*>(GlobalLock(block));
  if (!copy) {
    GlobalFree(block);
    return frf_MakeFolder(owner, path);
  }
  // Every separator becomes "\", the one the system's folder calls know.
  for (size_t i = 0; i < length; ++i) copy[i] = local_IsSeparator(path[i]) ? u'\\' : path[i];
  copy[length] = 0;
  size_t i = 0;
  bool makeWhole = true;
  if (length >= 2 && copy[0] == u'\\' && copy[1] == u'\\') {
    // Network path: the server and share levels exist or not; folders start below them.
    i = 2;
    for (int level = 0; level < 2; ++level) {
      while (i < length && copy[i] != u'\\') ++i;
      if (i < length) ++i;
    }
    if (i >= length) makeWhole = false;
  } else if (length >= 2 && copy[1] == u':') {
    i = 2;
    if (i < length && copy[i] == u'\\') ++i;
  }
  int result = 0;
  for (; i < length && result == 0; ++i) {
    if (copy[i] != u'\\') continue;
    copy[i] = 0;
    result = frf_MakeFolder(owner, copy);
    copy[i] = u'\\';
  }
  if (result == 0 && makeWhole && copy[length - 1] != u'\\') result = frf_MakeFolder(owner, copy);
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

// frf_OpenFormFile: makes the form file's folder and opens the file next
// to the spooler output (mode 4).
// context (null or no stream: -1). Returns 0 (also without a file), -1 when the user cancelled.
int frf_OpenFormFile(PdevContext* context) {
  if (!context || !context->output) return -1;
  OutputStream* stream = context->output;
  DriverDevmode* devmode = pdev_Devmode(context);
  std::u16string folder = local_Text(dm_GetEffectiveValue(devmode, context->printerData, FRF_FOLDER_ID), kFolderChars);
  std::u16string name = local_Text(dm_GetEffectiveValue(devmode, context->printerData, FRF_NAME_ID), kNameChars);
  if (!local_IsPlainName(name) || !local_FolderAllowed(context, folder)) {
    return local_FolderErrorBox(stream->module) == -1 ? 0 : -1;
  }
  int made = frf_CreateFolders(folder.c_str(), stream->module);
  if (made == -2) return -1;
  if (made != 0) return 0;
  std::u16string path = folder;
  if (!local_IsSeparator(path.back())) path.push_back(u'\\');
  WCHAR shortPath[MAX_PATH] = {};
  DWORD n = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
  if (n > 0 && n < MAX_PATH) path.assign(shortPath, n);
  path += name;
  path += kFormExtension;
  if (path.size() >= MAX_PATH) return 0;
  stream->fileMessage = FRF_STRING_WRITE_ERROR;
  ost_AddOutputFile(stream, path.c_str());
  return 0;
}

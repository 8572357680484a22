// The per-user list of fax temporary files: each entry names a file and
// the top-level window (with its instance) that owns it, so that files
// left behind by closed windows are removed once they are a week old.
#include <cstring>
#include <list>
#include <mutex>
#include <span>
#include <string>

#include "common/fax.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

// Before a database names it, the key follows the per-user text of the
// driver's databases, so every reading builds the same key.
constexpr char16_t kDefaultKey[] = u"Software\\Orim\\Orim Printer Driver Data\\TempFile";
constexpr char16_t kLegacyKey[] = u"Software\\Velmora Tesk\\VT QRN Printer Driver\\RelayFax\\TempFile";
constexpr char16_t kValueStem[] = u"RFaxInfo_";
constexpr size_t kStemChars = 9;
constexpr DWORD kPathBytes = 520;
constexpr DWORD kWindowAt = 528;
constexpr DWORD kInstanceAt = 536;

// The key is set at the start of each document, which may come on several
// threads at once. Every key ever set is kept (a process sees a few), so a
// text handed out stays valid; the current one is chosen under the lock.
std::mutex g_keyLock;
std::list<std::u16string> g_keys;
const std::u16string* g_key = nullptr;

const WCHAR* local_Key() {
  std::lock_guard<std::mutex> guard(g_keyLock);
  return g_key ? g_key->c_str() : kDefaultKey;
}

void local_SetKey(const std::u16string& key) {
  std::lock_guard<std::mutex> guard(g_keyLock);
  for (const std::u16string& known : g_keys) {
    if (known == key) {
      g_key = &known;
      return;
    }
  }
  g_keys.push_back(key);
  g_key = &g_keys.back();
}

struct TempEntry {
  WCHAR path[261];
  uint64_t window;
  uint64_t instance;
};

uint64_t local_U64(std::span<const BYTE> bytes, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[at + i];
  return v;
}

void local_PutU64(std::span<BYTE> bytes, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
}

bool local_Parse(const BYTE* data, DWORD size, TempEntry* out) {
  if (size < FAX_TEMPFILE_VALUE_BYTES) return false;
  std::span<const BYTE> bytes(data, FAX_TEMPFILE_VALUE_BYTES);
  size_t n = 0;
  for (; n < kPathBytes / 2; ++n) {
    WCHAR c = static_cast<WCHAR>(bytes[2 * n] | (bytes[2 * n + 1] << 8));
    if (!c) break;
    out->path[n] = c;
  }
  out->path[n] = 0;
  out->window = local_U64(bytes, kWindowAt);
  out->instance = local_U64(bytes, kInstanceAt);
  return true;
}

bool local_IsEntryName(const WCHAR* name) { return plat_wcsncmp(name, kValueStem, kStemChars) == 0; }

// Walks the values of key; visit answers true to restart from the first.
template <typename Visit>
void local_Walk(HKEY key, Visit visit) {
  for (DWORD index = 0;;) {
    WCHAR name[256];
    DWORD nameChars = 256;
    BYTE data[FAX_TEMPFILE_VALUE_BYTES + 8];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    LSTATUS s = RegEnumValueW(key, index, name, &nameChars, nullptr, &type, data, &dataSize);
    if (s == ERROR_NO_MORE_ITEMS) return;
    if (s != ERROR_SUCCESS) {
      ++index;
      continue;
    }
    if (visit(name, data, dataSize)) index = 0;
    else ++index;
  }
}

bool local_WindowLives(const TempEntry& entry) {
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(entry.window));
  if (!window || !IsWindow(window)) return false;
  return static_cast<uint64_t>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) == entry.instance;
}

void local_Clean(const WCHAR* keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  local_Walk(key, [&](const WCHAR* name, const BYTE* data, DWORD size) {
    if (!local_IsEntryName(name)) return false;
    TempEntry entry{};
    if (!local_Parse(data, size, &entry)) return false;
    HANDLE file = CreateFileW(entry.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    bool exists = file != INVALID_HANDLE_VALUE;
    if (exists) {
      CloseHandle(file);
      if (local_WindowLives(entry) || !cmn_IsFileOlderThan(entry.path, FAX_TEMPFILE_MAX_AGE)) return false;
    }
    bool deleted = RegDeleteValueW(key, name) == ERROR_SUCCESS;
    if (exists) DeleteFileW(entry.path);
    return deleted;
  });
  RegCloseKey(key);
}

}  // namespace

// fax_SetTempFileKey: the list's key from text 33 of the database.
// main null or without the text: the default key.
void fax_SetTempFileKey(DddFile* main) {
  WCHAR* text = nullptr;
  const std::u16string key = main && ddd_GetNamedText(main, 1, &text) == DDD_OK && text && text[0]
                                 ? std::u16string(text) + u"TempFile"
                                 : std::u16string(kDefaultKey);
  ddd_FreeMemory(text);
  local_SetKey(key);
}

// fax_GetTempFileKey: the current key of the list (HKCU).
// Never null.
const WCHAR* fax_GetTempFileKey(void) { return local_Key(); }

// fax_LegacyTempFileKey: the older key that cleanup also walks.
// Never null.
const WCHAR* fax_LegacyTempFileKey(void) { return kLegacyKey; }

// fax_RegisterTempFile: lists path with its window and instance.
// Returns 1 when listed (or already listed), 0 for a bad path or registry.
BOOL fax_RegisterTempFile(const WCHAR* path, HWND window, HINSTANCE instance) {
  if (!path || !path[0] || plat_wcslen(path) >= kPathBytes / 2) return FALSE;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, local_Key(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  uint64_t w = reinterpret_cast<uintptr_t>(window);
  uint64_t h = reinterpret_cast<uintptr_t>(instance);
  bool present = false;
  local_Walk(key, [&](const WCHAR* name, const BYTE* data, DWORD size) {
    TempEntry entry{};
    if (local_IsEntryName(name) && local_Parse(data, size, &entry) && plat_wcsicmp(entry.path, path) == 0 &&
        entry.window == w && entry.instance == h)
      present = true;
    return false;
  });
  BOOL ok = present;
  for (unsigned long n = 1; !present && n < 100000; ++n) {
    WCHAR name[32];
    plat_snwprintf(name, 32, u"%s%lu", kValueStem, n);
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) continue;
    BYTE value[FAX_TEMPFILE_VALUE_BYTES] = {};
    std::span<BYTE> bytes(value);
    for (size_t i = 0; path[i]; ++i) {
      bytes[2 * i] = static_cast<BYTE>(path[i]);
      bytes[2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
    local_PutU64(bytes, kWindowAt, w);
    local_PutU64(bytes, kInstanceAt, h);
    ok = RegSetValueExW(key, name, 0, REG_BINARY, value, sizeof value) == ERROR_SUCCESS;
    break;
  }
  RegCloseKey(key);
  return ok;
}

// fax_CleanupTempFiles: removes stale entries and their files.
// The legacy key is walked first.
void fax_CleanupTempFiles(void) {
  local_Clean(kLegacyKey);
  local_Clean(local_Key());
}

// fax_OnDocumentProperties: cleanup, then lists path for the top-level
// window of window. Null window or path: cleanup only.
void fax_OnDocumentProperties(HWND window, const WCHAR* path) {
  fax_CleanupTempFiles();
  if (!window || !path) return;
  HWND top = GetAncestor(window, GA_ROOT);
  if (!top) return;
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
  fax_RegisterTempFile(path, top, instance);
}

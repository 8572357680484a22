// The clean-up of the per-user list of temporary files when a sheet opens.
// Every OK leaves a side-data file listed for a week, so the list grows to
// hundreds of entries, and the walk opens and dates every listed file. A
// walk removes only entries whose file is gone, or whose file is a week old
// (and whose window went); after a walk the process keeps what would make
// the next one do anything: the two keys' write times, the write times of
// the folders holding the listed files, and when the first listed file
// turns a week old. While all of that holds, a walk would remove nothing and
// the open skips it; any change to a key or a folder (by any process), or
// that week's end, brings the next walk. The spooler loads this module for
// each of its calls, so what is kept lives in the process's environment.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "common/fax.h"
#include "common/units.h"
#include "ui.h"

namespace {

constexpr char16_t kValueStem[] = u"RFaxInfo_";
constexpr size_t kStemChars = 9;
constexpr size_t kPathChars = 260;
constexpr ULONGLONG kTicksPerSecond = 10000000ull;
// A time stamp taken this close to its change may not show the next one
// (the file system's clock runs in ticks); whole seconds need two.
constexpr ULONGLONG kFineMargin = kTicksPerSecond / 20;
constexpr ULONGLONG kCoarseMargin = CMN_STAMP_SETTLE_SECONDS * kTicksPerSecond;

struct Written {
  std::u16string name;
  bool present = false;
  ULONGLONG ticks = 0;
  bool operator==(const Written&) const = default;
};

struct KeptListing {
  bool valid = false;
  std::string root;  // the machine the listing is of
  Written keys[2];
  std::vector<Written> folders;
  ULONGLONG firstDue = 0;  // when the first listed file turns a week old
};

// The variable of the process's environment that holds the kept listing.
constexpr char16_t kKeptVariable[] = u"PRNDRV_TEMPFILE_WALK";
constexpr char16_t kSeparator = u'\x1F';

std::mutex g_lock;

ULONGLONG local_Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ULONGLONG local_Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return local_Ticks(now);
}

// Whether a later change is sure to give another stamp than ticks.
bool local_Settled(ULONGLONG ticks, ULONGLONG now) {
  const ULONGLONG margin = ticks % kTicksPerSecond == 0 ? kCoarseMargin : kFineMargin;
  return now > ticks && now - ticks >= margin;
}

Written local_KeyWritten(const WCHAR* name) {
  Written out{name};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  FILETIME written{};
  out.present = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, &written) == ERROR_SUCCESS;
  out.ticks = local_Ticks(written);
  RegCloseKey(key);
  return out;
}

Written local_FileWritten(const std::u16string& path) {
  Written out{path};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  out.present = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE;
  if (out.present) out.ticks = local_Ticks(data.ftLastWriteTime);
  return out;
}

// Adds the listed files of key to listing; false when one is gone.
bool local_ListFiles(const WCHAR* name, KeptListing* listing) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
  bool whole = true;
  for (DWORD index = 0; whole; ++index) {
    WCHAR valueName[256];
    DWORD nameChars = 256;
    BYTE data[FAX_TEMPFILE_VALUE_BYTES + 8];
    DWORD size = sizeof data;
    const LSTATUS status = RegEnumValueW(key, index, valueName, &nameChars, nullptr, nullptr, data, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // What the walk cannot read or does not own it leaves alone.
    if (status != ERROR_SUCCESS || size < FAX_TEMPFILE_VALUE_BYTES ||
        plat_wcsncmp(valueName, kValueStem, kStemChars) != 0)
      continue;
    std::u16string path;
    for (size_t i = 0; i < kPathChars; ++i) {
      const char16_t c = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
      if (c == 0) break;
      path.push_back(c);
    }
    const Written file = local_FileWritten(path);
    if (!file.present) {
      whole = false;
      break;
    }
    const ULONGLONG due = file.ticks + FAX_TEMPFILE_MAX_AGE * kTicksPerSecond;
    if (listing->firstDue == 0 || due < listing->firstDue) listing->firstDue = due;
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
    if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
    bool known = false;
    for (const Written& f : listing->folders) known = known || plat_wcsicmp(f.name.c_str(), folder.c_str()) == 0;
    if (!known) listing->folders.push_back(local_FileWritten(folder));
  }
  RegCloseKey(key);
  return whole;
}

// What a walk just left, or an invalid listing when it cannot be trusted.
KeptListing local_Take(const WCHAR* legacy, const WCHAR* current) {
  KeptListing listing;
  const ULONGLONG now = local_Now();
  listing.keys[0] = local_KeyWritten(legacy);
  listing.keys[1] = local_KeyWritten(current);
  if (!local_ListFiles(legacy, &listing) || !local_ListFiles(current, &listing)) return KeptListing{};
  for (const Written& key : listing.keys)
    if (key.present && !local_Settled(key.ticks, now)) return KeptListing{};
  for (const Written& folder : listing.folders)
    if (!folder.present || !local_Settled(folder.ticks, now)) return KeptListing{};
  // Nothing listed: only a change of a key can bring work.
  if (listing.firstDue == 0) listing.firstDue = ~0ull;
  listing.root = plat_GetMachineRoot();
  listing.valid = true;
  return listing;
}

// Whether the list and its files are as the last walk left them.
bool local_Unchanged(const KeptListing& kept, const WCHAR* legacy, const WCHAR* current) {
  if (!kept.valid || kept.root != plat_GetMachineRoot() || local_Now() >= kept.firstDue) return false;
  if (!(local_KeyWritten(legacy) == kept.keys[0]) || !(local_KeyWritten(current) == kept.keys[1])) return false;
  for (const Written& folder : kept.folders)
    if (!(local_FileWritten(folder.name) == folder)) return false;
  return true;
}

std::u16string local_Number(ULONGLONG value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool local_ParseNumber(const std::u16string& text, ULONGLONG* value) {
  if (text.empty() || text.size() > 16) return false;
  ULONGLONG v = 0;
  for (char16_t c : text) {
    const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
    if (digit < 0) return false;
    v = v << 4 | static_cast<ULONGLONG>(digit);
  }
  *value = v;
  return true;
}

// The listing as text: the machine root, the first due time, then name,
// presence and time of each key and folder, all parted by kSeparator.
std::u16string local_Encode(const KeptListing& kept) {
  std::u16string text(kept.root.begin(), kept.root.end());
  auto put = [&text](const std::u16string& field) {
    text += kSeparator;
    text += field;
  };
  put(local_Number(kept.firstDue));
  for (const Written& key : kept.keys) {
    put(key.name);
    put(key.present ? u"1" : u"0");
    put(local_Number(key.ticks));
  }
  for (const Written& folder : kept.folders) {
    put(folder.name);
    put(folder.present ? u"1" : u"0");
    put(local_Number(folder.ticks));
  }
  return text;
}

KeptListing local_Decode(const std::u16string& text) {
  std::vector<std::u16string> fields;
  for (size_t at = 0;;) {
    const size_t end = text.find(kSeparator, at);
    fields.push_back(text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at));
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  KeptListing kept;
  if (fields.size() < 8 || (fields.size() - 2) % 3 != 0) return KeptListing{};
  for (char16_t c : fields[0]) {
    if (c > 0x7F) return KeptListing{};
    kept.root.push_back(static_cast<char>(c));
  }
  if (!local_ParseNumber(fields[1], &kept.firstDue)) return KeptListing{};
  for (size_t i = 2; i < fields.size(); i += 3) {
    Written w{fields[i], fields[i + 1] == u"1"};
    if (!local_ParseNumber(fields[i + 2], &w.ticks)) return KeptListing{};
    if (i < 8) kept.keys[(i - 2) / 3] = w;
    else kept.folders.push_back(w);
  }
  kept.valid = true;
  return kept;
}

KeptListing local_Kept() {
  std::vector<WCHAR> text(GetEnvironmentVariableW(kKeptVariable, nullptr, 0) + 1u, 0);
  if (text.size() < 2) return KeptListing{};
  const DWORD got = GetEnvironmentVariableW(kKeptVariable, text.data(), static_cast<DWORD>(text.size()));
  if (got == 0 || got >= text.size()) return KeptListing{};
  return local_Decode(std::u16string(text.data(), got));
}

void local_Keep(const KeptListing& kept) {
  if (!kept.valid) {
    SetEnvironmentVariableW(kKeptVariable, nullptr);
    return;
  }
  const std::u16string text = local_Encode(kept);
  SetEnvironmentVariableW(kKeptVariable, text.c_str());
}

}  // namespace

void ui_CleanupTempFiles(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  const WCHAR* legacy = fax_LegacyTempFileKey();
  const WCHAR* current = fax_GetTempFileKey();
  if (local_Unchanged(local_Kept(), legacy, current)) return;
  fax_CleanupTempFiles();
  local_Keep(local_Take(legacy, current));
}

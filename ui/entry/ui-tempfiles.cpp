// The clean-up of the per-user list of temporary files when a sheet opens.
// Every OK leaves a side-data file listed for a week, so the list grows to
// hundreds of entries, and the walk opens and dates every listed file. A
// walk removes only entries whose file is gone, or whose file is a week old
// (and whose window went); after a walk the process keeps what would make
// the next one do anything: the two keys' write times, the write times of
// the folders holding the listed files, and when the first listed file
// turns a week old. While all of that holds, a walk would remove nothing and
// the open skips it; any change to a key or a folder (by any process), or
// that week's end, brings the next walk. The spooler keeps this module
// loaded between its calls, so what is kept lives in the module, one record
// for the process.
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

// What the last walk of this process left, guarded by g_lock.
KeptListing g_kept;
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

}  // namespace

void ui_CleanupTempFiles(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  const WCHAR* legacy = fax_LegacyTempFileKey();
  const WCHAR* current = fax_GetTempFileKey();
  if (local_Unchanged(g_kept, legacy, current)) return;
  fax_CleanupTempFiles();
  g_kept = local_Take(legacy, current);
}

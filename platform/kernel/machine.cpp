// The machine's facts as settings: the machine root, the clock, the user,
// the computer, the OS version, the locale and the administrator flag.
// Each starts from its DRV_* environment variable (so helper processes of a
// test see the same machine) and can be fixed by a test.
#include "platform/machine.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel-private.h"
#include "platform/codepage.h"
#include "platform/kernel.h"

namespace {

// Answers the system's questions about clock, user, computer, version and locale from one set of
// facts instead of from the host. The facts are built from the environment at first use, changed
// by the plat_Set calls and rebuilt by a reset; with no fixed time, the clock calls fall through
// to the host clock. One mutex guards the facts, the machine root and the hook list. Setting the
// root or resetting the facts runs the registered hooks after the mutex is released, so that other
// parts can drop what they keep about the old machine.
struct MachineFacts {
  bool ticksFixed = false;
  DWORD fixedTicks = 0;
  bool timeFixed = false;
  uint64_t fixedLocalTicks = 0;
  LONG fixedBias = 0;
  std::u16string userName;
  std::u16string computerName;
  DWORD osMajor = 10, osMinor = 0, osBuild = 19045;
  DWORD osPlatform = VER_PLATFORM_WIN32_NT;
  DWORD country = 1, measure = 1;
  LANGID language = 0x0409;
  // With this value GetLocaleInfoW derives the order from language; another value overrides it.
  DWORD dateOrder = PLAT_DATE_ORDER_OF_LANGUAGE;
  bool computerNameFails = false;
  BOOL admin = TRUE;
};

// Made at first use, because hooks are registered from static initializers of other files. The
// mutex isn't recursive: code that holds it must not call a function here that takes it.
std::mutex& local_Lock() {
  static std::mutex lock;
  return lock;
}

const char* local_Env(const char* name) {
  const char* value = getenv(name);
  // A variable that is set but empty counts as not set.
  return (value && *value) ? value : nullptr;
}

// "YYYY-MM-DD hh:mm:ss[.mmm]"; false when the text is not of that form.
bool local_ParseTime(const char* text, SYSTEMTIME* out) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  int used = 0;
  // %n isn't counted in the result, so 6 means that all date and time fields were read, and used
  // tells where the milliseconds may follow.
  if (sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return false;
  if (text[used] == '.') {
    if (sscanf(text + used + 1, "%3u", &ms) != 1) return false;
  }
  *out = SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d), static_cast<WORD>(h),
                    static_cast<WORD>(mi), static_cast<WORD>(s), static_cast<WORD>(ms)};
  FILETIME check;
  // The conversion serves as the range check: 2023-02-30 fits the pattern but is refused here.
  return SystemTimeToFileTime(out, &check) != FALSE;
}

// Reads the environment afresh on each call and takes no lock, so a reset can call it with the
// lock held.
MachineFacts local_DefaultFacts() {
  MachineFacts facts;
  const char* user = local_Env("DRV_USER_NAME");
  facts.userName = kern_Utf8ToUtf16(user ? user : "user");
  const char* computer = local_Env("DRV_COMPUTER_NAME");
  facts.computerName = kern_Utf8ToUtf16(computer ? computer : "PRINTHOST");
  if (const char* version = local_Env("DRV_OS_VERSION")) {
    unsigned major = 0, minor = 0, build = 0;
    // The build may be left out and is then 0: "6.1" gives 6, 1, 0. A single number is ignored and
    // the defaults stay.
    if (sscanf(version, "%u.%u.%u", &major, &minor, &build) >= 2) {
      facts.osMajor = major;
      facts.osMinor = minor;
      facts.osBuild = build;
    }
  }
  if (const char* platform = local_Env("DRV_OS_PLATFORM")) {
    unsigned id = 0;
    if (sscanf(platform, "%u", &id) == 1) facts.osPlatform = id;
  }
  if (const char* admin = local_Env("DRV_ADMIN")) facts.admin = strcmp(admin, "0") != 0;
  if (const char* ticks = local_Env("DRV_FIXED_TICKS")) {
    facts.ticksFixed = true;
    facts.fixedTicks = static_cast<DWORD>(strtoul(ticks, nullptr, 10));
  }
  if (const char* fixed = local_Env("DRV_FIXED_TIME")) {
    SYSTEMTIME local;
    // A time that doesn't parse leaves the clock running, and the bias variable is then not looked
    // at.
    if (local_ParseTime(fixed, &local)) {
      FILETIME ticks;
      SystemTimeToFileTime(&local, &ticks);
      facts.timeFixed = true;
      facts.fixedLocalTicks = kern_FileTimeToTicks(ticks);
      if (const char* bias = local_Env("DRV_TIME_BIAS")) facts.fixedBias = static_cast<LONG>(strtol(bias, nullptr, 10));
    }
  }
  return facts;
}

// Hands out a reference to shared state, so hold local_Lock for as long as it is used. Later
// changes to the environment show only after a reset.
MachineFacts& local_Facts() {
  static MachineFacts facts = local_DefaultFacts();
  return facts;
}

// Empty means not yet chosen; plat_GetMachineRoot fills it in. Use it with local_Lock held.
std::string& local_Root() {
  static std::string root;
  return root;
}

std::vector<PlatResetHook>& local_Hooks() {
  static std::vector<PlatResetHook> hooks;
  return hooks;
}

void local_RunHooks() {
  std::vector<PlatResetHook> hooks;
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    // The hooks run from a copy and without the lock, so a hook may itself call functions here
    // that take it.
    hooks = local_Hooks();
  }
  for (PlatResetHook hook : hooks) hook();
}

// mkdir -p of a host folder; true when it exists as a folder afterwards.
bool local_MakeFolders(const std::string& folder) {
  std::string path;
  size_t at = 0;
  while (at <= folder.size()) {
    size_t next = folder.find('/', at);
    if (next == std::string::npos) next = folder.size();
    path = folder.substr(0, next);
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped. EEXIST is
    // accepted for each, even if a plain file has that name, which is why the end result is
    // checked with stat.
    if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    at = next + 1;
  }
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string local_Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Days since 1601-01-01 of a civil date (proleptic Gregorian).
int64_t local_DaysFrom1601(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that a leap day falls at the end of its year and the month formula
  // needs no special case.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Five months from March on have 153 days, which spreads the 30- and 31-day months. For
  // 1601-01-01 the year is 1600, era 4, doy 306, and the sum 584388 + 306 - 719468 + 134774 is 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 134774;
}

bool local_IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned local_DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table; SystemTimeToFileTime tests the month before it
  // calls this.
  return (m == 2 && local_IsLeap(y)) ? 29 : kDays[m - 1];
}

// UTC ticks and local bias of the running host clock.
void local_HostNow(uint64_t* utcTicks, LONG* biasMinutes) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  *utcTicks = kern_UnixToTicks(now.tv_sec, now.tv_nsec);
  struct tm parts;
  time_t seconds = now.tv_sec;
  // tm_gmtoff counts seconds east of UTC, so a zone one hour ahead gives a bias of +60. The bias
  // here is what is added to UTC to get local time.
  localtime_r(&seconds, &parts);
  *biasMinutes = static_cast<LONG>(parts.tm_gmtoff / 60);
}

void local_Now(uint64_t* utcTicks, LONG* biasMinutes) {
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    const MachineFacts& facts = local_Facts();
    // The fixed time is kept as local time, and UTC is derived by taking the bias off: 12:00 with
    // a bias of 120 is 10:00 UTC. A fixed clock stands still between calls.
    if (facts.timeFixed) {
      *biasMinutes = facts.fixedBias;
      *utcTicks = facts.fixedLocalTicks - static_cast<int64_t>(facts.fixedBias) * 60 * kern_kTicksPerSecond;
      return;
    }
  }
  local_HostNow(utcTicks, biasMinutes);
}

std::u16string local_UserName() {
  std::lock_guard<std::mutex> guard(local_Lock());
  // The copy is made while the lock is still held, so a concurrent change of the name can't
  // disturb it.
  return local_Facts().userName;
}

}  // namespace

// ---------------------------------------------------------------------------
// Root and reset.

PLATAPI BOOL plat_SetMachineRoot(const char* folder) {
  if (!folder || !*folder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string trimmed = local_Trimmed(folder);
  // Folders are made before the root changes, so a failure keeps the old root and runs no hooks.
  if (!local_MakeFolders(trimmed)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    local_Root() = trimmed;
  }
  // Runs after the new root is in place, so a hook that asks for the root gets the new one.
  // Setting the same root again runs the hooks too.
  local_RunHooks();
  return TRUE;
}

PLATAPI const char* plat_GetMachineRoot(void) {
  std::lock_guard<std::mutex> guard(local_Lock());
  std::string& root = local_Root();
  // The environment is consulted only while no root is chosen: DRV_MACHINE_ROOT first, then a
  // folder under TMPDIR or /tmp. After that the choice stands until it is set again.
  if (root.empty()) {
    if (const char* env = local_Env("DRV_MACHINE_ROOT")) {
      root = local_Trimmed(env);
    } else {
      const char* tmp = local_Env("TMPDIR");
      root = local_Trimmed(tmp ? tmp : "/tmp") + "/drv-machine";
    }
    local_MakeFolders(root);
  }
  // The text stays valid until the root is set again.
  return root.c_str();
}

PLATAPI void plat_AddResetHook(PlatResetHook hook) {
  if (!hook) return;
  std::lock_guard<std::mutex> guard(local_Lock());
  auto& hooks = local_Hooks();
  // A hook that is already listed isn't added again, so it runs once per reset.
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

PLATAPI void plat_ResetMachineFacts(void) {
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    // Drops each fact set by a call and returns to the environment's values. The machine root
    // isn't one of the facts and stays as it is.
    local_Facts() = local_DefaultFacts();
  }
  local_RunHooks();
}

// ---------------------------------------------------------------------------
// Settings.

PLATAPI void plat_SetTickCount(const DWORD* ticks) {
  std::lock_guard<std::mutex> guard(local_Lock());
  MachineFacts& facts = local_Facts();
  // Null lets the tick count run again.
  facts.ticksFixed = ticks != nullptr;
  facts.fixedTicks = ticks ? *ticks : 0;
}

bool kern_FixedTicks(DWORD* ticks) {
  std::lock_guard<std::mutex> guard(local_Lock());
  const MachineFacts& facts = local_Facts();
  // *ticks is left alone when the count isn't fixed, and null asks only whether it is.
  if (facts.ticksFixed && ticks) *ticks = facts.fixedTicks;
  return facts.ticksFixed;
}

PLATAPI void plat_SetFixedTime(const struct _SYSTEMTIME* localTime, LONG biasMinutes) {
  FILETIME ticks{};
  // A null or out-of-range time sets the clock running again and clears the bias as well.
  bool valid = localTime && SystemTimeToFileTime(localTime, &ticks);
  std::lock_guard<std::mutex> guard(local_Lock());
  MachineFacts& facts = local_Facts();
  facts.timeFixed = valid;
  facts.fixedLocalTicks = valid ? kern_FileTimeToTicks(ticks) : 0;
  facts.fixedBias = valid ? biasMinutes : 0;
}

PLATAPI void plat_SetUserName(const WCHAR* name) {
  // Null brings back the name from the environment or the built-in default, not the one set
  // before.
  std::u16string value = name ? std::u16string(kern_WView(name)) : local_DefaultFacts().userName;
  std::lock_guard<std::mutex> guard(local_Lock());
  local_Facts().userName = value;
}

PLATAPI void plat_SetComputerName(const WCHAR* name) {
  std::u16string value = name ? std::u16string(kern_WView(name)) : local_DefaultFacts().computerName;
  std::lock_guard<std::mutex> guard(local_Lock());
  local_Facts().computerName = value;
}

PLATAPI void plat_SetOsVersion(DWORD major, DWORD minor, DWORD build) {
  std::lock_guard<std::mutex> guard(local_Lock());
  MachineFacts& facts = local_Facts();
  facts.osMajor = major;
  facts.osMinor = minor;
  facts.osBuild = build;
}

PLATAPI void plat_SetOsPlatform(DWORD platformId) {
  std::lock_guard<std::mutex> guard(local_Lock());
  local_Facts().osPlatform = platformId;
}

PLATAPI void plat_SetLocale(DWORD countryCode, DWORD measure, LANGID language) {
  std::lock_guard<std::mutex> guard(local_Lock());
  MachineFacts& facts = local_Facts();
  facts.country = countryCode;
  facts.measure = measure;
  facts.language = language;
}

PLATAPI void plat_SetDateOrder(DWORD order) {
  std::lock_guard<std::mutex> guard(local_Lock());
  local_Facts().dateOrder = order;
}

PLATAPI void plat_SetComputerNameFails(BOOL fails) {
  std::lock_guard<std::mutex> guard(local_Lock());
  // Makes GetComputerNameW fail with ERROR_ACCESS_DENIED until it is switched off or the facts are
  // reset.
  local_Facts().computerNameFails = fails != FALSE;
}

PLATAPI void plat_SetAdministrator(BOOL isAdmin) {
  std::lock_guard<std::mutex> guard(local_Lock());
  // Any nonzero value is stored as TRUE, so callers may compare the answer with TRUE.
  local_Facts().admin = isAdmin ? TRUE : FALSE;
}

PLATAPI BOOL plat_IsAdministrator(void) {
  std::lock_guard<std::mutex> guard(local_Lock());
  return local_Facts().admin;
}

PLATAPI BOOL IsUserAnAdmin(void) { return plat_IsAdministrator(); }

// ---------------------------------------------------------------------------
// The clock.

PLATAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
  // The order of the tests matters: the month is known to be 1 to 12 before it is used to find the
  // length of the month. The day of the week isn't checked or used.
  if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > local_DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = local_DaysFrom1601(st->wYear, st->wMonth, st->wDay);
  // The year test above keeps days from being negative, so the cast is exact. A millisecond is
  // 10000 ticks.
  uint64_t seconds = static_cast<uint64_t>(days) * 86400u + st->wHour * 3600u + st->wMinute * 60u + st->wSecond;
  *fileTime = kern_TicksToFileTime(seconds * kern_kTicksPerSecond + st->wMilliseconds * 10000ull);
  return TRUE;
}

PLATAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME st) {
  // Refuses ticks with the top bit set, which would be negative as a signed 64-bit number.
  if (!fileTime || !st || (fileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = kern_FileTimeToTicks(*fileTime);
  uint64_t totalSeconds = ticks / kern_kTicksPerSecond;
  int64_t days = static_cast<int64_t>(totalSeconds / 86400);
  uint64_t secondOfDay = totalSeconds % 86400;
  // Civil date from days since 1970 (days since 1601 less 134774).
  int64_t z = days - 134774 + 719468;
  // From here on this reverses local_DaysFrom1601, with 400-year eras of 146097 days and years
  // that start in March.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out leap days, so that the last day of a leap year isn't counted into the
  // next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Day 0 traced: doe and doy are 306, yoe is 0, mp is 1532 / 153 = 10, d is 306 - 306 + 1 = 1 and
  // m is 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they get one year more: 1600
  // becomes 1601 for day 0.
  st->wYear = static_cast<WORD>(y + (m <= 2));
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // 1601-01-01 was a Monday.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  st->wHour = static_cast<WORD>(secondOfDay / 3600);
  st->wMinute = static_cast<WORD>((secondOfDay / 60) % 60);
  st->wSecond = static_cast<WORD>(secondOfDay % 60);
  st->wMilliseconds = static_cast<WORD>((ticks % kern_kTicksPerSecond) / 10000);
  return TRUE;
}

PLATAPI void GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  uint64_t utc;
  LONG bias;
  local_Now(&utc, &bias);
  *time = kern_TicksToFileTime(utc);
}

PLATAPI void GetSystemTime(LPSYSTEMTIME time) {
  if (!time) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

PLATAPI void GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  uint64_t utc;
  LONG bias;
  local_Now(&utc, &bias);
  // A negative bias wraps in the unsigned product, and the addition wraps back to the right value.
  FILETIME local = kern_TicksToFileTime(utc + static_cast<int64_t>(bias) * 60 * kern_kTicksPerSecond);
  FileTimeToSystemTime(&local, time);
}

PLATAPI LONG plat_LocalBiasMinutes(void) {
  uint64_t utc;
  LONG bias;
  local_Now(&utc, &bias);
  return bias;
}

PLATAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Uses the bias in force now, not the one at the time being converted, so a summer time
  // converted in winter is shifted by the winter bias.
  int64_t shift = static_cast<int64_t>(plat_LocalBiasMinutes()) * 60 * static_cast<int64_t>(kern_kTicksPerSecond);
  *localFileTime = kern_TicksToFileTime(kern_FileTimeToTicks(*fileTime) + shift);
  return TRUE;
}

PLATAPI BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Takes off what FileTimeToLocalFileTime adds, so a round trip is exact while the bias stays the
  // same.
  int64_t shift = static_cast<int64_t>(plat_LocalBiasMinutes()) * 60 * static_cast<int64_t>(kern_kTicksPerSecond);
  *fileTime = kern_TicksToFileTime(kern_FileTimeToTicks(*localFileTime) - shift);
  return TRUE;
}

PLATAPI LONG CompareFileTime(const FILETIME* first, const FILETIME* second) {
  // Null counts as tick 0, the earliest time, and two nulls are equal.
  uint64_t a = first ? kern_FileTimeToTicks(*first) : 0;
  uint64_t b = second ? kern_FileTimeToTicks(*second) : 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

PLATAPI LONGLONG plat_time(LONGLONG* out) {
  uint64_t utc;
  LONG bias;
  local_Now(&utc, &bias);
  int64_t seconds, nanoseconds;
  // Follows the fixed time when one is set; fractions of a second are dropped.
  kern_TicksToUnix(utc, &seconds, &nanoseconds);
  if (out) *out = seconds;
  return seconds;
}

// ---------------------------------------------------------------------------
// User and computer.

PLATAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = local_UserName();
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  // The size includes the NUL both on failure and on success: "user" gives 5 either way. A null
  // buffer is a way to ask for it.
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  kern_WCopyOut(name, buffer, *size);
  *size = needed;
  return TRUE;
}

PLATAPI BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Converted before measuring, because the size here counts ANSI bytes, which may differ from the
  // number of UTF-16 units.
  std::string name = kern_Utf16ToAnsi(local_UserName());
  DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}

PLATAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name;
  bool fails = false;
  {
    // Name and failure switch are read under one lock, so they belong to the same moment.
    std::lock_guard<std::mutex> guard(local_Lock());
    name = local_Facts().computerName;
    fails = local_Facts().computerNameFails;
  }
  if (fails) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // On failure the size includes the NUL, on success it doesn't: "PRINTHOST" asks for 10 and then
  // reports 9. GetUserNameW counts differently.
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  // *size must still be the buffer's capacity here; it is overwritten with the length only
  // afterwards.
  kern_WCopyOut(name, buffer, *size);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

// ---------------------------------------------------------------------------
// OS version.

PLATAPI BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  // The caller's size field tells which of the two structures it passed; any other size is refused
  // before a field is written.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  MachineFacts facts;
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    facts = local_Facts();
  }
  info->dwMajorVersion = facts.osMajor;
  info->dwMinorVersion = facts.osMinor;
  info->dwBuildNumber = facts.osBuild;
  info->dwPlatformId = facts.osPlatform;
  memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  // These fields lie past the end of the smaller structure, so they are written only for the
  // larger one.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x100;  // single user
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

PLATAPI ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  // Each type bit owns three bits of the mask, at three times its bit number. VER_MAJORVERSION
  // (bit 1) with VER_GREATER_EQUAL (3) sets 3 << 3 = 0x18.
  condition &= 0x07;
  if (condition == 0) return conditionMask;
  for (int bit = 0; bit < 8; ++bit) {
    if (typeMask & (1u << bit)) {
      // Clears the old three bits first, so a second call for the same type replaces its condition
      // instead of mixing the two.
      conditionMask &= ~(0x7ull << (bit * 3));
      conditionMask |= static_cast<ULONGLONG>(condition) << (bit * 3);
    }
  }
  return conditionMask;
}

namespace {

BYTE local_Condition(ULONGLONG mask, DWORD typeBit) {
  for (int bit = 0; bit < 8; ++bit) {
    // Reads the layout that VerSetConditionMask writes. typeBit must be one single bit; otherwise
    // the result is 0, which callers treat as a missing condition.
    if (typeBit == (1u << bit)) return static_cast<BYTE>((mask >> (bit * 3)) & 0x7);
  }
  return 0;
}

bool local_Compare(int64_t have, int64_t want, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return have == want;
    case VER_GREATER: return have > want;
    case VER_GREATER_EQUAL: return have >= want;
    case VER_LESS: return have < want;
    case VER_LESS_EQUAL: return have <= want;
    // VER_AND asks for all the wanted bits, VER_OR for at least one of them.
    case VER_AND: return (have & want) == want;
    case VER_OR: return (have & want) != 0;
    default: return false;
  }
}

}  // namespace

PLATAPI BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask) {
  if (!info || typeMask == 0 || conditionMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OSVERSIONINFOEXW have{};
  // The size must be set before the call, since GetVersionExW uses it to decide which fields to
  // fill.
  have.dwOSVersionInfoSize = sizeof(have);
  GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&have));
  bool ok = true;
  // Major, minor and service pack are one version number: compared as a
  // whole with the condition of the most significant part tested.
  static constexpr DWORD kVersionParts[4] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR,
                                             VER_SERVICEPACKMINOR};
  const int64_t haveParts[4] = {have.dwMajorVersion, have.dwMinorVersion, have.wServicePackMajor,
                                have.wServicePackMinor};
  const int64_t wantParts[4] = {info->dwMajorVersion, info->dwMinorVersion, info->wServicePackMajor,
                                info->wServicePackMinor};
  BYTE versionCondition = 0;
  int order = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(typeMask & kVersionParts[i])) continue;
    BYTE condition = local_Condition(conditionMask, kVersionParts[i]);
    // A part that is tested but has no condition in the mask is a caller's error, not a mismatch.
    if (condition == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (versionCondition == 0) versionCondition = condition;
    // Only the first differing part counts. With 10.0 here and 6.1 wanted, the major part sets
    // order to 1 and the lower minor part no longer matters, so VER_GREATER_EQUAL holds as 1 >= 0.
    if (order == 0 && haveParts[i] != wantParts[i]) order = haveParts[i] < wantParts[i] ? -1 : 1;
  }
  if (versionCondition != 0) ok = local_Compare(order, 0, versionCondition);
  struct Single {
    DWORD bit;
    int64_t have;
    int64_t want;
  };
  const Single singles[] = {{VER_BUILDNUMBER, have.dwBuildNumber, info->dwBuildNumber},
                            {VER_PLATFORMID, have.dwPlatformId, info->dwPlatformId},
                            {VER_SUITENAME, have.wSuiteMask, info->wSuiteMask},
                            {VER_PRODUCT_TYPE, have.wProductType, info->wProductType}};
  for (const Single& single : singles) {
    if (!(typeMask & single.bit)) continue;
    BYTE condition = local_Condition(conditionMask, single.bit);
    if (condition == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A mismatch doesn't end the loop, so a later part without a condition still gives
    // ERROR_INVALID_PARAMETER instead of ERROR_OLD_WIN_VERSION.
    ok = ok && local_Compare(single.have, single.want, condition);
  }
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Locale.

namespace {

// Date order (0 M/D/Y, 1 D/M/Y, 2 Y/M/D) of a language.
DWORD local_DateOrder(LANGID language) {
  // The low 10 bits are the primary language. 0x0809 and 0x0409 both give 0x09, and only 0x0409
  // gets month first.
  switch (language & 0x3FF) {
    case 0x04:  // Chinese
    case 0x11:  // Japanese
    case 0x12:  // Korean
      return 2;
    case 0x09:  // English
      return (language == 0x0409) ? 0 : 1;
    default:
      return 1;
  }
}

}  // namespace

PLATAPI int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  (void)locale;
  if (size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  MachineFacts facts;
  {
    std::lock_guard<std::mutex> guard(local_Lock());
    // Works on a copy, so the lock is free again before GetACP and the text helpers are called.
    facts = local_Facts();
  }
  DWORD number = 0;
  bool hex = false;
  // The two flags are taken off so that the cases match the bare type. The locale argument is
  // ignored: there is one set of locale facts.
  switch (type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER)) {
    case LOCALE_ILANGUAGE: number = facts.language; hex = true; break;
    case LOCALE_ICOUNTRY: number = facts.country; break;
    case LOCALE_IMEASURE: number = facts.measure; break;
    case LOCALE_IDATE:
      if (facts.dateOrder == PLAT_DATE_ORDER_UNREADABLE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
      }
      number = facts.dateOrder == PLAT_DATE_ORDER_OF_LANGUAGE ? local_DateOrder(facts.language) : facts.dateOrder;
      break;
    case LOCALE_IDEFAULTANSICODEPAGE: number = GetACP(); break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  std::u16string text;
  if (type & LOCALE_RETURN_NUMBER) {
    // As a number, the value fills two characters, low half first, and gets no NUL.
    text.push_back(static_cast<char16_t>(number & 0xFFFF));
    text.push_back(static_cast<char16_t>(number >> 16));
  } else {
    char digits[16];
    // The language is four hex digits, "0409" for 0x0409; the other values are plain decimal.
    snprintf(digits, sizeof(digits), hex ? "%04x" : "%u", static_cast<unsigned>(number));
    text = kern_Utf8ToUtf16(digits);
  }
  // Country 1 as text needs 2 characters with its NUL; the number form needs 2 without one. Size 0
  // returns this count and writes nothing.
  int needed = static_cast<int>(text.size() + ((type & LOCALE_RETURN_NUMBER) ? 0 : 1));
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < text.size(); ++i) data[i] = text[i];
  if (!(type & LOCALE_RETURN_NUMBER)) data[text.size()] = 0;
  return needed;
}

PLATAPI LANGID GetUserDefaultLangID(void) {
  std::lock_guard<std::mutex> guard(local_Lock());
  return local_Facts().language;
}
// User, system and display language are one setting here, so plat_SetLocale changes them together.
PLATAPI LANGID GetSystemDefaultLangID(void) { return GetUserDefaultLangID(); }
PLATAPI LANGID GetUserDefaultUILanguage(void) { return GetUserDefaultLangID(); }
PLATAPI LANGID GetSystemDefaultUILanguage(void) { return GetUserDefaultLangID(); }
// A locale id is the language id with the default sort order (0).
PLATAPI LCID GetUserDefaultLCID(void) { return GetUserDefaultLangID(); }
PLATAPI LCID GetSystemDefaultLCID(void) { return GetUserDefaultLangID(); }

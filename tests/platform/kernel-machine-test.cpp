// Machine facts: the clock, the user, computer, version, locale, the
// reset hooks, message boxes and the debug sink.
#include <gtest/gtest.h>

#include <string>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Sets machine facts through plat_ calls or environment variables, then reads them back through
// the Win32-style calls and compares the results. The facts belong to the whole process, so
// several tests put a setting back or call plat_ResetMachineFacts before they end. The name and
// locale tests try a short buffer and a large enough one, which fixes both the error code and the
// size reported. The message box and debug sink tests clear their records first, because counts,
// indices and lengths are checked from zero.
class KernelMachine : public MachineTest {};

// The fixed time is local time and the bias is the minutes by which it runs ahead of UTC: 23:30
// less 540 minutes is 14:30 on the same day.
TEST_F(KernelMachine, FixedClockGivesLocalUtcAndUnixTime) {
  // The day of the week goes in as 0, so the 4 read back below has to be worked out from the date.
  SYSTEMTIME fixed{2024, 2, 0, 29, 23, 30, 15, 250};
  plat_SetFixedTime(&fixed, 540);  // nine hours ahead of UTC
  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  EXPECT_EQ(local.wYear, 2024);
  EXPECT_EQ(local.wMonth, 2);
  EXPECT_EQ(local.wDay, 29);
  EXPECT_EQ(local.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(local.wHour, 23);
  EXPECT_EQ(local.wMilliseconds, 250);
  EXPECT_EQ(utc.wDay, 29);
  EXPECT_EQ(utc.wHour, 14);
  EXPECT_EQ(utc.wMinute, 30);
  // 2024-02-29 14:30:15 UTC.
  EXPECT_EQ(plat_time(nullptr), 1709217015);
  // The system FILETIME is in UTC. The conversion to local time adds the nine hours, and
  // FileTimeToSystemTime applies no bias of its own, so hour 14 comes back as 23.
  FILETIME now{}, localNow{};
  GetSystemTimeAsFileTime(&now);
  FileTimeToLocalFileTime(&now, &localNow);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&localNow, &back));
  EXPECT_EQ(back.wHour, 23);
  // A null time lets the clock run again, which also keeps the fixed moment out of later tests.
  plat_SetFixedTime(nullptr, 0);
  EXPECT_GT(plat_time(nullptr), 1709217015);
}

TEST_F(KernelMachine, FixedTimeFromTheEnvironment) {
  // A helper process started by a test reads the same setting.
  setenv("DRV_FIXED_TIME", "2019-12-31 23:59:58.500", 1);
  // A negative bias puts local time behind UTC: 23:59:58 plus 60 minutes is 00:59:58 on the next
  // day, which carries the day, month and year over.
  setenv("DRV_TIME_BIAS", "-60", 1);
  // The variables take effect on a reset, so they must be set before this call.
  plat_ResetMachineFacts();
  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  // The results are already held in local and utc, so the variables can go before the checks. The
  // second reset then drops the fixed time for later tests.
  unsetenv("DRV_FIXED_TIME");
  unsetenv("DRV_TIME_BIAS");
  plat_ResetMachineFacts();
  EXPECT_EQ(local.wYear, 2019);
  EXPECT_EQ(local.wSecond, 58);
  EXPECT_EQ(local.wMilliseconds, 500);
  EXPECT_EQ(utc.wYear, 2020);
  EXPECT_EQ(utc.wMonth, 1);
  EXPECT_EQ(utc.wDay, 1);
  EXPECT_EQ(utc.wHour, 0);
  EXPECT_EQ(utc.wMinute, 59);
}

TEST_F(KernelMachine, FileTimeConversionTable) {
  struct Case {
    SYSTEMTIME time;
    ULONGLONG ticks;
  };
  // Ticks are 100-nanosecond steps since the start of 1601. In the third row the 5 milliseconds
  // are the final 50000 ticks, and the last row is one second past the signed 32-bit Unix range.
  static const Case kCases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0ull},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 3, 3, 1, 12, 0, 0, 5}, 125963856000050000ull},
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000ull},
  };
  for (const Case& c : kCases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    EXPECT_EQ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ticks) << c.time.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek) << c.time.wYear;
    EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
  }
  // 2023 is not a leap year, so 29 February must be refused and not rolled over to 1 March.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft{};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The low half comes first: a is 1 and b is 2^32. Comparing the low halves first would give the
  // wrong order.
  FILETIME a{1, 0}, b{0, 1};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

// The two calls differ on success: the user name size counts the NUL (6 for "alice"), the computer
// name size does not (5 for "HOST7"). They also fail with different error codes, though both then
// report the size with the NUL.
TEST_F(KernelMachine, UserAndComputerNameBufferRules) {
  plat_SetUserName(u"alice");
  WCHAR name[16];
  DWORD size = 3;
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 6u) << "needed size counts the NUL";
  size = 16;
  EXPECT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::u16string(name), u"alice");

  plat_SetComputerName(u"HOST7");
  // Five units hold the letters of "HOST7" but not its NUL, so this is the largest size that still
  // fails.
  size = 5;
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 6u);
  size = 16;
  EXPECT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(size, 5u) << "the length without the NUL";
  EXPECT_EQ(std::u16string(name), u"HOST7");

  plat_ResetMachineFacts();
  size = 16;
  EXPECT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(std::u16string(name), u"user");
}

TEST_F(KernelMachine, VersionAndVerifyTable) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  OSVERSIONINFOW wrong{};
  // The size field tells the call which structure it was given; a size that matches neither
  // version structure is refused.
  wrong.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExW(&wrong));

  plat_SetOsVersion(6, 1, 7601);
  struct Case {
    DWORD major, minor;
    BYTE condition;
    BOOL expected;
  };
  // Each row asks whether the set version 6.1 meets the condition against the row's version. The
  // minor number counts only when the major numbers are equal: 6.1 passes "at least 5.9" because 6
  // is above 5, though 1 is below 9.
  static constexpr Case kCases[] = {
      {6, 0, VER_GREATER_EQUAL, TRUE},  {6, 1, VER_GREATER_EQUAL, TRUE}, {6, 2, VER_GREATER_EQUAL, FALSE},
      {5, 9, VER_GREATER_EQUAL, TRUE},  {6, 1, VER_EQUAL, TRUE},         {6, 2, VER_LESS, TRUE},
      {10, 0, VER_GREATER_EQUAL, FALSE},
  };
  for (const Case& c : kCases) {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof(want);
    want.dwMajorVersion = c.major;
    want.dwMinorVersion = c.minor;
    // The mask is built up one field at a time, so the second call must start from the first
    // call's result.
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, c.condition);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, c.condition);
    EXPECT_EQ(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask), c.expected)
        << c.major << "." << c.minor << " cond " << int(c.condition);
    if (!c.expected) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
    }
  }
}

// The returned length counts the NUL, so "1" gives 2 and "81" gives 3. A null buffer of size 0
// only asks for that length.
TEST_F(KernelMachine, LocaleFacts) {
  WCHAR text[8];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"1");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"1");
  plat_SetLocale(81, 0, 0x0411);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 3);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8), 3);
  EXPECT_EQ(std::u16string(text), u"81");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"0");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"2");
  // With LOCALE_RETURN_NUMBER the value is written as a binary DWORD, which fills two WCHARs;
  // hence the size of 2 and the result of 2.
  DWORD number = 0;
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), 2),
            2);
  EXPECT_EQ(number, 81u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0411);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, text, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_TRUE(plat_IsAdministrator());
  plat_SetAdministrator(FALSE);
  EXPECT_FALSE(IsUserAnAdmin());
}

int g_hookCalls = 0;
void local_CountingHook() { ++g_hookCalls; }

// A hook added twice is kept once, and setting a new machine root runs the hooks just as a reset
// does.
TEST_F(KernelMachine, ResetHooksRunOnResetAndNewRoot) {
  plat_AddResetHook(local_CountingHook);
  plat_AddResetHook(local_CountingHook);  // once only
  // Zeroed after the hooks are added, so only calls caused by the lines below are counted.
  g_hookCalls = 0;
  plat_ResetMachineFacts();
  EXPECT_EQ(g_hookCalls, 1);
  ASSERT_TRUE(plat_SetMachineRoot(rootPath("inner").c_str()));
  EXPECT_EQ(g_hookCalls, 2);
  EXPECT_EQ(std::string(plat_GetMachineRoot()), rootPath("inner"));
}

TEST_F(KernelMachine, MessageBoxAnswersFromScriptThenFirstButton) {
  plat_MessageBoxClear();
  struct Case {
    UINT style;
    int answer;
  };
  static constexpr Case kDefaults[] = {
      {MB_OK, IDOK},         {MB_OKCANCEL | MB_ICONWARNING, IDOK}, {MB_YESNO, IDYES},
      {MB_YESNOCANCEL, IDYES}, {MB_RETRYCANCEL, IDRETRY},           {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const Case& c : kDefaults) EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.style), c.answer) << c.style;
  // Script answers are used up in order. The third box below finds none left and falls back to its
  // first button, IDYES.
  const int script[] = {IDNO, IDCANCEL};
  plat_MessageBoxScript(script, 2);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Favorites", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Stop?", "Job", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_YESNO), IDYES);
  // Six default boxes and three more make nine records, so the scripted boxes are 6 and 7, and
  // index 9 is the first one out of range.
  ASSERT_EQ(plat_MessageBoxCount(), 9);
  WCHAR caption[32], text[8];
  UINT style = 0;
  ASSERT_TRUE(plat_MessageBoxGet(6, caption, 32, text, 8, &style));
  EXPECT_EQ(std::u16string(caption), u"Favorites");
  EXPECT_EQ(std::u16string(text), u"Replace") << "truncated to the buffer";
  EXPECT_EQ(style, MB_YESNO | MB_ICONQUESTION);
  // Null outputs are skipped, so a caller can ask for the caption alone. The box came from
  // MessageBoxA, yet its caption reads back as wide text.
  ASSERT_TRUE(plat_MessageBoxGet(7, caption, 32, nullptr, 0, nullptr));
  EXPECT_EQ(std::u16string(caption), u"Job");
  EXPECT_FALSE(plat_MessageBoxGet(9, caption, 32, text, 8, &style));
  plat_MessageBoxClear();
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

// An answerer chooses the answers the script does not give; 0 keeps the
// first button, and it sees each box's caption, text and style.
TEST_F(KernelMachine, MessageBoxAnswererAnswersAfterTheScript) {
  plat_MessageBoxClear();
  struct Seen {
    std::u16string boxes;
  } seen;
  plat_MessageBoxAnswerer(
      [](LPCWSTR caption, LPCWSTR text, UINT style, void* data) -> int {
        // The box named "first" is missing from the expected string because the answerer is not
        // called when the script supplies the answer.
        static_cast<Seen*>(data)->boxes += std::u16string(caption) + u"/" + text + u";";
        return (style & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : 0;
      },
      &seen);
  const int script[] = {IDOK};
  plat_MessageBoxScript(script, 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"first", u"c", MB_OKCANCEL), IDOK) << "the script's answer comes first";
  EXPECT_EQ(MessageBoxW(nullptr, u"second", u"c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "third", "a", MB_YESNO), IDYES);
  EXPECT_EQ(seen.boxes, u"c/second;a/third;");
  // The answerer holds a pointer to the local variable seen, so it has to be removed before this
  // test returns.
  plat_MessageBoxAnswerer(nullptr, nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, u"fourth", u"c", MB_OKCANCEL), IDOK);
  plat_MessageBoxClear();
}

TEST_F(KernelMachine, DebugSinkCollectsOutput) {
  plat_DebugSinkClear();
  OutputDebugStringW(u"DrvEnablePDEV RetValue = 0x00000001\n");
  OutputDebugStringA("IN <<\n");
  OutputDebugStringW(nullptr);
  WCHAR all[64];
  DWORD length = plat_DebugSinkRead(all, 64);
  // The first line has 36 units and the second 6, newlines included; the null string adds nothing.
  EXPECT_EQ(length, 42u);
  EXPECT_EQ(std::u16string(all), u"DrvEnablePDEV RetValue = 0x00000001\nIN <<\n");
  WCHAR small[4];
  // A read does not use up the text. The result is the full length even when the buffer takes only
  // three units and a NUL.
  EXPECT_EQ(plat_DebugSinkRead(small, 4), 42u);
  EXPECT_EQ(std::u16string(small), u"Drv");
  plat_DebugSinkClear();
  EXPECT_EQ(plat_DebugSinkRead(nullptr, 0), 0u);
}

}  // namespace

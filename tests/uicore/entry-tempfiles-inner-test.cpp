// The clean-up of the per-user list of temporary files at a sheet's open,
// over the module's static build: whatever this process keeps of its last
// walk, every change of the list, of the listed files' folder and the
// week's end of a listed file are seen at the next open.
#include <string>
#include <vector>

#include "common/fax.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

constexpr ULONGLONG kTicksPerSecond = 10000000ull;
constexpr ULONGLONG kHour = 3600 * kTicksPerSecond;
// No window has this handle: the entries' owners are gone.
const HWND kGoneWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FF0));

class TempFilesAtOpenTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    start_ = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    WCHAR folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    folder_ = folder;
  }
  void TearDown() override {
    plat_SetFixedTime(nullptr, 0);
    UiInnerTest::TearDown();
  }
  // Stops the clock at the test's start plus ticks (UTC).
  void clockAt(ULONGLONG ticks) {
    const ULONGLONG at = start_ + ticks;
    FILETIME time{static_cast<DWORD>(at), static_cast<DWORD>(at >> 32)};
    SYSTEMTIME clock{};
    ASSERT_TRUE(FileTimeToSystemTime(&time, &clock));
    plat_SetFixedTime(&clock, 0);
  }
  std::u16string file(const char16_t* name, bool make) {
    std::u16string path = folder_ + name;
    if (make) {
      HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      EXPECT_NE(f, INVALID_HANDLE_VALUE);
      CloseHandle(f);
    }
    return path;
  }
  void list(const char16_t* valueName, const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, fax_GetTempFileKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    BYTE value[FAX_TEMPFILE_VALUE_BYTES] = {};
    for (size_t i = 0; i < path.size(); ++i) {
      value[2 * i] = static_cast<BYTE>(path[i]);
      value[2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
    const uint64_t window = reinterpret_cast<uintptr_t>(kGoneWindow);
    for (int i = 0; i < 8; ++i) value[528 + i] = static_cast<BYTE>(window >> (8 * i));
    ASSERT_EQ(RegSetValueExW(key, valueName, 0, REG_BINARY, value, sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::vector<std::u16string> listed() {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, fax_GetTempFileKey(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[64];
      DWORD chars = 64;
      if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(name);
    }
    RegCloseKey(key);
    return names;
  }
  bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  ULONGLONG start_ = 0;
  std::u16string folder_;
};

TEST_F(TempFilesAtOpenTest, EveryChangeOfTheListItsFilesOrTheirAgeIsSeenAtTheNextOpen) {
  const std::u16string first = file(u"VTF1.tmp", true);
  const std::u16string second = file(u"VTF2.tmp", true);
  list(u"RFaxInfo_1", first);
  list(u"RFaxInfo_2", second);
  // An hour on, every stamp is settled: what a walk left may be kept.
  clockAt(kHour);
  ui_CleanupTempFiles();
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"RFaxInfo_1", u"RFaxInfo_2"})) << "both young";
  ui_CleanupTempFiles();
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"RFaxInfo_1", u"RFaxInfo_2"}));

  // A listed file removed (its folder changes): its entry goes.
  ASSERT_TRUE(DeleteFileW(first.c_str()));
  ui_CleanupTempFiles();
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"RFaxInfo_2"}));

  // A new entry (the key changes) whose file is gone: it goes.
  list(u"RFaxInfo_3", file(u"VTF3.tmp", false));
  ui_CleanupTempFiles();
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"RFaxInfo_2"}));
  EXPECT_TRUE(exists(second));

  // A week on, the file of the gone window is old: entry and file go.
  clockAt(FAX_TEMPFILE_MAX_AGE * kTicksPerSecond + 2 * kHour);
  ui_CleanupTempFiles();
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(exists(second));
}

}  // namespace

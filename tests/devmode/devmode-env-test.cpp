// The environment questions: the operating system's class and version tests
// for each version the machine can be set to, and the driver's directory
// from the spooler's driver information.
#include <gtest/gtest.h>

#include <string>

#include "common/devmode.h"
#include "common/text.h"
#include "devmode-fixture.h"

namespace {

using DevmodeEnvironment = DevmodeTest;

// The value left by dm_IsOsClassOld is not always the class: 512 is 0x200, so from 5.0 on it
// differs from the 0x202 that dm_GetOsClass gives.
TEST_F(DevmodeEnvironment, OsClassFollowsTheVersion) {
  const struct {
    DWORD major, minor;
    WORD osClass;
    WORD old;       // dm_IsOsClassOld's answer
    WORD oldValue;  // what it leaves in its out value
  } cases[] = {
      {3, 51, 0x200, 0, 0x200}, {4, 0, 0x201, 0, 0x201},  {4, 90, 0x201, 0, 0x201},
      {5, 0, 0x202, 1, 512},    {5, 1, 0x202, 1, 512},    {6, 2, 0x202, 1, 512},
      {10, 0, 0x202, 1, 512},
  };
  for (const auto& c : cases) {
    plat_SetOsVersion(c.major, c.minor, 1000);
    // 0xABCD matches no expected value, so a call that returns 1 but leaves its out value
    // unwritten still fails the row.
    WORD osClass = 0xABCD;
    EXPECT_EQ(dm_GetOsClass(&osClass), 1) << c.major << "." << c.minor;
    EXPECT_EQ(osClass, c.osClass) << c.major << "." << c.minor;
    WORD value = 0xABCD;
    EXPECT_EQ(dm_IsOsClassOld(&value), c.old) << c.major << "." << c.minor;
    EXPECT_EQ(value, c.oldValue) << c.major << "." << c.minor;
    // The out pointer is optional here and the answer stays the same, whereas dm_GetOsClass
    // answers null with 0xFFFF.
    EXPECT_EQ(dm_IsOsClassOld(nullptr), c.old);
  }
  EXPECT_EQ(dm_GetOsClass(nullptr), 0xFFFF);
}

TEST_F(DevmodeEnvironment, VersionTestsFollowTheVersion) {
  const struct {
    DWORD major, minor;
    BOOL xp, win8;
  } cases[] = {
      {4, 0, 0, 0}, {5, 0, 0, 0}, {5, 1, 1, 0}, {5, 2, 1, 0}, {6, 1, 1, 0},
      {6, 2, 1, 1}, {6, 3, 1, 1}, {10, 0, 1, 1},
  };
  for (const auto& c : cases) {
    plat_SetOsVersion(c.major, c.minor, 1000);
    // Without this reset the answers kept from the 4.0 row, both false, would be given for every
    // later row.
    dm_ResetVersionCacheForTests();
    EXPECT_EQ(dm_IsWinXPOrLater(), c.xp) << c.major << "." << c.minor;
    EXPECT_EQ(dm_IsWin8OrLater(), c.win8) << c.major << "." << c.minor;
  }
}

TEST_F(DevmodeEnvironment, VersionAnswersAreKept) {
  plat_SetOsVersion(5, 0, 2195);
  EXPECT_FALSE(dm_IsWinXPOrLater());
  EXPECT_FALSE(dm_IsWin8OrLater());
  plat_SetOsVersion(10, 0, 19045);
  EXPECT_FALSE(dm_IsWinXPOrLater());
  EXPECT_FALSE(dm_IsWin8OrLater());
  dm_ResetVersionCacheForTests();
  EXPECT_TRUE(dm_IsWinXPOrLater());
  EXPECT_TRUE(dm_IsWin8OrLater());
}

class DriverDirectory : public DevmodeTest {
 protected:
  // The directory answered for a printer whose driver lies at driverPath;
  // "(null)" for no answer.
  std::string directoryFor(const char* driverPath) {
    const std::u16string path = test_W(driverPath);
    if (!plat_SpoolerAddPrinter(u"Office Printer", u"Sample Driver", u"LPT1:", path.c_str(),
                                u"c:\\drivers\\ORIMC5.ddd")) {
      // The bracketed texts differ from "(null)", so a failed setup step cannot pass as a row that
      // expects no directory.
      return "(no printer)";
    }
    HANDLE printer = nullptr;
    // OpenPrinterW takes a non-const string, hence a local array and not a literal.
    WCHAR name[] = u"Office Printer";
    if (!OpenPrinterW(name, &printer, nullptr)) return "(not opened)";
    WCHAR* directory = dm_GetDriverDirectory(printer);
    ClosePrinter(printer);
    if (directory == nullptr) return "(null)";
    char utf8[520] = {};
    cmn_WideToUtf8Count(directory, utf8, sizeof utf8);
    // The returned string belongs to the caller and outlives the printer handle, so it is freed
    // here once its text is copied.
    cmn_SafeGlobalFree(directory);
    return utf8;
  }
};

TEST_F(DriverDirectory, EndsAfterTheLastBackslashBeforeTheFirstDll) {
  const struct {
    const char* driverPath;
    const char* directory;
  } cases[] = {
      {"c:\\drivers\\x64\\3\\ORIUI.DLL", "c:\\drivers\\x64\\3\\"},
      {"c:\\drivers\\x64\\3\\oriui.dll", "c:\\drivers\\x64\\3\\"},
      {"c:\\drivers\\x64\\3\\OriUi.DlL", "c:\\drivers\\x64\\3\\"},
      {"c:\\drivers\\ui.dll\\sub\\ORIUI.DLL", "c:\\drivers\\"},
      {"c:\\ORIUI.DLL.bak", "c:\\"},
      {"c:\\drivers\\x64\\3\\ORIUI.EXE", "(null)"},
      {"ORIUI.DLL", "(null)"},
      {"c:\\drivers\\ORIUI.DL", "(null)"},
  };
  // Each row adds the same printer name again, so the newest driver path has to replace the
  // earlier one.
  for (const auto& c : cases) EXPECT_EQ(directoryFor(c.driverPath), c.directory) << c.driverPath;
}

TEST_F(DriverDirectory, NoPrinterGivesNoDirectory) {
  EXPECT_EQ(dm_GetDriverDirectory(nullptr), nullptr);
  // A non-null handle that was not opened here gets past a plain null test, so the driver lookup
  // itself has to fail.
  EXPECT_EQ(dm_GetDriverDirectory(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777))), nullptr);
}

}  // namespace

// The driver query of the spooler stand-in: level 2 for the current
// environment only, with a sizing call first.
#include <cstring>

#include "spooler-fixture.h"

// The sizing call, a call one byte short and the full call use the same expected strings, so the
// size asked for and the content delivered are checked against each other.
TEST_F(SpoolerTest, DriverLevelTwoIsSizedFirstAndPointsInsideItsBuffer) {
  addPrinter(u"Orim Data", u"orim.ddd");
  HANDLE printer = open(u"Orim Data");
  ASSERT_NE(printer, nullptr);
  DWORD needed = 0;
  // Clearing the last error first ensures that the code read below was set by this call and not
  // left by an earlier one.
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const std::u16string env = PLAT_SPOOLER_ENVIRONMENT;
  const std::u16string strings[] = {u"Orim C5 Driver", env, u"c:\\driver\\prnui.dll", u"c:\\driver\\orim.ddd",
                                    u"c:\\driver\\prnui.dll"};
  // The size is the structure plus each string with its NUL: "Orim C5 Driver" has 14 characters
  // and adds 30 bytes. prnui.dll counts twice, as driver path and as configuration file.
  DWORD expected = sizeof(DRIVER_INFO_2W);
  for (const std::u16string& s : strings) expected += static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR));
  EXPECT_EQ(needed, expected);

  // One byte short is still a sizing answer.
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);

  // Naming the current environment must work like the null used in the calls above.
  ASSERT_TRUE(GetPrinterDriverW(printer, const_cast<LPWSTR>(env.c_str()), 2, buffer.data(), needed, &again));
  DRIVER_INFO_2W info;
  // The structure is copied out because the buffer is plain bytes; the copied pointers still lead
  // into the buffer, which must outlive their use.
  memcpy(&info, buffer.data(), sizeof info);
  const WCHAR* fields[] = {info.pName, info.pEnvironment, info.pDriverPath, info.pDataFile, info.pConfigFile};
  for (size_t i = 0; i < 5; ++i) {
    const BYTE* p = reinterpret_cast<const BYTE*>(fields[i]);
    // This has to be a fatal check: the next line reads through the pointer, which must lie behind
    // the structure and before the buffer's end.
    ASSERT_TRUE(p >= buffer.data() + sizeof info && p < buffer.data() + buffer.size()) << i;
    EXPECT_EQ(std::u16string(fields[i]), strings[i]) << i;
  }
}

// Both rounds use one open handle, so a help file set after opening must show up in the next
// query. An empty help file still takes a string of its own, a single NUL of 2 bytes.
TEST_F(SpoolerTest, DriverLevelThreeNamesTheHelpFileAndEndsItsListOfFiles) {
  addPrinter(u"Orim Data", u"orim.ddd");
  HANDLE printer = open(u"Orim Data");
  ASSERT_NE(printer, nullptr);
  for (const char16_t* help : {u"", u"c:\\driver\\orim.chm"}) {
    ASSERT_TRUE(plat_SpoolerSetHelpFile(u"Orim Data", help));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed));
    const std::u16string strings[] = {u"Orim C5 Driver", PLAT_SPOOLER_ENVIRONMENT, u"c:\\driver\\prnui.dll",
                                      u"c:\\driver\\orim.ddd", u"c:\\driver\\prnui.dll", help, u"", u"", u"RAW"};
    DWORD expected = sizeof(DRIVER_INFO_3W) + sizeof(WCHAR);  // the list's second terminator
    for (const std::u16string& text : strings) expected += static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    EXPECT_EQ(needed, expected);
    std::vector<BYTE> buffer(needed);
    // The size is passed by value before the call can store to needed, so one variable can serve
    // as both input and output.
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
    DRIVER_INFO_3W info;
    memcpy(&info, buffer.data(), sizeof info);
    EXPECT_EQ(std::u16string(info.pHelpFile), help);
    // An empty list of files is two NULs in a row: one ends the empty first name, the other ends
    // the list.
    EXPECT_EQ(info.pDependentFiles[0], 0);
    EXPECT_EQ(info.pDependentFiles[1], 0);
    EXPECT_EQ(std::u16string(info.pDefaultDataType), u"RAW");
    const BYTE* last = reinterpret_cast<const BYTE*>(info.pDefaultDataType);
    // The data type is the last of the expected strings, so its start must still fall inside the
    // buffer.
    EXPECT_LT(last, buffer.data() + buffer.size());
  }
  // Setting a help file for a printer that does not exist fails and names the cause in the last
  // error.
  EXPECT_FALSE(plat_SpoolerSetHelpFile(u"Nobody", u"x.chm"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// Each row spoils one argument of a level 2 query: the level (1 and 4 lie on either side of the
// supported 2 and 3), the environment, the size pointer or the handle. The error code therefore
// tells which check refused the call.
TEST_F(SpoolerTest, DriverQueryRefusesOtherLevelsAndEnvironments) {
  struct Case {
    HANDLE printer;
    const char16_t* environment;
    DWORD level;
    bool withNeeded;
    DWORD error;
  } cases[] = {
      {printer_, nullptr, 1, true, ERROR_INVALID_LEVEL},
      {printer_, nullptr, 4, true, ERROR_INVALID_LEVEL},
      {printer_, u"Windows 4.0", 2, true, ERROR_INVALID_ENVIRONMENT},
      {printer_, nullptr, 2, false, ERROR_INVALID_PARAMETER},
      {nullptr, nullptr, 2, true, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    DWORD needed = 77;
    BYTE buffer[1024] = {};
    SetLastError(0);
    EXPECT_FALSE(GetPrinterDriverW(c.printer, const_cast<LPWSTR>(c.environment), c.level, buffer, sizeof buffer,
                                   c.withNeeded ? &needed : nullptr))
        << c.level;
    EXPECT_EQ(GetLastError(), c.error) << c.level;
  }
}

// INI profiles on real files: values, defaults, enumeration with their
// truncation counts, comments, quotes, deletion, UTF-16 and ANSI files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Runs the private-profile calls against real files under the fixture's root and checks both what
// they return and the bytes they leave on disk. Reading tests first write a file from the host
// side and then query it through a drive-letter path. Writing tests go the other way and compare
// the host file byte for byte, so line ends, order and encoding count as part of the result.
class FilesProfile : public MachineTest {};

// Mixes what a parser has to cope with: CRLF and bare LF line ends, blanks around names and
// values, a quoted value, a commented-out key and a key with no value. The enumeration test counts
// on this order of keys and sections.
const char kIni[] =
    "; driver configuration\r\n"
    "[DEFAULT]\r\n"
    "Log = 0x3\r\n"
    "Name=\"quoted value\"\r\n"
    "  Spaced  =   a b  \r\n"
    ";Hidden=1\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Model A]\n"
    "Duplex.default=1\n"
    "Tray.enforced=-5\n";

// Builds the string from a count because the lists contain NULs, at which an ordinary conversion
// would stop. Callers pass count + 1 to take in the NUL that closes the list.
std::u16string local_List(const WCHAR* buffer, DWORD count) { return std::u16string(buffer, count); }

TEST_F(FilesProfile, ValuesAndDefaultsTable) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/driver/prnkit.cfg"), kIni));
  const WCHAR* file = u"c:\\DRIVER\\PRNKIT.CFG";
  struct Case {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* fallback;
    std::u16string expected;
  };
  // A key that is present but empty gives an empty string, not the fallback, while a commented-out
  // key counts as missing. Quotes around a value are removed, trailing blanks of a fallback are
  // cut, and a null fallback reads as an empty one.
  const Case cases[] = {
      {u"DEFAULT", u"Log", u"", u"0x3"},
      {u"default", u"LOG", u"", u"0x3"},
      {u"DEFAULT", u"Name", u"", u"quoted value"},
      {u"DEFAULT", u"Spaced", u"", u"a b"},
      {u"DEFAULT", u"Empty", u"dflt", u""},
      {u"DEFAULT", u"Hidden", u"no", u"no"},
      {u"DEFAULT", u"Missing", u"fallback   ", u"fallback"},
      {u"DEFAULT", u"Missing", nullptr, u""},
      {u"No Section", u"Log", u"d", u"d"},
      {u"MODEL A", u"duplex.default", u"", u"1"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    DWORD count = GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, 64, file);
    EXPECT_EQ(std::u16string(buffer), c.expected);
    // The returned count leaves out the terminating NUL.
    EXPECT_EQ(count, c.expected.size());
  }
  WCHAR small[5];
  EXPECT_EQ(GetPrivateProfileStringW(u"DEFAULT", u"Name", u"", small, 5, file), 4u) << "size-1 when cut";
  EXPECT_EQ(std::u16string(small), u"quot");
  EXPECT_EQ(GetPrivateProfileStringW(u"DEFAULT", u"Nope", u"longdefault", small, 5, file), 4u);
  EXPECT_EQ(std::u16string(small), u"long");
  // The result type is unsigned, so -5 comes back as its wrapped value and the expectation is cast
  // to match.
  EXPECT_EQ(GetPrivateProfileIntW(u"Model A", u"Tray.enforced", 9, file), static_cast<UINT>(-5));
  // The value is the text 0x3, so the integer reader has to accept hexadecimal.
  EXPECT_EQ(GetPrivateProfileIntW(u"DEFAULT", u"Log", 9, file), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(u"DEFAULT", u"Name", 9, file), 0u) << "a present value that is no number";
  EXPECT_EQ(GetPrivateProfileIntW(u"DEFAULT", u"Nope", 9, file), 9u);
  WCHAR buffer[16];
  // A missing file behaves like a missing key: the fallback is returned with its length.
  EXPECT_EQ(GetPrivateProfileStringW(u"DEFAULT", u"Log", u"d", buffer, 16, u"c:\\missing.ini"), 1u);
  EXPECT_EQ(std::u16string(buffer), u"d");
}

TEST_F(FilesProfile, EnumerationAndTruncation) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/windows/setup.ini"), kIni));
  WCHAR buffer[64];
  // A bare name lives in the Windows folder.
  DWORD count = GetPrivateProfileStringW(u"DEFAULT", nullptr, u"", buffer, 64, u"setup.ini");
  // A null key lists the key names, each ended by a NUL, with one more NUL at the end. The names
  // take 4 + 5 + 7 + 6 = 22 characters, and the closing NUL makes 23.
  EXPECT_EQ(local_List(buffer, count + 1), std::u16string(u"Log\0Name\0Spaced\0Empty\0\0", 23));
  count = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 64, u"setup.ini");
  EXPECT_EQ(local_List(buffer, count + 1), std::u16string(u"DEFAULT\0Model A\0\0", 17));
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 64, u"setup.ini"), 16u);
  count = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 10, u"setup.ini");
  EXPECT_EQ(count, 8u) << "size-2 when a list is cut";
  // With room for 10, the text is cut at 8 characters, which is exactly "DEFAULT" and its NUL. The
  // last two places are both NUL, so the list stays properly ended.
  EXPECT_EQ(local_List(buffer, 10), std::u16string(u"DEFAULT\0M\0\0", 10).substr(0, 8) + std::u16string(2, 0));
  count = GetPrivateProfileSectionW(u"Model A", buffer, 64, u"setup.ini");
  // A whole section comes back as key=value strings: 17 characters for each of the two with its
  // NUL, and the closing NUL makes 35.
  EXPECT_EQ(local_List(buffer, count + 1), std::u16string(u"Duplex.default=1\0Tray.enforced=-5\0\0", 35));
  count = GetPrivateProfileStringW(u"Nothing", nullptr, u"", buffer, 64, u"setup.ini");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(FilesProfile, WriteReplaceAndDelete) {
  const WCHAR* file = u"c:\\fav.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fav1", u"Name", u"Draft", file));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fav1", u"Copies", u"2", file));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fav2", u"Name", u"Photo", file));
  // Section and key are matched without regard to case. The line is replaced where it stands and
  // takes the new spelling NAME, while the header keeps [Fav1].
  ASSERT_TRUE(WritePrivateProfileStringW(u"FAV1", u"NAME", u"Final", file));
  EXPECT_EQ(test_ReadHostFile(rootPath("c/fav.ini")), "[Fav1]\r\nNAME=Final\r\nCopies=2\r\n[Fav2]\r\nName=Photo\r\n");
  // A null value deletes one key, and a null key deletes the section together with its header.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fav1", u"Copies", nullptr, file));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fav2", nullptr, nullptr, file));
  EXPECT_EQ(test_ReadHostFile(rootPath("c/fav.ini")), "[Fav1]\r\nNAME=Final\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(u"Gone", u"x", nullptr, file)) << "deleting what is missing succeeds";
  // A missing file is created on writing, as c:\fav.ini was above, but a missing folder is not.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"c:\\no\\such\\f.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesProfile, Utf16AndAnsiFiles) {
  std::u16string text = u"[Stamp]\r\nText=Vertraulich \u00DC \u4E2D\r\n";
  // The byte order mark of little-endian UTF-16. The loop below therefore stores the low byte
  // first: U+4E2D becomes 2D 4E.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/stamp.ini"), bytes));
  WCHAR buffer[64];
  GetPrivateProfileStringW(u"Stamp", u"Text", u"", buffer, 64, u"c:\\stamp.ini");
  EXPECT_EQ(std::u16string(buffer), u"Vertraulich \u00DC \u4E2D");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Stamp", u"Size", u"12", u"c:\\stamp.ini"));
  std::string after = test_ReadHostFile(rootPath("c/stamp.ini"));
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.substr(0, 2), "\xFF\xFE") << "a UTF-16 file stays UTF-16";
  // Read again after the write, because rewriting the file must not lose characters that an ANSI
  // code page could not hold.
  GetPrivateProfileStringW(u"Stamp", u"Text", u"", buffer, 64, u"c:\\stamp.ini");
  EXPECT_EQ(std::u16string(buffer), u"Vertraulich \u00DC \u4E2D");

  // In the code page in force here, 0x80 is the euro sign and 0xE9 is e with an acute accent.
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/ansi.ini"), "[A]\r\nEuro=\x80 \xE9\r\n"));
  GetPrivateProfileStringW(u"A", u"Euro", u"", buffer, 64, u"c:\\ansi.ini");
  EXPECT_EQ(std::u16string(buffer), u"\u20AC \u00E9");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"New", u"\u00E9", u"c:\\ansi.ini"));
  // The new value is stored as one byte, and the bytes of the existing line are unchanged.
  EXPECT_EQ(test_ReadHostFile(rootPath("c/ansi.ini")), "[A]\r\nEuro=\x80 \xE9\r\nNew=\xE9\r\n");

  // ANSI is the machine's code page: Shift-JIS under 932.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // The second character ends in 0x7B, which alone would be an ASCII brace, so bytes have to be
  // decoded in pairs. The same holds for the 0x41 written below.
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/sjis.ini"), "[J]\r\nName=\x93\xFA\x96\x7B\r\n"));
  GetPrivateProfileStringW(u"J", u"Name", u"", buffer, 64, u"c:\\sjis.ini");
  EXPECT_EQ(std::u16string(buffer), u"\u65E5\u672C");
  ASSERT_TRUE(WritePrivateProfileStringW(u"J", u"Kana", u"\u30A2", u"c:\\sjis.ini"));
  EXPECT_EQ(test_ReadHostFile(rootPath("c/sjis.ini")), "[J]\r\nName=\x93\xFA\x96\x7B\r\nKana=\x83\x41\r\n");
}

TEST_F(FilesProfile, AnsiFunctions) {
  ASSERT_TRUE(WritePrivateProfileStringA("DMAccessDLL", "Model_A", "fieldmap64.dll", "c:\\driver.tbl"));
  ASSERT_TRUE(WritePrivateProfileStringA("DMAccessDLL", "Count", "12", "c:\\driver.tbl"));
  char name[13];
  // The value has 14 characters, and a buffer of 13 keeps 12 of them plus the NUL.
  EXPECT_EQ(GetPrivateProfileStringA("DMAccessDLL", "Model_A", "NotFound", name, 13, "c:\\driver.tbl"), 12u);
  EXPECT_STREQ(name, "fieldmap64.d") << "cut to 13 characters with the NUL";
  EXPECT_EQ(GetPrivateProfileStringA("DMAccessDLL", "Model_B", "NotFound", name, 13, "c:\\driver.tbl"), 8u);
  EXPECT_STREQ(name, "NotFound");
  EXPECT_EQ(GetPrivateProfileIntA("DMAccessDLL", "Count", 0, "c:\\driver.tbl"), 12u);
  char list[32];
  DWORD count = GetPrivateProfileStringA("DMAccessDLL", nullptr, "", list, 32, "c:\\driver.tbl");
  // The narrow list has the same layout as the wide one: 8 + 6 characters and the closing NUL make
  // 15.
  EXPECT_EQ(std::string(list, count + 1), std::string("Model_A\0Count\0\0", 15));
  count = GetPrivateProfileStringA("DMAccessDLL", nullptr, "", list, 10, "c:\\driver.tbl");
  EXPECT_EQ(count, 8u);
}

// A configuration file that is a FIFO or a device reads as a missing one,
// at once (a device would never end).
TEST_F(FilesProfile, AFifoOrADeviceIsAnEmptyProfile) {
  // mkfifo does not create parent folders, so a file is written there first to have the folder in
  // place.
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/driver/keep"), ""));
  ASSERT_EQ(mkfifo(rootPath("c/driver/prnkit.cfg").c_str(), 0600), 0);
  for (const WCHAR* path : {u"c:\\driver\\prnkit.cfg", u"z:\\dev\\zero"}) {
    // Opening a FIFO that has no writer normally blocks. The time limit turns such a hang, or an
    // endless read of the device, into a failed expectation.
    EXPECT_TRUE(test_RunsWithin(10, [&] {
      WCHAR value[16] = {};
      const DWORD n = GetPrivateProfileStringW(u"DEFAULT", u"Log", u"none", value, 16, path);
      return n == 4 && std::u16string(value) == u"none";
    }));
  }
}

}  // namespace

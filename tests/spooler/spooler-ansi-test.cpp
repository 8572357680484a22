// The spooler's driver information at level 3, the devmode levels, the
// ANSI calls, and the calls answered through the printer's configuration
// module (the user-interface module double).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "spooler-fixture.h"

namespace {

// A wide devmode of the printer with a private part of extra bytes.
std::vector<BYTE> local_Devmode(const char16_t* device, const char16_t* form, SHORT paper, WORD extra, BYTE fill) {
  // The whole buffer takes the fill byte first and the public part is copied over its front, so
  // the fill survives just in the private part. With extra 8 that is 220 + 8 = 228 bytes, the last
  // 8 of them fill.
  std::vector<BYTE> dm(sizeof(DEVMODEW) + extra, fill);
  DEVMODEW head{};
  // The length comes from the string and leaves out its NUL; the zeroed head supplies the
  // terminator. Device and form names must therefore stay below 32 characters.
  memcpy(head.dmDeviceName, device, std::char_traits<char16_t>::length(device) * 2);
  memcpy(head.dmFormName, form, std::char_traits<char16_t>::length(form) * 2);
  head.dmSpecVersion = DM_SPECVERSION;
  head.dmSize = sizeof head;
  head.dmDriverExtra = extra;
  head.dmFields = DM_PAPERSIZE | DM_FORMNAME;
  head.dmPaperSize = paper;
  head.dmCopies = 3;
  // Four different bytes in a field that lies behind both names, so a wrong shift in the ANSI
  // conversion shows up as a wrong number.
  head.dmMediaType = 0x01020304;
  memcpy(dm.data(), &head, sizeof head);
  return dm;
}

// Adds a devmode reader and writer on top of the spooler fixture. Reads go through the fixture's
// own handle, while writes take the handle as an argument because the tests compare what handles
// with different rights may set.
class SpoolerLevelsTest : public SpoolerTest {
 protected:
  // The devmode a GetPrinterW level hands out; empty when none.
  std::vector<BYTE> devmodeAt(DWORD level) {
    DWORD needed = 0;
    // The call without a buffer has to fail and leave the size in needed; the second call depends
    // on that size.
    EXPECT_FALSE(GetPrinterW(printer_, level, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, level, buffer.data(), needed, &needed));
    LPDEVMODEW dm = nullptr;
    if (level == 2) {
      PRINTER_INFO_2W info;
      // The structure is copied out of the byte buffer, but its pointers still lead into that
      // buffer, which must outlive their use.
      memcpy(&info, buffer.data(), sizeof info);
      dm = info.pDevMode;
    } else {
      // Levels 8 and 9 share this branch, since both structures hold nothing but the devmode
      // pointer.
      PRINTER_INFO_8W info;
      memcpy(&info, buffer.data(), sizeof info);
      dm = info.pDevMode;
    }
    if (!dm) return {};
    const BYTE* p = reinterpret_cast<const BYTE*>(dm);
    EXPECT_TRUE(p >= buffer.data() && p < buffer.data() + buffer.size());
    // The length is taken from the devmode's own header, so a comparison covers the public and the
    // private part. The bytes are copied because the buffer ends with this method.
    return std::vector<BYTE>(p, p + dm->dmSize + dm->dmDriverExtra);
  }
  // A null devmode is passed on as a null pDevMode, which the tests use to ask for removal. The
  // last error is left for the caller to check.
  BOOL setLevel(HANDLE h, DWORD level, std::vector<BYTE>* devmode) {
    PRINTER_INFO_2W two{};
    PRINTER_INFO_8W eight{};
    LPDEVMODEW dm = devmode ? reinterpret_cast<LPDEVMODEW>(devmode->data()) : nullptr;
    two.pDevMode = dm;
    // Level 2 sets the attributes along with the devmode. A zeroed structure would send none, so
    // the value a fresh printer reports is given.
    two.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    eight.pDevMode = dm;
    return SetPrinterW(h, level, level == 2 ? reinterpret_cast<LPBYTE>(&two) : reinterpret_cast<LPBYTE>(&eight), 0);
  }
};

TEST_F(SpoolerLevelsTest, DriverLevelThreeTellsVersionEnvironmentAndFiles) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed, &needed));
  DRIVER_INFO_3W info;
  memcpy(&info, buffer.data(), sizeof info);
  // Version 3, the x64 environment and the empty texts are what the printer answers before the
  // hooks below have changed anything.
  EXPECT_EQ(info.cVersion, 3u);
  EXPECT_EQ(std::u16string(info.pEnvironment), u"Windows x64");
  EXPECT_EQ(std::u16string(info.pHelpFile), u"");
  // An empty file list is still a pointer to a NUL, not a null pointer.
  EXPECT_EQ(info.pDependentFiles[0], 0);

  // Each name carries its own NUL and the literal's implicit one closes the list: 20 + 18 + 1 = 39
  // characters, which is what sizeof files / 2 gives below.
  const char16_t files[] = u"c:\\drv\\fieldmap.tbl\0c:\\drv\\ORIMC5.DDD\0";
  ASSERT_TRUE(plat_SpoolerSetDriverInfo(kPrinter, 2, u"Windows NT x86", files));
  ASSERT_TRUE(plat_SpoolerSetHelpFile(kPrinter, u"c:\\drv\\orim.chm"));
  EXPECT_FALSE(plat_SpoolerSetDriverInfo(u"No Printer", 2, nullptr, nullptr));
  // The strings have changed length, so the earlier size no longer holds and has to be asked for
  // again.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed));
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), needed, &needed));
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.cVersion, 2u);
  EXPECT_EQ(std::u16string(info.pEnvironment), u"Windows NT x86");
  EXPECT_EQ(std::u16string(info.pHelpFile), u"c:\\drv\\orim.chm");
  EXPECT_EQ(std::u16string(info.pDependentFiles, sizeof files / 2), std::u16string(files, sizeof files / 2));
  // Neither hook call above names a configuration file, so the path must have stayed as it was.
  EXPECT_EQ(std::u16string(info.pConfigFile), u"c:\\driver\\prnui.dll");

  // The ANSI form: the same strings, the file list with its two NULs.
  EXPECT_FALSE(GetPrinterDriverA(printer_, nullptr, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> ansi(needed);
  ASSERT_TRUE(GetPrinterDriverA(printer_, nullptr, 3, ansi.data(), needed, &needed));
  DRIVER_INFO_3A a;
  memcpy(&a, ansi.data(), sizeof a);
  EXPECT_EQ(a.cVersion, 2u);
  EXPECT_STREQ(a.pName, "Orim C5 Driver");
  EXPECT_STREQ(a.pEnvironment, "Windows NT x86");
  EXPECT_STREQ(a.pConfigFile, "c:\\driver\\prnui.dll");
  EXPECT_EQ(std::string(a.pDependentFiles, 40), std::string("c:\\drv\\fieldmap.tbl\0c:\\drv\\ORIMC5.DDD\0\0", 40));
  // The strings must lie behind the fixed structure, or they would overwrite its fields.
  EXPECT_GE(reinterpret_cast<BYTE*>(a.pDependentFiles), ansi.data() + sizeof a);
  // The buffer is large enough for level 3, so this failure is about the level and not about room.
  EXPECT_FALSE(GetPrinterDriverA(printer_, nullptr, 4, ansi.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // Level 2 names the version too.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 2, nullptr, 0, &needed));
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, buffer.data(), needed, &needed));
  DRIVER_INFO_2W two;
  memcpy(&two, buffer.data(), sizeof two);
  EXPECT_EQ(two.cVersion, 2u);
}

TEST_F(SpoolerLevelsTest, AnsiOpenTakesTheAccessOfItsDefaults) {
  char name[] = "Orim Office";
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(name, &h, &defaults));
  std::vector<BYTE> dm = local_Devmode(kPrinter, u"A4", 9, 4, 0x11);
  // Setting level 2 needs the administer right, so its success shows that the access asked for in
  // the defaults reached the handle.
  EXPECT_TRUE(setLevel(h, 2, &dm));
  ClosePrinter(h);
  ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
  // The same devmode and level fail on a handle opened without defaults; the difference lies in
  // the handle alone.
  EXPECT_FALSE(setLevel(h, 2, &dm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(h);
  char unknown[] = "Nobody";
  EXPECT_FALSE(OpenPrinterA(unknown, &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerLevelsTest, TheDriverDirectoryIsTheDriverFolder) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, nullptr, 0, &needed));
  // The size counts bytes with the NUL: six characters of c:\drv and one more.
  EXPECT_EQ(needed, 7u);
  char folder[16] = {};
  ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  EXPECT_STREQ(folder, "c:\\drv");
  char env[] = "Windows x64", other[] = "Windows 4.0", server[] = "\\\\host";
  EXPECT_TRUE(GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  struct Case {
    LPSTR server;
    LPSTR environment;
    DWORD level;
    DWORD error;
  };
  // Each row has one bad argument and the folder buffer has room enough, so each error has a
  // single cause.
  for (const Case& c : {Case{nullptr, other, 1, ERROR_INVALID_ENVIRONMENT}, Case{server, nullptr, 1, ERROR_INVALID_NAME},
                        Case{nullptr, nullptr, 2, ERROR_INVALID_LEVEL}}) {
    EXPECT_FALSE(GetPrinterDriverDirectoryA(c.server, c.environment, c.level, reinterpret_cast<LPBYTE>(folder),
                                            sizeof folder, &needed));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// Level 8 is the global devmode, level 9 the current user's; level 2 gives
// the user's when there is one, and sets the global one.
TEST_F(SpoolerLevelsTest, UsersKeepTheirOwnDevmodes) {
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  // The two devmodes differ in form, paper code and private fill, so handing out the wrong one
  // cannot go unnoticed.
  std::vector<BYTE> global = local_Devmode(kPrinter, u"A4", 9, 8, 0x22);
  std::vector<BYTE> mine = local_Devmode(kPrinter, u"Letter", 1, 8, 0x33);
  EXPECT_TRUE(devmodeAt(8).empty());
  EXPECT_TRUE(devmodeAt(9).empty());
  // The fixture's handle has no administer right, which the global devmode needs.
  EXPECT_FALSE(setLevel(printer_, 8, &global));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(setLevel(admin, 8, &global));
  EXPECT_EQ(devmodeAt(8), global);
  EXPECT_EQ(devmodeAt(2), global);
  // The user's own needs no administer right.
  ASSERT_TRUE(setLevel(printer_, 9, &mine));
  EXPECT_EQ(devmodeAt(9), mine);
  // Once the user has a devmode, level 2 answers with it, while level 8 goes on giving the global
  // one.
  EXPECT_EQ(devmodeAt(2), mine);
  EXPECT_EQ(devmodeAt(8), global);
  // Level 2 still sets the global one.
  std::vector<BYTE> newer = local_Devmode(kPrinter, u"A3", 8, 8, 0x44);
  ASSERT_TRUE(setLevel(admin, 2, &newer));
  EXPECT_EQ(devmodeAt(8), newer);
  // A level 2 write is not visible in a level 2 read here, because the user's own devmode hides
  // the global one.
  EXPECT_EQ(devmodeAt(2), mine);
  // Another user sees the global one.
  plat_SetUserName(u"Other User");
  EXPECT_TRUE(devmodeAt(9).empty());
  EXPECT_EQ(devmodeAt(2), newer);
  plat_SetUserName(nullptr);
  // The first user's devmode was kept while the other name was in force.
  EXPECT_EQ(devmodeAt(9), mine);
  // A null devmode at level 9 removes the user's.
  ASSERT_TRUE(setLevel(printer_, 9, nullptr));
  EXPECT_TRUE(devmodeAt(9).empty());
  // Null is a removal at level 9 only; at level 8 it is refused even on the administer handle.
  EXPECT_FALSE(setLevel(admin, 8, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The ANSI level 2: strings and the devmode in the ANSI code page, the
// private part as it is; SetPrinterA stores the wide form.
TEST_F(SpoolerLevelsTest, AnsiLevelTwoConvertsTheDevmode) {
  // The code page must be fixed before any conversion: in 1252 the last letter of the form name is
  // the single byte E9.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  HANDLE admin = open(kPrinter, PRINTER_ALL_ACCESS);
  std::vector<BYTE> wide = local_Devmode(kPrinter, u"Caf\u00E9", 9, 20, 0x5A);
  ASSERT_TRUE(setLevel(admin, 2, &wide));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterA(printer_, 2, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(printer_, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2A info;
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_STREQ(info.pPrinterName, "Orim Office");
  EXPECT_STREQ(info.pPortName, "LPT1:");
  EXPECT_STREQ(info.pDriverName, "Orim C5 Driver");
  ASSERT_NE(info.pDevMode, nullptr);
  DEVMODEA dm;
  memcpy(&dm, info.pDevMode, sizeof dm);
  // The two 32-character names shrink from 64 to 32 bytes each, so the public part goes from 220
  // to 156 bytes.
  EXPECT_EQ(dm.dmSize, 156);
  EXPECT_EQ(dm.dmDriverExtra, 20);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Orim Office");
  EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "Caf\xE9");
  EXPECT_EQ(dm.dmPaperSize, 9);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmMediaType, 0x01020304u);
  // The private part follows the public one, at 156 in the ANSI form and at 220 in the wide form,
  // and its 20 bytes must be the same.
  EXPECT_EQ(memcmp(reinterpret_cast<const BYTE*>(info.pDevMode) + 156, wide.data() + 220, 20), 0);

  // Back through SetPrinterA: the same wide devmode.
  std::vector<BYTE> ansi(reinterpret_cast<const BYTE*>(info.pDevMode), reinterpret_cast<const BYTE*>(info.pDevMode) + 176);
  // One private byte is changed, so that a SetPrinterA that stored nothing could not pass the
  // comparison below.
  ansi[156] = 0x77;
  PRINTER_INFO_2A set{};
  set.pDevMode = reinterpret_cast<LPDEVMODEA>(ansi.data());
  set.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED;
  EXPECT_FALSE(SetPrinterA(printer_, 2, reinterpret_cast<LPBYTE>(&set), 0));
  ASSERT_TRUE(SetPrinterA(admin, 2, reinterpret_cast<LPBYTE>(&set), 0));
  std::vector<BYTE> expected = wide;
  // Byte 156 of the ANSI devmode is byte 220 of the wide one: both are the first private byte.
  expected[220] = 0x77;
  EXPECT_EQ(devmodeAt(8), expected);
  EXPECT_FALSE(GetPrinterA(printer_, 5, buffer.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerLevelsTest, AnsiPrinterDataConvertsNamesAndTexts) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  char binaryName[] = "Chunk1", textName[] = "Caf\xE9";
  // The zero in the middle shows that binary data goes by its length and is not cut at a NUL.
  BYTE bytes[] = {1, 2, 3, 0, 5};
  ASSERT_EQ(SetPrinterDataA(printer_, binaryName, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
  char text[] = "t\xE9xt";
  ASSERT_EQ(SetPrinterDataA(printer_, textName, REG_SZ, reinterpret_cast<LPBYTE>(text), sizeof text), ERROR_SUCCESS);
  DWORD status = 0, type = 0;
  // The five ANSI bytes, NUL included, are stored as five wide characters, hence 10 bytes. Reading
  // under the wide name shows that the name was converted as well.
  EXPECT_EQ(value(u"Caf\u00E9", &status, &type).size(), 10u);
  EXPECT_EQ(type, REG_SZ);
  BYTE out[16] = {};
  DWORD needed = 0;
  // Four bytes of room for a five-byte value: the call fails but still tells the full size.
  EXPECT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, 4, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 5u);
  ASSERT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, sizeof out, &needed), ERROR_SUCCESS);
  EXPECT_EQ(memcmp(out, bytes, sizeof bytes), 0);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(GetPrinterDataA(printer_, textName, &type, out, sizeof out, &needed), ERROR_SUCCESS);
  EXPECT_EQ(needed, 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "t\xE9xt");
  char missing[] = "Missing";
  EXPECT_EQ(GetPrinterDataA(printer_, missing, &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // An ANSI read counts as the probe and the fetch it stands for: a failure
  // set up for either read fails it, the fetch's with nothing needed.
  for (DWORD n : {1u, 2u}) {
    plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, n);
    needed = 99;
    EXPECT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, sizeof out, &needed),
              static_cast<DWORD>(ERROR_READ_FAULT)) << n;
    // If the probe fails, needed is not touched and keeps its 99; if the fetch fails, it has been
    // set to 0.
    EXPECT_EQ(needed, n == 1 ? 99u : 0u) << n;
  }
  // The first ANSI call uses up reads one and two, so the third read is the probe of the second
  // call.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, 3);
  ASSERT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, sizeof out, &needed), ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, sizeof out, &needed),
            static_cast<DWORD>(ERROR_READ_FAULT)) << "the third read";
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, 0);
  EXPECT_EQ(GetPrinterDataA(nullptr, binaryName, &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetPrinterDataA(printer_, nullptr, &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetPrinterDataA(printer_, binaryName, &type, out, sizeof out, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ----------------------------------------------- the configuration module

class SpoolerConfigTest : public SpoolerLevelsTest {
 protected:
  void SetUp() override {
    SpoolerLevelsTest::SetUp();
    // The folder c/drv under the test root stands for c:\drv, so the module must be copied there
    // before the spooler is given that path.
    std::filesystem::create_directories(rootPath("c/drv"));
    std::filesystem::copy_file(test_ProgramFolder() + "/fakes/uimodule.dll", rootPath("c/drv/uimodule.dll"));
    ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\uimodule.dll"));
  }
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper but not
  // the calling test.
  void control(const std::string& text) { ASSERT_TRUE(test_WriteHostFile(rootPath("log/uimodule.ctl"), text)); }
  // Gives the whole log so far, not just the lines of the latest call.
  std::string log() { return test_ReadHostFile(rootPath("log/uimodule.log")); }
};

TEST_F(SpoolerConfigTest, DocumentPropertiesAskTheModuleWithoutASheet) {
  control("shape wide\nextra 40\nversion 0x5213\n");
  const LONG size = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
  // The wide public part of 220 bytes and the 40 private ones asked for in the control text.
  EXPECT_EQ(size, 260);
  std::vector<BYTE> out(static_cast<size_t>(size), 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<PDEVMODEW>(out.data()), nullptr, DM_OUT_BUFFER),
            IDOK);
  // The private part starts with the version word, low byte first: 0x5213 is stored as 13 52.
  EXPECT_EQ(out[220], 0x13);
  EXPECT_EQ(out[221], 0x52);
  // A given devmode of that size comes back; the printer is opened by name
  // when no handle is given.
  std::vector<BYTE> in = out;
  // A private byte is changed so that the devmode passed in can be told from the module's default
  // one.
  in[230] = 0xAB;
  std::vector<BYTE> again(out.size(), 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kPrinter), reinterpret_cast<PDEVMODEW>(again.data()),
                                reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(again, in);
  // Three calls leave five lines: each call with an output buffer first asks the module for the
  // size, which then appears as cbOut. Mode 10 is DM_IN_BUFFER (8) with DM_OUT_BUFFER (2).
  EXPECT_EQ(log(),
            "sheets mode=0 cbOut=0 in=0 out=0 name=Orim Office rc=260\n"
            "sheets mode=0 cbOut=0 in=0 out=0 name=Orim Office rc=260\n"
            "sheets mode=2 cbOut=260 in=0 out=1 name=Orim Office rc=1\n"
            "sheets mode=0 cbOut=0 in=0 out=0 name=Orim Office rc=260\n"
            "sheets mode=10 cbOut=260 in=1 out=1 name=Orim Office rc=1\n");
  // A prompt goes through the common sheet library to the module, which
  // shows no sheet: the call fails.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), reinterpret_cast<PDEVMODEW>(out.data()),
                                nullptr, DM_IN_PROMPT | DM_OUT_BUFFER),
            -1);
  EXPECT_TRUE(log().ends_with("sheets mode=6 cbOut=260 in=0 out=1 name=Orim Office rc=-1\n")) << log();
}

TEST_F(SpoolerConfigTest, TheAnsiFormConvertsAndPassesTheWholeName) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  const std::u16string longName = u"A printer whose name is longer than thirty-two characters";
  addPrinter(longName.c_str());
  ASSERT_TRUE(plat_SpoolerSetConfigFile(longName.c_str(), u"c:\\drv\\uimodule.dll"));
  control("shape wide\nextra 16\n");
  // Narrowing character by character works because the name is plain ASCII.
  std::string name(longName.begin(), longName.end());
  // The module answers 220 + 16 = 236 for the wide form; the two names take 64 bytes less in ANSI,
  // which leaves 172.
  EXPECT_EQ(DocumentPropertiesA(nullptr, nullptr, name.data(), nullptr, nullptr, 0), 236 - 64);
  std::vector<BYTE> out(172, 0xEE);
  ASSERT_EQ(DocumentPropertiesA(nullptr, nullptr, name.data(), reinterpret_cast<PDEVMODEA>(out.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  DEVMODEA dm;
  memcpy(&dm, out.data(), sizeof dm);
  EXPECT_EQ(dm.dmSize, 156);
  EXPECT_EQ(dm.dmDriverExtra, 16);
  // The devmode has room for 31 characters and a NUL, so the name is cut there, while the log line
  // below shows that the module received the full name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dm.dmDeviceName)), name.substr(0, 31));
  EXPECT_EQ(out[156], 0x13);
  EXPECT_NE(log().find("name=" + name + " rc=236"), std::string::npos) << log();
  // The old shape has a 148-byte ANSI public part.
  control("shape old\nextra 8\nversion 0x4005\n");
  // Here 156 is 148 public bytes plus 8 private ones; that it equals the public size of the newer
  // shape is chance.
  EXPECT_EQ(DocumentPropertiesA(nullptr, nullptr, name.data(), nullptr, nullptr, 0), 156);
  out.assign(156, 0);
  ASSERT_EQ(DocumentPropertiesA(nullptr, nullptr, name.data(), reinterpret_cast<PDEVMODEA>(out.data()), nullptr,
                                DM_OUT_BUFFER),
            IDOK);
  // The size word lies at offset 36, behind the 32-byte device name and two version words. It is
  // put together from bytes, low byte first.
  EXPECT_EQ(out[36] | out[37] << 8, 148);
  EXPECT_EQ(out[148] | out[149] << 8, 0x4005);
}

TEST_F(SpoolerConfigTest, AMissingModuleOrExportAnswersMinusOne) {
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\nothere.dll"));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_PERSONALITY, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  // An unknown printer name gives its own error, distinct from that of a module that cannot be
  // used.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Nobody"), nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  control("fail sheets\n");
  // The module is in place again, so the -1 below comes from the "fail sheets" line and not from a
  // missing file.
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\uimodule.dll"));
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0), -1);
}

TEST_F(SpoolerConfigTest, PersonalitiesComeAsEntriesOfThirtyTwoCharacters) {
  control("personality PostScript\npersonality PCL XL\n");
  // Without an output buffer the answer is just the number of entries, from which a caller sizes
  // its buffer.
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_PERSONALITY, nullptr, nullptr), 2);
  // Two entries of 32 characters, filled with a non-zero value so that the terminators found below
  // must have been written by the call.
  std::vector<WCHAR> wide(64, 0xFFFF);
  ASSERT_EQ(DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_PERSONALITY, wide.data(), nullptr), 2);
  EXPECT_EQ(std::u16string(wide.data() + 32), u"PCL XL");
  EXPECT_EQ(DeviceCapabilitiesA("Orim Office", "LPT1:", DC_PERSONALITY, nullptr, nullptr), 2);
  std::vector<char> ansi(64, 'x');
  ASSERT_EQ(DeviceCapabilitiesA("Orim Office", "LPT1:", DC_PERSONALITY, ansi.data(), nullptr), 2);
  EXPECT_EQ(std::string(ansi.data(), 11), std::string("PostScript\0", 11));
  EXPECT_EQ(std::string(ansi.data() + 32, 7), std::string("PCL XL\0", 7));
  // The last byte of the second entry was an 'x', so the write reaches the end of the entry and
  // does not stop after the text.
  EXPECT_EQ(ansi[63], 0);
  // An unknown capability is -1.
  EXPECT_EQ(DeviceCapabilitiesA("Orim Office", "LPT1:", DC_COPIES, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesA("Nobody", "LPT1:", DC_PERSONALITY, nullptr, nullptr), -1);
}

}  // namespace

// The settings session over a real printer of the spooler stand-in, and the
// spooler's first slice itself: the printer store, printer handles and the
// level-2 driver information.
#include <cstring>
#include <filesystem>

#include "common/cfg.h"
#include "common/session.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

// Holds at most one printer handle for TearDown to close. Tests that add printers in a loop keep
// their handles in locals and close them themselves, leaving printer_ null.
class SessionTest : public SettingsDbTest {
 protected:
  void TearDown() override {
    // The handle is closed while the machine still exists, since the base call takes the machine
    // down.
    if (printer_) ClosePrinter(printer_);
    SettingsDbTest::TearDown();
  }

  // Adds a printer whose data file is c:\driver\<db> and opens it.
  HANDLE addPrinter(const char16_t* name, const std::string& db) {
    // Goes through driverFile so that a name such as broken/BADVER.DDD reaches the spooler as a
    // system path. The file need not exist: adding and opening the printer must succeed even for a
    // missing one.
    std::u16string data = driverFile(db);
    EXPECT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", data.c_str()));
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr));
    return h;
  }

  HANDLE printer_ = nullptr;
};

std::u16string local_Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

}  // namespace

TEST_F(SessionTest, DriverInformationIsSizedFirst) {
  printer_ = addPrinter(u"Orim Office", "ORIMC5.DDD");
  ASSERT_NE(printer_, nullptr);
  DWORD needed = 0;
  // Cleared first, so the code checked below can only come from this call.
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::u16string expect[] = {u"Orim C5 Driver", u"Windows x64", u"c:\\driver\\prnui.dll", u"c:\\driver\\ORIMC5.DDD",
                             u"c:\\driver\\prnui.dll"};
  // The size wanted is the structure plus five strings, each with its terminator, at two bytes a
  // character: "Orim C5 Driver" has 14 characters and takes (14 + 1) * 2 = 30 bytes. The module
  // path counts twice because it fills two of the structure's string fields.
  DWORD size = sizeof(DRIVER_INFO_2W);
  for (const auto& s : expect) size += static_cast<DWORD>((s.size() + 1) * 2);
  EXPECT_EQ(needed, size);
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  // One byte too few must be refused just like no buffer at all.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 2, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetPrinterDriverW(printer_, const_cast<LPWSTR>(u"Windows x64"), 2, buffer.data(), needed, &again));
  DRIVER_INFO_2W info;
  // The copy still points at strings inside the byte buffer, so the buffer must outlive info.
  memcpy(&info, buffer.data(), sizeof info);
  EXPECT_EQ(info.cVersion, 3u);
  EXPECT_EQ(local_Text(info.pName), expect[0]);
  EXPECT_EQ(local_Text(info.pEnvironment), expect[1]);
  EXPECT_EQ(local_Text(info.pDriverPath), expect[2]);
  EXPECT_EQ(local_Text(info.pDataFile), expect[3]);
  // The strings lie inside the caller's buffer.
  EXPECT_GE(reinterpret_cast<BYTE*>(info.pDataFile), buffer.data());
  EXPECT_LT(reinterpret_cast<BYTE*>(info.pDataFile), buffer.data() + needed);
  // The buffer is big enough here, so this refusal and the next come from the level and the
  // environment, not from the size.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 4, buffer.data(), needed, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(GetPrinterDriverW(printer_, const_cast<LPWSTR>(u"Windows 4.0"), 2, buffer.data(), needed, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(SessionTest, PrinterStoreAndHandles) {
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Nobody"), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(plat_SpoolerAddPrinter(u"", u"x", nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A printer name cannot reach outside the store's folder.
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"..\\..\\evil/name", u"Drv", nullptr, nullptr, nullptr));
  int files = 0;
  // Counts only files lying directly in the store's folder. Had the separators in the name been
  // followed, the file would have another parent and the count would be 0 instead of 1.
  for (const auto& e : fs::recursive_directory_iterator(root())) {
    if (e.is_regular_file() && e.path().parent_path() == fs::path(rootPath("spool/printers"))) ++files;
  }
  EXPECT_EQ(files, 1);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"..\\..\\EVIL/NAME"), &h, &defaults));  // names ignore case
  EXPECT_EQ(plat_HandleKind(h), PLAT_HK_PRINTER);
  EXPECT_TRUE(ClosePrinter(h));
  // Closing drops the handle, so a second close must fail instead of reaching a released printer.
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(plat_SpoolerDeletePrinter(u"..\\..\\evil/name"));
  EXPECT_FALSE(plat_SpoolerDeletePrinter(u"..\\..\\evil/name"));
}

TEST_F(SessionTest, OpensTheSampleThroughThePrinter) {
  printer_ = addPrinter(u"Orim Office", "ORIMC5.DDD");
  // The session gets nothing but the printer handle; the database it opens is the data file that
  // addPrinter stored with the printer.
  DdmSession* session = ddm_OpenSession(printer_);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->main.open);
  EXPECT_TRUE(session->linked.open);
  ASSERT_NE(session->rules, nullptr);  // ORIMC5.cfg beside the driver
  EXPECT_GT(session->rules->featureCount, 0);
  // Starts at a value other than 0, so the 0 expected below proves that the call wrote it.
  SHORT status = 9;
  WCHAR* model = ddm_GetModelName(session, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(local_Text(model), u"Orim C5/500-PS Color");
  // The caller owns the returned name and gives it back through ddd_FreeMemory.
  ddd_FreeMemory(model);
  EXPECT_EQ(ddm_GetMaxCopies(session), 999);
  EXPECT_EQ(ddm_GetColorKind(session), 1);  // table 5 holds 18
  EXPECT_EQ(ddm_GetTable7Byte(session), 1);
  EXPECT_EQ(ddm_GetTable23Kind(&session->main), 1);  // a printer that can also fax
  // Closing gives 1 here, where a linked file was open; the MINIMAL.DDD test below expects 0
  // without one.
  EXPECT_EQ(ddm_CloseSession(session), 1);
}

TEST_F(SessionTest, UnreadableDataFileGivesNoSession) {
  fs::copy_file(driverHost("ORIMC5.DDD"), driverHost("SHORT.DDD"));
  // Cuts a copy of a good database to 100 bytes, so that the name and the start of the file are
  // right but the rest is gone.
  fs::resize_file(driverHost("SHORT.DDD"), 100);
  for (const char* db : {"MISSING.DDD", "SHORT.DDD", "broken/BADVER.DDD", "broken/NOLINK.DDD", "broken/BADNAME.DDX"}) {
    HANDLE h = addPrinter(u"Broken", db);
    EXPECT_EQ(ddm_OpenSession(h), nullptr) << db;
    ClosePrinter(h);
  }
  EXPECT_EQ(ddm_OpenSession(nullptr), nullptr);
}

TEST_F(SessionTest, DatabaseWithoutLinkedFileClosesWithZero) {
  printer_ = addPrinter(u"Minimal", "MINIMAL.DDD");
  DdmSession* session = ddm_OpenSession(printer_);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->rules, nullptr);  // no MINIMAL.cfg
  EXPECT_EQ(ddm_GetColorKind(session), 1);
  EXPECT_EQ(ddm_GetTable23Kind(&session->main), 1);
  EXPECT_EQ(ddm_CloseSession(session), 0);
}

TEST_F(SessionTest, KindMappings) {
  // Table 5 and table 23 answers for each stored byte, through small models.
  const struct {
    // Each row joins two independent mappings, so one model checks both: the stored table 5 byte
    // with its color kind, and the stored table 23 byte with its fax kind. A stored 18 gives color
    // kind 1 just as a stored 1 does, and a 7 in table 23 gives 0 like a 2.
    int table5, colorKind, table23, faxKind;
  } cases[] = {{0, 0xFFFF, 0, 1}, {1, 1, 1, 2}, {2, 2, 2, 0}, {18, 1, 7, 0}};
  int n = 0;
  for (const auto& c : cases) {
    std::string src = driverHost("kind.dddsrc");
    test_WriteHostFile(src, "codepage 1252\nfile main\nheader.version \":1:0:0\"\nheader.format 0x1600\n"
                            "header.model \"Kinds\"\ntable 5 " + std::to_string(c.table5) + "\ntable 23 " +
                                std::to_string(c.table23) + "\n");
    // Each case compiles to its own database, KIND0.DDD to KIND3.DDD, while the source file is
    // written over every time.
    std::string name = "KIND" + std::to_string(n++) + ".DDD";
    ASSERT_EQ(test_Run(test_ProgramFolder() + "/dddc -o " + driverHost(name) + " " + src, nullptr), 0);
    // The same printer name is added again for each case, so adding must replace the earlier data
    // file; otherwise later cases would read the first model.
    HANDLE h = addPrinter(u"Kinds", name);
    DdmSession* session = ddm_OpenSession(h);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(ddm_GetColorKind(session), c.colorKind) << c.table5;
    EXPECT_EQ(ddm_GetTable23Kind(&session->main), c.faxKind) << c.table23;
    ddm_CloseSession(session);
    ClosePrinter(h);
  }
  // Without a session the color kind is the same 0xFFFF as for a stored 0, and the table 23 answer
  // is the same 1 as for a stored 0. Only the table 7 query has a negative answer.
  EXPECT_EQ(ddm_GetColorKind(nullptr), 0xFFFF);
  EXPECT_EQ(ddm_GetTable7Byte(nullptr), -1);
  EXPECT_EQ(ddm_GetTable23Kind(nullptr), 1);
}

TEST_F(SessionTest, SameSizeFollowsOrientation) {
  // Sides may differ by up to 10, and the sheet may lie either way round. 2100x2970 against
  // 2110x2980 is off by exactly 10 on both sides and matches; a width of 2111 is off by 11 and
  // does not. 2970x2100 matches once turned.
  const struct {
    SHORT w1, l1, w2, l2;
    BOOL same;
  } cases[] = {
      {2100, 2970, 2970, 2100, TRUE},  {2100, 2970, 2110, 2980, TRUE}, {2100, 2970, 2111, 2970, FALSE},
      {2100, 2970, 2090, 2960, TRUE},  {2970, 2100, 2980, 2110, TRUE}, {2970, 2100, 2100, 2970, TRUE},
      {2000, 2000, 2000, 2010, TRUE},  {2000, 2000, 2011, 2000, FALSE}, {2100, 2970, 2100, 2981, FALSE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ddm_IsSameSize(c.w1, c.l1, c.w2, c.l2), c.same) << c.w1 << "x" << c.l1 << " " << c.w2 << "x" << c.l2;
  }
}

TEST_F(SessionTest, FindPaperByCodeSizeAndName) {
  printer_ = addPrinter(u"Orim Office", "ORIMC5.DDD");
  DdmSession* session = ddm_OpenSession(printer_);
  ASSERT_NE(session, nullptr);
  // Mode 1 searches by code, mode 2 by size and mode 3 by name. The size 2795x2160 finds Letter,
  // stored as 2159x2794, because the search turns the sheet and allows the difference of 1 on each
  // side. A name must match whole, so "Lette" finds nothing.
  const struct {
    int mode;
    WORD code;
    SHORT w, l;
    const char16_t* name;
    BOOL found;
    WORD expectCode;
  } cases[] = {
      {1, 11, 0, 0, nullptr, TRUE, 11},          {1, 70, 0, 0, nullptr, FALSE, 0},
      {2, 0, 2795, 2160, nullptr, TRUE, 1},      {2, 0, 1000, 1000, nullptr, FALSE, 0},
      {3, 0, 0, 0, u"Letter", TRUE, 1},          {3, 0, 0, 0, u"Lette", FALSE, 0},
  };
  for (const auto& c : cases) {
    DdmPaperMatch query{c.code, c.w, c.l, const_cast<WCHAR*>(c.name)};
    DdmPaperMatch match{};
    SHORT status = 9;
    EXPECT_EQ(ddm_FindPaper(session, 8, c.mode, &query, &match, &status), c.found) << c.mode;
    // Status 2 is the answer for "not found"; the item and option queries below use it too.
    EXPECT_EQ(status, c.found ? 0 : 2) << c.mode;
    if (c.found) {
      EXPECT_EQ(match.paperCode, c.expectCode);
      EXPECT_NE(match.name, nullptr);
    }
    // Runs after a failed search as well, so freeing must accept a match that is still all zero.
    ddm_FreePaperMatch(&match);
  }
  DdmPaperMatch query{};
  DdmPaperMatch match{};
  SHORT status = 0;
  EXPECT_FALSE(ddm_FindPaper(session, 8, 3, &query, &match, &status));  // mode 3 needs a name
  // Mode 4 is none of the three search modes and must fail.
  EXPECT_FALSE(ddm_FindPaper(session, 8, 4, &query, &match, &status));
  ddm_CloseSession(session);
}

TEST_F(SessionTest, QueryWrappers) {
  plat_SetLocale(49, 0, 0x0407);  // metric: the paper default stays A4
  printer_ = addPrinter(u"Orim Office", "ORIMC5.DDD");
  DdmSession* session = ddm_OpenSession(printer_);
  ASSERT_NE(session, nullptr);
  DdmValue value{};
  WORD type = 0;
  SHORT status = 9;
  ASSERT_TRUE(ddm_GetItemValue(session, 8, &value, &type, &status));
  // Type 2 is read through the WORD member. The value 9 is the platform's paper code for A4, which
  // agrees with the default text and the width of 2100 checked further down.
  EXPECT_EQ(type, 2);
  EXPECT_EQ(value.u16, 9);
  ASSERT_TRUE(ddm_GetItemValue(session, 329, &value, &type, &status));
  EXPECT_EQ(local_Text(value.text), u"Job A");
  // Freeing needs the type that came with the value, so type must not be reused before this call.
  EXPECT_TRUE(ddm_FreeItemValue(&value, type));
  EXPECT_FALSE(ddm_GetItemValue(session, 9999, &value, &type, &status));
  EXPECT_EQ(status, 2);

  WORD count = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  ASSERT_TRUE(ddm_GetItemInfo(session, 16, &type, &count, &text, &item, &status));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(local_Text(text), u"2-Sided");
  // Takes the address of the pointer so that it can be set to null, which guards against using the
  // item after its release.
  ddm_FreeItem(&item);
  EXPECT_EQ(item, nullptr);

  DddOptionValueRecord* option = nullptr;
  ASSERT_TRUE(ddm_GetOption(session, 8, 2, &option, &status));
  const void* v = nullptr;
  const DddBlobRecord* icon = nullptr;
  ASSERT_TRUE(ddm_GetOptionParts(option, &v, &text, &type, &icon));
  EXPECT_EQ(local_Text(text), u"Letter");
  WORD got = 0;
  // The value comes as an untyped pointer, so its two bytes are copied out instead of read through
  // a cast. This happens before the option record is freed.
  memcpy(&got, v, 2);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(icon, nullptr);
  ddm_FreeRecord(&option);
  ASSERT_TRUE(ddm_GetOption(session, 0x8002, 1, &option, &status));  // a tray: its key as a WORD
  ASSERT_TRUE(ddm_GetOptionParts(option, &v, &text, &type, &icon));
  EXPECT_EQ(type, 3);
  memcpy(&got, v, 2);
  EXPECT_EQ(got, 4);
  ddm_FreeRecord(&option);
  EXPECT_FALSE(ddm_GetOption(session, 8, 9, &option, &status));
  EXPECT_EQ(status, 2);

  // The value to look for is passed by address: paper code 1 is among the item's options and 77 is
  // not.
  WORD letter = 1, none = 77;
  EXPECT_TRUE(ddm_HasItem(session, 8, &letter));
  EXPECT_FALSE(ddm_HasItem(session, 8, &none));
  SHORT w = 0, l = 0, mw = 0, ml = 0;
  ASSERT_TRUE(ddm_GetPaperSizes(session, 8, &letter, &w, &l, &mw, &ml, &status));
  // These are Letter's exact stored sizes, asked for by code; the next query takes the default
  // paper instead and gets the A4 width.
  EXPECT_EQ(w, 2159);
  EXPECT_EQ(l, 2794);
  ASSERT_TRUE(ddm_GetDefaultPaperSizes(session, 8, &w, &l, &status));
  EXPECT_EQ(w, 2100);
  WCHAR* dtext = ddm_GetDefaultOptionText(session, 8, &status);
  EXPECT_EQ(local_Text(dtext), u"A4");
  ddd_FreeMemory(dtext);
  void* raw = nullptr;
  // The raw default is handed over as memory of the caller, who frees it like the text above.
  EXPECT_TRUE(ddm_GetDefaultRaw(session, 16, &raw, &status));
  ddd_FreeMemory(raw);
  ddm_CloseSession(session);
}

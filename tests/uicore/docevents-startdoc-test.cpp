// The start of a document and of its pages over the recording driver: the
// escapes in their order with their payloads, the private settings from
// the side-data file or the stores, the user name, failed escapes, and the
// paper-margin block of each page.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/margins.h"
#include "common/ndev.h"
#include "common/pesc.h"
#include "common/session.h"
#include "uicore-fixture.h"

namespace {

constexpr DDMID kMarker = 0x0703;  // a text of the NonDevBlock
constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserStore = 439;

class StartDocTest : public DocEventTest {
 protected:
  void SetUp() override {
    DocEventTest::SetUp();
    if (HasFatalFailure()) return;
    addRecPrinter();
  }
  // One document of one page on the recording printer; the results of
  // StartDocW and StartPage.
  std::pair<int, int> print(const std::vector<BYTE>& devmode, const char16_t* name = u"Report") {
    HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, devmode.empty() ? nullptr : devmode.data());
    EXPECT_NE(dc, nullptr);
    if (!dc) return {0, 0};
    DOCINFOW doc{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    int page = 0;
    if (job > 0) {
      page = StartPage(dc);
      EndPage(dc);
      EndDoc(dc);
    }
    EXPECT_TRUE(DeleteDC(dc));
    return {job, page};
  }
  std::vector<EscapeRecord> sent(unsigned code) const {
    std::vector<EscapeRecord> out;
    for (const EscapeRecord& r : escapes())
      if (r.code == code) out.push_back(r);
    return out;
  }
  // A private-settings blob whose marker text names its source.
  void saveBlob(const WCHAR* path, int type, const char16_t* marker) {
    HANDLE printer = openPrinter(kRecPrinter);
    DdmSession* session = test_OpenSession(printer);
    ASSERT_NE(session, nullptr);
    std::vector<BYTE> settings = defaultDevmode();
    settings.resize(5456, 0);
    // The marker lies in the NonDevBlock: devmodeWith keeps only the first
    // 1,568 bytes, so it is written here again.
    ASSERT_EQ(fmap_SetTyped(reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, kMarker, CMN_TYPE_WSTR,
                            static_cast<const WCHAR*>(marker)),
              0);
    EXPECT_TRUE(ndev_SaveSettings(printer, session, path, type, nullptr, 0, settings.data() + 1568, nullptr, 0));
    test_CloseSession(session);
  }
  // The marker of the settings the first 0x5005 carried.
  std::u16string markerSent() const {
    for (const EscapeRecord& r : escapes()) {
      if (r.code != PESC_SET_SETTINGS) continue;
      std::vector<BYTE> copy = r.input;
      WORD type = 0;
      DWORD size = 0;
      DdmValue value{};
      if (fmap_GetValue(kMarker, reinterpret_cast<DriverDevmode*>(copy.data()), nullptr, &type, &size, &value) != 0)
        return u"(unreadable)";
      return value.text ? std::u16string(value.text) : u"";
    }
    return u"(none sent)";
  }
};

std::vector<BYTE> local_Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> out;
  for (int v : values) out.push_back(static_cast<BYTE>(v));
  return out;
}

}  // namespace

TEST_F(StartDocTest, EscapesInTheirOrderWithTheirPayloads) {
  scriptEscapes("0x5028 1 out=0102030405060708090a0b0c\n");
  const auto [job, page] = print({}, u"Quarterly report");
  ASSERT_GT(job, 0);
  EXPECT_EQ(page, 1);
  const std::vector<unsigned> expected = {
      // STARTDOCPRE
      0x5020, 0x5002, 0x5028, 0x5009, 0x5005,
      // STARTDOCPOST: the graphics module's open document (no shared-printer
      // question), the guide's settings, then the job settings' bracket
      0x502A, 0x5002, 0x5002, 0x5021, 0x5100, 0x5023, 0x5005, 0x500B, 0x5007, 0x5029, 0x5021,
      // STARTPAGE
      0x5002, 0x5010,
      // ENDPAGE and ENDDOCPRE ask what overlays are due
      0x5001, 0x5001};
  EXPECT_EQ(escapeCodes(), expected);
  const std::vector<EscapeRecord> all = escapes();
  ASSERT_EQ(all.size(), expected.size());
  EXPECT_EQ(all[0].input, local_Bytes({1, 0, 0, 0}));
  EXPECT_EQ(all[1].out, 5456u);
  EXPECT_EQ(all[2].out, 12u);
  EXPECT_EQ(all[3].out, 4u);
  EXPECT_EQ(all[4].in, 5456u);
  EXPECT_EQ(all[5].out, 4u);
  EXPECT_EQ(all[8].input, local_Bytes({0, 0}));
  // Feature 0x400000 of the sample asks the locale: country 1 measures in inches.
  EXPECT_EQ(all[9].input, local_Bytes({1, 0}));
  EXPECT_EQ(all[10].in, 522u);
  EXPECT_EQ(test_WideAt(all[10].input, 0, 261), u"Quarterly report");
  EXPECT_EQ(all[10].input[2 * 16], 0);
  // The settings go over again as the graphics module kept them.
  EXPECT_EQ(all[11].input, all[4].input);
  EXPECT_EQ(all[12].in, 5312u);
  EXPECT_EQ(all[13].in, 768u);
  // The escape state comes back as it came.
  EXPECT_EQ(all[14].input, local_Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(all[15].input, local_Bytes({1, 0}));
  EXPECT_EQ(all[18].input, local_Bytes({0, 0, 0, 0}));
  EXPECT_EQ(all[18].out, 44u);
  EXPECT_EQ(all[19].input, local_Bytes({1, 0, 0, 0}));
  for (const EscapeRecord& r : all) EXPECT_EQ(r.result, 1) << std::hex << r.code;
}

TEST_F(StartDocTest, PrivateSettingsFromTheFileOrTheStores) {
  const WCHAR kFile[] = u"c:\\vtfdp.tmp";
  const WCHAR kOutside[] = u"c:\\drv\\VTF1.tmp";
  struct Row {
    const char* name;
    const char16_t* path;  // setting 374
    long perUser;          // setting 439
    enum { Valid, Damaged, Missing } file;
    bool printerData;  // the printer's store holds a blob
    std::u16string expected;
  };
  const Row rows[] = {
      {"side-data file", kFile, 0, Row::Valid, true, u"file"},
      {"pipe path in capitals", u"\\\\.\\PIPE\\vtfdp.tmp", 1, Row::Valid, true, u"user"},
      {"pipe path", u"\\\\.\\pipe\\vtfdp.tmp", 0, Row::Valid, true, u"printer"},
      {"outside the accepted folders", kOutside, 0, Row::Valid, true, u"printer"},
      {"damaged file", kFile, 1, Row::Damaged, true, u"user"},
      {"missing file", kFile, 0, Row::Missing, true, u"printer"},
      {"per-user store", u"", 1, Row::Valid, true, u"user"},
      {"printer data", u"", 0, Row::Valid, true, u"printer"},
      {"defaults", u"", 0, Row::Valid, false, u""},
  };
  saveBlob(nullptr, NDEV_STORE_USER, u"user");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeMachineFile("c/vtfdp.tmp", "x");
    saveBlob(kFile, 1, u"file");
    std::error_code ec;
    std::filesystem::copy_file(rootPath("c/vtfdp.tmp"), rootPath("c/drv/VTF1.tmp"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (row.file == Row::Damaged) writeMachineFile("c/vtfdp.tmp", "NDEV001 but nothing behind it");
    if (row.file == Row::Missing) std::filesystem::remove(rootPath("c/vtfdp.tmp"), ec);
    HANDLE printer = openPrinter(kRecPrinter);
    if (row.printerData) {
      saveBlob(nullptr, NDEV_STORE_PRINTER_DATA, u"printer");
    } else {
      for (const char16_t* name : {u"N_DevSize", u"N_Dev1", u"TMBInfoSize", u"TMBInfo1"})
        DeletePrinterDataW(printer, const_cast<LPWSTR>(name));
    }
    removeLog("recdriver-escapes.log");
    ASSERT_GT(print(devmodeWith({{kPerUserStore, row.perUser}}, {{kSideDataPath, row.path}})).first, 0);
    EXPECT_EQ(markerSent(), row.expected);
  }
}

TEST_F(StartDocTest, UserNameOfTheSystemAccount) {
  const struct Row {
    const char* name;
    const char16_t* user;
    bool winlogon;
    bool starts;
    std::u16string stamped;
  } rows[] = {
      {"SYSTEM with the default user", u"SYSTEM", true, true, u"PrintUser"},
      {"SYSTEM without one", u"SYSTEM", false, false, u""},
      {"a blank name", u"   ", false, true, u"UnknownUser"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat_SetUserName(row.user);
    if (!row.winlogon) {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              KEY_ALL_ACCESS, &key),
                ERROR_SUCCESS);
      RegDeleteValueW(key, u"DefaultUserName");
      RegCloseKey(key);
    }
    removeLog("recdriver-escapes.log");
    const DWORD lastJob = plat_SpoolerGetLastJobId();
    const int job = print(devmodeWith({{1296, 1}})).first;
    EXPECT_EQ(job > 0, row.starts);
    if (!row.starts) {
      EXPECT_EQ(job, SP_ERROR);
      EXPECT_EQ(plat_SpoolerGetLastJobId(), lastJob);
      continue;
    }
    const std::vector<EscapeRecord> stamps = sent(PESC_SET_STAMP_TEXT);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(test_WideAt(stamps[0].input, PESC_STAMP_USER, PESC_STAMP_USER_CHARS), row.stamped);
  }
}

TEST_F(StartDocTest, FailedEscapesFailTheStart) {
  const struct Row {
    const char* script;
    bool startDocPre;  // failed before the spooler job: none is made
  } rows[] = {
      {"0x5020 0", true},         {"0x5002 -1", true},        {"0x5028 -1", true},
      {"0x5009 0", true},         {"0x5005 -1", true},        {"0x5021 -1", false},
      {"0x5100 -1", false},       {"0x5023 0", false},        {"0x5005 -1 skip=1", false},
      {"0x500B -1", false},       {"0x5007 -1", false},       {"0x5029 -1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    scriptEscapes(std::string(row.script) + "\n");
    removeLog("recdriver-escapes.log");
    const DWORD lastJob = plat_SpoolerGetLastJobId();
    EXPECT_EQ(print({}).first, SP_ERROR);
    EXPECT_EQ(plat_SpoolerGetLastJobId() == lastJob, row.startDocPre);
    if (!row.startDocPre) {
      // The bracket is sent to its end all the same.
      const std::vector<unsigned> codes = escapeCodes();
      ASSERT_FALSE(codes.empty());
      EXPECT_EQ(codes.back(), 0x5021u);
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x5029u), 1);
    }
  }
}

TEST_F(StartDocTest, PageBlockByTheMarginRules) {
  HANDLE printer = openPrinter(kRecPrinter);
  DdmSession* session = test_OpenSession(printer);
  ASSERT_NE(session, nullptr);
  const std::vector<BYTE> plain = defaultDevmode();
  DEVMODEW pub;
  std::memcpy(&pub, plain.data(), sizeof pub);
  const WORD paper = static_cast<WORD>(pub.dmPaperSize);
  MarginRect user{11, 12, 13, 14};
  ASSERT_EQ(mrg_WriteUserMargin(printer, session, nullptr, paper, &user), MRG_OK);
  PaperMarginEntry entry{paper, 0, MarginRect{21, 22, 23, 24}};
  PaperMarginList list{&entry, MRG_ENTRY_BYTES, 1};
  ASSERT_EQ(mrg_SaveMarginArray(printer, &list), MRG_OK);
  test_CloseSession(session);
  // A form without a driver paper: the settings the driver answers at the
  // page name one (form 200).
  std::vector<BYTE> unknown = devmodeWith({});
  unknown.resize(5456, 0);
  pub.dmPaperSize = 200;
  std::memcpy(unknown.data(), &pub, sizeof pub);
  std::string hex;
  for (BYTE b : unknown) {
    static const char* digits = "0123456789abcdef";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  const struct Row {
    const char* name;
    long perUser;
    std::string script;
    std::vector<BYTE> block;
  } rows[] = {
      {"printer's list", 0, "", local_Bytes({paper & 0xFF, paper >> 8, 23, 0, 24, 0, 21, 0, 22, 0})},
      {"per-user store", 1, "", local_Bytes({paper & 0xFF, paper >> 8, 13, 0, 14, 0, 11, 0, 12, 0})},
      {"no driver paper", 0, "0x5002 1 skip=3 out=" + hex + "\n", local_Bytes({0, 1, 46, 0, 46, 0, 46, 0, 46, 0})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scriptEscapes(row.script);
    removeLog("recdriver-escapes.log");
    const auto [job, page] = print(devmodeWith({{463, row.perUser}}));
    ASSERT_GT(job, 0);
    EXPECT_EQ(page, 1);
    const std::vector<EscapeRecord> blocks = sent(PESC_SET_TRAY_INFO);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].input, row.block);
  }
  // Neither store: the default of 46.
  HANDLE second = openPrinter(kRecPrinter);
  DdmSession* again = test_OpenSession(second);
  ASSERT_EQ(mrg_ResetMargins(second, again, TRUE, nullptr), MRG_OK);
  ASSERT_EQ(mrg_ResetMargins(second, again, FALSE, nullptr), MRG_OK);
  test_CloseSession(again);
  scriptEscapes("");
  removeLog("recdriver-escapes.log");
  ASSERT_GT(print({}).first, 0);
  ASSERT_EQ(sent(PESC_SET_TRAY_INFO).size(), 1u);
  EXPECT_EQ(sent(PESC_SET_TRAY_INFO)[0].input, local_Bytes({paper & 0xFF, paper >> 8, 46, 0, 46, 0, 46, 0, 46, 0}));
  // A refused block fails the page.
  scriptEscapes("0x5010 -1\n");
  EXPECT_EQ(print({}).second, 0);
}

// The page block is read once per job and paper: every page of a document
// carries the block of its first page, even when the margins are saved
// again meanwhile; the next document reads them afresh.
TEST_F(StartDocTest, PageBlocksAreReadOncePerJob) {
  HANDLE printer = openPrinter(kRecPrinter);
  const std::vector<BYTE> plain = defaultDevmode();
  DEVMODEW pub;
  std::memcpy(&pub, plain.data(), sizeof pub);
  const WORD paper = static_cast<WORD>(pub.dmPaperSize);
  auto save = [&](WORD m1, WORD m2, WORD m3, WORD m4) {
    PaperMarginEntry entry{paper, 0, MarginRect{m1, m2, m3, m4}};
    PaperMarginList list{&entry, MRG_ENTRY_BYTES, 1};
    ASSERT_EQ(mrg_SaveMarginArray(printer, &list), MRG_OK);
  };
  save(21, 22, 23, 24);
  const std::vector<BYTE> first = local_Bytes({paper & 0xFF, paper >> 8, 23, 0, 24, 0, 21, 0, 22, 0});
  const std::vector<BYTE> later = local_Bytes({paper & 0xFF, paper >> 8, 33, 0, 34, 0, 31, 0, 32, 0});
  scriptEscapes("");
  removeLog("recdriver-escapes.log");
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Three pages", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(StartPage(dc), 1);
    EndPage(dc);
    if (i == 0) save(31, 32, 33, 34);
  }
  EndDoc(dc);
  // The same context's next document reads the saved margins.
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EndPage(dc);
  EndDoc(dc);
  EXPECT_TRUE(DeleteDC(dc));
  const std::vector<EscapeRecord> blocks = sent(PESC_SET_TRAY_INFO);
  ASSERT_EQ(blocks.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[static_cast<size_t>(i)].input, first) << "page " << i + 1;
  EXPECT_EQ(blocks[3].input, later);
}

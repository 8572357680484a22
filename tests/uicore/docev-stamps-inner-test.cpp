// The stamp texts handed to the graphics module: every item by its switch,
// the host text with and without the computer name, the date in the three
// orders of the locale and the time, texts cut in the ANSI code page; the
// user name of the job; the cut itself.
#include <cstring>
#include <filesystem>

#include "common/module.h"
#include "uicore-inner.h"

namespace {

// Each fixture test fills a stamp record that starts as 0xEE bytes and compares the whole of it
// with an expected record built up from zeros, so a byte left unwritten fails as surely as a wrong
// text. The fixture fixes the clock and starts from settings with all six switches off; a test
// then turns on what it needs and changes one platform fact, such as the date order, the user name
// or the code page. A second session, opened on first use, stands for the model without the host
// feature. The cut and the job's user name are tested by direct calls, without a record.
constexpr DDMID kUser = 1296, kHost = 1297, kDocument = 1298, kPage = 1299, kDate = 1300, kTime = 1301;
constexpr char16_t kDocName[] = u"Quarterly report";

// The 768 bytes of the stamp record, built here field by field.
struct ExpectedBlock {
  // Zeros are the expected content of every field that a test does not set, so the function under
  // test has to clear the 0xEE it is given.
  std::vector<BYTE> bytes = std::vector<BYTE>(PESC_STAMP_BYTES, 0);
  ExpectedBlock& present(DWORD v) {
    // Low byte first: 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[PESC_STAMP_PRESENT + i] = static_cast<BYTE>(v >> (8 * i));
    return *this;
  }
  // The offset is in bytes, the text in UTF-16 units. No terminator is written, because the zeros
  // behind the text serve as one, and the field's width is not checked here.
  ExpectedBlock& text(DWORD at, const std::u16string& t) {
    for (size_t i = 0; i < t.size(); ++i) {
      // U+6F22 is stored as 22 6F.
      bytes[at + 2 * i] = static_cast<BYTE>(t[i]);
      bytes[at + 2 * i + 1] = static_cast<BYTE>(t[i] >> 8);
    }
    return *this;
  }
};

class StampInnerTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    // The third field is the day of the week (2, Tuesday), not the day. Month 1 and day 2 differ,
    // so the date orders can be told apart.
    SYSTEMTIME now{2024, 1, 2, 2, 3, 4, 5, 0};
    plat_SetFixedTime(&now, 0);
  }
  void TearDown() override {
    if (nohost_) ddm_CloseSession(nohost_);
    UiInnerTest::TearDown();
  }
  // The block for the switches (setting id, 0 or 1), on the sample model
  // or (session) another one.
  std::vector<BYTE> fill(std::initializer_list<std::pair<DDMID, long>> switches, DdmSession* session = nullptr) {
    // All six switches are set to 0 first, so that no default of the model adds an item the test
    // did not ask for.
    std::vector<BYTE> settings = defaults({{kUser, 0}, {kHost, 0}, {kDocument, 0}, {kPage, 0}, {kDate, 0}, {kTime, 0}});
    for (const auto& [id, v] : switches) EXPECT_TRUE(test_SetTypedNumber(dm(settings), nullptr, id, v)) << id;
    std::vector<BYTE> block(PESC_STAMP_BYTES, 0xEE);
    EXPECT_EQ(docev_FillStampStrings(block.data(), printer_, nullptr, dm(settings), nullptr, kDocName,
                                     session ? session : session_),
              DOCEV_OK);
    return block;
  }
  // The session of the model without the host feature (0x2000000).
  DdmSession* nohost() {
    // Opened once and kept for the rest of the test, so the printer is added a single time however
    // often a row asks for it.
    if (!nohost_) {
      installDriverFile("uicore-models/nohost/ORIMC5.DDD", "nohost/ORIMC5.DDD");
      installDriverFile("uicore-models/nohost/ORIMC5L.DDD", "nohost/ORIMC5L.DDD");
      EXPECT_TRUE(plat_SpoolerAddPrinter(u"No Host", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                         u"c:\\driver\\nohost\\ORIMC5.DDD"));
      HANDLE printer = nullptr;
      EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"No Host"), &printer, nullptr));
      nohost_ = ddm_OpenSession(printer);
      // The session stays in use after this handle is closed.
      ClosePrinter(printer);
    }
    return nohost_;
  }
  DdmSession* nohost_ = nullptr;
};

}  // namespace

TEST_F(StampInnerTest, ItemsBySwitchAndFeature) {
  const std::u16string user = u"user";
  struct Row {
    const char* name;
    std::vector<std::pair<DDMID, long>> switches;
    bool withoutFeature;
    bool computerFails;
    ExpectedBlock expected;
  };
  std::vector<Row> rows;
  // With no switch on, even the present mark stays 0.
  rows.push_back({"none", {}, false, false, ExpectedBlock{}});
  rows.push_back({"user", {{kUser, 1}}, false, false, ExpectedBlock{}.present(1).text(PESC_STAMP_USER, user)});
  // With the feature the host field holds the bare user name; without it, in the next row, the
  // computer name follows a backslash.
  rows.push_back({"host, feature set", {{kHost, 1}}, false, false, ExpectedBlock{}.present(1).text(PESC_STAMP_HOST, user)});
  rows.push_back({"host", {{kHost, 1}}, true, false,
                  ExpectedBlock{}.present(1).text(PESC_STAMP_HOST, u"user\\PRINTHOST")});
  rows.push_back({"host, no computer name", {{kHost, 1}}, true, true,
                  ExpectedBlock{}.present(1).text(PESC_STAMP_HOST, u"user\\UnknownHost")});
  rows.push_back({"document", {{kDocument, 1}}, false, false,
                  ExpectedBlock{}.present(1).text(PESC_STAMP_DOCUMENT, kDocName)});
  // The page number sets the present mark but has no text in the record.
  rows.push_back({"page number", {{kPage, 1}}, false, false, ExpectedBlock{}.present(1)});
  rows.push_back({"time", {{kTime, 1}}, false, false, ExpectedBlock{}.present(1).text(PESC_STAMP_TIME, u"03:04")});
  // Six items still give 1: the mark is neither a count nor a bit mask.
  rows.push_back({"all", {{kUser, 1}, {kHost, 1}, {kDocument, 1}, {kPage, 1}, {kDate, 1}, {kTime, 1}}, false, false,
                  ExpectedBlock{}
                      .present(1)
                      .text(PESC_STAMP_USER, user)
                      .text(PESC_STAMP_HOST, user)
                      .text(PESC_STAMP_DOCUMENT, kDocName)
                      .text(PESC_STAMP_DATE, u"01/02/2024")
                      .text(PESC_STAMP_TIME, u"03:04")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for each row, so that the failure asked for by one row does not reach the next.
    plat_SetComputerNameFails(row.computerFails);
    std::vector<BYTE> block;
    if (row.switches.empty()) {
      block = fill({});
    } else {
      // The same steps as fill(), written out because its initializer_list parameter cannot be
      // made from the row's vector.
      std::vector<BYTE> settings =
          defaults({{kUser, 0}, {kHost, 0}, {kDocument, 0}, {kPage, 0}, {kDate, 0}, {kTime, 0}});
      for (const auto& [id, v] : row.switches) ASSERT_TRUE(test_SetTypedNumber(dm(settings), nullptr, id, v));
      block.assign(PESC_STAMP_BYTES, 0xEE);
      ASSERT_EQ(docev_FillStampStrings(block.data(), printer_, nullptr, dm(settings), nullptr, kDocName,
                                       row.withoutFeature ? nohost() : session_),
                DOCEV_OK);
    }
    EXPECT_EQ(block, row.expected.bytes);
  }
  plat_SetComputerNameFails(FALSE);
}

TEST_F(StampInnerTest, DateByTheLocalesOrder) {
  const struct {
    // Orders 0, 1 and 2 each have their own separator. An unreadable order and the unknown 7 both
    // fall back to year first.
    DWORD order;
    const char16_t* date;
  } rows[] = {{0, u"01/02/2024"}, {1, u"02.01.2024"}, {2, u"2024-01-02"}, {PLAT_DATE_ORDER_UNREADABLE, u"2024-01-02"},
              {7, u"2024-01-02"}};
  for (const auto& row : rows) {
    plat_SetDateOrder(row.order);
    EXPECT_EQ(fill({{kDate, 1}}), ExpectedBlock{}.present(1).text(PESC_STAMP_DATE, row.date).bytes) << row.order;
  }
  plat_SetDateOrder(PLAT_DATE_ORDER_OF_LANGUAGE);
  // A language of the year-first order, read from the locale.
  plat_SetLocale(81, 0, 0x0411);
  EXPECT_EQ(fill({{kDate, 1}}), ExpectedBlock{}.present(1).text(PESC_STAMP_DATE, u"2024-01-02").bytes);
}

TEST_F(StampInnerTest, LongTimeFormIsCutToSixCharacters) {
  // The module's resource module becomes one whose time form gives nine
  // characters ("03:04 Uhr").
  mod_Shutdown();
  char16_t path[MAX_PATH] = {};
  ASSERT_TRUE(plat_FromHostPath((test_ProgramFolder() + "/uicore-longtime/uicore.dll").c_str(), path, MAX_PATH));
  // The new paths are given after mod_Shutdown(), so the module starts again with the other
  // resources.
  mod_InitPaths(GetModuleHandleW(nullptr), path);
  // Six of the nine characters remain, the blank after "03:04" among them.
  EXPECT_EQ(fill({{kTime, 1}}), ExpectedBlock{}.present(1).text(PESC_STAMP_TIME, u"03:04 ").bytes);
}

TEST_F(StampInnerTest, NamesAreCutInTheAnsiCodePage) {
  // ASCII: 63 bytes of the user field, 31 of the host field.
  const std::u16string longName(100, u'a');
  plat_SetUserName(longName.c_str());
  // The host text would be the name, a backslash and the computer name; cut at 31 bytes it holds
  // nothing but the first 31 letters.
  EXPECT_EQ(fill({{kUser, 1}, {kHost, 1}}, nohost()),
            ExpectedBlock{}
                .present(1)
                .text(PESC_STAMP_USER, std::u16string(63, u'a'))
                .text(PESC_STAMP_HOST, std::u16string(31, u'a'))
                .bytes);
  // Code page 932: two bytes a character; no field ends in half of one.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  const std::u16string kanji(40, u'\u6F22');
  plat_SetUserName((u"x" + kanji).c_str());
  // One byte for x and 31 times two make 63; for the host field 1 + 15 * 2 = 31. Both fields are
  // filled exactly.
  EXPECT_EQ(fill({{kUser, 1}, {kHost, 1}}, nohost()),
            ExpectedBlock{}
                .present(1)
                .text(PESC_STAMP_USER, u"x" + std::u16string(31, u'\u6F22'))
                .text(PESC_STAMP_HOST, u"x" + std::u16string(15, u'\u6F22'))
                .bytes);
  // With two single bytes in front, 30 characters reach 62 bytes. One more would end at 64, so the
  // last byte of the 63 stays unused.
  plat_SetUserName((u"xy" + kanji).c_str());
  EXPECT_EQ(fill({{kUser, 1}}), ExpectedBlock{}.present(1).text(PESC_STAMP_USER, u"xy" + std::u16string(30, u'\u6F22')).bytes);
}

TEST(StampCut, CutToAnsiWidthTable) {
  const struct Row {
    UINT codePage;
    std::u16string text;
    DWORD bytes;
    // The result counts bytes, not characters: under 932 a limit of 4 takes "a" and one kanji, 3
    // bytes, as the second kanji would need 5. The cut ends at the first character that does not
    // fit, so a limit of 1 before a kanji gives nothing, although "b" follows.
    int result;
    std::u16string out;
  } rows[] = {
      {1252, u"abcdef", 3, 3, u"abc"},
      {1252, u"abc", 10, 3, u"abc"},
      {1252, u"abc", 0, 0, u""},
      {1252, u"", 5, 0, u""},
      {932, u"a\u6F22\u6F22", 4, 3, u"a\u6F22"},
      {932, u"a\u6F22\u6F22", 5, 5, u"a\u6F22\u6F22"},
      {932, u"\u6F22b", 1, 0, u""},
      {1252, std::u16string(1100, u'z'), 1023, 1023, std::u16string(1023, u'z')},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(plat_SetAnsiCodePage(row.codePage));
    std::vector<WCHAR> out(1100, u'#');
    EXPECT_EQ(docev_CutToAnsiWidth(row.text.c_str(), out.data(), row.bytes), row.result) << row.bytes;
    // Reading up to the first zero also proves that a terminator was written over the # filling.
    EXPECT_EQ(std::u16string(out.data()), row.out) << row.bytes;
  }
  // Above 1,023 bytes: 0 and the output untouched.
  std::vector<WCHAR> out(4, u'#');
  // A limit of 1,024 is refused, not lowered to 1,023.
  EXPECT_EQ(docev_CutToAnsiWidth(u"abc", out.data(), 1024), 0);
  EXPECT_EQ(out[0], u'#');
  EXPECT_EQ(docev_CutToAnsiWidth(nullptr, out.data(), 3), 0);
  // There is no fixture here to tidy up, so the test resets the platform state itself.
  plat_ResetMachineFacts();
}

TEST_F(StampInnerTest, UserNameOfTheJob) {
  const struct Row {
    const char* name;
    const char16_t* user;
    const char16_t* winlogon;  // null: no value
    // 1 does not mean that a real name was found: a blank name also gives 1 with "UnknownUser". 0
    // comes when the user is SYSTEM and there is no default user. The comparison with SYSTEM minds
    // the case, and the wide blank U+3000 counts as blank.
    int result;
    std::u16string expected;
  } rows[] = {
      {"the user", u"alice", u"bob", 1, u"alice"},
      {"SYSTEM with the default user", u"SYSTEM", u"bob", 1, u"bob"},
      {"SYSTEM without one", u"SYSTEM", nullptr, 0, u"UnknownUser"},
      {"System is a name", u"System", nullptr, 1, u"System"},
      {"blank", u" \u3000 ", nullptr, 1, u"UnknownUser"},
      {"SYSTEM with a blank default", u"SYSTEM", u"  ", 1, u"UnknownUser"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat_SetUserName(row.user);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Without this the "bob" of an earlier row would still be there for the rows that want no
    // value.
    RegDeleteValueW(key, u"DefaultUserName");
    if (row.winlogon) {
      RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(row.winlogon),
                     static_cast<DWORD>((std::char_traits<char16_t>::length(row.winlogon) + 1) * 2));
    }
    RegCloseKey(key);
    WCHAR name[DOCEV_USER_CHARS] = {};
    // Goes in as the room in characters and comes back as the length without the terminator, 5 for
    // "alice".
    DWORD length = DOCEV_USER_CHARS;
    EXPECT_EQ(docev_GetUserName(name, &length), row.result);
    EXPECT_EQ(std::u16string(name), row.expected);
    EXPECT_EQ(length, row.expected.size());
  }
}

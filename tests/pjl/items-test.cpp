// Item values of the command records: the special items and the value
// formatter, over the field map and the spooler's forms.
#include <gtest/gtest.h>

#include <cstring>

#include "common/fmap.h"
#include "common/module.h"
#include "common/pjl.h"
#include "common/text.h"
#include "pjl-fixture.h"

namespace {

// Calls the item writer directly, without records or a whole header, so a test sees the bare text
// of one value. PJLA.DDD is opened afresh for every test.
class ItemsTest : public PjlTest {
 protected:
  void SetUp() override {
    PjlTest::SetUp();
    ASSERT_TRUE(open("PJLA.DDD"));
  }
  // The value text of an item, or "" with *result negative.
  std::string value(DDMID item, int* result = nullptr, PjlJobContext* use = nullptr) {
    std::vector<BYTE> buffer(1024, 0);
    PjlBuffer out{buffer.data(), 1024, 0};
    // Works on a copy, so whatever the writer changes in the context does not reach the caller's.
    PjlJobContext ctx = use ? *use : context();
    int n = pjl_WriteItemValue(mainFile(), linkedFile(), nullptr, item, &ctx, nullptr, &out);
    if (result) *result = n;
    return std::string(reinterpret_cast<const char*>(buffer.data()), out.used);
  }
  void addForm(const char16_t* name, LONG width, LONG length) {
    FORM_INFO_1W form{};
    form.pName = const_cast<LPWSTR>(name);
    // Form sizes are in thousandths of a millimetre: 210000 by 297000 is 210 mm by 297 mm.
    form.Size = {width, length};
    form.ImageableArea = {0, 0, width, length};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&form)));
  }
};

TEST_F(ItemsTest, PaperNames) {
  const struct {
    WORD code;
    const char* name;
  } papers[] = {{8, "A3"},          {9, "A4"},         {11, "A5"},        {70, "A6"},        {12, "B4"},
                {13, "B5"},         {1, "INCH85_11"},  {14, "INCH85_13"}, {5, "INCH85_14"},  {3, "INCH11_17"},
                {6, "INCH55_85"},   {259, "INCH8_10"}, {260, "INCH12_18"}, {261, "SRA3"},    {257, "8KAI"},
                {258, "16KAI"},     {43, "HAGAKI"}};
  for (const auto& p : papers) {
    ASSERT_TRUE(set(410, p.code));
    EXPECT_EQ(value(410), p.name) << p.code;
  }
  int result = 0;
  // A code without a name is an error and is not written as a number.
  ASSERT_TRUE(set(410, 2));
  value(410, &result);
  EXPECT_EQ(result, PJL_ERR_PAPER);
}

TEST_F(ItemsTest, CustomPaperFromTheSpoolerForm) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS];
  ASSERT_TRUE(cmn_MakeUserPaperName(0, name));
  addForm(name, 210000, 297000);
  // Code 262 takes its size from user form 0 and 263 from user form 1; the form must exist under
  // the name cmn_MakeUserPaperName gives.
  ASSERT_TRUE(set(410, 262));
  // The two orientations are set to opposite values, so the text tells which one was read: kind 4
  // follows 412 and kind 264 follows 413. In both, 1 gives 297:210 and 2 swaps the numbers, which
  // are whole millimetres.
  const struct {
    long kind, orientation412, orientation413;
    const char* text;
  } cases[] = {{4, 1, 2, "UNFIXED:297:210"}, {4, 2, 1, "UNFIXED:210:297"}, {264, 2, 1, "UNFIXED:297:210"},
               {264, 1, 2, "UNFIXED:210:297"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(409, c.kind));
    ASSERT_TRUE(set(412, c.orientation412));
    ASSERT_TRUE(set(413, c.orientation413));
    EXPECT_EQ(value(410), c.text) << c.kind << " " << c.orientation412;
  }
  int result = 0;
  // A kind other than the two above is refused even though the form exists.
  ASSERT_TRUE(set(409, 7));
  value(410, &result);
  EXPECT_EQ(result, PJL_ERR_PAPER);
  // A slot without a form.
  ASSERT_TRUE(set(409, 4));
  // The kind is good again, so this failure comes from the missing form 1.
  ASSERT_TRUE(set(410, 263));
  value(410, &result);
  EXPECT_EQ(result, PJL_ERR_PAPER);
}

TEST_F(ItemsTest, FeedEdge) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS];
  ASSERT_TRUE(cmn_MakeUserPaperName(1, name));
  // This form is wider than it is long, unlike form 0 in the test above. The answers for 263 are
  // therefore the reverse of those for paper 9 at the same edge setting.
  addForm(name, 297000, 210000);
  const struct {
    SHORT paper;
    long edge;
    const char* text;
  } cases[] = {{9, 2, "LEF"}, {9, 1, "SEF"}, {263, 2, "SEF"}, {263, 1, "LEF"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(438, c.edge));
    PjlJobContext ctx = context();
    // The paper comes from the context here, not from setting 410, which this test leaves alone.
    ctx.paperCode = c.paper;
    EXPECT_EQ(value(412, nullptr, &ctx), c.text);
  }
}

TEST_F(ItemsTest, ListsTextsAndIdentifiers) {
  // The list is gathered from these 20 settings, so they are cleared first to keep the model's
  // defaults out of it.
  for (DDMID id = 1834; id <= 1853; ++id) ASSERT_TRUE(set(id, 0));
  ASSERT_TRUE(set(1834, 5));
  ASSERT_TRUE(set(1835, 5));
  ASSERT_TRUE(set(1840, 3));
  ASSERT_TRUE(set(1841, 1));
  ASSERT_TRUE(set(1842, 9999));
  ASSERT_TRUE(set(1853, 9998));
  // The numbers come out in rising order and once each: the second 5 is dropped, and 0, 1 and 9999
  // are left out.
  EXPECT_EQ(value(1834), "3:5:9998");
  for (DDMID id = 1834; id <= 1853; ++id) ASSERT_TRUE(set(id, 1));
  EXPECT_EQ(value(1834), "");

  ASSERT_TRUE(setText(435, u"0012"));
  // Leading zeros are removed, and a text of nothing but zeros becomes empty.
  EXPECT_EQ(value(435), "12");
  ASSERT_TRUE(setText(435, u"000"));
  EXPECT_EQ(value(435), "");

  PjlJobContext ctx = context();
  strcpy(ctx.jobId, "JOB-42");
  ctx.jobIdFlag = 1;
  EXPECT_EQ(value(8201, nullptr, &ctx), "JOB-42");
  // The flag decides, not the text: the job id is still in the context but is not written.
  ctx.jobIdFlag = 0;
  EXPECT_EQ(value(8201, nullptr, &ctx), "");

  ASSERT_TRUE(setText(329, u"Once only"));
  ASSERT_TRUE(set(1321, 0));
  EXPECT_EQ(value(329), "Once only");
  // Reading this item with setting 1321 at 0 uses the text up, so a second read gives nothing. An
  // extra call added above would break the check.
  EXPECT_EQ(value(329), "");
}

TEST_F(ItemsTest, DateOfTheDelayedJob) {
  setClock(2026, 3, 31, 23, 0, 0);
  // A time at or after the clock's 23:00 means today, an earlier one tomorrow. So 23:00 stays on
  // 31 March, while 22:59 moves on to 1 April, across the end of the month.
  const struct {
    long hour, minute;
    const char* text;
  } cases[] = {{23, 30, "2026:03:31:23:30"}, {23, 0, "2026:03:31:23:00"}, {22, 59, "2026:04:01:22:59"},
               {0, 5, "2026:04:01:00:05"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(451, c.hour));
    ASSERT_TRUE(set(452, c.minute));
    EXPECT_EQ(value(0x8010), c.text) << c.hour << ":" << c.minute;
  }
  // The same step across the end of a year.
  setClock(2026, 12, 31, 12, 0, 0);
  ASSERT_TRUE(set(451, 8));
  ASSERT_TRUE(set(452, 0));
  EXPECT_EQ(value(0x8010), "2027:01:01:08:00");
}

TEST_F(ItemsTest, DocumentNameItem) {
  // Without the feature a name of up to 12 characters is taken whole, and one of 13 gives an empty
  // text instead of a cut one. With the feature a long name is cut to 24 bytes, here after the n
  // of the last word.
  const struct {
    const char16_t* name;
    DWORD features;
    const char* text;
  } cases[] = {
      {u"Report", 0, "Report"},
      {u"Twelve chars", 0, "Twelve chars"},
      {u"Thirteen char", 0, ""},
      {u"   ", 0, ""},
      {u"", 0, ""},
      {u"Tab\tname", 0, ""},
      {u"A much longer document name", PJL_FEATURE_DBCS_NAME, "A much longer document n"},
  };
  for (const auto& c : cases) {
    WCHAR out[64];
    pjl_DocumentNameValue(c.name, c.features, out);
    std::string got;
    for (const WCHAR* p = out; *p; ++p) got += static_cast<char>(*p);
    EXPECT_EQ(got, c.text);
  }
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // Double-byte characters only with bit 1; cut at a whole character.
  WCHAR out[64];
  EXPECT_EQ(pjl_DocumentNameValue(u"\u65e5\u672c", 0, out), 0);
  std::u16string thirteen(13, u'\u65e5');
  // 13 characters take 26 bytes in code page 932, and the 24 allowed hold 12 of them.
  EXPECT_EQ(pjl_DocumentNameValue(thirteen.c_str(), PJL_FEATURE_DBCS_NAME, out), 1);
  EXPECT_EQ(std::u16string(out), std::u16string(12, u'\u65e5'));
  // Item 1831 by setting 335, and 36902.
  ASSERT_TRUE(set(335, 1));
  PjlJobContext ctx = context(u"Report");
  EXPECT_EQ(value(1831, nullptr, &ctx), "Report");
  EXPECT_EQ(value(0x9026, nullptr, &ctx), "Report");
  // Only the setting changes; the name is the one that was accepted just before.
  ASSERT_TRUE(set(335, 2));
  int result = 0;
  value(1831, &result, &ctx);
  EXPECT_EQ(result, PJL_ERR_DOCMODE);
}

TEST_F(ItemsTest, LogonUserFilter) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // Nothing removes the registry value written for "dave", so the cases after it run with it in
  // place and still expect UnknownUser. DefaultUserName thus replaces the system account, in
  // either spelling, but not a name refused for its characters or for being blank.
  const struct {
    const char16_t* user;
    const char16_t* winlogon;
    const char16_t* text;
  } cases[] = {
      {u"carol", nullptr, u"carol"},
      {u"\u3042\uff71b", nullptr, u"\u3042\uff71b"},
      {u"SYSTEM", nullptr, u"UnknownUser"},
      {u"System", u"dave", u"dave"},
      {u"a\u0001b", nullptr, u"UnknownUser"},
      {u"  ", nullptr, u"UnknownUser"},
      {u"\u3000", nullptr, u"UnknownUser"},
  };
  for (const auto& c : cases) {
    plat_SetUserName(c.user);
    HKEY key = nullptr;
    const char16_t* path = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\";
    if (c.winlogon) {
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      // The size is in bytes and includes the terminating zero.
      RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.winlogon),
                     static_cast<DWORD>((plat_wcslen(c.winlogon) + 1) * 2));
      RegCloseKey(key);
    }
    WCHAR out[256];
    pjl_LogonUserValue(out);
    EXPECT_EQ(std::u16string(out), std::u16string(c.text));
  }
  // Longer than 255 bytes: cut at a whole character.
  std::u16string longName = u"x" + std::u16string(200, u'\u3042');
  plat_SetUserName(longName.c_str());
  WCHAR out[256];
  pjl_LogonUserValue(out);
  EXPECT_EQ(std::u16string(out), u"x" + std::u16string(127, u'\u3042'));
}

TEST_F(ItemsTest, FormatterByType) {
  // 16 is an unsigned 16-bit setting, 5121 a text.
  ASSERT_TRUE(set(16, 3));
  ASSERT_TRUE(setText(5121, u"alice"));
  std::vector<BYTE> buffer(64, 0);
  PjlBuffer out{buffer.data(), 64, 0};
  PjlJobContext ctx = context();
  // The result is the number of bytes this call added, prefix included, not the total in the
  // buffer: 3 here and 8 for the next call, 11 together.
  EXPECT_EQ(pjl_FormatValue(u"D=", 16, &ctx, &out), 3);
  EXPECT_EQ(pjl_FormatValue(u";U=", 5121, &ctx, &out), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), out.used), "D=3;U=alice");
  // A font setting has no text form; the prefix stays written.
  EXPECT_EQ(pjl_FormatValue(u"F=", 304, &ctx, &out), PJL_ERR_NO_TEXT);
  // A failed call does not take its prefix back, so used has grown from 11 to 13; a caller that
  // drops the item must restore it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), out.used), "D=3;U=aliceF=");
  EXPECT_EQ(pjl_FormatValue(nullptr, 0x7FFF, &ctx, &out), PJL_ERR_FIELDMAP);
  // Comes last because it empties the field map. Setting 16, formatted without trouble above, then
  // fails with a different code than an unknown item does.
  fmap_ResetForTests();
  EXPECT_EQ(pjl_FormatValue(nullptr, 16, &ctx, &out), PJL_ERR_READ);
}

}  // namespace

// The cover sheet's text runs for recipients of send data built here: both
// layouts, one heading for all recipients, a recipient without a number, a
// long number, right-aligned rows, double-byte line breaking and an empty
// subject.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/module.h"
#include "fax-senddata.h"
#include "fax.h"
#include "machine-fixture.h"

namespace {

// Holds its text by value, so a run stays usable after fax_FreeCoverRuns releases the list it came
// from, and == compares characters.
struct CoverRun {
  // size is in tenths of a point: 100 stands for 10 pt.
  int x, y, size, font;
  std::u16string text;
  bool operator==(const CoverRun&) const = default;
};

// gtest picks this up for failure messages. Characters from 0x80 up print as '?', so two different
// double-byte texts can look alike there.
std::ostream& operator<<(std::ostream& out, const CoverRun& r) {
  std::string ascii;
  for (char16_t c : r.text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out << "{" << r.x << ", " << r.y << ", " << r.size << ", " << r.font << ", \"" << ascii << "\"}";
}

// Builds cover runs without a print job: the recipient comes from loaded send data, while both
// snapshots are filled by hand. gtest makes a new fixture for each test, so a test may change the
// snapshots without affecting the next one.
class FaxRunsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    mod_Shutdown();
    mod_ResetForTests();
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    // Zeroed memory makes the send list pointer start as null, which the tag test relies on after
    // a refused load.
    context_ = static_cast<PdevContext*>(std::calloc(1, sizeof(PdevContext)));
    sender_.variant = 0;
    // copy() writes no terminator; the text ends because the snapshots are value-initialized to
    // zeros.
    std::u16string(u"12/19").copy(sender_.text1805, 5);
    std::u16string(u"All of you").copy(sender_.text1806, 28);
    sender_.honorific1 = 1;
    sender_.honorific2 = 2;
    std::u16string(u"Ann Sender").copy(sender_.name, 40);
    std::u16string(u"Acme").copy(sender_.company, 208);
    std::u16string(u"555-0100").copy(sender_.text1822, 30);
    std::u16string(u"555-0199").copy(sender_.text1823, 30);
    std::u16string(u"9,").copy(small_.prefixLine2, 6);
    std::u16string(u"0-").copy(small_.prefixLine1, 6);
  }
  void TearDown() override {
    // The list is reached through the context, so it has to go first.
    fax_FreeSendList(context_);
    std::free(context_);
    mod_Shutdown();
    mod_ResetForTests();
    MachineTest::TearDown();
  }

  // The runs of recipient index of the send data.
  std::vector<CoverRun> runs(const std::vector<BYTE>& data, DWORD index = 0) {
    // Goes the whole way from send data to runs: load the list, fetch one recipient, build, copy
    // out, free. Some tests call it twice on one context, so a load can meet a list that is
    // already there.
    std::vector<CoverRun> out;
    EXPECT_EQ(fax_LoadSendList(context_, data.data(), static_cast<DWORD>(data.size())), 0);
    FaxCoverRecord record{};
    EXPECT_EQ(fax_GetRecipient(context_, index, &record), 0);
    CoverTextRun* list = nullptr;
    DWORD count = 0;
    // Success is 1 here, while the load and fetch calls above return 0.
    EXPECT_EQ(fax_BuildCoverRuns(&record, &sender_, &small_, &list, &count), 1);
    for (DWORD i = 0; i < count; ++i)
      out.push_back({list[i].x, list[i].y, list[i].size, list[i].fontKind, list[i].text});
    // Every test that builds runs also checks the size estimate against the formula below. This
    // must happen before the list is freed.
    EXPECT_EQ(fax_EstimateCoverSize(list, count), local_Estimate(out));
    fax_FreeCoverRuns(list);
    return out;
  }

  static int local_AnsiBytes(const std::u16string& text) {
    // With no output buffer the call only returns the byte count. It depends on the current ANSI
    // page: a kana counts as two bytes under 932.
    return WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  }

  // 19 + 4 per font change + 26 per size change + 15 + 5 per byte.
  static int local_Estimate(const std::vector<CoverRun>& runs) {
    // No run has font or size -1, so the first run pays for both changes. "Date:" and "12/19" at
    // the same font and size give 19 + (4 + 26 + 15 + 25) + (15 + 25) = 129.
    int size = 19, font = -1, points = -1;
    for (const CoverRun& r : runs) {
      size += (r.font != font ? 4 : 0) + (r.size != points ? 26 : 0) + 15 + 5 * local_AnsiBytes(r.text);
      font = r.font;
      points = r.size;
    }
    return size;
  }

  PdevContext* context_ = nullptr;
  FaxSenderSnapshot sender_{};
  FaxSmallSnapshot small_{};
};

const TestRecipient kBob{0, u"0312345678", 1, u"Bob", u"Bcorp"};

// The sender, subject and message runs of the first layout.
std::vector<CoverRun> local_SenderRuns(bool second) {
  // The flag swaps only the three labels; positions and values are the same in both layouts. The
  // values are those set in SetUp.
  return {{350, 1021, 110, 1, second ? u"Sender:" : u"From:"},
          {680, 1010, 145, 1, u"Ann Sender"},
          {680, 1101, 90, 1, u"Acme"},
          {350, 1335, 90, 1, second ? u"Telephone:" : u"Phone:"},
          {680, 1323, 140, 1, u"555-0100"},
          {350, 1418, 90, 1, second ? u"Fax number:" : u"Fax:"},
          {680, 1406, 140, 1, u"555-0199"}};
}

// Takes the first list by value and appends to it. Order matters, because the tests compare whole
// vectors.
std::vector<CoverRun> local_Join(std::vector<CoverRun> a, const std::vector<CoverRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FaxRunsTest, FirstLayoutForOneRecipient) {
  // "Date:" and "c/o" share the right edge 1750: 1662 + 88 and 1703 + 47.
  const auto data = test_SendData({kBob}, u"Hello", u"Line one\r\nLine two");
  // Right-aligned rows move left by half an em per byte: 5 bytes at 10 pt
  // are trunc(10 x 0.3527... x 2.5 x 10) = 88, 3 bytes at 9 pt are 47.
  std::vector<CoverRun> expected = {{1662, 518, 100, 1, u"Date:"},      {1309, 518, 100, 1, u"12/19"},
                               {350, 680, 110, 1, u"To:"},         {680, 669, 145, 1, u"Bob"},
                               {1708, 676, 120, 1, u"Mr./Ms."},    {680, 762, 90, 1, u"Bcorp"},
                               {1703, 762, 90, 1, u"c/o"},         {350, 870, 90, 1, u"Fax:"},
                               {680, 864, 120, 1, u"0312345678"}};
  expected = local_Join(expected, local_SenderRuns(false));
  // The CR LF splits the message into two runs, the second 49 lower.
  expected = local_Join(expected, {{350, 1650, 100, 1, u"Re:"},
                                   {680, 1640, 130, 1, u"Hello"},
                                   {350, 1744, 90, 1, u"Note:"},
                                   {680, 1744, 110, 1, u"Line one"},
                                   {680, 1793, 110, 1, u"Line two"}});
  EXPECT_EQ(runs(data), expected);
}

TEST_F(FaxRunsTest, SecondLayoutHasNoHonorifics) {
  // Variant 3 selects the second set of labels. The honorifics from SetUp stay set, so their
  // absence below comes from the layout.
  sender_.variant = 3;
  // Turns on the number prefix. Line kind 2 takes prefixLine2, so 777 becomes "9,777".
  sender_.numberPrefix = 1;
  const auto data = test_SendData({kBob, {0, u"777", 2, u"Cy", u""}}, u"Hello", u"");
  std::vector<CoverRun> expected = {{1662, 518, 100, 1, u"Sent:"},        {1627, 518, 100, 1, u"12/19"},
                               {350, 680, 110, 1, u"Recipient:"},    {680, 669, 145, 1, u"Cy"},
                               {350, 870, 90, 1, u"Fax number:"},    {680, 864, 120, 1, u"9,777"}};
  expected = local_Join(expected, local_SenderRuns(true));
  expected = local_Join(expected, {{350, 1650, 100, 1, u"Subject:"},
                                   {680, 1640, 130, 1, u"Hello"},
                                   {350, 1744, 90, 1, u"Message:"}});
  EXPECT_EQ(runs(data, 1), expected);
  // Line kind 1 takes the other prefix.
  EXPECT_EQ(runs(data, 0)[6], (CoverRun{680, 864, 120, 1, u"0-0312345678"}));
}

TEST_F(FaxRunsTest, OneHeadingForAllRecipients) {
  // The common text replaces the name, and Bob's honorifics, company and number rows all
  // disappear.
  sender_.oneHeading = 1;
  const auto data = test_SendData({kBob, kBob}, u"", u"");
  std::vector<CoverRun> expected = {{1662, 518, 100, 1, u"Date:"},
                               {1309, 518, 100, 1, u"12/19"},
                               {350, 680, 110, 1, u"To:"},
                               {680, 669, 145, 1, u"All of you"}};
  expected = local_Join(expected, local_SenderRuns(false));
  // An empty subject and message make no runs; their labels stay.
  expected = local_Join(expected, {{350, 1650, 100, 1, u"Re:"}, {350, 1744, 90, 1, u"Note:"}});
  EXPECT_EQ(runs(data), expected);
}

TEST_F(FaxRunsTest, RecipientWithoutNumberAndLongNumber) {
  std::u16string sixty(60, u'5');
  const auto data = test_SendData({{1, u"someone@example", 1, u"Dee", u""}, {0, sixty, 1, u"Eve", u""}}, u"S", u"");
  auto first = runs(data, 0);
  for (const CoverRun& r : first) {
    // 870 and 864 are the rows of the fax label and the number; both must be gone, not just the
    // number.
    EXPECT_FALSE(r.y == 870 || r.y == 864) << r;
    EXPECT_NE(r.text, u"someone@example");
  }
  // Dee has no company, yet both honorifics remain. The last three are "Re:", "S" and "Note:",
  // which makes 16 in all.
  EXPECT_EQ(first.size(), 2u + 4u + 7u + 3u);  // header, To/name/honorifics, sender, subject
  // 60 bytes: trunc(107 / 60 x 2 x 28.346) = 101.
  auto second = runs(data, 1);
  ASSERT_GE(second.size(), 8u);
  EXPECT_EQ(second[6], (CoverRun{350, 870, 90, 1, u"Fax:"}));
  EXPECT_EQ(second[7], (CoverRun{680, 864, 101, 1, sixty}));
}

TEST_F(FaxRunsTest, DoubleByteMessageBreaksBetweenCharacters) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // 1 + 2 x 25 bytes: the 20th character would end at byte 41.
  std::u16string message = u"A" + std::u16string(25, u'\u3042');
  const auto data = test_SendData({kBob}, u"S", message);
  auto all = runs(data);
  ASSERT_GE(all.size(), 2u);
  // The first line stops at 1 + 2 x 19 = 39 bytes rather than split a character; the other 25 - 19
  // = 6 go to the next line.
  EXPECT_EQ(all[all.size() - 2], (CoverRun{680, 1744, 110, 1, u"A" + std::u16string(19, u'\u3042')}));
  EXPECT_EQ(all.back(), (CoverRun{680, 1793, 110, 1, std::u16string(6, u'\u3042')}));
  plat_SetAnsiCodePage(1252);
}

TEST_F(FaxRunsTest, LongTextsAreCutAndLinesLimited) {
  // A message of 20 lines keeps the row's 16; a run holds 128 characters.
  std::u16string message;
  for (int i = 0; i < 20; ++i) message += u"L" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\r\n";
  // Without honorifics the number lands at index 6, after the date pair, "To:", name, company and
  // "Fax:".
  sender_.honorific1 = 0;
  sender_.honorific2 = 0;
  TestRecipient longNumber = kBob;
  longNumber.number = std::u16string(129, u'7');
  const auto data = test_SendData({longNumber}, u"S", message);
  auto all = runs(data);
  // The number row does not wrap: its one run keeps 128 characters, sized
  // by the whole number's 129 bytes.
  EXPECT_EQ(all[6], (CoverRun{680, 864, 47, 1, std::u16string(128, u'7')}));
  int lines = 0;
  for (const CoverRun& r : all)
    if (r.size == 110 && r.x == 680) ++lines;
  EXPECT_EQ(lines, 16);
  // The sixteenth line is 'a' + 15 = 'p', 15 steps of 49 below the first.
  EXPECT_EQ(all.back(), (CoverRun{680, 1744 + 15 * 49, 110, 1, u"Lp"}));
}

TEST_F(FaxRunsTest, SendListNeedsTheTag) {
  auto bad = test_SendData({kBob}, u"S", u"", u"RFAX002");
  EXPECT_EQ(fax_LoadSendList(context_, bad.data(), static_cast<DWORD>(bad.size())), -1);
  EXPECT_EQ(context_->fax.sendList, nullptr);
  auto good = test_SendData({kBob}, u"S", u"");
  ASSERT_EQ(fax_LoadSendList(context_, good.data(), static_cast<DWORD>(good.size())), 0);
  FaxCoverRecord record{};
  // One recipient was loaded, so index 1 is just past the end.
  EXPECT_EQ(fax_GetRecipient(context_, 1, &record), -1);
  EXPECT_EQ(fax_GetRecipient(context_, 0, &record), 0);
  EXPECT_EQ(std::u16string(record.destination.name), u"Bob");
  EXPECT_EQ(std::u16string(record.subject), u"S");
}

}  // namespace

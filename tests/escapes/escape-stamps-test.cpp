// The stamp texts of 0x5007 and 0x5006, and where the host name comes from.
#include <string>

#include "escape-fixture.h"

namespace {

// Byte offsets in the 768-byte block. The texts fill the space between them exactly: 64 characters
// from 16 end at 144, 32 end at 208, 260 end at 728, 10 from 732 end at 752 and 6 from 754 end at
// 766.
constexpr size_t kUser = 16, kHost = 144, kDocument = 208, kPage = 730, kDate = 732, kTime = 754;

// Writes no terminating zero and checks no bounds. Short texts end because the block was zeroed
// beforehand, and a text longer than its field would run into the next one.
void putText(Bytes& b, size_t at, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) put16(b, at + 2 * i, text[i]);
}

// Stops at the first zero or after the field's length, because a text that fills its field has no
// zero behind it.
std::u16string text(const Bytes& b, size_t at, size_t chars) {
  std::u16string out;
  for (size_t i = 0; i < chars; ++i) {
    char16_t c = static_cast<char16_t>(get16(b, at + 2 * i));
    if (!c) break;
    out += c;
  }
  return out;
}

Bytes stampInput(std::u16string_view user, std::u16string_view host, std::u16string_view date,
                 std::u16string_view time) {
  Bytes b(768);
  putText(b, kUser, user);
  putText(b, kHost, host);
  // Differs from the job's document name on purpose, so that the answer shows which of the two was
  // used.
  putText(b, kDocument, u"Sent name");
  // This word and the one at 752 are markers that the answer has to give back unchanged.
  put16(b, 728, 0x1234);
  putText(b, kDate, date);
  put16(b, 752, 0x5678);
  putText(b, kTime, time);
  return b;
}

}  // namespace

class EscapeStampTest : public EscapeTest {
 protected:
  void SetUp() override {
    EscapeTest::SetUp();
    startDocument();
    // The escape's own host name unless a rule picks a setting.
    ASSERT_TRUE(set(5163, 0));
    ASSERT_TRUE(set(5164, 0));
    ASSERT_TRUE(set(5127, 0));
    JobSettings& job = ctx()->job;
    job.insertOptions = 0x25;
    // Gives 10 to 15, all different, so a value in the wrong place is noticed. None is -1, which
    // would empty the item's text.
    for (int i = 0; i < 6; ++i) job.insertValues[i] = static_cast<SHORT>(i + 10);
    std::u16string name = u"Annual report";
    name.copy(job.documentName, name.size());
    // copy() adds no terminator, so it has to be written here.
    job.documentName[name.size()] = 0;
    // Comes back as 4 when no texts have been received and as 5 when they have.
    ctx()->pageState.sideIndex = 4;
  }
  Bytes get(ULONG expected) {
    // The 0xEE filling makes any byte that the escape leaves unwritten visible.
    Bytes out(768, 0xEE);
    EXPECT_EQ(esc(0x5006, {}, out), expected);
    return out;
  }
};

// Even though the call fails, the whole block must be written: zeros except for the side index.
TEST_F(EscapeStampTest, WithoutTextsTheAnswerIsEmptyWithTheSideIndex) {
  Bytes out = get(kFail);
  Bytes expected(768);
  put16(expected, kPage, 4);
  EXPECT_EQ(out, expected);
}

TEST_F(EscapeStampTest, ReceivedTextsComeBackWithTheJobsValues) {
  ASSERT_EQ(esc(0x5007, stampInput(u"alice", u"desk-7", u"2026-12-19", u"10:15")), 1u);
  Bytes out = get(1);
  EXPECT_EQ(get32(out, 0), 0x25u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(get16(out, 4 + 2 * i), static_cast<uint32_t>(i + 10));
  EXPECT_EQ(text(out, kUser, 64), u"alice");
  EXPECT_EQ(text(out, kHost, 32), u"desk-7");
  EXPECT_EQ(text(out, kDocument, 260), u"Annual report");  // the job's name, not the sent one
  EXPECT_EQ(get16(out, 728), 0x1234u);
  EXPECT_EQ(text(out, kDate, 10), u"2026-12-19");
  EXPECT_EQ(get16(out, 752), 0x5678u);
  EXPECT_EQ(text(out, kTime, 6), u"10:15");
  EXPECT_EQ(get16(out, kPage), 5u);
  EXPECT_EQ(get16(out, 766), 0u);
}

// A value of -1 empties that item's text and leaves the others alone. Item 4 is not among the
// cases.
TEST_F(EscapeStampTest, ItemsNotPrintedComeBackEmpty) {
  ASSERT_EQ(esc(0x5007, stampInput(u"alice", u"desk-7", u"2026-12-19", u"10:15")), 1u);
  struct Case {
    int item;  // 1-based
    size_t at;
  };
  for (Case c : {Case{1, kUser}, Case{2, kHost}, Case{3, kDocument}, Case{5, kDate}, Case{6, kTime}}) {
    // Resets the -1 of the round before, so that one item at a time is switched off.
    for (int i = 0; i < 6; ++i) ctx()->job.insertValues[i] = 1;
    ctx()->job.insertValues[c.item - 1] = -1;
    Bytes out = get(1);
    EXPECT_EQ(get16(out, c.at), 0u) << c.item;
    // The value itself is still reported: -1 read as 16 bits is 0xFFFF.
    EXPECT_EQ(get16(out, 4 + 2 * (c.item - 1)), 0xFFFFu);
    for (Case other : {Case{1, kUser}, Case{2, kHost}, Case{3, kDocument}, Case{5, kDate}, Case{6, kTime}}) {
      if (other.item != c.item) {
        EXPECT_NE(get16(out, other.at), 0u) << c.item << " " << other.item;
      }
    }
  }
}

// An all-zero block is enough to turn the answer from kFail with side 4 into 1 with side 5.
TEST_F(EscapeStampTest, EmptyTextsStillCountAsReceivedAndKeepEarlierOnes) {
  ASSERT_EQ(esc(0x5007, Bytes(768)), 1u);
  Bytes out = get(1);
  EXPECT_EQ(text(out, kUser, 64), u"");
  EXPECT_EQ(get16(out, kPage), 5u);
  ASSERT_EQ(esc(0x5007, stampInput(u"bob", u"h", u"d", u"t")), 1u);
  ASSERT_EQ(esc(0x5007, stampInput(u"", u"", u"", u"")), 1u);  // empty texts leave the blocks
  out = get(1);
  EXPECT_EQ(text(out, kUser, 64), u"bob");
  EXPECT_EQ(text(out, kTime, 6), u"t");
}

// At full length a text touches the next field with no zero between them, so a lost last character
// or one written too far changes a comparison.
TEST_F(EscapeStampTest, FullLengthTextsFillTheirFields) {
  std::u16string user(64, u'u'), host(32, u'h'), date(10, u'd'), time(6, u't');
  ASSERT_EQ(esc(0x5007, stampInput(user, host, date, time)), 1u);
  Bytes out = get(1);
  EXPECT_EQ(text(out, kUser, 64), user);
  EXPECT_EQ(text(out, kHost, 32), host);
  EXPECT_EQ(text(out, kDate, 10), date);
  EXPECT_EQ(text(out, kTime, 6), time);
}

namespace {

// The numbers are the settings' values for one case, and expected is the host name that must come
// back. "escape" is the name sent with 0x5007; the others are texts stored in settings 5150, 5174
// and 5121.
struct HostCase {
  bool feature;
  long s5163, s5164, s5165, s5178, s5127;
  const char16_t* expected;
};

}  // namespace

class EscapeHostNameTest : public EscapeTest {
 protected:
  // Does nothing because the test opens the session itself, once for each state of the feature.
  void SetUp() override {}
  std::u16string hostFor(const HostCase& c) {
    EXPECT_TRUE(set(5163, c.s5163));
    EXPECT_TRUE(set(5164, c.s5164));
    EXPECT_TRUE(set(5165, c.s5165));
    EXPECT_TRUE(set(5178, c.s5178));
    EXPECT_TRUE(set(5127, c.s5127));
    // Drops the texts of the previous case, so each case answers from what it sends itself.
    esc_FreeStampTexts(ctx());
    for (SHORT& v : ctx()->job.insertValues) v = 1;
    EXPECT_EQ(esc(0x5007, stampInput(u"u", u"escape", u"d", u"t")), 1u);
    Bytes out(768);
    EXPECT_EQ(esc(0x5006, {}, out), 1u);
    return text(out, kHost, 32);
  }
};

TEST_F(EscapeHostNameTest, TheFeatureMaskAndSettingsPickTheSource) {
  // With the feature set, 5164 picks "popup" at 0 when 5163 is on, but at 1 when it is off. The 7s
  // stand in places where a value other than 0 and 1 has to be handled too: 5127 at 7 gives
  // "user", at 1 it gives "escape".
  const HostCase cases[] = {
      // Feature clear.
      {false, 1, 0, 0, 1, 0, u"acct"},
      {false, 1, 1, 1, 0, 1, u"escape"},
      {false, 0, 1, 1, 1, 1, u"user"},
      {false, 0, 1, 1, 1, 0, u"escape"},
      // Feature set, account switch on.
      {true, 1, 0, 1, 0, 0, u"popup"},
      {true, 1, 1, 0, 7, 0, u"acct"},
      {true, 1, 1, 0, 1, 7, u"escape"},
      // Feature set, account switch off.
      {true, 0, 1, 0, 0, 0, u"popup"},
      {true, 0, 0, 1, 7, 7, u"user"},
      {true, 0, 0, 1, 7, 1, u"escape"},
  };
  for (bool feature : {false, true}) {
    open(feature ? "" : "nohostfeature");
    startDocument();
    ASSERT_TRUE(setText(5150, u"acct"));
    ASSERT_TRUE(setText(5174, u"popup"));
    ASSERT_TRUE(setText(5121, u"user"));
    // The session is opened for one state of the feature, so the rows of the other state wait for
    // the other round.
    for (const HostCase& c : cases) {
      if (c.feature != feature) continue;
      EXPECT_EQ(hostFor(c), c.expected) << feature << " " << c.s5163 << c.s5164 << c.s5165 << " " << c.s5178 << " "
                                        << c.s5127;
    }
    close();
  }
}

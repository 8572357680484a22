// The dispatcher: the support table, the low 16 bits of the code, the
// context check and the buffer sizes of every code with a size rule.
#include <cstring>

#include "escape-fixture.h"

// Checks the dispatcher from outside: which codes it reports as supported, which bits of the code
// it uses, when it refuses a context and which buffer lengths it takes. Support is asked through
// an escape of its own, which answers 0 for codes not offered and a number such as 999 for some
// others. Tables of codes and expected answers drive the larger tests. Where a test breaks the
// context, it does so by clearing a tag word and puts the tag back before it goes on.
TEST_F(EscapeTest, SupportAnswersOfEveryCode) {
  struct Case {
    ULONG code;
    ULONG answer;
  };
  const Case cases[] = {
      {8, 1},      {17, 999},   {20, 4209},  {4209, 1},   {4210, 0},   {4211, 0},   {4212, 0},   {4216, 0},
      {0x5001, 1}, {0x5002, 1}, {0x5003, 1}, {0x5004, 1}, {0x5005, 1}, {0x5006, 1}, {0x5007, 1}, {0x5008, 1},
      {0x5009, 1}, {0x500A, 1}, {0x500B, 1}, {0x5010, 1}, {0x5020, 1}, {0x5021, 1}, {0x5023, 1}, {0x5024, 1},
      {0x5025, 1}, {0x5028, 1}, {0x5029, 1}, {0x502A, 1}, {0x502B, 1}, {0x502C, 1}, {0x502D, 1}, {0x502E, 1},
      {0x502F, 1}, {0x5030, 1}, {0x5100, 1}, {0x5022, 0}, {4608, 0},   {4213, 0},   {4215, 0},   {0x500C, 0},
      {0x5031, 0}, {0x5101, 0}, {0, 0},      {9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({c.code})), c.answer) << std::hex << c.code;
    // The queried code is a 16-bit value: the bytes behind it are not read.
    EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({c.code, 0x5002})), c.answer) << std::hex << c.code;
  }
  // The queried code needs two bytes; with none or one the answer is kFail, which differs from the
  // 0 of an unsupported code.
  EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, {}), kFail);
  EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, Bytes{0x02}), kFail);
}

TEST_F(EscapeTest, ProtocolEscapesAreSupportedOnceEnabled) {
  const ULONG protocol[] = {4210, 4211, 4212, 4216};
  // While the protocol is off these four count as unsupported; the same loop after enableProtocol
  // shows the difference.
  for (ULONG code : protocol) EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({code})), 0u) << code;
  enableProtocol();
  for (ULONG code : protocol) EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({code})), 1u) << code;
  // A broken context answers 0 and the other codes need no context.
  ctx()->tailTag = 0;
  for (ULONG code : protocol) EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({code})), 0u) << code;
  EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({0x5002})), 1u);
  EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({17})), 999u);
  ctx()->tailTag = PDEV_TAG;
  // The words make up the eight-byte request with size 8, sub-function 2 and argument 0, which
  // switches the protocol off. It needs a whole context, so the tag is put back first.
  ASSERT_EQ(esc(PESC_QUERY, words({8, 0, 2, 0})), 1u);
  for (ULONG code : protocol) EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({code})), 0u) << code;
}

TEST_F(EscapeTest, OnlyTheLowSixteenBitsSelect) {
  Bytes a(PDEV_SETTINGS_BYTES), b(PDEV_SETTINGS_BYTES);
  // 0x15002 and 0x5002 share their low 16 bits, so both must give the same settings.
  EXPECT_EQ(esc(0x15002, {}, a), 1u);
  EXPECT_EQ(esc(0x5002, {}, b), 1u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(get16(a, DMO_SIZE), 220u);
  EXPECT_EQ(esc(0xFFFF0008, words({17})), 999u);
}

TEST_F(EscapeTest, MissingSurfaceBrokenTagAndUnknownCodes) {
  EXPECT_EQ(esc_Escape(nullptr, 0x5002, 0, nullptr, 0, nullptr), kFail);
  // Without a surface even the support query fails, although it does not mind a broken tag.
  EXPECT_EQ(esc_Escape(nullptr, 8, 2, words({17}).data(), 0, nullptr), kFail);
  // Cleared first, so that the check below proves that unknown codes leave the last error alone.
  SetLastError(0);
  EXPECT_EQ(esc(4608, dwords({1, 2, 3})), 0u);
  EXPECT_EQ(esc(0x5022, dwords({1})), 0u);
  EXPECT_EQ(GetLastError(), 0u);
  // Either tag is enough to refuse the context. The loop restores the first before it clears the
  // second, so each is tested alone.
  for (DWORD* word : {&ctx()->tag, &ctx()->tailTag}) {
    *word = 0;
    Bytes out(PDEV_SETTINGS_BYTES);
    SetLastError(0);
    EXPECT_EQ(esc(0x5002, {}, out), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // The unknown code now sets an error as well, so the context is checked before the code is
    // looked up.
    EXPECT_EQ(esc(4608, {}), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(esc(ESC_QUERYESCSUPPORT, words({0x5002})), 1u);  // no context needed
    *word = PDEV_TAG;
  }
}

namespace {

enum class Side { In, Out };

// One code with the buffer its size rule applies to. kFail above the exact size means the length
// must match; 1 there means it is only a minimum.
struct SizeRow {
  ULONG code;
  Side side;
  size_t exact;
  ULONG below;  // results for exact - 1, exact, exact + 1 and no buffer
  ULONG atExact;
  ULONG above;
  ULONG none;
};

}  // namespace

TEST_F(EscapeTest, EveryCodeWithASizeRuleRefusesOtherSizes) {
  startDocument();
  const Bytes original = settings();
  Bytes changed = original;
  // A different number of copies makes the one accepted write of 0x5005 visible.
  put16(changed, DMO_COPIES, 7);
  Bytes printerData(PDEV_PRINTERDATA_BYTES);
  // The context's own printer data is sent back, so the accepted 0x500B writes what is already
  // there.
  std::memcpy(printerData.data(), ctx()->printerData, PDEV_PRINTERDATA_BYTES);
  const SizeRow rows[] = {
      {17, Side::In, 4, kFail, 1, 1, kFail},
      {0x5001, Side::Out, 44, kFail, 1, kFail, kFail},
      {0x5002, Side::Out, PDEV_SETTINGS_BYTES, kFail, 1, kFail, kFail},
      {0x5007, Side::In, 768, kFail, 1, kFail, kFail},
      {0x5006, Side::Out, 768, kFail, 1, kFail, kFail},
      {0x500A, Side::Out, 4, kFail, 1, kFail, kFail},
      {0x500B, Side::In, PDEV_PRINTERDATA_BYTES, kFail, 1, kFail, kFail},
      {0x5010, Side::In, 10, kFail, 1, kFail, kFail},
      {0x5021, Side::In, 2, kFail, 1, 1, kFail},
      {0x5023, Side::In, 1, kFail, 1, 1, kFail},
      {0x5028, Side::Out, 12, kFail, 1, kFail, kFail},
      {0x5029, Side::In, 12, kFail, 1, kFail, kFail},
      {0x502A, Side::Out, 4, kFail, 1, kFail, kFail},
      {0x502B, Side::In, 4, kFail, 1, kFail, kFail},
      {0x502C, Side::In, 2112, kFail, 1, kFail, kFail},
      {0x502D, Side::In, 1, kFail, 1, 1, kFail},
      {0x502F, Side::In, 1, kFail, 1, 1, kFail},
      {0x5030, Side::In, 8, kFail, 1, kFail, kFail},
      {0x5100, Side::In, 2, kFail, 1, 1, kFail},
      {0x5009, Side::Out, 4, 0, 1, 1, 0},
      {4211, Side::In, 2, kFail, 0, 0, kFail},  // monochrome model: not offered
      // The settings last: the exact size changes them.
      {0x5005, Side::In, PDEV_SETTINGS_BYTES, kFail, 1, kFail, kFail},
  };
  // For 4211 the length is checked before the offer: one byte gives kFail, and only two or more
  // reach the 0 of a model without the colour mode.
  for (const SizeRow& row : rows) {
    // Code 17 with exact size 4, for example, is tried with 3, 4, 5 and 0 bytes and expects kFail,
    // 1, 1, kFail.
    const size_t sizes[4] = {row.exact - 1, row.exact, row.exact + 1, 0};
    const ULONG expected[4] = {row.below, row.atExact, row.above, row.none};
    for (int i = 0; i < 4; ++i) {
      Bytes in, out;
      // Only the buffer under the rule gets a length; the other stays empty.
      Bytes& sized = row.side == Side::In ? in : out;
      if (row.code == 0x5005) in = changed;
      if (row.code == 0x500B) in = printerData;
      if (row.code == 0x5021) in = words({2});  // a value that does nothing
      // Cuts the prepared content or extends it with zeros, so the content has to be in place
      // before this.
      sized.resize(sizes[i]);
      EXPECT_EQ(esc(row.code, in, out), expected[i]) << std::hex << row.code << " size " << std::dec << sizes[i];
      const bool applied = row.code == 0x5005 && i == 1;
      // A refused size must not have touched the settings.
      EXPECT_EQ(settings() == (applied ? changed : original) ? 1 : 0, 1)
          << std::hex << row.code << " size " << std::dec << sizes[i];
      if (applied) {
        // Back to the original for the remaining sizes.
        Bytes back = original;
        ASSERT_EQ(esc(0x5005, back), 1u);
      }
    }
  }
}

TEST_F(EscapeTest, SmallOutputsOfTheFaxFlagAreInvalidParameters) {
  // 0x5009 answers a short output with 0 instead of kFail, so the last error is what tells it from
  // an unknown code.
  Bytes out(3);
  SetLastError(0);
  EXPECT_EQ(esc(0x5009, {}, out), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The 0xAA filling shows whether all four bytes are written.
  Bytes four(4, 0xAA);
  EXPECT_EQ(esc(0x5009, {}, four), 1u);
  EXPECT_EQ(get32(four, 0), ctx()->fax.faxJob);
}

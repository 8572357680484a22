// The cover data bytes of a small run list on the fax model: the opening
// records, font and size records only on a change, the text records with
// the glyph widths of the model's device fonts.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/convert.h"
#include "docflow-inner-fixture.h"
#include "fax.h"

namespace {

class FaxCoverDataTest : public DocFlowInnerTest {};

// Builds the expected bytes by appending; each call returns the object, so a record reads as one
// chain. Numbers go high byte first.
struct Bytes {
  std::vector<BYTE> b;
  Bytes& tag(const char* t) {
    b.push_back(static_cast<BYTE>(t[0]));
    b.push_back(static_cast<BYTE>(t[1]));
    return *this;
  }
  Bytes& u8(BYTE v) {
    b.push_back(v);
    return *this;
  }
  Bytes& u16(WORD v) {
    b.push_back(static_cast<BYTE>(v >> 8));
    b.push_back(static_cast<BYTE>(v));
    return *this;
  }
  // Narrows to float before taking the bits, so 1.0 becomes 3F 80 00 00.
  Bytes& f(double v) {
    DWORD bits = std::bit_cast<DWORD>(static_cast<float>(v));
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(bits >> s));
    return *this;
  }
  Bytes& text(const char* t) {
    b.insert(b.end(), t, t + std::strlen(t));
    return *this;
  }
};

// The copy adds no terminator; the zeroed run supplies it for text shorter than FAX_RUN_CHARS.
CoverTextRun local_Run(SHORT x, SHORT y, SHORT size, SHORT font, const char16_t* text) {
  CoverTextRun run{};
  run.x = x;
  run.y = y;
  run.size = size;
  run.fontKind = font;
  std::u16string(text).copy(run.text, FAX_RUN_CHARS);
  return run;
}

TEST_F(FaxCoverDataTest, SmallRunListBytes) {
  open(u"FILE:", "faxmodels");
  // A fatal assertion inside a helper ends only that helper, so the test has to stop here itself.
  ASSERT_FALSE(HasFatalFailure());
  PdevContext* c = ctx();
  const double q = static_cast<double>(dm_GetEffectiveValue(pdev_Devmode(c), c->printerData, 20));
  const double y = static_cast<double>(dm_GetEffectiveValue(pdev_Devmode(c), c->printerData, 21));
  ASSERT_GT(q, 0);
  ASSERT_GT(y, 0);
  const CoverTextRun runs[] = {local_Run(350, 680, 110, 1, u"To:"), local_Run(680, 669, 110, 1, u"Bob"),
                               local_Run(680, 864, 120, 2, u"AB")};
  // Font 1 (key 1) has width 500 + code, font 2 (key 2) 600 for every code.
  auto width = [&](int w, int size) { return w * size * 0.001 * q * (1.0 / 72.0) * 0.1; };
  Bytes e;
  e.tag("AR").tag("AK").u8(2).tag("AL").u8(1).u8(0).u8(0).u8(0).u8(13).tag("AM").u8(2).u8(4).u8(0).u8(0).u8(0);
  ASSERT_EQ(e.b.size(), 19u);
  e.tag("DA").u16(0x0003);
  // The size is in the first and, negated, the fourth value: with q at 600, size 110 gives 110 *
  // 600 / 720 = 91.67.
  e.tag("Db").f(110 * q / 720.0).f(0).f(0).f(-110 * y / 720.0).f(0).f(0);
  e.tag("Dd").f(350 * q / 254.0).f(680 * y / 254.0).u8(2).u16(3);
  // 'T' is code 84, so its width is 584; at size 110 and q 600 that gives 584 * 110 * 0.001 * 600
  // / 720 = 53.53. The character count stands before the widths and again before the text.
  e.f(width(500 + 'T', 110)).f(width(500 + 'o', 110)).f(width(500 + ':', 110)).u16(3).text("To:");
  e.tag("Dd").f(680 * q / 254.0).f(669 * y / 254.0).u8(2).u16(3);
  e.f(width(500 + 'B', 110)).f(width(500 + 'o', 110)).f(width(500 + 'b', 110)).u16(3).text("Bob");
  e.tag("DA").u16(0x0002);
  e.tag("Db").f(120 * q / 720.0).f(0).f(0).f(-120 * y / 720.0).f(0).f(0);
  e.tag("Dd").f(680 * q / 254.0).f(864 * y / 254.0).u8(2).u16(2);
  e.f(width(600, 120)).f(width(600, 120)).u16(2).text("AB");

  // Many expected bytes are 0, so a non-zero filler exposes a byte that was counted but not
  // written.
  std::vector<BYTE> buffer(512, 0xEE);
  const int n = fax_WriteCoverRuns(c, runs, 3, buffer.data(), static_cast<DWORD>(buffer.size()));
  // Must hold before the range below is built: -1 would put its end before its start.
  ASSERT_EQ(n, static_cast<int>(e.b.size()));
  EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + n), e.b);
  // Single-byte text: the estimate is exactly what was written.
  EXPECT_EQ(fax_EstimateCoverSize(runs, 3), n);
  // Too little room writes nothing.
  EXPECT_EQ(fax_WriteCoverRuns(c, runs, 3, buffer.data(), static_cast<DWORD>(n - 1)), -1);
}

TEST_F(FaxCoverDataTest, GlyphWithoutWidthFails) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  // Font 1 has no width past code 0x7A.
  const CoverTextRun runs[] = {local_Run(350, 680, 110, 1, u"To:"), local_Run(350, 700, 110, 1, u"a~b")};
  std::vector<BYTE> buffer(512);
  // '~' is 0x7E, past 0x7A; one such glyph fails the whole call, though the first run is good.
  EXPECT_EQ(fax_WriteCoverRuns(ctx(), runs, 2, buffer.data(), 512), -1);
  // The same list cut to its first run succeeds, which pins the failure on the second.
  EXPECT_GT(fax_WriteCoverRuns(ctx(), runs, 1, buffer.data(), 512), 0);
  const CoverTextRun other[] = {local_Run(350, 680, 110, 2, u"a~b")};
  EXPECT_GT(fax_WriteCoverRuns(ctx(), other, 1, buffer.data(), 512), 0);
}

}  // namespace

// Escape 0x5001: whether the overlays are due on the page being drawn, and
// the page's geometry for them; and the overlay switches 0x5003 and 0x5008.
#include <cstring>

#include "common/units.h"
#include "escape-fixture.h"
#include "pws.h"

namespace {

// Checks what escape 0x5001 reports about the overlays, and how the related switches, draw offset
// and measure system act on the context. The overlay fixture opens a document and forces the page
// flags to kReady, so most cases set job, page and form fields by hand and read the answer without
// drawing. That answer is three DWORD flags followed by eight floats. The tests on plain
// EscapeTest start without a document and open one where they need it.
constexpr DWORD kReady = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | 0x4;

// One row of inputs and expected flags. An end of 0 means no input is sent; the last three fields
// are the DWORDs expected at offsets 0, 4 and 8.
struct FlagCase {
  const char* what;
  uint32_t end;
  WORD perSheet, logical, side;
  DWORD unclippedFlag, clippedFlag, option, drop;
  bool bodyBegun;
  uint32_t unclipped, clipped, stamp;
};

// Copies the bits instead of converting the number, since the buffer holds the float's own
// representation.
float floatAt(const Bytes& b, size_t at) {
  uint32_t bits = get32(b, at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

class EscapeOverlayTest : public EscapeTest {
 protected:
  // The value 9 is the one the tests expect back as the stamp flag, which shows that insertOptions
  // is passed on and not reduced to 1.
  void SetUp() override {
    EscapeTest::SetUp();
    startDocument();
    ctx()->pageState.pageFlags = kReady;
    ctx()->job.insertOptions = 9;
  }
  Bytes info(const Bytes& in, ULONG expected = 1) {
    // 44 bytes are three DWORDs and eight floats, 12 + 32. The 0xEE fill exposes bytes the escape
    // leaves unwritten.
    Bytes out(44, 0xEE);
    EXPECT_EQ(esc(0x5001, in, out), expected);
    return out;
  }
};

TEST_F(EscapeOverlayTest, TheDueFlagsFollowThePageCounts) {
  // The unclipped mark and the stamp wait for the page that fills the sheet: four up, logical
  // count 3 is due because 3 + 1 = 4, while count 2 gets just the clipped mark. At the end they
  // are due if a sheet is part full, so count 1 of 2 qualifies and 2 of 2 does not, and the
  // clipped mark is off.
  const FlagCase cases[] = {
      {"every page", 0, 1, 0, 0, 1, 1, 0, 0, true, 1, 1, 9},
      {"first half of a sheet", 0, 2, 0, 0, 1, 1, 0, 0, true, 0, 1, 0},
      {"second half of a sheet", 0, 2, 1, 0, 1, 1, 0, 0, true, 1, 1, 9},
      {"end with a half sheet", 1, 2, 1, 0, 1, 1, 0, 0, true, 1, 0, 9},
      {"end after a full sheet", 1, 2, 2, 1, 1, 1, 0, 0, true, 0, 0, 0},
      {"option: second page clipped off", 0, 1, 1, 0, 1, 1, 1, 0, true, 1, 0, 9},
      {"option: second side unclipped off", 0, 1, 0, 1, 1, 1, 1, 0, true, 0, 1, 9},
      {"no watermarks", 0, 1, 0, 0, 0, 0, 0, 0, true, 0, 0, 9},
      {"blank page dropped", 0, 1, 0, 0, 1, 1, 0, 1, false, 0, 0, 0},
      {"dropping but the body began", 0, 1, 0, 0, 1, 1, 0, 1, true, 1, 1, 9},
      {"dropping does not count at the end", 1, 2, 1, 0, 1, 1, 0, 1, false, 1, 0, 9},
      {"four up, fourth page", 0, 4, 3, 2, 1, 1, 0, 0, true, 1, 1, 9},
      {"four up, third page", 0, 4, 2, 2, 1, 1, 0, 0, true, 0, 1, 0},
  };
  // All rows share one context, so every input is set again each time; pageFlags is assigned whole
  // to clear a body bit left by the row before.
  for (const FlagCase& c : cases) {
    JobSettings& job = ctx()->job;
    job.pagesPerSheet = c.perSheet;
    job.watermarkUnclipped = c.unclippedFlag;
    job.watermarkClipped = c.clippedFlag;
    job.watermarkOption = c.option;
    job.dropBlankPages = c.drop;
    PageState& state = ctx()->pageState;
    state.logicalPageCount = c.logical;
    state.sideIndex = c.side;
    state.pageFlags = kReady | (c.bodyBegun ? DOC_PAGE_BODY_BEGUN : 0);
    Bytes out = info(c.end ? dwords({c.end}) : Bytes{});
    EXPECT_EQ(get32(out, 0), c.unclipped) << c.what;
    EXPECT_EQ(get32(out, 4), c.clipped) << c.what;
    EXPECT_EQ(get32(out, 8), c.stamp) << c.what;
  }
}

TEST_F(EscapeOverlayTest, TheEndFlagIsReadOnlyFromAFourByteInput) {
  ctx()->job.pagesPerSheet = 2;
  ctx()->job.watermarkUnclipped = ctx()->job.watermarkClipped = 1;
  ctx()->pageState.logicalPageCount = 1;
  // One page of two is down, so the end flag turns the clipped mark off. The same flag in an
  // 8-byte input leaves it on.
  Bytes withEnd = info(dwords({1}));
  EXPECT_EQ(get32(withEnd, 4), 0u);
  Bytes longer = dwords({1, 0});
  EXPECT_EQ(get32(info(longer), 4), 1u);  // 8 bytes: treated as no input
}

TEST_F(EscapeOverlayTest, NoPagesPerSheetAndAnUnreadyPage) {
  ctx()->job.pagesPerSheet = 0;
  info({}, kFail);
  ctx()->job.pagesPerSheet = 1;
  ctx()->job.watermarkUnclipped = ctx()->job.watermarkClipped = 1;
  // A nonzero form edge makes the all-zero answer below mean that the geometry is withheld too,
  // not just the flags.
  ctx()->logicalForm.imageRight = 18432;
  // Each value lacks at least one bit of kReady. The call still succeeds, but answers zeros.
  for (DWORD flags : {0u, DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN, DOC_PAGE_DOC_OPEN | 0x4u}) {
    ctx()->pageState.pageFlags = flags;
    EXPECT_EQ(info({}), Bytes(44, 0)) << flags;
  }
}

TEST_F(EscapeOverlayTest, GeometryIsTheFormsInDevicePixels) {
  JobSettings& job = ctx()->job;
  job.pagesPerSheet = 1;
  job.watermarkUnclipped = 1;
  PdevContext* c = ctx();
  // The edges all differ, so a swapped or misplaced one cannot match by chance.
  c->logicalForm.imageLeft = 1000;
  c->logicalForm.imageTop = 2000;
  c->logicalForm.imageRight = 150000;
  c->logicalForm.imageBottom = 200000;
  c->physicalForm.imageLeft = 3000;
  c->physicalForm.imageTop = 4000;
  c->physicalForm.imageRight = 160000;
  c->physicalForm.imageBottom = 210000;
  c->page.pagesPerSheet = 1;  // one page per sheet: the page turns with the form
  // The inset on each side is the margin less the centred origin: left 60 - 40 = 20 and top 80 -
  // 50 = 30, but also right 90 - 40 = 50 and bottom 120 - 50 = 70.
  PaperBlock& p = c->page.formPaper;
  p.centredLeft = 40;
  p.centredTop = 50;
  p.marginLeft = 60;    // 20 more
  p.marginTop = 80;     // 30 more
  p.marginRight = 90;   // 50 more
  p.marginBottom = 120; // 70 more
  const ULONG r = static_cast<ULONG>(pdev_GetDmShort(c, DMO_PRINT_QUALITY));
  ASSERT_GT(r, 0u);
  auto px = [&](LONG units) { return static_cast<float>(len_UnitsToPixels(static_cast<ULONG>(units), r)); };
  // Margins are in tenths of a millimetre, 100 microns each, so mm(20) converts 2000 microns to
  // form units.
  auto mm = [](LONG tenths) { return len_MicronsToUnits(tenths * 100); };
  struct Case {
    const char* what;
    DWORD clippedFlag, landscape;
    float expected[8];
  };
  // On a turned page the left edge takes the bottom inset (70), the top the left (20), the right
  // the top (30) and the bottom the right (50). The physical form swaps x and y whether or not the
  // mark is clipped.
  const Case cases[] = {
      {"not clipped: the forms as they are",
       0,
       0,
       {px(1000), px(2000), px(150000), px(200000), px(3000), px(4000), px(160000), px(210000)}},
      {"clipped, portrait",
       1,
       0,
       {px(1000 + mm(20)), px(2000 + mm(30)), px(150000 - mm(50)), px(200000 - mm(70)), px(3000), px(4000),
        px(160000), px(210000)}},
      {"clipped, landscape: margins turned and the physical form swapped",
       1,
       1,
       {px(1000 + mm(70)), px(2000 + mm(20)), px(150000 - mm(30)), px(200000 - mm(50)), px(4000), px(3000),
        px(210000), px(160000)}},
      {"turned page without the clip", 0, 1,
       {px(1000), px(2000), px(150000), px(200000), px(4000), px(3000), px(210000), px(160000)}},
  };
  for (const Case& k : cases) {
    job.watermarkClipped = k.clippedFlag;
    c->page.landscape = k.landscape;
    Bytes out = info({});
    EXPECT_EQ(get32(out, 4), k.clippedFlag) << k.what;
    // The floats start at offset 12, behind the three flags: logical form first, then physical,
    // each as left, top, right, bottom.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(floatAt(out, 12 + 4 * i), k.expected[i]) << k.what << " float " << i + 1;
  }
}

TEST_F(EscapeTest, OverlaySwitchesReportAndSet) {
  startDocument();
  ctx()->pageState.pageFlags |= DOC_PAGE_OUTPUT_BEGUN | 0x4;
  ctx()->job.watermarkClipped = 1;
  Bytes out(4, 0xEE);
  EXPECT_EQ(esc(0x5003, dwords({1}), out), 1u);
  EXPECT_EQ(get32(out, 0), 0u);  // the flag before the switch
  EXPECT_EQ(ctx()->pageState.watermarkDrawing, 1u);
  EXPECT_EQ(esc(0x5003, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 1u);
  EXPECT_EQ(esc(0x5003, dwords({0})), 1u);
  EXPECT_EQ(ctx()->pageState.watermarkDrawing, 0u);
  EXPECT_EQ(esc(0x5008, dwords({1})), 1u);
  EXPECT_EQ(ctx()->pageState.stampDrawing, 1u);
  EXPECT_EQ(esc(0x5008, {}, out), 1u);
  EXPECT_EQ(get32(out, 0), 1u);
  // A value of 2 switches stamp drawing off, just as 0 does for the watermark above.
  EXPECT_EQ(esc(0x5008, dwords({2})), 1u);
  EXPECT_EQ(ctx()->pageState.stampDrawing, 0u);
  // The watermark on a job without one, and a side that is not open.
  ctx()->job.watermarkClipped = 0;
  EXPECT_EQ(esc(0x5003, dwords({1})), kFail);
  ctx()->pageState.pageFlags = DOC_PAGE_DOC_OPEN;
  EXPECT_EQ(esc(0x5008, dwords({1})), kFail);
  EXPECT_EQ(esc(0x5008, Bytes{1, 0, 0}), 1u);  // not a switch: nothing to fail
}

TEST_F(EscapeTest, DrawOffsetIgnoresOtherSizes) {
  // Inputs of 4, 0 and 12 bytes succeed without effect; 8 bytes, two DWORDs, are taken as an
  // offset.
  EXPECT_EQ(esc(0x5004, dwords({1})), 1u);
  EXPECT_EQ(esc(0x5004, {}), 1u);
  EXPECT_EQ(esc(0x5004, dwords({1, 2, 3})), 1u);
  // Before a document there is no page body to begin.
  EXPECT_EQ(esc(0x5004, dwords({1, 2})), kFail);
}

TEST_F(EscapeTest, MeasureSystemResolvesADefaultPhysicalFormAgain) {
  PdevContext* c = ctx();
  // The measure default outlives a single call, so it is remembered here and put back by the last
  // escape.
  const int previous = cmn_GetMeasureDefault(TRUE);
  const WORD other = previous == 1 ? 2 : 1;
  // A form that did not come from the default paper is kept.
  c->physicalForm.fromDefaultPaper = 0;
  // -77 is a marker: while it is still there, the form has not been resolved again.
  c->physicalForm.imageLeft = -77;
  ASSERT_EQ(esc(0x5100, words({other})), 1u);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), other);
  EXPECT_EQ(c->physicalForm.imageLeft, -77);
  // Values other than 1 and 2 change nothing.
  ASSERT_EQ(esc(0x5100, words({3})), 1u);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), other);
  // A form from the default paper is resolved again when the value changes.
  c->physicalForm.fromDefaultPaper = 1;
  ASSERT_EQ(esc(0x5100, words({other})), 1u);
  EXPECT_EQ(c->physicalForm.imageLeft, -77);  // same value: kept
  ASSERT_EQ(esc(0x5100, words({static_cast<uint32_t>(previous)})), 1u);
  EXPECT_NE(c->physicalForm.imageLeft, -77);
  EXPECT_EQ(cmn_GetMeasureDefault(TRUE), previous);
}

TEST_F(EscapeTest, DrawOffsetShiftsThePageTransformAndResetsTheClip) {
  startDocument();
  ASSERT_TRUE(pdev_StartPage(&surface_));
  // Before the page body: the escape begins it.
  EXPECT_EQ(ctx()->pageState.pageFlags & DOC_PAGE_BODY_BEGUN, 0u);
  // A zero offset begins the body without moving the page, which gives the base transform to
  // compare with.
  EXPECT_EQ(esc(0x5004, dwords({0, 0})), 1u);
  EXPECT_NE(ctx()->pageState.pageFlags & DOC_PAGE_BODY_BEGUN, 0u);
  float unshifted[6] = {};
  ASSERT_EQ(pws_GetTransform(ctx()->writer, unshifted), 0);
  EXPECT_EQ(esc(0x5004, dwords({600, 0})), 1u);
  float shifted[6] = {};
  ASSERT_EQ(pws_GetTransform(ctx()->writer, shifted), 0);
  // The same page turned the same way, moved by the offset.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shifted[i], unshifted[i]) << i;
  // One changed translation entry is enough, because which of the two moves depends on how the
  // page is turned.
  EXPECT_NE(shifted[4] == unshifted[4] && shifted[5] == unshifted[5], true);
  // The page is sent before the document ends, so the job closes normally and close() finds
  // nothing left to end.
  ASSERT_TRUE(pdev_SendPage(&surface_));
  EXPECT_TRUE(endDocument());
}

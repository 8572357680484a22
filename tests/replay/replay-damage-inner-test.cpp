// Damaged work files and the colour of replayed sides: a bad record ends
// its side's replay, the other sides still go out, and the output closes
// as failed; merged partner sides and held colour-detection sides.
#include <array>
#include <vector>

#include "gcol.h"
#include "ost.h"
#include "pws.h"
#include "replay-fixture.h"
#include "wkf.h"

namespace {

using Order = std::vector<int>;

void local_Stored(JobSettings& job, PageSetup&) {
  job.storePages = 1;
  job.perPagePaper = 0;
  job.samePaper = 0;
}

struct DamageRow {
  const char* name;
  WORD type;
  WORD length;
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

class ReplayDamageTest : public ReplayFlowTest, public ::testing::WithParamInterface<DamageRow> {
 protected:
  // Three stored pages; the middle one gets the bad record after its marker.
  void storeWithDamage(const DamageRow& row) {
    startDocument(local_Stored);
    page(1);
    ASSERT_TRUE(pdev_StartPage(&surface_));
    ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
    ASSERT_EQ(pws_SetLineWidth(ctx()->writer, 2.0f), 0);
    std::array<BYTE, 64> body{};
    ASSERT_EQ(ost_WriteRecord(ctx()->output, row.type, row.length, body.data()), 0);
    ASSERT_TRUE(pdev_SendPage(&surface_));
    page(3);
  }
};

TEST_P(ReplayDamageTest, EndsThatSideOnly) {
  storeWithDamage(GetParam());
  EXPECT_FALSE(endDocument());
  EXPECT_EQ(markers(), (Order{1, 2, 3}));
  EXPECT_EQ(callsOf("HB_StartPage").size(), 3u);
  // The damaged side never reaches its show page.
  EXPECT_EQ(callsOf("HB_ShowPage").size(), 2u);
  EXPECT_EQ(callsOf("HB_SendJobTrailer").size(), 1u);
}

TEST_P(ReplayDamageTest, WriterCacheIsOnAgainAfterTheCopies) {
  storeWithDamage(GetParam());
  PdlWriterState* writer = ctx()->writer;
  const DWORD before = pws_EnableCache(writer, 1);
  pws_EnableCache(writer, before);
  ASSERT_EQ(before, 1u);
  EXPECT_EQ(doc_ReplayCopies(ctx()), -1);
  EXPECT_EQ(pws_EnableCache(writer, before), before);
}

INSTANTIATE_TEST_SUITE_P(Records, ReplayDamageTest,
                         ::testing::Values(DamageRow{"ShowMarkerWithLength", 1, 4},
                                           DamageRow{"EndMarkerWithLength", 2, 1},
                                           DamageRow{"ShortTransform", 3, 23},
                                           DamageRow{"LongAttributes", 0, 57}, DamageRow{"UnknownType", 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayFlowTest, UnknownRecordLeavesTheCacheOffInsideTheSide) {
  startDocument(local_Stored);
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_EQ(ost_WriteRecord(ctx()->output, 7, 0, nullptr), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  page(2);
  PdlWriterState* writer = ctx()->writer;
  EXPECT_EQ(doc_PlayStoredSide(ctx(), 0, DOC_REPLAY_STORED, nullptr, 1, DOC_REPLAY_NO_TRAY), -1);
  EXPECT_EQ(pws_EnableCache(writer, 1), 0u);
  // A sound side restores what it found.
  EXPECT_EQ(doc_PlayStoredSide(ctx(), 1, DOC_REPLAY_STORED, nullptr, 1, DOC_REPLAY_NO_TRAY), 0);
  EXPECT_EQ(pws_EnableCache(writer, 1), 1u);
  EXPECT_EQ(markers(), (Order{2}));
}

TEST_F(ReplayFlowTest, ArgumentChecksOfOneSide) {
  startDocument(local_Stored);
  page(1);
  page(2);
  EXPECT_EQ(doc_ReplaySide(ctx(), 1, DOC_REPLAY_STORED, nullptr, 1, 0, DOC_REPLAY_NO_TRAY), -1);
  EXPECT_EQ(doc_ReplaySide(ctx(), 5, DOC_REPLAY_STORED, nullptr, -1, 0, DOC_REPLAY_NO_TRAY), -1);
  EXPECT_EQ(doc_ReplaySide(ctx(), 1, DOC_REPLAY_STORED, nullptr, -1, 0, 7), 0);
  // The caller's tray code replaces the recorded one.
  const auto begins = callsOf("HB_StartPage");
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_NE(begins[0].find("tray=7 "), std::string::npos) << begins[0];
  EXPECT_EQ(markers(), (Order{2}));
  // A transform record needs a placement: a side without transform records
  // replays without one, and the output must have begun.
  const DWORD flags = ctx()->pageState.pageFlags;
  ctx()->pageState.pageFlags &= ~DOC_PAGE_OUTPUT_BEGUN;
  EXPECT_EQ(doc_ReplaySide(ctx(), 0, DOC_REPLAY_STORED, nullptr, -1, 0, DOC_REPLAY_NO_TRAY), -1);
  ctx()->pageState.pageFlags = flags;
  EXPECT_TRUE(endDocument());
}

PageColorSet local_Set(std::initializer_list<DWORD> colours) {
  PageColorSet set{};
  pcs_Init(&set, 1, 15, 0);
  for (DWORD c : colours) pcs_AddColor(&set, c);
  return set;
}

TEST_F(ReplayFlowTest, MergedPartnerColours) {
  startDocument(local_Stored);
  page(1);
  page(2);
  page(3);
  const PageColorSet a = local_Set({0xFF0000, 0x00FF00});
  const PageColorSet b = local_Set({0x0000FF, 0xFF0000, 0x123456});
  ASSERT_EQ(pst_SetSideColour(&a, ctx(), 2, 0), 0);
  ASSERT_EQ(pst_SetSideColour(&b, ctx(), 1, 1), 0);
  const PageColorSet none = local_Set({});
  ASSERT_EQ(pst_SetSideColour(&none, ctx(), 1, 2), 0);
  DWORD code = 0;
  // Either side colour: mode 2, and the code counts the merged colours.
  ASSERT_EQ(doc_SetReplayColour(ctx(), 1, 0, 0, &code), 0);
  EXPECT_EQ(ctx()->pageState.pageColourMode, 2u);
  EXPECT_EQ(code, 4u * 16 + 2);
  EXPECT_EQ(ctx()->pageState.replayColourCode, 4);
  // A monochrome side alone.
  ASSERT_EQ(doc_SetReplayColour(ctx(), 2, -1, 0, &code), 0);
  EXPECT_EQ(ctx()->pageState.pageColourMode, 1u);
  EXPECT_EQ(code, 1u);
  // The job's colour mode fixes the code.
  ASSERT_EQ(doc_SetReplayColour(ctx(), 1, 0, 1, &code), 0);
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(doc_SetReplayColour(ctx(), 9, -1, 0, &code), -1);
  EXPECT_TRUE(endDocument());
}

TEST_F(ReplayFlowTest, HeldColourSideGoesOutOnceItsColourIsKnown) {
  startDocument([](JobSettings& job, PageSetup&) {
    job.storePages = 0;
    job.colourMode = 0;
    job.collectPageColours = 0;
    job.perPagePaper = 0;
    job.samePaper = 0;
  });
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  // Undecided: the side is held in the work file.
  ASSERT_EQ(ctx()->pageState.storeFlags & PST_SIDE_OPEN, PST_SIDE_OPEN);
  ASSERT_EQ(pws_SetLineWidth(ctx()->writer, 5.0f), 0);
  EXPECT_TRUE(callsOf("HB_StartPage").empty());
  // Decided: the next drawing call lets it out, and the rest goes direct.
  ctx()->pageState.pageColourMode = 2;
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  EXPECT_EQ(callsOf("HB_StartPage").size(), 1u);
  EXPECT_EQ(ctx()->pageState.storeFlags, 0u);
  ASSERT_EQ(pws_SetLineWidth(ctx()->writer, 6.0f), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{5, 6}));
  EXPECT_EQ(callsOf("HB_StartPage").size(), 1u);
  EXPECT_EQ(callsOf("HB_ShowPage").size(), 1u);
  const auto begins = callsOf("HB_StartPage");
  EXPECT_EQ(field(begins[0], "colour"), "2") << begins[0];
}

TEST_F(ReplayFlowTest, UndecidedColourSideGoesOutAtItsEnd) {
  startDocument([](JobSettings& job, PageSetup&) {
    job.storePages = 0;
    job.colourMode = 0;
    job.collectPageColours = 0;
    job.perPagePaper = 0;
    job.samePaper = 0;
  });
  page(5);
  page(6);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(markers(), (Order{5, 6}));
  const auto begins = callsOf("HB_StartPage");
  ASSERT_EQ(begins.size(), 2u);
  EXPECT_EQ(field(begins[0], "colour"), "1") << begins[0];
}

}  // namespace

// Every drawing and state entry inside a page: its arguments decoded in
// order, as the trace line in the job and the log line show them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bandcodec-fixture.h"

namespace {

// One row of the table: a call of a single entry, and the text expected for it without the prefix,
// number or result that the two outputs add.
struct ArgCase {
  std::function<int32_t(const HbEntries&, HB_HANDLE)> call;
  std::string text;
};

// Runs each row once on an open page and builds two expectations from the same text, one for the
// job and one for the log. A new entry needs only a new row, because the order of the table is
// also the order of both outputs.
TEST_F(BandcodecTest, EachPageEntryShowsItsArgumentsInOrder) {
  // The values within an array differ, so a swapped, repeated or dropped element shows in the
  // text.
  const float six[6] = {1, 2, 3, 4, 5, 6};
  const float five[5] = {1, 2, 3, 4, 5};
  const float four[4] = {1, 2, 3, 4};
  const float unit[6] = {1, 0, 0, 1, 0, 0};
  // 3 and 4.75 are exact in binary, so no rounding can disturb the printed text.
  const float dashes[2] = {3, 4.75f};
  const HbPoint o56{5, 6}, o00{0, 0}, o11{1, 1}, lt{1, 2}, rb{-3, 4};
  // The colours come in two lengths: the rows pass three bytes with kind 4, shown as 4:1,2,3, and
  // one byte with kind 3, shown as 3:255.
  const uint8_t rgb[3] = {1, 2, 3}, white = 0xFF, black = 0;
  const Bytes rows = {0xF0, 0x80, 0x0F, 0x00};  // width 9: two bytes a row
  const Bytes pixels = {1, 2, 3, 4, 5, 6};
  const Bytes palette = {0, 0, 0, 255, 255, 255};
  const Bytes mask(8, 0xAA), image(16, 0x55);
  Bytes font(12, 7);
  // HB_DrawDataFont gets no size argument. The block carries its length at byte 4, and that 12 is
  // what lets the entry show block=12 and the checksum of the whole block.
  test_Put32(font, 4, 12);
  const std::string c = ":";
  // Numbers appear in decimal, so 0xCC0020 is expected as 13369376. The text does not always keep
  // the order of the call: HB_SetHatchPattern gets 4, 3, 2 but shows high=2 before fg=4 and bg=3.
  // Buffers appear as a byte count and a checksum.
  const std::vector<ArgCase> cases = {
      {[](auto& hb, auto h) { return hb.HB_SetGraphicsMode(h, 1, 0); }, "HB_SetGraphicsMode b=1 a=0"},
      {[&](auto& hb, auto h) { return hb.HB_SetAxis(h, six); }, "HB_SetAxis m=1,2,3,4,5,6"},
      {[](auto& hb, auto h) { return hb.HB_InitClip(h); }, "HB_InitClip"},
      {[&](auto& hb, auto h) { return hb.HB_SetRectangleClip(h, 1, &lt, &rb); },
       "HB_SetRectangleClip kind=1 lt=1,2 rb=-3,4"},
      {[](auto& hb, auto h) { return hb.HB_ClipPath(h, 2); }, "HB_ClipPath kind=2"},
      {[](auto& hb, auto h) { return hb.HB_SetLineWidth(h, 0.5f); }, "HB_SetLineWidth width=0.5"},
      {[](auto& hb, auto h) { return hb.HB_SetMiterLimit(h, 10); }, "HB_SetMiterLimit limit=10"},
      {[](auto& hb, auto h) { return hb.HB_SetLineCap(h, 2); }, "HB_SetLineCap cap=2"},
      {[](auto& hb, auto h) { return hb.HB_SetLineJoin(h, 1); }, "HB_SetLineJoin join=1"},
      {[](auto& hb, auto h) { return hb.HB_AdjustStroke(h, 1); }, "HB_AdjustStroke adjust=1"},
      {[](auto& hb, auto h) { return hb.HB_SetFillMode(h, 1); }, "HB_SetFillMode mode=1"},
      {[](auto& hb, auto h) { return hb.HB_SetDrawMode(h, 3); }, "HB_SetDrawMode mode=3"},
      {[&](auto& hb, auto h) { return hb.HB_SetLineType(h, 6, 1.5f, 2, dashes); },
       "HB_SetLineType type=6 offset=1.5 n=2 dashes=3,4.75"},
      {[](auto& hb, auto h) { return hb.HB_SetLineType(h, 1, 0, 0, nullptr); },
       "HB_SetLineType type=1 offset=0 n=0 dashes="},
      {[](auto& hb, auto h) { return hb.HB_SetRopMode(h, 1, 0xCC0020); }, "HB_SetRopMode selector=1 rop=13369376"},
      {[&](auto& hb, auto h) { return hb.HB_SetSolidColor(h, 2, 3, &white); }, "HB_SetSolidColor target=2 colour=3:255"},
      {[&](auto& hb, auto h) { return hb.HB_SetHatchPattern(h, &o56, 1, 4, 3, 2, rgb, &white, 1, 3); },
       "HB_SetHatchPattern origin=5,6 target=1 high=2 fg=4:1,2,3 bg=3:255 bgmode=1 low=3"},
      {[&](auto& hb, auto h) { return hb.HB_SetMaskPattern(h, &o00, 1, 3, 4, 1, &black, rgb, 2, 9, 2, rows.data()); },
       "HB_SetMaskPattern origin=0,0 target=1 one=1 fg=3:0 bg=4:1,2,3 bgmode=2 width=9 height=2 rows=4:" +
           test_CrcHex(rows)},
      {[&](auto& hb, auto h) { return hb.HB_SetRasterPattern(h, &o11, 0, 4, 8, 2, 1, 1, 6, pixels.data()); },
       "HB_SetRasterPattern origin=1,1 target=0 kind=4 bits=8 width=2 height=1 one=1 pixels=6:" + test_CrcHex(pixels)},
      {[](auto& hb, auto h) { return hb.HB_InitPath(h); }, "HB_InitPath"},
      {[](auto& hb, auto h) { return hb.HB_MovePoint(h, -1.25f, 2); }, "HB_MovePoint x=-1.25 y=2"},
      {[&](auto& hb, auto h) { return hb.HB_AddLinePath(h, 2, four); }, "HB_AddLinePath n=2 xy=1,2,3,4"},
      {[&](auto& hb, auto h) { return hb.HB_AddBezierPath(h, 1, six); }, "HB_AddBezierPath n=1 v=1,2,3,4,5,6"},
      {[](auto& hb, auto h) { return hb.HB_AddRectanglePath(h, 3, 4); }, "HB_AddRectanglePath a=3 b=4"},
      {[&](auto& hb, auto h) { return hb.HB_AddEllipseArcPath(h, six); }, "HB_AddEllipseArcPath v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_AddEllipseChordPath(h, six); }, "HB_AddEllipseChordPath v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_AddEllipsePiePath(h, six); }, "HB_AddEllipsePiePath v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_AddRoundRectanglePath(h, six); }, "HB_AddRoundRectanglePath v=1,2,3,4,5,6"},
      {[](auto& hb, auto h) { return hb.HB_ClosePath(h); }, "HB_ClosePath"},
      {[](auto& hb, auto h) { return hb.HB_DrawPath(h); }, "HB_DrawPath"},
      {[&](auto& hb, auto h) { return hb.HB_DrawLine(h, 1, four); }, "HB_DrawLine n=1 v=1,2,3,4"},
      {[](auto& hb, auto h) { return hb.HB_DrawRectangle(h, 1, 2, 3, 4, 1); },
       "HB_DrawRectangle x1=1 y1=2 x2=3 y2=4 one=1"},
      {[&](auto& hb, auto h) { return hb.HB_DrawCircleArc(h, five); }, "HB_DrawCircleArc v=1,2,3,4,5"},
      {[&](auto& hb, auto h) { return hb.HB_DrawCirclePie(h, five); }, "HB_DrawCirclePie v=1,2,3,4,5"},
      {[&](auto& hb, auto h) { return hb.HB_DrawEllipseArc(h, six); }, "HB_DrawEllipseArc v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_DrawEllipseChord(h, six); }, "HB_DrawEllipseChord v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_DrawEllipsePie(h, six); }, "HB_DrawEllipsePie v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_DrawRoundRectangle(h, six); }, "HB_DrawRoundRectangle v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_DrawBezier(h, 1, 7, 8, six); }, "HB_DrawBezier n=1 x=7 y=8 v=1,2,3,4,5,6"},
      {[&](auto& hb, auto h) { return hb.HB_DrawImageMask(h, 1, 2, unit, 9, 2, 0, 4, rows.data()); },
       "HB_DrawImageMask x=1 y=2 m=1,0,0,1,0,0 width=9 height=2 polarity=0 rows=4:" + test_CrcHex(rows)},
      {[&](auto& hb, auto h) {
         // The byte counts of the two bitmaps stand far from their pointers: the 8 after the
         // reserved 0 belongs to the mask and the 16 to the image, and the text shows both at the
         // end. The palette has 2 entries of three bytes, hence 6.
         return hb.HB_DrawImage(h, 1, 2, unit, 4, 2, 1, 0, 8, 1, 9, 8, 2, 6, palette.data(), 1, 8, 3, 16, mask.data(),
                                image.data(), 0);
       },
       "HB_DrawImage x=1 y=2 m=1,0,0,1,0,0 width=4 height=2 mask=1 reserved=0 source=1 format=9 entrybits=8 "
       "entries=2 palette=6:" +
           test_CrcHex(palette) + " a=1 bits=8 c=3 maskrows=8:" + test_CrcHex(mask) +
           " imagerows=16:" + test_CrcHex(image) + " zero=0"},
      {[&](auto& hb, auto h) { return hb.HB_DrawDataFont(h, 1, 2, 5, font.data()); },
       "HB_DrawDataFont x=1 y=2 value=5 block=12:" + test_CrcHex(font)},
  };

  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20);
  ASSERT_EQ(hb_.HB_StartJob(h, 0), 0);
  // The page records go in as B, printer, A. The paper and tray come from A, and the colour, width
  // and height from B.
  ASSERT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), pageA.data()), 0);
  // The job's bytes begin with the page, so starting the job must not write anything into it.
  std::string trace = "HBP BEGIN paper=9 tray=1 media=0 duplex=0 colour=1 w=10 h=20\n";
  std::string log;
  // HB_Initialize, HB_StartJob and HB_StartPage take log numbers 1 to 3, so the first row is
  // number 4.
  unsigned seq = 4;
  for (const ArgCase& row : cases) {
    // A failing row does not stop the loop, and the row's text names the entry in the message.
    EXPECT_EQ(row.call(hb_, h), 0) << row.text;
    trace += "HBP " + row.text + "\n";
    log += std::to_string(seq++) + " " + row.text + " -> 0\n";
  }
  // Compared while the page is still open, so the last row is also the end of the job's bytes.
  EXPECT_EQ(jobBytes(jobA_), trace);
  std::string all = test_ReadHostFile(rootPath("log/bandcodec.log"));
  // The newline in front ties the 4 to the start of a line, so that 14 or a value inside a line
  // cannot match. The comparison then skips this newline and runs to the end of the log, so extra
  // lines fail as well.
  size_t from = all.find("\n4 ");
  ASSERT_NE(from, std::string::npos);
  EXPECT_EQ(all.substr(from + 1), log);
}

}  // namespace

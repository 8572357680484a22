// The block transfers: the dispatch class of every kind of ROP4, the clip
// decision of fills, and the checks of the entry points. Commands are
// recorded into a real output file and compared byte for byte; engine
// fallbacks are read from the engine stand-in's log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "draw-fixture.h"
#include "drw.h"
#include "platform/gdi-builders.h"
#include "pws.h"

namespace {

// The target is 100 wide and 200 high, the same size as the mask and source bitmaps used with it,
// so those transfers need no scaling.
const RECTL kTarget{16, 32, 116, 232};

// Coordinates travel as four 16-bit values in the order left, top, right, bottom, after the
// two-letter command. The same layout serves fills (CG) and the rectangle clip (AB).
std::string local_Rect(const char* op, LONG l, LONG t, LONG r, LONG b) {
  return op + draw_U16(l) + draw_U16(t) + draw_U16(r) + draw_U16(b);
}

// The mix is a GDI binary raster operation from 1 to 16, not the ROP3 code itself; 13 is the plain
// copy of the pattern.
std::string local_Rop(DWORD mix) { return "AL" + draw_B(1) + draw_U32(mix); }

// A pattern fill after its ROP and brush: fill mode 1, draw mode 2, the rectangle.
std::string local_Fill(const std::string& brush, const RECTL& r) {
  // The caller puts the ROP in front of the brush, because a pattern fill selects its ROP together
  // with its brush. The output is compared byte for byte, so this order matters as much as the
  // values.
  return brush + "AJ" + draw_B(1) + "AK" + draw_B(2) + local_Rect("CG", r.left, r.top, r.right, r.bottom);
}

// A solid fill: its colour, fill mode 1, the copy mix, draw mode 2, the rectangle.
std::string local_Solid(const std::string& colour, const RECTL& r) {
  // Unlike a pattern fill, the colour comes first and the copy mix follows the fill mode. A change
  // that sends the same commands in another order fails here.
  return colour + "AJ" + draw_B(1) + local_Rop(13) + "AK" + draw_B(2) +
         local_Rect("CG", r.left, r.top, r.right, r.bottom);
}

// Shared start for the transfer tests: the printer's clip is already reset and its command
// consumed, so a case sees only the bytes of its own call.
class BltTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The page's first clip resets the printer's clip.
    ASSERT_EQ(drw_SetClip(context_, nullptr, nullptr, nullptr), 1);
    // Reading the bytes also removes them, so the reset does not show up in the first case's
    // output.
    ASSERT_EQ(taken(), "AR");
  }
  // Each case starts from an empty filter cache.
  void fresh() {
    // With the cache emptied, the expected bytes of a case can list its attributes in full,
    // whatever the case before it selected. The two reads after it drop leftover commands and
    // engine lines.
    ASSERT_EQ(pws_ResetCache(context_->writer), 0);
    taken();
    engineLines();
  }
};

}  // namespace

// Runs a table of ROP4 codes through ddi_BitBlt and sorts each into one of four outcomes by what
// reaches the output and the engine log. Codes that need no source are called without one.
TEST_F(BltTest, DispatchClassOfEveryKindOfRop4) {
  BRUSHOBJ* red = plat_BuildSolidBrush(plat_EngColor(255, 0, 0));
  SURFOBJ* mask = plat_BuildBitmap(BMF_1BPP, 100, 200, PLAT_BITMAP_TOPDOWN, 0);
  SURFOBJ* source = plat_BuildBitmap(BMF_24BPP, 100, 200, PLAT_BITMAP_TOPDOWN, 0);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(source, nullptr);
  // Solid colour command: target 2 is the fill, 4 marks a three-byte colour, then red, green and
  // blue follow.
  const std::string redFill = "AM" + draw_B(2) + draw_B(4) + draw_B(0xFF) + draw_B(0) + draw_B(0);
  const std::string black = "AM" + draw_B(2) + draw_B(4) + draw_B(0) + draw_B(0) + draw_B(0);
  const std::string white = "AM" + draw_B(2) + draw_B(4) + draw_B(0xFF) + draw_B(0xFF) + draw_B(0xFF);
  // For kSource the bytes field is not compared, since the output then belongs to the image path;
  // for kEngine it has to be empty.
  enum Outcome { kNothing, kRectangle, kSource, kEngine };
  struct Case {
    DWORD rop4;
    bool withMask;
    Outcome outcome;
    std::string bytes;
  };
  // The low byte of a ROP4 is the ROP3 where the mask is set, the high byte where it is clear.
  // Without a mask 0xAAF0 draws as its low byte 0xF0, a copy of the brush, and 0xCCAA as 0xAA,
  // which leaves the destination alone. With a mask 0xAAF0 goes to the engine and 0xCCAA to the
  // image code. 0x5555 inverts the destination, so no brush colour is expected.
  std::vector<Case> cases = {
      {0xAAAA, false, kNothing, ""},
      {0x0000, false, kRectangle, local_Solid(black, kTarget)},
      {0xFFFF, false, kRectangle, local_Solid(white, kTarget)},
      {0x5555, false, kRectangle, local_Fill(local_Rop(6), kTarget)},
      {0xAAF0, false, kRectangle, local_Fill(local_Rop(13) + redFill, kTarget)},
      {0xAAF0, true, kEngine, ""},
      {0xCCAA, false, kNothing, ""},
      {0xCCAA, true, kSource, ""},
      {0xCCCC, false, kSource, ""},
      {0xB8B8, false, kSource, ""},
      {0x00FF, false, kEngine, ""},
      {0xCC66, false, kEngine, ""},
  };
  // The destination-and-pattern operations, each with the mix of its ROP3.
  const std::pair<DWORD, DWORD> patterns[] = {{0x0505, 2},  {0x0A0A, 3},  {0x0F0F, 4},  {0x5050, 5},
                                              {0x5A5A, 7},  {0x5F5F, 8},  {0xA0A0, 9},  {0xA5A5, 10},
                                              {0xAFAF, 12}, {0xF0F0, 13}, {0xF5F5, 14}, {0xFAFA, 15}};
  // The mix is one plus the ROP3's truth table for pattern and destination, read from bits 0, 1, 4
  // and 5. 0x5A has bits 1 and 4 of these set, which gives 2 + 4 = 6 and mix 7; 0xF0 has bits 4
  // and 5, 4 + 8 = 12 and mix 13.
  for (const auto& [rop4, mix] : patterns)
    cases.push_back({rop4, false, kRectangle, local_Fill(local_Rop(mix) + redFill, kTarget)});
  for (const Case& c : cases) {
    fresh();
    RECTL rect = kTarget;
    POINTL point{0, 0};
    // A fill or a no-op has to work with a null source, so the bitmap is passed only where the
    // outcome depends on it.
    SURFOBJ* from = c.outcome == kSource || c.outcome == kEngine ? source : nullptr;
    const BOOL result = ddi_BitBlt(&surface_, from, c.withMask ? mask : nullptr, nullptr, nullptr, &rect, &point,
                                   c.withMask ? &point : nullptr, red, nullptr, c.rop4);
    // Both records are read before the switch, so a failed expectation in one case leaves nothing
    // behind for the next.
    const std::string bytes = taken();
    const std::string log = engineLines();
    SCOPED_TRACE(testing::Message() << std::hex << c.rop4 << " mask " << c.withMask);
    switch (c.outcome) {
      case kNothing:
      case kRectangle:
        // For kNothing the expected string is empty, so the comparison also proves that no
        // attribute is sent for an operation that draws nothing.
        EXPECT_TRUE(result);
        EXPECT_EQ(draw_Hex(bytes), draw_Hex(c.bytes));
        EXPECT_EQ(log.find("EngBitBlt"), std::string::npos);
        break;
      case kSource:
        // The image code decides; no fill and no engine call.
        EXPECT_EQ(bytes.find("CG"), std::string::npos);
        EXPECT_EQ(log.find("EngBitBlt"), std::string::npos);
        break;
      // A transfer handed to the engine must not have written attributes first, and the engine has
      // to see the caller's arguments unchanged.
      case kEngine: {
        EXPECT_TRUE(result);
        EXPECT_EQ(bytes, "");
        char rop[16];
        // Four padded digits match the log's form, so 0x00FF is looked up as 0x00FF and not as
        // 0xFF.
        std::snprintf(rop, sizeof rop, "rop4=0x%04X", c.rop4);
        EXPECT_NE(log.find("EngBitBlt(target=surf{hsurf=null,type=1,fmt=5,size=5100x6600,delta=0}"), std::string::npos)
            << log;
        EXPECT_NE(log.find("rect=(16,32,116,232), sourcePoint=(0,0)"), std::string::npos) << log;
        // The colour is in engine order, red in bits 16 to 23, so pure red reads 0x00FF0000.
        EXPECT_NE(log.find("brush=brush{solid=0x00FF0000,hatch=6}"), std::string::npos) << log;
        EXPECT_NE(log.find(rop), std::string::npos) << log;
        break;
      }
    }
  }
  plat_FreeBitmap(source);
  plat_FreeBitmap(mask);
  plat_FreeBrush(red);
}

// The two bytes of 0x1234 differ, so the stretch cannot be reduced to one ROP3 and is passed on
// whole.
TEST_F(BltTest, StretchWithATrueRop4GoesToTheEngineWithTheCallersArguments) {
  SURFOBJ* source = plat_BuildBitmap(BMF_8BPP, 10, 10, PLAT_BITMAP_TOPDOWN, 0);
  // An 8 by 8 source area goes to a 50 by 40 target. The two rectangles and the halftone origin
  // differ, so arguments passed on in the wrong place would show in the log.
  RECTL target{0, 0, 50, 40};
  RECTL from{1, 2, 9, 10};
  POINTL halftone{3, 4};
  COLORADJUSTMENT adjustment{};
  adjustment.caSize = sizeof adjustment;
  fresh();
  EXPECT_TRUE(ddi_StretchBltROP(&surface_, source, nullptr, nullptr, nullptr, &adjustment, &halftone, &target, &from,
                                nullptr, 3, nullptr, 0x1234));
  const std::string log = engineLines();
  EXPECT_NE(log.find("EngStretchBltROP(target=surf{hsurf=null,type=1,fmt=5,size=5100x6600,delta=0}, "),
            std::string::npos)
      << log;
  // Absent arguments must arrive as null, and the trailing 1 is the engine's result, which the
  // entry point returns as success.
  EXPECT_NE(log.find("adjustment=ca{size=24,flags=0x0,illuminant=0}, halftoneOrigin=(3,4), rect=(0,0,50,40), "
                     "sourceRect=(1,2,9,10), maskPoint=null, mode=3, brush=null, rop4=0x1234) = 1"),
            std::string::npos)
      << log;
  EXPECT_EQ(taken(), "");
  plat_FreeBitmap(source);
}

// A fill at source size is cut to the clip rectangle in advance and leaves the printer's clip
// alone; a stretched fill sends the clip instead.
TEST_F(BltTest, FillsFollowTheRectangleClip) {
  BRUSHOBJ* red = plat_BuildSolidBrush(plat_EngColor(255, 0, 0));
  const std::string black = "AM" + draw_B(2) + draw_B(4) + draw_B(0) + draw_B(0) + draw_B(0);
  const std::string redFill = "AM" + draw_B(2) + draw_B(4) + draw_B(0xFF) + draw_B(0) + draw_B(0);
  struct Case {
    const char* name;
    DWORD rop4;
    RECTL clip;
    std::string bytes;
  };
  // The target 16,32,116,232 and the clip 50,0,80,100 meet in 50,32,80,100. With no common area
  // the attributes are still written, but the draw mode (AK) and the rectangle (CG) are left out.
  // Each clip runs once through the solid path (0x0000) and once through the pattern path
  // (0xF0F0).
  const Case cases[] = {
      // Inside the clip: no device clip at all.
      {"solid inside", 0x0000, {0, 0, 200, 300}, local_Solid(black, kTarget)},
      {"pattern inside", 0xF0F0, {0, 0, 200, 300}, local_Fill(local_Rop(13) + redFill, kTarget)},
      // Cut by the clip: the intersection, still without a device clip.
      {"solid cut", 0x0000, {50, 0, 80, 100}, local_Solid(black, RECTL{50, 32, 80, 100})},
      {"pattern cut", 0xF0F0, {50, 0, 80, 100}, local_Fill(local_Rop(13) + redFill, RECTL{50, 32, 80, 100})},
      // Outside the clip: the attributes, nothing drawn.
      {"solid outside", 0x0000, {300, 300, 400, 400}, black + "AJ" + draw_B(1) + local_Rop(13)},
      {"pattern outside", 0xF0F0, {300, 300, 400, 400}, local_Rop(13) + redFill + "AJ" + draw_B(1)},
  };
  for (const Case& c : cases) {
    fresh();
    CLIPOBJ* clip = plat_BuildRectClip(&c.clip);
    RECTL rect = kTarget;
    // The call succeeds for every case, including a fill wholly outside its clip.
    EXPECT_TRUE(ddi_BitBlt(&surface_, nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, red, nullptr, c.rop4))
        << c.name;
    EXPECT_EQ(draw_Hex(taken()), draw_Hex(c.bytes)) << c.name;
    // The cache still shows the reset from SetUp, so the cut was made on the rectangle and not
    // through a printer clip.
    EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_NONE) << c.name;
    plat_FreeClip(clip);
  }
  // A mirrored, stretched fill is not the source size: the clip goes to the printer.
  fresh();
  const RECTL clipRect{50, 0, 80, 100};
  CLIPOBJ* clip = plat_BuildRectClip(&clipRect);
  // Left is greater than right, which mirrors the target. The expected fill is the ordered
  // rectangle 16,32,116,232.
  RECTL mirrored{116, 32, 16, 232};
  RECTL from{0, 0, 10, 10};
  POINTL origin{0, 0};
  // The clip command is expected below only because no clip is in force yet.
  ASSERT_EQ(context_->clipCache.kind, DRW_CLIP_NONE);
  EXPECT_TRUE(ddi_StretchBltROP(&surface_, nullptr, nullptr, clip, nullptr, nullptr, &origin, &mirrored, &from, nullptr,
                                0, red, 0xF0F0));
  // The clip goes out as given, 50,0,80,100, followed by the full target; here the printer does
  // the cutting.
  EXPECT_EQ(draw_Hex(taken()),
            draw_Hex(local_Rect("AB", 50, 0, 80, 100) + local_Fill(local_Rop(13) + redFill, kTarget)));
  EXPECT_EQ(context_->clipCache.kind, DRW_CLIP_RECT);
  plat_FreeClip(clip);
  plat_FreeBrush(red);
}

// Page content cannot be read back, so copying from the device surface fills the target area with
// white. Copies between two bitmaps, or without a source, are refused.
TEST_F(BltTest, CopyBitsReadsBackWhiteAndRefusesBitmapToBitmap) {
  SURFOBJ* bitmap = plat_BuildBitmap(BMF_8BPP, 4, 2, PLAT_BITMAP_TOPDOWN, 0);
  SURFOBJ* other = plat_BuildBitmap(BMF_8BPP, 4, 2, PLAT_BITMAP_TOPDOWN, 0);
  ASSERT_NE(bitmap, nullptr);
  RECTL rect{1, 0, 3, 2};
  POINTL point{0, 0};
  fresh();
  EXPECT_TRUE(ddi_CopyBits(bitmap, &surface_, nullptr, nullptr, &rect, &point));
  // The rectangle covers columns 1 and 2 of 4 in both rows, so the outer pixels must keep their
  // zeros.
  const BYTE row0[4] = {0, 0xFF, 0xFF, 0};
  EXPECT_EQ(std::memcmp(plat_BitmapRow(bitmap, 0), row0, 4), 0);
  EXPECT_EQ(std::memcmp(plat_BitmapRow(bitmap, 1), row0, 4), 0);
  EXPECT_NE(engineLines().find("EngEraseSurface(surf{"), std::string::npos);
  // Clearing the last error first keeps an old code from satisfying the check after the call.
  SetLastError(0);
  EXPECT_FALSE(ddi_CopyBits(other, bitmap, nullptr, nullptr, &rect, &point));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(ddi_CopyBits(&surface_, nullptr, nullptr, nullptr, &rect, &point));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // None of the three copies may write to the printer's output, the successful one included.
  EXPECT_EQ(taken(), "");
  plat_FreeBitmap(other);
  plat_FreeBitmap(bitmap);
}

// Coordinates come from the engine unchecked: a width or height that does
// not fit a LONG (once a signed overflow) is refused; one that fits draws.
TEST_F(BltTest, RectanglesWhoseExtentDoesNotFitAreRefused) {
  constexpr LONG kMin = INT32_MIN, kMax = INT32_MAX;
  BRUSHOBJ* red = plat_BuildSolidBrush(plat_EngColor(255, 0, 0));
  // 2147483647 to -2 is a width of -2147483649, one below the smallest LONG, and -2147483648 to 1
  // is a height of 2147483649. Half the minimum to half the maximum is exactly 2147483647 and
  // still fits. Large coordinates alone are no reason to refuse: the last rectangle is only 10
  // wide.
  const struct {
    RECTL rect;
    BOOL drawn;
  } kCases[] = {
      {{100, 100, kMin, 600}, FALSE},
      {{kMin, kMin, kMax, kMax}, FALSE},
      {{kMax, 0, -2, 10}, FALSE},
      {{0, kMin, 10, 1}, FALSE},
      {{kMin / 2, kMin / 2, kMax / 2, kMax / 2}, TRUE},
      {{kMax - 10, kMax - 10, kMax, kMax}, TRUE},
  };
  for (const auto& c : kCases) {
    // The solid and the pattern path both have to apply the check, so each rectangle is tried with
    // a ROP of either kind.
    for (DWORD rop4 : {0x0000u, 0xF0F0u}) {
      fresh();
      RECTL rect = c.rect;
      SetLastError(0);
      EXPECT_EQ(ddi_BitBlt(&surface_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, red, nullptr, rop4),
                c.drawn)
          << c.rect.left << " " << c.rect.right << " " << rop4;
      // A refusal has to come before any attribute is written, hence the empty output.
      if (!c.drawn) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(taken(), "");
      }
    }
    // A stretch from a source rectangle of the same extents.
    fresh();
    // The target is ordinary here, so a refusal can only come from the extents of the source
    // rectangle.
    RECTL target = kTarget;
    RECTL from = c.rect;
    POINTL origin{0, 0};
    SetLastError(0);
    const BOOL stretched = ddi_StretchBltROP(&surface_, nullptr, nullptr, nullptr, nullptr, nullptr, &origin, &target,
                                             &from, nullptr, 0, red, 0xF0F0);
    if (!c.drawn) {
      EXPECT_FALSE(stretched);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
  }
  plat_FreeBrush(red);
}

TEST_F(BltTest, EntryPointChecks) {
  RECTL rect = kTarget;
  RECTL from{0, 0, 10, 10};
  SetLastError(0);
  // A missing target rectangle is refused even for 0x0000, which needs neither source nor brush.
  EXPECT_FALSE(
      ddi_BitBlt(&surface_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(
      ddi_StretchBlt(&surface_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &from, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A broken context and a failed document draw nothing.
  context_->tailTag = 0;
  SetLastError(0);
  EXPECT_FALSE(
      ddi_BitBlt(&surface_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0x0000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The tag has to be whole again before the next check, or that refusal could come from the tag
  // instead of the failed document.
  context_->tailTag = PDEV_TAG;
  context_->entryFlags |= PDEV_DOC_FAILED;
  EXPECT_FALSE(
      ddi_BitBlt(&surface_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0x0000));
  // Only the one flag is taken back; other entry flags of the context stay as they were.
  context_->entryFlags &= ~PDEV_DOC_FAILED;
  // Read once at the end: it covers all the refused calls above.
  EXPECT_EQ(taken(), "");
}

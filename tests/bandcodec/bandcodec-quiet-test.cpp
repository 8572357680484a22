// A quiet session makes no text at all, yet answers every call as a loud
// one does: the same results for good arguments and for bad ones (null
// buffers, bad colour kinds, bad counted blocks, bad page records), with
// nothing in the log and nothing but the job's own bytes in the spooler.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bandcodec-fixture.h"

namespace {

using Call = std::function<int32_t(const HbEntries&, HB_HANDLE)>;

// The lambdas capture nothing, so the data they use has to be static. It also has to outlive this
// function, because the returned calls run later and pass its pointers on. Good and spoiled calls
// to the same entry stand side by side, and both sessions get them in this one order.
std::vector<Call> local_Calls() {
  static const float six[6] = {1, 2, 3, 4, 5, 6};
  static const float four[4] = {1, 2, 3, 4};
  static const float unit[6] = {1, 0, 0, 1, 0, 0};
  static const HbPoint o11{1, 1};
  static const uint8_t rgb[3] = {1, 2, 3};
  // Four bytes, the count HB_DrawImageMask is given just before the pointer.
  static const Bytes rows = {0xF0, 0x80, 0x0F, 0x00};
  static const Bytes pixels = {1, 2, 3, 4, 5, 6};
  static const Bytes palette = {0, 0, 0, 255, 255, 255};
  static const Bytes mask(8, 0xAA), image(16, 0x55);
  // The word at offset 4 states the block's total size, here 12, the real length of the vector.
  static Bytes font = [] {
    Bytes b(12, 7);
    test_Put32(b, 4, 12);
    return b;
  }();
  // The same block, but its total of 3 ends before the size word itself does, at offset 8.
  static Bytes badFont = [] {
    Bytes b(12, 7);
    test_Put32(b, 4, 3);
    return b;
  }();
  return {
      [](auto& hb, auto h) { return hb.HB_SetAxis(h, six); },
      [](auto& hb, auto h) { return hb.HB_SetAxis(h, nullptr); },
      [](auto& hb, auto h) { return hb.HB_SetRectangleClip(h, 1, &o11, nullptr); },
      [](auto& hb, auto h) { return hb.HB_SetLineWidth(h, 0.5f); },
      [](auto& hb, auto h) { return hb.HB_SetLineType(h, 6, 1.5f, 2, nullptr); },
      [](auto& hb, auto h) { return hb.HB_SetSolidColor(h, 2, 4, rgb); },
      [](auto& hb, auto h) { return hb.HB_SetSolidColor(h, 2, 7, rgb); },
      [](auto& hb, auto h) { return hb.HB_SetSolidColor(h, 2, 3, nullptr); },
      [](auto& hb, auto h) { return hb.HB_SetRasterPattern(h, &o11, 0, 4, 8, 2, 1, 1, 6, pixels.data()); },
      [](auto& hb, auto h) { return hb.HB_SetRasterPattern(h, &o11, 0, 4, 8, 2, 1, 1, 6, nullptr); },
      [](auto& hb, auto h) { return hb.HB_AddLinePath(h, 2, four); },
      [](auto& hb, auto h) { return hb.HB_AddLinePath(h, 2, nullptr); },
      [](auto& hb, auto h) { return hb.HB_AddBezierPath(h, 1, six); },
      [](auto& hb, auto h) { return hb.HB_DrawPath(h); },
      [](auto& hb, auto h) { return hb.HB_DrawRectangle(h, 1, 2, 3, 4, 1); },
      [](auto& hb, auto h) { return hb.HB_DrawImageMask(h, 1, 2, unit, 9, 2, 0, 4, rows.data()); },
      [](auto& hb, auto h) { return hb.HB_DrawImageMask(h, 1, 2, unit, 9, 2, 0, 4, nullptr); },
      [](auto& hb, auto h) {
        return hb.HB_DrawImage(h, 1, 2, unit, 4, 2, 1, 0, 8, 1, 9, 8, 2, 6, palette.data(), 1, 8, 3, 16, mask.data(),
                               image.data(), 0);
      },
      [](auto& hb, auto h) {
        return hb.HB_DrawImage(h, 1, 2, unit, 4, 2, 1, 0, 8, 1, 9, 8, 2, 6, nullptr, 1, 8, 3, 16, mask.data(),
                               image.data(), 0);
      },
      [](auto& hb, auto h) { return hb.HB_DrawDataFont(h, 1, 2, 5, font.data()); },
      [](auto& hb, auto h) { return hb.HB_DrawDataFont(h, 1, 2, 5, badFont.data()); },
      [](auto& hb, auto h) { return hb.HB_DrawDataFont(h, 1, 2, 5, nullptr); },
      [](auto& hb, auto h) { return hb.HB_SetColorParameter(h, nullptr); },
      [](auto& hb, auto h) { return hb.HB_DrawScanline(h); },
  };
}

// The results of a job with one page through the calls, on the given printer record.
std::vector<int32_t> local_Run(const HbEntries& hb, HB_HANDLE h, const Bytes& printer) {
  std::vector<int32_t> results;
  // badA is 48 zero bytes, so its first word reads 0 instead of a size.
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20), badA(48, 0);
  const Bytes header = test_Counted("H"), trailer = test_Counted("T");
  // The length word stays 1 for "X" while the total becomes 99, so the two no longer agree.
  Bytes badCounted = test_Counted("X");
  test_Put32(badCounted, 0, 99);
  results.push_back(hb.HB_StartJob(h, 0));
  results.push_back(hb.HB_SendJobHeader(h, header.data()));
  results.push_back(hb.HB_SendJobHeader(h, badCounted.data()));
  // The refused page start comes before the good one, so the drawing calls below still run on an
  // open page.
  results.push_back(hb.HB_StartPage(h, pageB.data(), printer.data(), badA.data()));
  results.push_back(hb.HB_StartPage(h, pageB.data(), printer.data(), pageA.data()));
  // Results are stored by position, so two runs can be compared only because the calls come in the
  // same order each time.
  for (const Call& call : local_Calls()) results.push_back(call(hb, h));
  results.push_back(hb.HB_EndPage(h, 0));
  results.push_back(hb.HB_ShowPage(h));
  results.push_back(hb.HB_SendJobTrailer(h, trailer.data()));
  results.push_back(hb.HB_EndJob(h));
  return results;
}

}  // namespace

// The loud run on handle a sets the reference results and log length. The quiet run then goes to
// handle b, whose own job keeps its bytes apart from the loud ones.
TEST_F(BandcodecTest, QuietAnswersEveryCallAsALoudSessionDoes) {
  HB_HANDLE loud = initialize();
  ASSERT_NE(loud, nullptr);
  const std::vector<int32_t> loudResults = local_Run(hb_, loud, printerA_);
  EXPECT_NE(jobBytes(jobA_), "HT");  // the loud trace is there
  // At least one call must have been refused, or the comparison below would cover successes only.
  EXPECT_NE(std::count(loudResults.begin(), loudResults.end(), -1), 0);
  const size_t logged = logLines().size();
  // One run gives 33 results, and the log also holds the line of HB_Initialize, so it has at least
  // 34 lines.
  EXPECT_GT(logged, loudResults.size());

  // The control file takes effect when a session opens, so it is written before the second
  // HB_Initialize.
  control("quiet\n");
  // Called directly because initialize() would use the printer record of handle a.
  HB_HANDLE quiet = hb_.HB_Initialize(raster_.data(), printerB_.data(), settings_.data(), colour_.data(),
                                      debug_.data(), resource_.data());
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(local_Run(hb_, quiet, printerB_), loudResults);
  // Header and trailer alone: a quiet session leaves out the HBP lines.
  EXPECT_EQ(jobBytes(jobB_), "HT");
  EXPECT_EQ(logLines().size(), logged);
  // A quiet session still refuses bad records at its start.
  Bytes bad = raster_;
  // Spoils the size word of a copy, so raster_ itself stays good.
  test_Put32(bad, 0, 7);
  EXPECT_EQ(hb_.HB_Initialize(bad.data(), printerB_.data(), settings_.data(), colour_.data(), debug_.data(),
                              resource_.data()),
            nullptr);
  // The refusal is silent too, whereas a loud session logs it.
  EXPECT_EQ(logLines().size(), logged);
}

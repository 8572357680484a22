// Colour adjustment matrices and gray pairs: the words worked out from the
// adjustment formulas (0.3/0.59/0.11 weights, s, k and the offset in 16.16,
// truncated), and their effect on blue-green-red pixels.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/clr.h"

namespace {

struct MatrixCase {
  SHORT brightness, saturation, contrast;
  std::array<LONG, 12> words;
};

// Worked by hand: e.g. saturation -100 gives s = 0.5, so the red row is
// 0.35 + 0.3 = 0.65 -> 42598.4, 0.59 * 0.5 -> 19333.12, 0.11 * 0.5 -> 3604.48.
const MatrixCase kMatrixCases[] = {
    {0, 0, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536, 0, 0, 0}},
    {0, -100, 0, {42598, 19333, 3604, 9830, 52101, 3604, 9830, 19333, 36372, 0, 0, 0}},
    // 250 is clamped to 100: s = 2.0, off-diagonal terms truncated toward zero.
    {0, 250, 0, {111411, -38666, -7208, -19660, 92405, -7208, -19660, -38666, 123863, 0, 0, 0}},
    {100, 0, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536, 3276800, 3276800, 3276800}},
    // k = 1.3, offset 255 * -0.3 = -76.5.
    {0, 0, 100, {71434, 11599, 2162, 5898, 77135, 2162, 5898, 11599, 67698, -5013504, -5013504, -5013504}},
    // Clamped to (-100, 0, -100): k = 0.7, offset -50 + 76.5 = 26.5.
    {-300, 0, -300, {59637, -11599, -2162, -5898, 53936, -2162, -5898, -11599, 63373, 1736704, 1736704, 1736704}},
    {-32768, 32767, 0,
     {111411, -38666, -7208, -19660, 92405, -7208, -19660, -38666, 123863, -3276800, -3276800, -3276800}},
};

TEST(ColourAdjust, MatrixWordsFollowTheAdjustment) {
  for (const MatrixCase& c : kMatrixCases) {
    ColourMatrix m{};
    ASSERT_EQ(clr_BuildAdjustMatrix(&m, c.brightness, c.saturation, c.contrast), 0);
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(m.words[i], c.words[i]) << "(" << c.brightness << ", " << c.saturation << ", " << c.contrast
                                        << ") word " << i;
    }
  }
  EXPECT_EQ(clr_BuildAdjustMatrix(nullptr, 0, 0, 0), -1);
}

struct PixelCase {
  SHORT brightness, saturation, contrast;
  std::array<BYTE, 3> in;  // blue, green, red
  std::array<BYTE, 3> out;
};

const PixelCase kPixelCases[] = {
    // Brightness 100 adds 50, clamped at 255.
    {100, 0, 0, {10, 200, 250}, {60, 250, 255}},
    // Contrast 100: gray 128 -> (128 * 257 * (85195 / 4 per row)) >> 22 = 167, less 77.
    {0, 0, 100, {128, 128, 128}, {90, 90, 90}},
    {0, 0, 100, {255, 255, 255}, {255, 255, 255}},
    {0, 0, 100, {0, 0, 0}, {0, 0, 0}},
    // Saturation 2.0 pushes pure red further: the other channels go below 0.
    {0, 100, 0, {0, 0, 255}, {0, 0, 255}},
    // Saturation 0.5 pulls it towards gray.
    {0, -100, 0, {0, 0, 255}, {38, 38, 166}},
    // Pure blue: only the blue row's blue term (123863) and the red/green rows' -7208 count.
    {0, 100, 0, {255, 0, 0}, {255, 0, 0}},
};

TEST(ColourAdjust, MatrixAppliedToBgrPixels) {
  for (const PixelCase& c : kPixelCases) {
    ColourMatrix m{};
    ASSERT_EQ(clr_BuildAdjustMatrix(&m, c.brightness, c.saturation, c.contrast), 0);
    BYTE out[3] = {1, 2, 3};
    clr_ApplyAdjustMatrix(&m, c.in.data(), out, 1);
    EXPECT_EQ(out[0], c.out[0]) << c.brightness << "/" << c.saturation << "/" << c.contrast;
    EXPECT_EQ(out[1], c.out[1]) << c.brightness << "/" << c.saturation << "/" << c.contrast;
    EXPECT_EQ(out[2], c.out[2]) << c.brightness << "/" << c.saturation << "/" << c.contrast;
  }
}

TEST(ColourAdjust, NeutralMatrixLeavesEveryPixel) {
  ColourMatrix m{};
  ASSERT_EQ(clr_BuildAdjustMatrix(&m, 0, 0, 0), 0);
  std::vector<BYTE> src(256 * 3);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>((i * 7 + i / 3) & 0xFF);
  std::vector<BYTE> dst(src.size(), 0xEE);
  clr_ApplyAdjustMatrix(&m, src.data(), dst.data(), 256);
  EXPECT_EQ(dst, src);
  // In place as well.
  std::vector<BYTE> same = src;
  clr_ApplyAdjustMatrix(&m, same.data(), same.data(), 256);
  EXPECT_EQ(same, src);
}

TEST(ColourAdjust, MissingMatrixCopiesMissingPixelsDoNothing) {
  const BYTE src[6] = {1, 2, 3, 250, 251, 252};
  BYTE dst[6] = {};
  clr_ApplyAdjustMatrix(nullptr, src, dst, 2);
  EXPECT_EQ(std::vector<BYTE>(dst, dst + 6), std::vector<BYTE>(src, src + 6));
  ColourMatrix m{};
  clr_BuildAdjustMatrix(&m, 100, 0, 0);
  BYTE untouched[3] = {9, 9, 9};
  clr_ApplyAdjustMatrix(&m, nullptr, untouched, 1);
  clr_ApplyAdjustMatrix(&m, src, nullptr, 1);
  EXPECT_EQ(untouched[0], 9);
}

struct GrayCase {
  SHORT brightness, contrast;
  LONG gain, offset;
  std::array<BYTE, 3> in, out;
};

const GrayCase kGrayCases[] = {
    {0, 0, 65536, 0, {0, 128, 255}, {0, 128, 255}},
    // g = 1.3: 85196.8 truncated; offset -76.5 -> integer part -77.
    {0, 100, 85196, -5013504, {0, 128, 255}, {0, 90, 255}},
    {100, 0, 65536, 3276800, {0, 10, 210}, {50, 60, 255}},
    // g = 0.7, offset 76.5 - 50 = 26.5.
    {-100, -100, 45875, 1736704, {0, 128, 255}, {26, 115, 205}},
    // Clamped to (100, -100): offset 76.5 + 50.
    {500, -500, 45875, 8290304, {0, 128, 255}, {126, 215, 255}},
};

TEST(ColourAdjust, GrayPairsAndTheirEffect) {
  for (const GrayCase& c : kGrayCases) {
    GrayAdjust g{};
    ASSERT_EQ(clr_BuildGrayAdjust(&g, c.brightness, c.contrast), 0);
    EXPECT_EQ(g.gain, c.gain) << c.brightness << "/" << c.contrast;
    EXPECT_EQ(g.offset, c.offset) << c.brightness << "/" << c.contrast;
    BYTE out[3] = {};
    clr_ApplyGrayAdjust(&g, c.in.data(), out, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.out[i]) << c.brightness << "/" << c.contrast << " byte " << i;
  }
  EXPECT_EQ(clr_BuildGrayAdjust(nullptr, 0, 0), -1);
  const BYTE src[3] = {5, 6, 7};
  BYTE dst[3] = {};
  clr_ApplyGrayAdjust(nullptr, src, dst, 3);
  EXPECT_EQ(dst[2], 7);
}

}  // namespace

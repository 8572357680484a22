// The colour transforms on pixels: the constant tables, the built-in
// display model, and cross-checks of profile transforms against it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour-fixture.h"
#include "icc.h"

namespace {

constexpr double kD65[3] = {0.9505, 1.0, 1.089};
constexpr double kD50[3] = {0.9642, 1.0, 0.8294};

double local_Srgb(double x) {
  return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

TEST(IccTables, SrgbEncodingAndGammaCurves) {
  for (int i = 0; i < 4096; ++i) {
    EXPECT_EQ(SrgbEncodeTable[i], static_cast<int>(std::floor(255.0 * local_Srgb(i / 4095.0) + 0.5))) << i;
  }
  const double gammas[5] = {1.0, 1.4, 1.8, 2.2, 2.6};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(GammaCurveTenths[g], static_cast<int>(std::lround(gammas[g] * 10)));
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(GammaCurveTables[g][i], static_cast<int>(std::floor(65535.0 * std::pow(i / 255.0, gammas[g]) + 0.5)))
          << gammas[g] << " " << i;
    }
  }
}

TEST(IccSupport, InverseProductAndByteOrder) {
  const double m[3][3] = {{2, 0, 1}, {1, 3, 0}, {0, 1, 4}};
  double inv[3][3];
  ASSERT_TRUE(icc_Invert3(m, inv));
  double product[3][3];
  icc_Multiply3(m, inv, product);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(product[r][c], r == c ? 1.0 : 0.0, 1e-12);
  }
  const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
  double untouched[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
  EXPECT_FALSE(icc_Invert3(singular, untouched));
  EXPECT_EQ(untouched[1][1], 7);
  EXPECT_EQ(icc_SwapBytes32(0x11223344u), 0x44332211u);

  const DWORD live = plat_GlobalLiveCount();
  void* block = icc_AllocLocked(ICC_TABLE_BYTES);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(GlobalHandle(block)), ICC_TABLE_BYTES);
  EXPECT_EQ(static_cast<BYTE*>(block)[ICC_TABLE_BYTES - 1], 0);
  icc_FreeLocked(block);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
}

TEST(IccSupport, AdaptationOfD65IsTheSrgbMatrix) {
  double a[3][3];
  // D65 by its chromaticity (0.312704, 0.329023) at Y = 1.
  const double y = 0.329023, x = 0.312704;
  ASSERT_TRUE(icc_BuildAdaptation(a, x / y, 1.0, (1 - x - y) / y));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[r][c], XyzToLinearSrgb[r][c], 2e-4) << r << c;
  }
  // A D50 white lands on linear sRGB white.
  ASSERT_TRUE(icc_BuildAdaptation(a, kD50[0], kD50[1], kD50[2]));
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(a[r][0] * kD50[0] + a[r][1] * kD50[1] + a[r][2] * kD50[2], 1.0, 2e-3);
  EXPECT_FALSE(icc_BuildAdaptation(a, 0, 0, 0));
}

std::vector<BYTE> local_Apply(const ColourTransform* t, const std::vector<BYTE>& src) {
  std::vector<BYTE> out(src.size(), 0xA5);
  icc_ApplyTransform(t, src.data(), out.data(), src.size() / 3);
  return out;
}

// Grays 0..255, then a cube of colours in steps of 17.
std::vector<BYTE> local_TestPixels() {
  std::vector<BYTE> px;
  for (int v = 0; v < 256; ++v) px.insert(px.end(), {BYTE(v), BYTE(v), BYTE(v)});
  for (int b = 0; b < 256; b += 17) {
    for (int g = 0; g < 256; g += 17) {
      for (int r = 0; r < 256; r += 17) px.insert(px.end(), {BYTE(b), BYTE(g), BYTE(r)});
    }
  }
  return px;
}

int local_MaxDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

TEST(IccTemperature, BuiltInDisplayModel) {
  ColourTransform t;
  icc_InitTransform(&t);
  ASSERT_EQ(icc_BuildTemperatureTransform(&t, 6500, 22), 0);
  EXPECT_EQ(t.mode, ICC_MODE_MATRIX);
  EXPECT_EQ(t.nearWhite, FALSE);
  EXPECT_EQ(t.curves[0][128], 14386);
  EXPECT_EQ(t.curves[1][128], 14386);
  EXPECT_EQ(t.curves[2][255], 65535);

  // At 6500 K the primaries are sRGB's: a gray v comes out as the sRGB
  // encoding of (v / 255)^2.2, within the 12-bit steps.
  const std::vector<BYTE> px = local_TestPixels();
  const std::vector<BYTE> out = local_Apply(&t, px);
  for (int v = 0; v < 256; ++v) {
    const int expected = static_cast<int>(std::lround(255.0 * local_Srgb(std::pow(v / 255.0, 2.2))));
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(out[3 * v + ch], expected, 1) << v;
  }

  // Unknown temperatures and gammas build nothing.
  EXPECT_EQ(icc_BuildTemperatureTransform(&t, 5500, 22), -1);
  EXPECT_EQ(t.mode, ICC_MODE_NONE);
  EXPECT_EQ(local_Apply(&t, px), px);
  ASSERT_EQ(icc_BuildTemperatureTransform(&t, 5000, 10), 0);
  EXPECT_EQ(icc_BuildTemperatureTransform(&t, 6500, 20), -1);
  EXPECT_EQ(t.mode, ICC_MODE_NONE);
  EXPECT_EQ(icc_BuildTemperatureTransform(nullptr, 6500, 22), -1);
}

TEST(IccTemperature, MatrixIsTheSrgbMatrixOverThePrimaries) {
  // XyzToLinearSrgb x the 6500 K primaries, e.g. red over red:
  // 3.241 * 0.4124 - 1.5374 * 0.2126 - 0.4986 * 0.0193 = 1.000114 -> 65543.47.
  const LONG expected[9] = {65543, 0, 5, -3, 65541, 3, -2, -1, 65535};
  ColourTransform t;
  icc_InitTransform(&t);
  ASSERT_EQ(icc_BuildTemperatureTransform(&t, 6500, 10), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.matrix[i], expected[i]) << i;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t.curves[0][i], i * 257) << i;
}

TEST(IccTemperature, WhiteStaysWhiteAwayFromD65) {
  const std::vector<BYTE> white = {255, 255, 255};
  const std::vector<BYTE> black = {0, 0, 0};
  for (int kelvin : {5000, 9300}) {
    for (int gamma : {10, 14, 18, 22, 26}) {
      ColourTransform t;
      icc_InitTransform(&t);
      ASSERT_EQ(icc_BuildTemperatureTransform(&t, kelvin, gamma), 0);
      EXPECT_EQ(t.nearWhite, TRUE);
      EXPECT_EQ(t.corners[7][0], 0xFFFF);
      EXPECT_EQ(t.corners[7][1], 0xFFFF);
      EXPECT_EQ(t.corners[7][2], 0xFFFF);
      EXPECT_EQ(local_Apply(&t, white), white) << kelvin << " " << gamma;
      EXPECT_EQ(local_Apply(&t, black), black) << kelvin << " " << gamma;
    }
  }
  // 9300 K is bluer: a mid gray comes out with more blue than red.
  ColourTransform t;
  icc_InitTransform(&t);
  ASSERT_EQ(icc_BuildTemperatureTransform(&t, 9300, 22), 0);
  const std::vector<BYTE> gray = local_Apply(&t, {128, 128, 128});
  EXPECT_GT(gray[0], gray[2]);
  // Just below white the matrix would tint the pixel; the bent corners keep it near white.
  const std::vector<BYTE> nearWhite = local_Apply(&t, {254, 254, 254});
  for (BYTE v : nearWhite) EXPECT_GE(v, 250);
}

TEST(IccApply, MissingTransformOrPixels) {
  const std::vector<BYTE> px = {1, 2, 3, 200, 100, 50};
  EXPECT_EQ(local_Apply(nullptr, px), px);
  ColourTransform t;
  icc_InitTransform(&t);
  EXPECT_EQ(local_Apply(&t, px), px);
  ASSERT_EQ(icc_BuildTemperatureTransform(&t, 9300, 22), 0);
  BYTE out[3] = {9, 9, 9};
  icc_ApplyTransform(&t, nullptr, out, 1);
  icc_ApplyTransform(&t, px.data(), nullptr, 1);
  EXPECT_EQ(out[0], 9);
  // In place.
  std::vector<BYTE> inPlace = px;
  icc_ApplyTransform(&t, inPlace.data(), inPlace.data(), 2);
  EXPECT_EQ(inPlace, local_Apply(&t, px));
}

using IccCrossCheck = ColourFileTest;

TEST_F(IccCrossCheck, MatrixProfileMatchesTheBuiltInModel) {
  IccwProfile p;
  p.tags = iccw_MatrixTags(TemperaturePrimaries[1], iccw_Gamma(2.2), kD65);
  ColourTransform fromProfile, builtIn;
  icc_InitTransform(&fromProfile);
  icc_InitTransform(&builtIn);
  ASSERT_EQ(icc_LoadProfile(&fromProfile, WriteProfile("srgb-matrix.icc", p).c_str()), ICC_OK);
  ASSERT_EQ(fromProfile.mode, ICC_MODE_MATRIX);
  ASSERT_EQ(icc_BuildTemperatureTransform(&builtIn, 6500, 22), 0);
  const std::vector<BYTE> px = local_TestPixels();
  EXPECT_LE(local_MaxDifference(local_Apply(&fromProfile, px), local_Apply(&builtIn, px)), 1);
}

// A lut16 scanner profile whose grid holds the built-in 6500 K model: the
// input tables are the gamma 2.2 curve, each grid point the XYZ (relative to
// the D50 connection white) of its linear RGB through the 6500 K primaries.
// The output tables are read at 12-bit indexes (value / 16), so the grid
// values sit on multiples of 16 and the output tables give them back.
IccwProfile local_ModelLutProfile(int grid) {
  IccwLut lut;
  lut.grid = grid;
  for (int ch = 0; ch < 3; ++ch) {
    lut.input[ch].assign(GammaCurveTables[3], GammaCurveTables[3] + 256);
    lut.output[ch].resize(4096);
    for (int j = 0; j < 4096; ++j) lut.output[ch][j] = static_cast<uint16_t>(j * 16);
  }
  lut.point = [grid](int a, int b, int c, uint16_t out[3]) {
    const double rgb[3] = {a / (grid - 1.0), b / (grid - 1.0), c / (grid - 1.0)};
    for (int row = 0; row < 3; ++row) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += TemperaturePrimaries[1][k][row] * rgb[k];
      v *= kD50[row] / kD65[row];
      out[row] = static_cast<uint16_t>(std::lround(v * 32768.0 / 16.0) * 16);
    }
  };
  IccwProfile p;
  p.deviceClass = "scnr";
  p.tags.push_back({"A2B0", iccw_Lut(lut)});
  p.tags.push_back({"wtpt", iccw_Xyz(kD65[0], kD65[1], kD65[2])});
  return p;
}

TEST_F(IccCrossCheck, Lut16ProfileMatchesTheBuiltInModel) {
  ColourTransform builtIn;
  icc_InitTransform(&builtIn);
  ASSERT_EQ(icc_BuildTemperatureTransform(&builtIn, 6500, 22), 0);
  const std::vector<BYTE> px = local_TestPixels();
  const std::vector<BYTE> expected = local_Apply(&builtIn, px);
  // Grid 17 matches the transform's own grid; grid 33 (a 215 KB colour
  // table, read in pieces) is resampled onto it.
  for (int grid : {17, 33}) {
    ColourTransform fromProfile;
    icc_InitTransform(&fromProfile);
    const std::string path = WriteProfile("srgb-lut16-" + std::to_string(grid) + ".icc", local_ModelLutProfile(grid));
    ASSERT_EQ(icc_LoadProfile(&fromProfile, path.c_str()), ICC_OK) << grid;
    ASSERT_EQ(fromProfile.mode, ICC_MODE_TABLE);
    EXPECT_LE(local_MaxDifference(local_Apply(&fromProfile, px), expected), 2) << grid;
    icc_FreeTransform(&fromProfile);
  }
}

// A scanner profile over Lab whose colour table is one neutral colour of
// lightness L (a* = b* = 0) and whose white is D50's.
IccwProfile local_NeutralLabProfile(bool sixteen, uint16_t lightness) {
  IccwLut lut;
  lut.sixteen = sixteen;
  lut.grid = 3;
  lut.point = [lightness](int, int, int, uint16_t out[3]) {
    out[0] = lightness;
    out[1] = 0x8000;
    out[2] = 0x8000;
  };
  IccwProfile p;
  p.deviceClass = "scnr";
  p.connection = "Lab ";
  p.tags.push_back({"A2B0", iccw_Lut(lut)});
  p.tags.push_back({"wtpt", iccw_Xyz(kD50[0], kD50[1], kD50[2])});
  return p;
}

TEST_F(IccCrossCheck, LabScannerNeutrals) {
  // Every pixel becomes the neutral's sRGB value: Y = ((L + 16) / 116)^3,
  // or L / 903.3 below L 8, encoded; L is stored as L * 65280 / 100.
  struct Case {
    bool sixteen;
    uint16_t lightness;
    int expected;
    int tolerance;
  } const cases[] = {
      {true, 0, 0, 1},
      {true, 0xFF00, 255, 1},
      {true, 32640, 119, 1},  // L 50
      {true, 48960, 185, 1},  // L 75
      {true, 2611, 14, 1},    // L 4
      // A lut8 colour table widened by 256 tops out at 0xFF00, between the
      // last two entries of its output table: L* 99.6 rather than 100.
      {false, 0, 0, 1},
      {false, 0xFF00, 255, 2},
  };
  const std::vector<BYTE> px = local_TestPixels();
  for (const Case& c : cases) {
    ColourTransform t;
    icc_InitTransform(&t);
    ASSERT_EQ(icc_LoadProfile(&t, WriteProfile("lab.icc", local_NeutralLabProfile(c.sixteen, c.lightness)).c_str()),
              ICC_OK);
    EXPECT_EQ(t.mode, ICC_MODE_TABLE);
    const std::vector<BYTE> out = local_Apply(&t, px);
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_NEAR(out[i], c.expected, c.tolerance) << c.sixteen << " L " << c.lightness << " byte " << i;
    }
    icc_FreeTransform(&t);
  }
}

}  // namespace

// Source images of every depth and translation class give the exact image
// command and rows; origins outside the source or off a byte boundary,
// mirrored destinations, black-and-white palettes and gray results.
#include <string>
#include <vector>

#include "drw-image.h"
#include "gcol.h"
#include "image-fixture.h"

namespace {

// Goes out before the first source copy of a context and is not repeated while the operation stays
// the same, so only the first expected string of a test has it.
const std::string kCopyPrefix = "AL" + img_B(2) + img_U32(0xCC) + "AR";

// One source with the command it must give: name to xlate describe the input, pixelFormat to
// pixels the expected output. The byte count of the command is taken from the size of pixels, so
// the two can't drift apart.
struct FormatCase {
  const char* name;
  ULONG format;
  LONG width;
  LONG height;
  std::vector<std::vector<BYTE>> rows;
  XlatePtr (*xlate)();
  unsigned pixelFormat;
  std::string palette;
  unsigned entries;
  unsigned bits;
  std::string pixels;
};

}  // namespace

// Needs no device context, as the class depends only on the translation and the depth.
TEST(ImageTranslation, ClassesFollowTheProbes) {
  struct Case {
    ULONG kind;
    DWORD bits;
    int expected;
  };
  // The same kind can change class with the depth: the plain identity is translated at 24 bits but
  // copies three bytes at 32, and the alpha-keeping one is copied at 24 but translated at 32. At 8
  // bits and below the source counts as indexed even under an identity.
  const Case cases[] = {
      {PLAT_XLATE_IDENTITY, 24, DRW_XLATE_TRANSLATE},  {PLAT_XLATE_IDENTITY, 32, DRW_XLATE_COPY_THREE},
      {PLAT_XLATE_IDENTITY_ALPHA, 24, DRW_XLATE_COPY}, {PLAT_XLATE_IDENTITY_ALPHA, 32, DRW_XLATE_TRANSLATE},
      {PLAT_XLATE_SWAP_RB, 24, DRW_XLATE_SWAP},        {PLAT_XLATE_SWAP_RB, 32, DRW_XLATE_SWAP},
      {PLAT_XLATE_IDENTITY, 16, DRW_XLATE_TRANSLATE},  {PLAT_XLATE_SWAP_RB, 16, DRW_XLATE_TRANSLATE},
      {PLAT_XLATE_IDENTITY, 8, DRW_XLATE_INDEXED},     {PLAT_XLATE_IDENTITY, 1, DRW_XLATE_INDEXED},
  };
  for (const Case& c : cases) {
    XlatePtr xlate = img_Xlate(c.kind);
    EXPECT_EQ(drw_ClassifyTranslation(xlate.get(), c.bits), c.expected) << c.kind << " " << c.bits;
  }
  // A table is translated at both depths, while no translation at all counts as a plain copy at 24
  // bits.
  XlatePtr table = img_Table({0x112233, 0x445566});
  EXPECT_EQ(drw_ClassifyTranslation(table.get(), 24), DRW_XLATE_TRANSLATE);
  EXPECT_EQ(drw_ClassifyTranslation(table.get(), 32), DRW_XLATE_TRANSLATE);
  EXPECT_EQ(drw_ClassifyTranslation(nullptr, 24), DRW_XLATE_COPY);
}

TEST_F(ImageTest, EachDepthAndClassGivesItsCommandAndRows) {
  const auto identity = [] { return img_Xlate(PLAT_XLATE_IDENTITY); };
  const auto alpha = [] { return img_Xlate(PLAT_XLATE_IDENTITY_ALPHA); };
  const auto swap = [] { return img_Xlate(PLAT_XLATE_SWAP_RB); };
  // Used with sources deeper than 8 bits, where the whole pixel value selects the entry: pixel 1
  // gives 0x445566, sent low byte first as 66 55 44, and pixel 0 gives 33 22 11.
  const auto pair = [] { return img_Table({0x112233, 0x445566}); };
  std::string grays;
  for (unsigned i = 0; i < 16; ++i) grays += img_Bytes({i * 0x11, i * 0x11, i * 0x11});
  // Sources up to 8 bits send a palette and their packed rows: 10 pixels of 1 bit take 2 bytes a
  // row, so 2 rows make 4. Deeper sources send three bytes a pixel. The 16-bit pixel 34 12 is
  // widened to 34 12 00, and a 32-bit pixel loses its fourth byte, also when swapped: 1 2 3 4
  // becomes 3 2 1.
  FormatCase cases[] = {
      {"1-bit", BMF_1BPP, 10, 2, {{0xA5, 0xC0}, {0x0F, 0x80}}, [] { return img_Table({0x000000, 0xFF0000}); }, 11,
       img_Bytes({0, 0, 0, 0, 0, 0xFF}), 2, 1, img_Bytes({0xA5, 0xC0, 0x0F, 0x80})},
      {"4-bit", BMF_4BPP, 3, 2, {{0x12, 0x30}, {0x45, 0x60}},
       [] {
         // All sixteen values a 4-bit pixel can take have an entry, which gives the 48 bytes of
         // grays. Three pixels fill a byte and a half, so each row sends 2 bytes.
         return img_Table({0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888,
                           0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF});
       },
       11, grays, 16, 4, img_Bytes({0x12, 0x30, 0x45, 0x60})},
      // Index 5 lies past the palette; it goes out as it is.
      {"8-bit", BMF_8BPP, 2, 2, {{0, 1}, {2, 5}}, [] { return img_Table({0x0000FF, 0x00FF00, 0xFF0000}); }, 11,
       img_Bytes({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}), 3, 8, img_Bytes({0, 1, 2, 5})},
      {"16-bit identity", BMF_16BPP, 2, 1, {{0x34, 0x12, 0xCD, 0xAB}}, identity, 4, "", 0, 8,
       img_Bytes({0x34, 0x12, 0, 0xCD, 0xAB, 0})},
      {"16-bit table", BMF_16BPP, 2, 1, {{0x01, 0x00, 0x00, 0x00}}, pair, 4, "", 0, 8,
       img_Bytes({0x66, 0x55, 0x44, 0x33, 0x22, 0x11})},
      {"24-bit identity", BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}}, identity, 4, "", 0, 8, img_Bytes({1, 2, 3, 4, 5, 6})},
      {"24-bit alpha kept", BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}}, alpha, 4, "", 0, 8,
       img_Bytes({1, 2, 3, 4, 5, 6})},
      {"24-bit swapped", BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}}, swap, 4, "", 0, 8, img_Bytes({3, 2, 1, 6, 5, 4})},
      {"24-bit table", BMF_24BPP, 2, 1, {{1, 0, 0, 0, 0, 0}}, pair, 4, "", 0, 8,
       img_Bytes({0x66, 0x55, 0x44, 0x33, 0x22, 0x11})},
      {"32-bit identity", BMF_32BPP, 2, 1, {{1, 2, 3, 4, 5, 6, 7, 8}}, identity, 4, "", 0, 8,
       img_Bytes({1, 2, 3, 5, 6, 7})},
      {"32-bit alpha kept", BMF_32BPP, 2, 1, {{1, 2, 3, 4, 5, 6, 7, 8}}, alpha, 4, "", 0, 8,
       img_Bytes({1, 2, 3, 5, 6, 7})},
      {"32-bit swapped", BMF_32BPP, 2, 1, {{1, 2, 3, 4, 5, 6, 7, 8}}, swap, 4, "", 0, 8,
       img_Bytes({3, 2, 1, 7, 6, 5})},
      {"32-bit table", BMF_32BPP, 2, 1, {{1, 0, 0, 0, 0, 0, 0, 0}}, pair, 4, "", 0, 8,
       img_Bytes({0x66, 0x55, 0x44, 0x33, 0x22, 0x11})},
  };
  bool first = true;
  for (FormatCase& c : cases) {
    BitmapPtr source = img_Bitmap(c.format, c.width, c.height, c.rows);
    ASSERT_NE(source, nullptr) << c.name;
    XlatePtr xlate = c.xlate();
    // The destination is as large as the source, so the scale stays 1 in each case.
    const RECTL dest{10, 20, 10 + c.width, 20 + c.height};
    EXPECT_EQ(copy(source.get(), xlate.get(), dest), TRUE) << c.name;
    const std::string expected =
        (first ? kCopyPrefix : "") + img_Cq(10, 20, img_Transform(1, 1), c.width, c.height, c.pixelFormat, c.palette,
                                            c.entries, c.bits, static_cast<DWORD>(c.pixels.size())) +
        c.pixels;
    EXPECT_EQ(img_Hex(taken()), img_Hex(expected)) << c.name;
    // The cases share one context, and the operation does not change after the first.
    first = false;
  }
  // Each case must count as one drawn image; the size of the array keeps this right when cases are
  // added.
  EXPECT_EQ(context_->imageCounters[DRW_COUNT_DRAWN], std::size(cases));
}

TEST_F(ImageTest, OriginsOutsideTheSourceOrOffAByteAreCut) {
  std::vector<BYTE> wide(300);
  // The three bytes of a pixel all hold its column number, so data starting at the wrong column
  // would show in the comparison.
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<BYTE>(i / 3);
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 100, 1, {wide});
  XlatePtr alpha = img_Xlate(PLAT_XLATE_IDENTITY_ALPHA);
  // 95 columns from column 0; the scale keeps the caller's 100 pixels.
  ASSERT_EQ(copy(rgb.get(), alpha.get(), RECTL{0, 0, 100, 1}, POINTL{-5, 0}), TRUE);
  EXPECT_EQ(taken(), kCopyPrefix + img_Cq(0, 0, img_Transform(0.95f, 1), 95, 1, 4, "", 0, 8, 285) +
                         std::string(wide.begin(), wide.begin() + 285));

  // The row is 10110011 01010101. Eight pixels from bit 3 are 10011 and 010, which are shifted
  // together into 10011010, or 0x9A, so the data starts on a byte boundary.
  BitmapPtr mono = img_Bitmap(BMF_1BPP, 16, 1, {{0xB3, 0x55}});
  XlatePtr pair = img_Table({0, 0xFFFFFF});
  ASSERT_EQ(copy(mono.get(), pair.get(), RECTL{0, 0, 8, 1}, POINTL{3, 0}), TRUE);
  EXPECT_EQ(img_Hex(taken()),
            img_Hex(img_Cq(0, 0, img_Transform(1, 1), 8, 1, 11, img_Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF}), 2, 1, 1) +
                    img_Bytes({0x9A})));

  BitmapPtr nibbles = img_Bitmap(BMF_4BPP, 4, 2, {{0x12, 0x34}, {0x56, 0x78}});
  XlatePtr sixteen = img_Table({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  std::string palette;
  for (unsigned i = 0; i < 16; ++i) palette += img_Bytes({i, 0, 0});
  // From column 1 of row 1: three pixels, a row cut at the bottom.
  ASSERT_EQ(copy(nibbles.get(), sixteen.get(), RECTL{0, 0, 3, 2}, POINTL{1, 1}), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex(img_Cq(0, 0, img_Transform(1, 0.5f), 3, 1, 11, palette, 16, 4, 2) +
                                      img_Bytes({0x67, 0x80})));
}

TEST_F(ImageTest, MirroredDestinationsGiveNegativeScales) {
  BitmapPtr source = img_Bitmap(BMF_8BPP, 2, 2, {{1, 2}, {3, 4}});
  XlatePtr xlate = img_Table({0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
  const std::string palette = img_Bytes({0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  // The position is the first corner as the caller gave it, not the upper left one. Only the signs
  // of the scale express the mirroring; the rows go out in source order.
  ASSERT_EQ(copy(source.get(), xlate.get(), RECTL{12, 22, 10, 20}), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex(kCopyPrefix + img_Cq(12, 22, img_Transform(-1, -1), 2, 2, 11, palette, 5, 8, 4) +
                                      img_Bytes({1, 2, 3, 4})));
  // The width is 14 - 10 = 4 and the height 20 - 28 = -8, so the 2 by 2 source gets the scales 2 /
  // 4 = 0.5 and 2 / -8 = -0.25.
  ASSERT_EQ(copy(source.get(), xlate.get(), RECTL{10, 28, 14, 20}), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex(img_Cq(10, 28, img_Transform(0.5f, -0.25f), 2, 2, 11, palette, 5, 8, 4) +
                                      img_Bytes({1, 2, 3, 4})));
}

TEST_F(ImageTest, BlackAndWhitePaletteUnderAnotherRopTurnsGray) {
  BitmapPtr source = img_Bitmap(BMF_1BPP, 8, 1, {{0xAA}});
  XlatePtr xlate = img_Table({0x000000, 0xFFFFFF});
  // Format 10 has one byte per palette entry, with black as FF and white as 00. The pixel bits
  // themselves are not inverted.
  ASSERT_EQ(copy(source.get(), xlate.get(), RECTL{0, 0, 8, 1}, POINTL{0, 0}, nullptr, 0x88), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex("AL" + img_B(2) + img_U32(0x88) + "AR" +
                                      img_Cq(0, 0, img_Transform(1, 1), 8, 1, 10, img_Bytes({0xFF, 0x00}), 2, 1, 1) +
                                      img_Bytes({0xAA})));
  // Under a source copy the palette goes out as it is.
  ColourSettingsSource settings{pdev_Devmode(context_), context_->printerData};
  // Moves the colour state from 0x88 to a source copy. The new operation is sent with its own AL,
  // but no second AR follows.
  ASSERT_EQ(gcol_PrepareImage(context_->colour, context_->imageQueue, &settings, context_, 8, 1, 1, 2, 0xCC, 2), 0);
  ASSERT_EQ(copy(source.get(), xlate.get(), RECTL{0, 0, 8, 1}), TRUE);
  EXPECT_EQ(img_Hex(taken()),
            img_Hex("AL" + img_B(2) + img_U32(0xCC) +
                    img_Cq(0, 0, img_Transform(1, 1), 8, 1, 11, img_Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF}), 2, 1, 1) +
                    img_Bytes({0xAA})));
}

TEST_F(ImageTest, GrayResultsSendOneBytePerPixel) {
  // The setting has to be in place before gcol_PrepareImage reads the settings, or the image would
  // not be prepared for gray.
  ASSERT_TRUE(set(270, 1));
  ColourSettingsSource settings{pdev_Devmode(context_), context_->printerData};
  ASSERT_EQ(gcol_PrepareImage(context_->colour, context_->imageQueue, &settings, context_, 2, 1, 24, 2, 0xCC, 2), 0);
  BitmapPtr source = img_Bitmap(BMF_24BPP, 2, 1, {{0, 0, 0, 0xFF, 0x80, 0x40}});
  // 255 - ((B × 28 + G × 151 + R × 77) >> 8)
  ASSERT_EQ(copy(source.get(), nullptr, RECTL{0, 0, 2, 1}), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex(kCopyPrefix + img_Cq(0, 0, img_Transform(1, 1), 2, 1, 3, "", 0, 8, 2) +
                                      img_Bytes({0xFF, 0x85})));
}

TEST_F(ImageTest, SourcesWithoutTranslationMustBe24Bit) {
  BitmapPtr indexed = img_Bitmap(BMF_8BPP, 2, 1, {{1, 2}});
  EXPECT_EQ(copy(indexed.get(), nullptr, RECTL{0, 0, 2, 1}), FALSE);
  BitmapPtr deep = img_Bitmap(BMF_32BPP, 1, 1, {{1, 2, 3, 4}});
  EXPECT_EQ(copy(deep.get(), nullptr, RECTL{0, 0, 1, 1}), FALSE);
  // A refused source leaves no trace, not even the operation, so the first accepted image below
  // still sends the whole prefix.
  EXPECT_EQ(taken(), "");
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 1, 1, {{1, 2, 3}});
  EXPECT_EQ(copy(rgb.get(), nullptr, RECTL{0, 0, 1, 1}), TRUE);
  EXPECT_EQ(taken(), kCopyPrefix + img_Cq(0, 0, img_Transform(1, 1), 1, 1, 4, "", 0, 8, 3) + img_Bytes({1, 2, 3}));
}

TEST_F(ImageTest, ImagesTooLargeForTheCommandAreRefused) {
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 4, 4, {});
  const float transform[6] = {1, 0, 0, 1, 0, 0};
  const RECTL dest{0, 0, 65535, 65535};
  const POINTL origin{0, 0};
  // At three bytes a pixel this image needs 12,884,508,675 bytes, more than the 32-bit byte count
  // can hold, although width and height each fit their 16-bit fields.
  EXPECT_EQ(drw_SendImage(context_, rgb.get(), nullptr, 65535, 65535, &origin, nullptr, &dest, nullptr, transform,
                          nullptr),
            FALSE);
  // 65535 × 65535 indexed pixels of 8 bits still fit the field, but not the source.
  EXPECT_EQ(drw_SendImage(context_, rgb.get(), nullptr, 65536, 1, &origin, nullptr, &dest, nullptr, transform,
                          nullptr),
            FALSE);
  // Both refusals must come before any byte is written, since a command cut short would spoil the
  // stream.
  EXPECT_EQ(taken(), "");
}

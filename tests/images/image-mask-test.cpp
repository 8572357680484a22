// Black-and-white sources under 0xB8 and 0xE2 with a solid brush go out as
// image masks in the brush colour, with the polarity of the operation and
// of the palette; sources with other pixels, and masks with an image.
#include <string>

#include "drw-image.h"
#include "image-fixture.h"

namespace {

// The colour of brush_ in the fixture below; the two must change together.
const std::string kRedFill = "AM" + img_B(2) + img_B(4) + img_Bytes({0xFF, 0, 0});

// The transform is fixed at scale 1, so this fits only masks drawn at their own size.
std::string local_Cp(float x, float y, unsigned width, unsigned height, unsigned polarity, DWORD bytes) {
  return "Cp" + img_F(x) + img_F(y) + img_U16(width) + img_U16(height) + img_B(polarity) + img_Transform(1, 1) +
         img_U32(bytes);
}

}  // namespace

// Adds a solid red brush to the image fixture and paints through it at a fixed position.
class ImageMaskTest : public ImageTest {
 protected:
  // The size applies to source and destination alike, so nothing is scaled. It may be smaller than
  // the source, and then only the pixels inside it count.
  BOOL paint(SURFOBJ* source, XLATEOBJ* xlate, DWORD operation, LONG width, LONG height) {
    const RECTL dest{5, 6, 5 + width, 6 + height};
    POINTL origin{0, 0};
    return drw_TransferImage(context_, nullptr, source, nullptr, width, height, &origin, nullptr, &dest, &dest,
                             xlate, brush_.get(), nullptr, 2, operation);
  }
  BrushPtr brush_{plat_BuildSolidBrush(plat_EngColor(0xFF, 0, 0))};
};

TEST_F(ImageMaskTest, PolarityFollowsOperationAndPalette) {
  struct Case {
    DWORD operation;
    ULONG entry0;
    ULONG entry1;
    unsigned polarity;
  };
  // 0xB8 puts the brush where the source is black, 0xE2 where it is white. Polarity 1 goes with a
  // brush that falls on the 0 bits: under 0xB8 that is when entry 0 is black, under 0xE2 when
  // entry 0 is white. The mask bits stay F0 0F in all four cases.
  const Case cases[] = {
      {0xB8, 0x000000, 0xFFFFFF, 1},
      {0xE2, 0x000000, 0xFFFFFF, 0},
      {0xB8, 0xFFFFFF, 0x000000, 0},
      {0xE2, 0xFFFFFF, 0x000000, 1},
  };
  BitmapPtr source = img_Bitmap(BMF_1BPP, 8, 2, {{0xF0}, {0x0F}});
  bool first = true;
  for (const Case& c : cases) {
    XlatePtr xlate = img_Table({c.entry0, c.entry1});
    ASSERT_EQ(paint(source.get(), xlate.get(), c.operation, 8, 2), TRUE) << c.operation;
    // Changing between 0xB8 and 0xE2 repeats none of this, as both go out as the same kind of mask
    // in the same colour.
    const std::string prefix = first ? "AL" + img_B(1) + img_U32(13) + kRedFill + "AR" : "";
    EXPECT_EQ(img_Hex(taken()), img_Hex(prefix + local_Cp(5, 6, 8, 2, c.polarity, 2) + img_Bytes({0xF0, 0x0F})))
        << c.operation << " " << c.entry0;
    first = false;
  }
}

TEST_F(ImageMaskTest, DeeperSourcesBecomeOneBitForWhite) {
  BitmapPtr indexed = img_Bitmap(BMF_8BPP, 3, 1, {{0, 1, 2}});
  XlatePtr table = img_Table({0, 0xFFFFFF, 0xFFFFFF});
  // Each pixel becomes one bit, set for white: black, white, white gives 011, which fills the byte
  // from the top as 0x60.
  ASSERT_EQ(paint(indexed.get(), table.get(), 0xB8, 3, 1), TRUE);
  EXPECT_EQ(img_Hex(taken()),
            img_Hex("AL" + img_B(1) + img_U32(13) + kRedFill + "AR" + local_Cp(5, 6, 3, 1, 1, 1) + img_Bytes({0x60})));

  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 2, 1, {{0, 0, 0, 0xFF, 0xFF, 0xFF}});
  XlatePtr identity = img_Xlate(PLAT_XLATE_IDENTITY);
  // Black and white give the bits 01, or 0x40. Polarity 0 makes the brush fall on the white pixel.
  ASSERT_EQ(paint(rgb.get(), identity.get(), 0xE2, 2, 1), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex(local_Cp(5, 6, 2, 1, 0, 1) + img_Bytes({0x40})));
}

TEST_F(ImageMaskTest, OtherPixelsInsideTheRectangleMakeAnImage) {
  // Pixel 2 of the row is gray: within a width of 3 it is drawn as an image;
  // within a width of 2 it lies outside and the rest is black and white.
  BitmapPtr source = img_Bitmap(BMF_4BPP, 3, 1, {{0x01, 0x20}});
  XlatePtr xlate = img_Table({0, 0xFFFFFF, 0x808080});
  EXPECT_EQ(drw_IsMaskImage(source.get(), 3, 1, nullptr, xlate.get(), brush_.get(), 2, 0xB8), 0);
  // The only call that qualifies. The others each change one thing: a width that takes in the gray
  // pixel, a plain source copy, a 3 in place of the 2, or no brush.
  EXPECT_EQ(drw_IsMaskImage(source.get(), 2, 1, nullptr, xlate.get(), brush_.get(), 2, 0xB8), 1);
  EXPECT_EQ(drw_IsMaskImage(source.get(), 2, 1, nullptr, xlate.get(), brush_.get(), 2, 0xCC), 0);
  EXPECT_EQ(drw_IsMaskImage(source.get(), 2, 1, nullptr, xlate.get(), brush_.get(), 3, 0xB8), 0);
  EXPECT_EQ(drw_IsMaskImage(source.get(), 2, 1, nullptr, xlate.get(), nullptr, 2, 0xB8), 0);

  ASSERT_EQ(paint(source.get(), xlate.get(), 0xB8, 3, 1), TRUE);
  const std::string palette = img_Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80});
  // Drawn as an image, the source keeps its real operation 0xB8 and its full palette, and the
  // brush colour is still sent.
  EXPECT_EQ(img_Hex(taken()), img_Hex("AL" + img_B(2) + img_U32(0xB8) + kRedFill + "AR" +
                                      img_Cq(5, 6, img_Transform(1, 1), 3, 1, 11, palette, 3, 4, 2) +
                                      img_Bytes({0x01, 0x20})));
  ASSERT_EQ(paint(source.get(), xlate.get(), 0xB8, 2, 1), TRUE);
  // Going back to a mask changes the operation again, but the colour is already set, so no AM
  // follows.
  EXPECT_EQ(img_Hex(taken()), img_Hex("AL" + img_B(1) + img_U32(13) + local_Cp(5, 6, 2, 1, 1, 1) + img_Bytes({0x40})));
}

TEST_F(ImageTest, AMaskSurfaceSendsItsRowsBeforeThePixels) {
  BitmapPtr source = img_Bitmap(BMF_24BPP, 2, 1, {{1, 2, 3, 4, 5, 6}});
  BitmapPtr mask = img_Bitmap(BMF_1BPP, 16, 1, {{0x0F, 0x80}});
  const RECTL dest{0, 0, 2, 1};
  POINTL origin{0, 0};
  // Mask origin 4: bits 4 and 5 of the mask row.
  POINTL maskOrigin{4, 0};
  ASSERT_EQ(drw_TransferImage(context_, nullptr, source.get(), mask.get(), 2, 1, &origin, &maskOrigin, &dest, &dest,
                              nullptr, nullptr, nullptr, 3, 0xCCAA),
            TRUE);
  // Spelled out because img_Cq writes only commands without a mask. The mask adds its own byte
  // count of 1, and its row stands before the 6 pixel bytes.
  const std::string expected = "AL" + img_B(3) + img_U32(0xCCAA) + "AR" + "Cq" + img_F(0) + img_F(0) +
                               img_Transform(1, 1) + img_U16(2) + img_U16(1) + img_B(2) + img_B(0) + img_U32(1) +
                               img_B(2) + img_B(4) + img_B(1) + img_B(8) + img_B(1) + img_U32(6) +
                               img_Bytes({0xF8}) + img_Bytes({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(img_Hex(taken()), img_Hex(expected));
}

// Images through the block-transfer entry points: a stretched 24-bit
// source, an 8-bit indexed copy, a 1-bit source painted with a solid brush,
// and deferred bands drawn in order before the next drawing.
#include <string>
#include <vector>

#include "drw-image.h"
#include "gcol.h"
#include "gfx-bodies.h"
#include "image-fixture.h"
#include "imq.h"

// Aims the block-transfer entry points at the fixture's own context. They receive only a surface,
// so surface_ carries context_ in dhpdev, and what they draw shows up in taken().
class ImageEntryTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    surface_.dhpdev = reinterpret_cast<DHPDEV>(context_);
    surface_.iType = STYPE_DEVICE;
    surface_.iBitmapFormat = BMF_24BPP;
    surface_.sizlBitmap = SIZEL{5100, 6600};
  }
  // Takes the whole source as its rectangle, so the scale depends on dest alone.
  BOOL stretch(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest) {
    RECTL sourceRect{0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy};
    return ddi_StretchBlt(&surface_, source, nullptr, nullptr, xlate, nullptr, nullptr, &dest, &sourceRect, nullptr,
                          3);
  }
  SURFOBJ surface_{};
};

TEST_F(ImageEntryTest, StretchedAndCopiedSources) {
  std::vector<std::vector<BYTE>> rows(2, std::vector<BYTE>{1, 2, 3, 4, 5, 6});
  BitmapPtr rgb = img_Bitmap(BMF_24BPP, 2, 2, rows);
  XlatePtr alpha = img_Xlate(PLAT_XLATE_IDENTITY_ALPHA);
  // The scale is source size over destination size: 2 columns over 4 pixels give 0.5, 2 rows over
  // 8 give 0.25. The 12 data bytes are 2 rows of 2 pixels of 3 bytes, without row padding.
  ASSERT_EQ(stretch(rgb.get(), alpha.get(), RECTL{10, 10, 14, 18}), TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex("AL" + img_B(2) + img_U32(0xCC) + "AR" +
                                      img_Cq(10, 10, img_Transform(0.5f, 0.25f), 2, 2, 4, "", 0, 8, 12) +
                                      img_Bytes({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6})));

  BitmapPtr indexed = img_Bitmap(BMF_8BPP, 3, 1, {{2, 0, 1}});
  // The low byte of an entry is sent first, so 0x0000FF becomes FF 00 00. Three entries make 9
  // palette bytes, and the pixels stay indices.
  XlatePtr table = img_Table({0x000000, 0x0000FF, 0xFF0000});
  RECTL dest{0, 0, 3, 1};
  POINTL origin{0, 0};
  ASSERT_EQ(ddi_CopyBits(&surface_, indexed.get(), nullptr, table.get(), &dest, &origin), TRUE);
  EXPECT_EQ(img_Hex(taken()),
            img_Hex(img_Cq(0, 0, img_Transform(1, 1), 3, 1, 11, img_Bytes({0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}), 3, 8,
                           3) +
                    img_Bytes({2, 0, 1})));
}

TEST_F(ImageEntryTest, OneBitSourceUnderB8WithASolidBrushIsAMask) {
  BitmapPtr mono = img_Bitmap(BMF_1BPP, 8, 1, {{0x3C}});
  XlatePtr xlate = img_Table({0x000000, 0xFFFFFF});
  BrushPtr brush(plat_BuildSolidBrush(plat_EngColor(0, 0, 0xFF)));
  RECTL dest{20, 30, 28, 31};
  POINTL origin{0, 0};
  // The palette is black and white and both bytes of the operation are 0xB8, so the row goes out
  // as a one-byte mask (Cp) after the brush colour instead of as an image with a palette.
  ASSERT_EQ(ddi_BitBlt(&surface_, mono.get(), nullptr, nullptr, xlate.get(), &dest, &origin, nullptr, brush.get(),
                       nullptr, 0xB8B8),
            TRUE);
  EXPECT_EQ(img_Hex(taken()), img_Hex("AL" + img_B(1) + img_U32(13) + "AM" + img_B(2) + img_B(4) +
                                      img_Bytes({0, 0, 0xFF}) + "AR" + "Cp" + img_F(20) + img_F(30) + img_U16(8) +
                                      img_U16(1) + img_B(1) + img_Transform(1, 1) + img_U32(1) + img_Bytes({0x3C})));
}

TEST_F(ImageEntryTest, DeferredBandsAreDrawnBeforeTheNextDrawing) {
  context_->colour->imageSteps |= GCOL_IMAGE_DEFERRING;
  BitmapPtr first = img_Bitmap(BMF_24BPP, 1, 1, {{1, 2, 3}});
  BitmapPtr second = img_Bitmap(BMF_24BPP, 1, 1, {{4, 5, 6}});
  XlatePtr alpha = img_Xlate(PLAT_XLATE_IDENTITY_ALPHA);
  ASSERT_EQ(stretch(first.get(), alpha.get(), RECTL{0, 0, 1, 1}), TRUE);
  ASSERT_EQ(stretch(second.get(), alpha.get(), RECTL{0, 1, 1, 2}), TRUE);
  EXPECT_EQ(context_->imageQueue->count, 2u);
  // Deferring holds back the AR and both images, but the operation is sent at once. Taking it here
  // leaves the next output to begin with the AR.
  EXPECT_EQ(taken(), "AL" + img_B(2) + img_U32(0xCC));
  // A black fill: the queue is drawn first, in order.
  RECTL fill{0, 0, 4, 4};
  ASSERT_EQ(ddi_BitBlt(&surface_, nullptr, nullptr, nullptr, nullptr, &fill, nullptr, nullptr, nullptr, nullptr,
                       0x0000),
            TRUE);
  const std::string images = "AR" + img_Cq(0, 0, img_Transform(1, 1), 1, 1, 4, "", 0, 8, 3) + img_Bytes({1, 2, 3}) +
                             img_Cq(0, 1, img_Transform(1, 1), 1, 1, 4, "", 0, 8, 3) + img_Bytes({4, 5, 6});
  const std::string out = taken();
  EXPECT_EQ(img_Hex(out.substr(0, images.size())), img_Hex(images));
  // The images were matched at the very start of the output, so a CG found anywhere in it comes
  // from the later fill.
  EXPECT_NE(out.find("CG"), std::string::npos);
  EXPECT_EQ(context_->imageQueue->count, 0u);
}

// The quarter turn of large images on a turned page: the rotation itself
// with its row padding and buffer growth, and the image command of a turned
// image with its swapped size, moved point and turned transform.
#include <string>
#include <vector>

#include "drw-image.h"
#include "image-fixture.h"
#include "pws.h"

namespace {

// Pixel k (1 to 6) of a 3 × 2 image, each byte b of it k × 0x10 + b.
std::vector<BYTE> local_Pixels(unsigned bytes, unsigned rowBytes) {
  std::vector<BYTE> pixels(rowBytes * 2, 0xEE);
  for (unsigned k = 1; k <= 6; ++k) {
    const unsigned row = (k - 1) / 3, column = (k - 1) % 3;
    for (unsigned b = 0; b < bytes; ++b) pixels[row * rowBytes + column * bytes + b] = static_cast<BYTE>(k * 0x10 + b);
  }
  return pixels;
}

// The turned image: output rows of pixels 4 1, 5 2, 6 3, each padded to alignment.
std::vector<BYTE> local_Turned(unsigned bytes, unsigned alignment) {
  const unsigned order[3][2] = {{4, 1}, {5, 2}, {6, 3}};
  const unsigned rowBytes = (2 * bytes + alignment - 1) / alignment * alignment;
  std::vector<BYTE> out(rowBytes * 3, 0);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 2; ++c)
      for (unsigned b = 0; b < bytes; ++b)
        out[r * rowBytes + c * bytes + b] = static_cast<BYTE>(order[r][c] * 0x10 + b);
  return out;
}

}  // namespace

TEST(ImageRotation, QuarterTurnClockwiseWithPadding) {
  RotateBuffer* buffer = nullptr;
  ASSERT_EQ(ras_CreateRotateBuffer(&buffer), 0);
  struct Case {
    unsigned bits;
    unsigned rowBytes;
    unsigned alignment;
  };
  const Case cases[] = {{8, 4, 4}, {16, 6, 4}, {24, 9, 4}, {24, 12, 1}, {32, 12, 4}, {8, 3, 1}};
  for (const Case& c : cases) {
    const std::vector<BYTE> pixels = local_Pixels(c.bits / 8, c.rowBytes);
    BYTE* out = nullptr;
    ASSERT_EQ(ras_RotateImage90(buffer, 3, 2, c.rowBytes, c.bits, pixels.data(), c.alignment, &out), 0) << c.bits;
    const std::vector<BYTE> expected = local_Turned(c.bits / 8, c.alignment);
    EXPECT_EQ(std::vector<BYTE>(out, out + expected.size()), expected) << c.bits << " " << c.alignment;
  }
  const std::vector<BYTE> pixels = local_Pixels(1, 3);
  BYTE* out = nullptr;
  for (unsigned bits : {1u, 4u, 12u, 48u})
    EXPECT_EQ(ras_RotateImage90(buffer, 3, 2, 3, bits, pixels.data(), 1, &out), 1) << bits;
  EXPECT_EQ(out, nullptr);
  ras_FreeRotateBuffer(buffer);
}

TEST(ImageRotation, BufferGrowsOnlyForALargerImage) {
  RotateBuffer* buffer = nullptr;
  ASSERT_EQ(ras_CreateRotateBuffer(&buffer), 0);
  const std::vector<BYTE> big = local_Pixels(4, 12);
  BYTE* out = nullptr;
  ASSERT_EQ(ras_RotateImage90(buffer, 3, 2, 12, 32, big.data(), 4, &out), 0);
  EXPECT_EQ(buffer->size, 24u);
  BYTE* const data = buffer->data;
  // A smaller image reuses the block; the part it uses is cleared first.
  const std::vector<BYTE> small = local_Pixels(1, 3);
  ASSERT_EQ(ras_RotateImage90(buffer, 3, 2, 3, 8, small.data(), 4, &out), 0);
  EXPECT_EQ(buffer->data, data);
  EXPECT_EQ(buffer->size, 24u);
  EXPECT_EQ(std::vector<BYTE>(out, out + 12), local_Turned(1, 4));
  std::vector<BYTE> tall(4 * 20, 7);
  ASSERT_EQ(ras_RotateImage90(buffer, 4, 20, 4, 8, tall.data(), 4, &out), 0);
  EXPECT_EQ(buffer->size, 80u);
  EXPECT_EQ(ras_EnsureRotateBuffer(nullptr, 4), -1);
  EXPECT_EQ(ras_CreateRotateBuffer(nullptr), -1);
  ras_FreeRotateBuffer(buffer);
}

class ImageTurnTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    context_->pageState.pageRotation = 1;
    ASSERT_EQ(ras_CreateRotateBuffer(&context_->rotate), 0);
  }
  void TearDown() override {
    if (context_) {
      ras_FreeRotateBuffer(context_->rotate);
      context_->rotate = nullptr;
    }
    ImageTest::TearDown();
  }
  // A 24-bit bitmap whose pixel (x, y) is x, y, 7.
  static BitmapPtr gradient(LONG width, LONG height) {
    std::vector<std::vector<BYTE>> rows(height);
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x)
        rows[y].insert(rows[y].end(), {static_cast<BYTE>(x), static_cast<BYTE>(y), 7});
    return img_Bitmap(BMF_24BPP, width, height, rows);
  }
  BOOL send(SURFOBJ* source, XLATEOBJ* xlate, const RECTL& dest, const float transform[6]) {
    const POINTL origin{0, 0};
    return drw_SendImage(context_, source, nullptr, source->sizlBitmap.cx, source->sizlBitmap.cy, &origin, nullptr,
                         &dest, xlate, transform, nullptr);
  }
};

TEST_F(ImageTurnTest, LargeRgbImagesAreTurned) {
  BitmapPtr source = gradient(65, 65);
  const float transform[6] = {1, 0, 0, 0.5f, 0, 0};
  ASSERT_EQ(send(source.get(), nullptr, RECTL{100, 200, 165, 330}, transform), TRUE);
  // Output row i is source column i, from the bottom row up.
  std::string rows;
  for (unsigned i = 0; i < 65; ++i)
    for (unsigned c = 0; c < 65; ++c) rows += img_Bytes({i, 64 - c, 7});
  const std::string turned = img_F(0) + img_F(1) + img_F(-0.5f) + img_F(0) + img_F(0) + img_F(0);
  EXPECT_EQ(taken(), img_Cq(100, 330, turned, 65, 65, 4, "", 0, 8, 65 * 65 * 3) + rows);
}

TEST_F(ImageTurnTest, NarrowAndOneBitImagesStayAsTheyAre) {
  // A source copy, so that the black-and-white palette stays a colour one.
  ASSERT_EQ(pws_SetRopMode(context_->writer, 2, 0xCC), 0);
  EXPECT_EQ(taken(), "AL" + img_B(2) + img_U32(0xCC));
  BitmapPtr narrow = gradient(64, 200);
  const float transform[6] = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(send(narrow.get(), nullptr, RECTL{0, 0, 64, 200}, transform), TRUE);
  std::string rows;
  for (unsigned y = 0; y < 200; ++y)
    for (unsigned x = 0; x < 64; ++x) rows += img_Bytes({x, y, 7});
  EXPECT_EQ(taken(), img_Cq(0, 0, img_Transform(1, 1), 64, 200, 4, "", 0, 8, 64 * 200 * 3) + rows);

  std::vector<std::vector<BYTE>> monoRows(65, std::vector<BYTE>{0x80, 0, 0, 0, 0, 0, 0, 0, 0x80});
  BitmapPtr mono = img_Bitmap(BMF_1BPP, 65, 65, monoRows);
  XlatePtr xlate = img_Table({0, 0xFFFFFF});
  ASSERT_EQ(send(mono.get(), xlate.get(), RECTL{0, 0, 65, 65}, transform), TRUE);
  std::string monoBytes;
  for (const auto& row : monoRows) monoBytes += std::string(row.begin(), row.end());
  EXPECT_EQ(taken(), img_Cq(0, 0, img_Transform(1, 1), 65, 65, 11, img_Bytes({0, 0, 0, 0xFF, 0xFF, 0xFF}), 2, 1,
                            9 * 65) +
                         monoBytes);
}

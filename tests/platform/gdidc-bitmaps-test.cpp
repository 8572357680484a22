// Device-dependent bitmaps made from device-independent images: the pixel
// bytes of each depth, scan-line placement, monochrome bitmaps and the
// palette path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Builds images in memory, turns them into device-dependent bitmaps with CreateDIBitmap or
// SetDIBits, reads the pixels back with GetBitmapBits and compares them with bytes computed from a
// readable table of colours. Images with a positive height store the bottom row first while the
// bytes read back start at the top, so most expectations look upside down beside their input. The
// tests share one display context, made anew for each test. Tests that count live objects take the
// count before creating anything and expect it again after cleaning up.
class GdiDcBitmapsTest : public MachineTest {
 protected:
  // The base class goes first, so the platform is set up before a context is asked for. If the
  // assertion fails, GoogleTest skips the test body but still runs TearDown.
  void SetUp() override {
    MachineTest::SetUp();
    display_ = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display_, nullptr);
  }
  // Undoes SetUp in reverse order. The check is an EXPECT so that the base class is torn down even
  // when deleting the context fails.
  void TearDown() override {
    EXPECT_TRUE(DeleteDC(display_));
    MachineTest::TearDown();
  }
  HDC display_ = nullptr;
};

// Red comes first here, while images and display bitmaps store blue first. Stored bytes 1, 2, 3
// are therefore written as {3, 2, 1} in the expectations.
struct Rgb {
  BYTE r, g, b;
};

// A BITMAPINFO of a 40-byte header and a colour table of blue-green-red quads.
std::vector<BYTE> test_Info(LONG width, LONG height, WORD bitCount, DWORD used, const std::vector<Rgb>& table,
                            DWORD compression = BI_RGB) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = compression;
  // Set apart from the size of the table, so a test can declare fewer colours than the depth
  // allows. Zero means the full number for the depth.
  header.biClrUsed = used;
  // At least one quad is allocated because BITMAPINFO itself ends in a one-entry colour array.
  // With an empty table this gives 40 + 4 = 44 bytes. The vector starts zeroed, so the fourth byte
  // of each quad stays 0.
  std::vector<BYTE> bytes(sizeof(header) + 4 * std::max<size_t>(table.size(), 1));
  std::memcpy(bytes.data(), &header, sizeof(header));
  for (size_t i = 0; i < table.size(); ++i) {
    BYTE* quad = bytes.data() + sizeof(header) + 4 * i;
    quad[0] = table[i].b;
    quad[1] = table[i].g;
    quad[2] = table[i].r;
  }
  return bytes;
}

// The pointer looks into the caller's vector, so the vector must outlive it and must not be
// resized while it is in use.
const BITMAPINFO* test_AsInfo(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<const BITMAPINFO*>(bytes.data());
}

// Display bitmap bytes: blue, green, red, 0 per pixel, top row first.
std::vector<BYTE> test_DisplayBytes(const std::vector<std::vector<Rgb>>& rowsTopFirst) {
  std::vector<BYTE> bytes;
  for (const auto& row : rowsTopFirst) {
    for (const Rgb& pixel : row) {
      bytes.insert(bytes.end(), {pixel.b, pixel.g, pixel.r, 0});
    }
  }
  return bytes;
}

// The first call passes no buffer and returns the size in bytes; the second must fill exactly that
// many.
std::vector<BYTE> test_BitmapBytes(HBITMAP bitmap) {
  LONG size = GetBitmapBits(bitmap, 0, nullptr);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  EXPECT_EQ(GetBitmapBits(bitmap, size, bytes.data()), size);
  return bytes;
}

constexpr Rgb kBlack{0, 0, 0};

TEST_F(GdiDcBitmapsTest, EveryDepthBecomesDisplayPixels) {
  // Each entry differs from the others in all three channels, so a wrong index or a swapped
  // channel shows up. Entry 10, for example, is {160, 10, 245}.
  std::vector<Rgb> sixteen(16);
  for (int i = 0; i < 16; ++i)
    sixteen[i] = {static_cast<BYTE>(i * 16), static_cast<BYTE>(i), static_cast<BYTE>(255 - i)};
  const Rgb a{0x30, 0x20, 0x10};
  const Rgb b{0x60, 0x50, 0x40};
  const Rgb c{0x90, 0x80, 0x70};
  struct Row {
    const char* name;
    LONG width, height;
    WORD bitCount;
    DWORD used;
    std::vector<Rgb> table;
    std::vector<BYTE> bits;  // DIB rows as stored, each padded to 4 bytes
    std::vector<std::vector<Rgb>> expected;
  };
  // In the 1-bit case the first stored row, 0xA0, starts with bits 101 and becomes the bottom row
  // b, a, b; 0x60 starts with 011 and becomes the top row a, b, b. In the 4-bit case 0x12 0x30
  // gives indices 1, 2, 3. For 5-5-5, the word 0x7C00 is full red, and 0x4210 has 16 of 31 in each
  // channel, which widens to 132. In the 32-bit case the fourth byte, 99, does not reach the
  // bitmap.
  const Row rows[] = {
      {"1 bit", 3, 2, 1, 0, {a, b}, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}, {{a, b, b}, {b, a, b}}},
      {"4 bits",
       3,
       2,
       4,
       16,
       sixteen,
       {0x12, 0x30, 0, 0, 0xF0, 0xA0, 0, 0},
       {{sixteen[15], sixteen[0], sixteen[10]}, {sixteen[1], sixteen[2], sixteen[3]}}},
      // Three used colours: a pixel beyond them is black.
      {"8 bits, 3 colours", 4, 2, 8, 3, {a, b, c}, {2, 1, 0, 200, 0, 0, 2, 1}, {{a, a, c, b}, {c, b, a, kBlack}}},
      {"24 bits",
       3,
       2,
       24,
       0,
       {},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0},
       {{{12, 11, 10}, {15, 14, 13}, {18, 17, 16}}, {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}}}},
      {"24 bits top-down",
       3,
       -2,
       24,
       0,
       {},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0},
       {{{3, 2, 1}, {6, 5, 4}, {9, 8, 7}}, {{12, 11, 10}, {15, 14, 13}, {18, 17, 16}}}},
      {"16 bits 5-5-5",
       2,
       2,
       16,
       0,
       {},
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42},
       {{{0, 0, 255}, {132, 132, 132}}, {{255, 0, 0}, {0, 255, 0}}}},
      {"32 bits", 1, 1, 32, 0, {}, {1, 2, 3, 99}, {{{3, 2, 1}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<BYTE> info = test_Info(row.width, row.height, row.bitCount, row.used, row.table);
    // CBM_INIT makes the call copy the pixels at creation; without it the image bytes would not be
    // used.
    HBITMAP bitmap = CreateDIBitmap(display_, &test_AsInfo(info)->bmiHeader, CBM_INIT, row.bits.data(),
                                    test_AsInfo(info), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    // A negative height marks an image stored from the top down. The bitmap made from it reports
    // the plain number of rows.
    LONG height = row.height < 0 ? -row.height : row.height;
    PlatBitmapInfo shape{};
    ASSERT_TRUE(plat_GdiInspectBitmap(bitmap, &shape));
    EXPECT_EQ(shape.width, row.width);
    EXPECT_EQ(shape.height, height);
    EXPECT_EQ(shape.planes, 1);
    // The depth follows the display context, not the image: even a 1-bit source ends up with 32
    // bits per pixel.
    EXPECT_EQ(shape.bitsPixel, 32);
    EXPECT_EQ(shape.rowBytes, 4 * row.width);
    BITMAP record{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(record), &record), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(record.bmWidth, row.width);
    EXPECT_EQ(record.bmHeight, height);
    EXPECT_EQ(record.bmWidthBytes, 4 * row.width);
    EXPECT_EQ(record.bmPlanes, 1);
    EXPECT_EQ(record.bmBitsPixel, 32);
    // A device-dependent bitmap exposes no pixel pointer, so its contents have to be fetched with
    // GetBitmapBits.
    EXPECT_EQ(record.bmBits, nullptr);
    EXPECT_EQ(test_BitmapBytes(bitmap), test_DisplayBytes(row.expected));
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST_F(GdiDcBitmapsTest, CoreHeadersReadColourTriples) {
  // 12-byte header, then blue-green-red triples.
  std::vector<BYTE> info(12 + 6);
  // The fields are size 12, width 2, height 1, one plane and one bit per pixel. The size field is
  // what tells this header from the 40-byte one.
  BITMAPCOREHEADER header{12, 2, 1, 1, 1};
  std::memcpy(info.data(), &header, sizeof(header));
  const BYTE table[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(info.data() + 12, table, sizeof(table));
  // The leading bits are 01, so the left pixel takes the first triple and the right pixel the
  // second.
  const BYTE bits[4] = {0x40, 0, 0, 0};
  // The casts fit the parameter types, but just 18 bytes lie behind the pointer. The size field
  // has to be looked at before fields of the larger header are read.
  HBITMAP bitmap = CreateDIBitmap(display_, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT, bits,
                                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(test_BitmapBytes(bitmap), test_DisplayBytes({{{3, 2, 1}, {6, 5, 4}}}));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiDcBitmapsTest, PaletteIndicesReadTheSelectedPalette) {
  // A LOGPALETTE laid out by hand: two WORDs for version and count, then 4 bytes per entry.
  // Palette entries start with red, unlike the quads of a colour table.
  std::vector<BYTE> record(4 + 3 * 4);
  const WORD head[2] = {0x300, 3};
  std::memcpy(record.data(), head, 4);
  const PALETTEENTRY entries[3] = {{10, 11, 12, 0}, {20, 21, 22, 0}, {30, 31, 32, 0}};
  std::memcpy(record.data() + 4, entries, sizeof(entries));
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(record.data()));
  ASSERT_NE(palette, nullptr);
  HPALETTE old = SelectPalette(display_, palette, FALSE);

  // The colour table holds WORD indices into the palette: 2, 0.
  std::vector<BYTE> info = test_Info(2, 1, 1, 2, {});
  // The two WORD indices take 4 bytes in place of colour quads.
  info.resize(40 + 4);
  const WORD indices[2] = {2, 0};
  std::memcpy(info.data() + 40, indices, sizeof(indices));
  // The leading bits 01 pick table slot 0 and then slot 1. These hold palette indices 2 and 0, so
  // the pixels are {30, 31, 32} and {10, 11, 12}.
  const BYTE bits[4] = {0x40, 0, 0, 0};
  HBITMAP bitmap =
      CreateDIBitmap(display_, &test_AsInfo(info)->bmiHeader, CBM_INIT, bits, test_AsInfo(info), DIB_PAL_COLORS);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(test_BitmapBytes(bitmap), test_DisplayBytes({{{30, 31, 32}, {10, 11, 12}}}));
  EXPECT_TRUE(DeleteObject(bitmap));
  // Selecting the old palette returns the one it replaces, which shows that ours was still
  // selected. It is taken out of the context before it is deleted.
  EXPECT_EQ(SelectPalette(display_, old, FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(GdiDcBitmapsTest, WithoutAContextBitmapsAreMonochrome) {
  const Rgb black{0, 0, 0};
  const Rgb white{255, 255, 255};
  struct Row {
    const char* name;
    std::vector<Rgb> table;
    std::array<BYTE, 4> expected;  // two rows of 2 bytes, top first
  };
  // A bit in the bitmap is 1 for white, so the table decides whether image bits are kept or turned
  // over. With white first, 0xAA 0x80 becomes 0x55 0x40: just the 10 pixels are inverted and the
  // unused bits stay 0. Greys go to black or white by brightness, 100 to black and 200 to white.
  const Row rows[] = {
      {"black then white", {black, white}, {0xAA, 0x80, 0xFF, 0xC0}},
      {"white then black", {white, black}, {0x55, 0x40, 0x00, 0x00}},
      {"dark and light grey", {{100, 100, 100}, {200, 200, 200}}, {0xAA, 0x80, 0xFF, 0xC0}},
  };
  // 10 pixels: the bottom row all 1, the top row 1010101010.
  const BYTE bits[8] = {0xFF, 0xC0, 0, 0, 0xAA, 0x80, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<BYTE> info = test_Info(10, 2, 1, 0, row.table);
    HBITMAP bitmap =
        CreateDIBitmap(nullptr, &test_AsInfo(info)->bmiHeader, CBM_INIT, bits, test_AsInfo(info), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    PlatBitmapInfo shape{};
    ASSERT_TRUE(plat_GdiInspectBitmap(bitmap, &shape));
    EXPECT_EQ(shape.bitsPixel, 1);
    // Bitmap rows are padded to 2 bytes, while the image rows above are padded to 4. Ten pixels
    // fill 2 bytes.
    EXPECT_EQ(shape.rowBytes, 2);
    EXPECT_EQ(test_BitmapBytes(bitmap), std::vector<BYTE>(row.expected.begin(), row.expected.end()));
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST_F(GdiDcBitmapsTest, SetDIBitsPlacesScanLinesFromTheBottom) {
  std::vector<BYTE> info = test_Info(1, 4, 24, 0, {});
  // Without CBM_INIT neither pixels nor a colour table are needed: the header supplies the size,
  // and the bitmap starts out all zero.
  HBITMAP bitmap = CreateDIBitmap(display_, &test_AsInfo(info)->bmiHeader, 0, nullptr, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(test_BitmapBytes(bitmap), std::vector<BYTE>(16, 0));
  // Two rows of one pixel each: the bottom two scan lines.
  const BYTE rows[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(SetDIBits(display_, bitmap, 0, 2, rows, test_AsInfo(info), DIB_RGB_COLORS), 2);
  EXPECT_EQ(test_BitmapBytes(bitmap), test_DisplayBytes({{kBlack}, {kBlack}, {{6, 5, 4}}, {{3, 2, 1}}}));
  // From scan line 3 only one line fits.
  EXPECT_EQ(SetDIBits(display_, bitmap, 3, 2, rows, test_AsInfo(info), DIB_RGB_COLORS), 1);
  EXPECT_EQ(test_BitmapBytes(bitmap), test_DisplayBytes({{{3, 2, 1}}, {kBlack}, {{6, 5, 4}}, {{3, 2, 1}}}));
  // A start beyond the last line, a count of zero and missing pixels all copy nothing and return
  // 0.
  EXPECT_EQ(SetDIBits(display_, bitmap, 4, 1, rows, test_AsInfo(info), DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(display_, bitmap, 0, 0, rows, test_AsInfo(info), DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(display_, bitmap, 0, 1, nullptr, test_AsInfo(info), DIB_RGB_COLORS), 0);

  // A short buffer gets only what fits.
  std::vector<BYTE> part(6, 0xEE);
  EXPECT_EQ(GetBitmapBits(bitmap, 5, part.data()), 5);
  // Five bytes cover the first pixel and one byte of the second. The sixth keeps its 0xEE, which
  // shows that nothing was written past the requested length.
  EXPECT_EQ(part, (std::vector<BYTE>{1, 2, 3, 0, 0, 0xEE}));
  EXPECT_TRUE(DeleteObject(bitmap));
  // The handle is used after deletion on purpose: both calls must answer 0 for it.
  EXPECT_EQ(SetDIBits(display_, bitmap, 0, 1, rows, test_AsInfo(info), DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetBitmapBits(bitmap, 0, nullptr), 0);
}

TEST_F(GdiDcBitmapsTest, UnsupportedImagesMakeNoBitmap) {
  const BYTE bits[64] = {};
  struct Row {
    const char* name;
    std::vector<BYTE> info;
    const void* bits;
  };
  const Row rows[] = {
      {"no width", test_Info(0, 2, 8, 0, {}), bits},   {"too high", test_Info(2, 40000, 8, 0, {}), bits},
      {"2 bits", test_Info(2, 2, 2, 0, {}), bits},     {"run-length", test_Info(2, 2, 8, 0, {}, BI_RLE8), bits},
      {"no bits", test_Info(2, 2, 8, 0, {}), nullptr},
  };
  // Taken before the refused calls, so that the comparison at the end shows that none of them left
  // a bitmap behind.
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_BITMAP);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, so that an error code left by the row before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(CreateDIBitmap(display_, &test_AsInfo(row.info)->bmiHeader, CBM_INIT, row.bits, test_AsInfo(row.info),
                             DIB_RGB_COLORS),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  std::vector<BYTE> good = test_Info(2, 2, 8, 0, {});
  EXPECT_EQ(CreateDIBitmap(display_, nullptr, CBM_INIT, bits, test_AsInfo(good), DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(CreateDIBitmap(display_, &test_AsInfo(good)->bmiHeader, CBM_INIT, bits, nullptr, DIB_RGB_COLORS), nullptr);
  // 7 is neither DIB_RGB_COLORS nor DIB_PAL_COLORS, so the colour table cannot be interpreted.
  EXPECT_EQ(CreateDIBitmap(display_, &test_AsInfo(good)->bmiHeader, CBM_INIT, bits, test_AsInfo(good), 7), nullptr);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_BITMAP), before);
}

TEST_F(GdiDcBitmapsTest, MemoryContextsHoldOneBitmapAtATime) {
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_BITMAP);
  HDC memory = CreateCompatibleDC(display_);
  HDC second = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(memory && second);
  std::vector<BYTE> info = test_Info(4, 4, 24, 0, {});
  // A memory context holds the stock 1 x 1 monochrome bitmap at first.
  HBITMAP mono = CreateDIBitmap(memory, &test_AsInfo(info)->bmiHeader, 0, nullptr, nullptr, 0);
  // Made for the display, hence true colour, while the bitmap made above for the fresh memory
  // context is monochrome.
  HBITMAP colour = CreateDIBitmap(display_, &test_AsInfo(info)->bmiHeader, 0, nullptr, nullptr, 0);
  ASSERT_TRUE(mono && colour);
  PlatBitmapInfo shape{};
  ASSERT_TRUE(plat_GdiInspectBitmap(mono, &shape));
  EXPECT_EQ(shape.bitsPixel, 1);

  // SelectObject returns the bitmap it replaces. The stock one has to be kept, because selecting
  // it again is how this test releases the colour bitmap.
  HGDIOBJ stock = SelectObject(memory, colour);
  ASSERT_NE(stock, nullptr);
  ASSERT_TRUE(plat_GdiInspectBitmap(static_cast<HBITMAP>(stock), &shape));
  EXPECT_EQ(shape.width, 1);
  EXPECT_EQ(shape.bitsPixel, 1);
  ASSERT_TRUE(plat_GdiInspectBitmap(colour, &shape));
  EXPECT_TRUE(shape.selected);
  // Now bitmaps for the context are true colour.
  HBITMAP like = CreateDIBitmap(memory, &test_AsInfo(info)->bmiHeader, 0, nullptr, nullptr, 0);
  ASSERT_TRUE(plat_GdiInspectBitmap(like, &shape));
  EXPECT_EQ(shape.bitsPixel, 32);

  EXPECT_EQ(SelectObject(second, colour), nullptr);  // held by the other context
  EXPECT_EQ(SelectObject(display_, like), nullptr);  // not a memory context
  // A bitmap cannot be deleted while a context holds it. Putting the stock bitmap back on the next
  // line frees it, and then the deletion succeeds.
  EXPECT_FALSE(DeleteObject(colour));
  EXPECT_EQ(SelectObject(memory, stock), colour);
  EXPECT_TRUE(DeleteObject(colour));
  EXPECT_TRUE(DeleteObject(mono));
  EXPECT_TRUE(DeleteObject(like));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_BITMAP), before);
}

// An option picture the way the settings pages turn one into an icon: a
// 4 x 4 8-bit image over its 4-row mask, stored as one DIB of 8 rows.
TEST_F(GdiDcBitmapsTest, PictureBecomesAnIconWithItsPalette) {
  // Counts objects of every kind, since this test creates a context, a palette, a bitmap and an
  // icon.
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_ALL);
  std::vector<Rgb> table(256);
  // Red equals the index and green is its complement, so a pixel's colour tells which entry it
  // came from: entry 12 is {12, 243, 7}.
  for (int i = 0; i < 256; ++i) table[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i ^ 0xFF), 7};
  std::vector<BYTE> info = test_Info(4, 4, 8, 0, table);  // height already halved
  // Each pixel value is its own position, so the bottom row holds 0 to 3 and the top row 12 to 15.
  const BYTE colourBits[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const BYTE maskRows[4][4] = {{0x10, 0, 0, 0}, {0x20, 0, 0, 0}, {0x30, 0, 0, 0}, {0x40, 0, 0, 0}};

  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> logical(4 + 4 * 256);
  const WORD head[2] = {0x300, 256};
  std::memcpy(logical.data(), head, 4);
  // The same colours go into the palette, here with red first, where the image's table has blue
  // first.
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY entry{table[i].r, table[i].g, table[i].b, 0};
    std::memcpy(logical.data() + 4 + 4 * i, &entry, 4);
  }
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(logical.data()));
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  ASSERT_NE(old, nullptr);
  // The return value is the number of palette entries that were mapped, here all 256.
  EXPECT_EQ(RealizePalette(dc), 256u);
  HBITMAP bitmap =
      CreateDIBitmap(dc, &test_AsInfo(info)->bmiHeader, CBM_INIT, colourBits, test_AsInfo(info), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  // Writes the same pixels that CBM_INIT already placed, so the contents do not change; the result
  // confirms that all 4 lines were taken.
  EXPECT_EQ(SetDIBits(dc, bitmap, 0, 4, colourBits, test_AsInfo(info), DIB_RGB_COLORS), 4);
  BITMAP shape{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof(shape), &shape), static_cast<int>(sizeof(shape)));
  // 16 bytes a row times 4 rows times 1 plane gives 64 bytes, the count expected from the next
  // call.
  std::vector<BYTE> pixels(static_cast<size_t>(shape.bmWidthBytes * shape.bmHeight * shape.bmPlanes));
  EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(pixels.size()), pixels.data()), 64);
  // Mask rows, bottom-up in the DIB, top-down for the icon (2 bytes a row).
  BYTE mask[8];
  // Turns the rows over and drops the padding: y = 0 copies the first 2 bytes of maskRows[3], so
  // the icon's mask starts with 0x40.
  for (int y = 0; y < 4; ++y) std::memcpy(mask + 2 * y, maskRows[3 - y], 2);
  // A made-up handle value; no module is loaded for it.
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x50000));
  HICON icon = CreateIcon(instance, shape.bmWidth, shape.bmHeight, static_cast<BYTE>(shape.bmPlanes),
                          static_cast<BYTE>(shape.bmBitsPixel), mask, pixels.data());
  ASSERT_NE(icon, nullptr);
  // The palette is taken out of the context before the context goes, because it is still inspected
  // and deleted further down.
  EXPECT_EQ(SelectPalette(dc, old, FALSE), palette);
  EXPECT_TRUE(DeleteDC(dc));
  // The bitmap is deleted before the icon is inspected, so the icon must have its own copy of the
  // pixels.
  EXPECT_TRUE(DeleteObject(bitmap));

  PlatIconInfo record{};
  ASSERT_TRUE(plat_GdiInspectIcon(icon, &record));
  EXPECT_EQ(record.width, 4);
  EXPECT_EQ(record.height, 4);
  EXPECT_EQ(record.bitsPixel, 32);
  EXPECT_EQ(std::vector<BYTE>(record.mask, record.mask + record.maskSize),
            (std::vector<BYTE>{0x40, 0, 0x30, 0, 0x20, 0, 0x10, 0}));
  // The top row of the icon is the last DIB row: pixels 12..15.
  EXPECT_EQ(std::vector<BYTE>(record.colour, record.colour + 16),
            test_DisplayBytes({{table[12], table[13], table[14], table[15]}}));
  PlatPaletteInfo colours{};
  ASSERT_TRUE(plat_GdiInspectPalette(palette, &colours));
  EXPECT_EQ(colours.count, 256);
  // Entry 200 has a green value of 200 ^ 0xFF = 55, so exchanged channels would be noticed.
  EXPECT_EQ(colours.entries[200].peRed, 200);
  EXPECT_EQ(colours.entries[200].peGreen, 200 ^ 0xFF);
  EXPECT_EQ(colours.entries[200].peBlue, 7);
  EXPECT_EQ(colours.entries[200].peFlags, 0);

  // The context and the bitmap are gone by now; the two objects left are the icon and the palette.
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), before + 2);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), before);
}

}  // namespace

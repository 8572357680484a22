// Drawing with exact pixels: every ROP3 against its truth table, the
// transparency recipe of layered pictures at depths 16 and 32, DIBs of
// every depth in both row orders, palette colours, text and its metric,
// mirrored contexts, the display list, and the objects and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

class GdiDrawingTest : public WindowSystemTest {};

// A memory context holding a new 32-bit bitmap of width × height.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Put(int x, int y, COLORREF c) { SetPixel(dc, x, y, c); }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

TEST_F(GdiDrawingTest, EveryRop3MatchesItsTruthTable) {
  // Pattern, source and destination bits differ in every combination over
  // the 24 bits of the four pixels.
  const COLORREF p[4] = {0x00F0F0F0, 0x00CCCCCC, 0x00AA55AA, 0x00000000};
  const COLORREF s[4] = {0x00CCCCCC, 0x00AAAAAA, 0x00F00F0F, 0x00FFFFFF};
  const COLORREF d[4] = {0x00AAAAAA, 0x00F0F0F0, 0x00CC33CC, 0x00123456};
  Canvas pattern(2, 2), source(2, 2), target(2, 2);
  for (int i = 0; i < 4; ++i) {
    pattern.Put(i % 2, i / 2, p[i]);
    source.Put(i % 2, i / 2, s[i]);
  }
  HBRUSH brush = CreatePatternBrush(pattern.bitmap);
  ASSERT_NE(brush, nullptr);
  HGDIOBJ oldBrush = SelectObject(target.dc, brush);
  for (int rop = 0; rop < 256; ++rop) {
    for (int i = 0; i < 4; ++i) target.Put(i % 2, i / 2, d[i]);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, static_cast<DWORD>(rop) << 16));
    for (int i = 0; i < 4; ++i) {
      COLORREF expected = 0;
      for (int bit = 0; bit < 24; ++bit) {
        const int pb = (p[i] >> bit) & 1, sb = (s[i] >> bit) & 1, db = (d[i] >> bit) & 1;
        if ((rop >> ((pb << 2) | (sb << 1) | db)) & 1) expected |= 1u << bit;
      }
      ASSERT_EQ(target.At(i % 2, i / 2), expected) << "rop 0x" << std::hex << rop << " pixel " << i;
    }
  }
  SelectObject(target.dc, oldBrush);
  EXPECT_TRUE(DeleteObject(brush));
}

// A pattern brush fills each pixel with the pattern's colour at its place
// from the brush origin (a monochrome pattern in the text and background
// colours), inside the clip only, over rows longer than the pattern.
TEST_F(GdiDrawingTest, APatternFillRepeatsItsPatternFromTheBrushOrigin) {
  constexpr int kWidth = 13, kHeight = 5;
  const COLORREF colours[6] = {RGB(200, 10, 30), RGB(1, 2, 3), RGB(40, 250, 60), RGB(255, 255, 0), RGB(0, 0, 0),
                               RGB(9, 99, 199)};
  Canvas pattern(3, 2);
  for (int i = 0; i < 6; ++i) pattern.Put(i % 3, i / 3, colours[i]);
  // One bit a pixel, rows of 16 bits: 1 0 / 0 1.
  const BYTE monoBits[4] = {0x80, 0, 0x40, 0};
  HBITMAP monoBitmap = CreateBitmap(2, 2, 1, 1, monoBits);
  ASSERT_NE(monoBitmap, nullptr);
  struct Case {
    const char* name;
    HBITMAP bitmap;
    int width, height;
    std::function<COLORREF(int, int)> at;  // the pattern's colour at its (x, y)
  };
  const COLORREF text = RGB(7, 8, 9), back = RGB(250, 240, 230);
  const Case cases[] = {
      {"colour", pattern.bitmap, 3, 2, [&](int x, int y) { return colours[y * 3 + x]; }},
      {"monochrome", monoBitmap, 2, 2, [&](int x, int y) { return (x == y) ? back : text; }},
  };
  SelectObject(pattern.dc, pattern.old);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas target(kWidth, kHeight);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(target.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(target.dc, text);
    SetBkColor(target.dc, back);
    SetBrushOrgEx(target.dc, 1, 2, nullptr);
    HRGN clip = CreateRectRgn(0, 1, kWidth - 2, kHeight);
    SelectClipRgn(target.dc, clip);
    DeleteObject(clip);
    HBRUSH brush = CreatePatternBrush(c.bitmap);
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(FillRect(target.dc, &all, brush));
    SelectClipRgn(target.dc, nullptr);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = y >= 1 && x < kWidth - 2;
        const int px = ((x - 1) % c.width + c.width) % c.width, py = ((y - 2) % c.height + c.height) % c.height;
        ASSERT_EQ(target.At(x, y), inside ? c.at(px, py) : RGB(255, 255, 255)) << x << "," << y;
      }
    EXPECT_TRUE(DeleteObject(brush));
  }
  pattern.old = SelectObject(pattern.dc, pattern.bitmap);
  EXPECT_TRUE(DeleteObject(monoBitmap));
}

// The mask of a layer whose magenta pixels are transparent, made as the
// preview pictures make it: white where the layer is magenta, black
// elsewhere. False when the 8-bit table lacks white or black.
bool test_MakeMask(HDC screen, HDC layer, HDC mask, int width, int height) {
  const RECT all{0, 0, width, height};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(mask, &all, magenta);
  DeleteObject(magenta);
  PatBlt(mask, 0, 0, width, height, DSTINVERT);
  BitBlt(mask, 0, 0, width, height, layer, 0, 0, SRCINVERT);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  if (depth != 16 && depth != 32) return true;
  // Every pixel that is not white becomes black through an 8-bit copy.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header->bmiHeader.biWidth = width;
  header->bmiHeader.biHeight = height;
  header->bmiHeader.biPlanes = 1;
  header->bmiHeader.biBitCount = 8;
  const size_t row = ((static_cast<size_t>(width) + 3) / 4) * 4;
  std::vector<BYTE> bits(row * static_cast<size_t>(height));
  HBITMAP maskBitmap = static_cast<HBITMAP>(GetCurrentObject(mask, OBJ_BITMAP));
  HGDIOBJ held = SelectObject(mask, CreateCompatibleBitmap(mask, 1, 1));
  if (GetDIBits(mask, maskBitmap, 0, static_cast<UINT>(height), bits.data(), header, DIB_RGB_COLORS) != height) return false;
  int white = -1, black = -1;
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& q = header->bmiColors[i];
    if (q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255) white = i;
    if (q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0 && black < 0) black = i;
  }
  if (white < 0 || black < 0) return false;
  for (int i = 0; i < 256; ++i)
    if (i != white) header->bmiColors[i] = RGBQUAD{0, 0, 0, 0};
  HGDIOBJ spare = SelectObject(mask, held);
  DeleteObject(spare);
  return SetDIBits(mask, maskBitmap, 0, static_cast<UINT>(height), bits.data(), header, DIB_RGB_COLORS) == height;
}

TEST_F(GdiDrawingTest, TheTransparencyRecipeKeepsTheBackgroundUnderMagenta) {
  const COLORREF background = RGB(10, 200, 30);
  const COLORREF layerColours[4] = {RGB(255, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
  for (UINT depth : {16u, 32u}) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(plat_SetDisplay(96, depth, 0, 0));
    HDC screen = GetDC(nullptr);
    Canvas target(4, 1), layer(4, 1), mask(4, 1);
    const RECT all{0, 0, 4, 1};
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(target.dc, &all, fill);
    DeleteObject(fill);
    for (int x = 0; x < 4; ++x) layer.Put(x, 0, layerColours[x]);
    ASSERT_TRUE(test_MakeMask(screen, layer.dc, mask.dc, 4, 1));
    EXPECT_EQ(mask.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mask.At(1, 0), RGB(0, 0, 0));
    BitBlt(target.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
    PatBlt(mask.dc, 0, 0, 4, 1, DSTINVERT);
    BitBlt(layer.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
    BitBlt(target.dc, 0, 0, 4, 1, layer.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(target.At(0, 0), background);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(target.At(x, 0), layerColours[x]) << x;
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), static_cast<int>(depth));
    ReleaseDC(nullptr, screen);
  }
}

// A BITMAPINFO of width × height (negative: top-down) at bits per pixel with a colour table.
std::vector<BYTE> test_Info(LONG width, LONG height, WORD bits, const std::vector<COLORREF>& table) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + table.size() * 4);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biClrUsed = static_cast<DWORD>(table.size());
  std::memcpy(info.data(), &header, sizeof(header));
  for (size_t i = 0; i < table.size(); ++i) {
    const RGBQUAD q{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
    std::memcpy(info.data() + sizeof(header) + 4 * i, &q, 4);
  }
  return info;
}

// Every ROP3 that reads the source and not the pattern, between DIB
// sections of each direct-colour depth, on rows of 11 pixels (whole words
// of the row and the bytes after them), with the target clipped to a part:
// the stored bits are the truth table's on the colour bits, the bits a
// colour does not use are 0, and the pixels outside the clip are kept.
TEST_F(GdiDrawingTest, EveryRop3OfSourceAndDestinationMatchesItsTruthTableAtEachDepth) {
  constexpr LONG kWidth = 11, kHeight = 3;
  struct Depth {
    WORD bits;
    DWORD colourMask;  // the bits of a stored pixel that carry its colour
  };
  for (const Depth depth : {Depth{16, 0x7FFF}, Depth{24, 0xFFFFFF}, Depth{32, 0xFFFFFF}}) {
    SCOPED_TRACE(depth.bits);
    const size_t bytes = depth.bits / 8;
    const size_t stride = ((kWidth * bytes + 3) / 4) * 4;
    std::vector<BYTE> info = test_Info(kWidth, -kHeight, depth.bits, {});
    void* sourceBits = nullptr;
    void* targetBits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &sourceBits,
                                      nullptr, 0);
    HBITMAP target = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &targetBits,
                                      nullptr, 0);
    ASSERT_TRUE(source && target);
    // Stored pixels whose colour bits meet in every combination; the unused
    // bits set, as another writer may leave them.
    auto put = [&](void* bits, LONG x, LONG y, DWORD value) {
      std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes, &value,
                  bytes);
    };
    auto get = [&](const void* bits, LONG x, LONG y) {
      DWORD value = 0;
      std::memcpy(&value, static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes,
                  bytes);
      return value;
    };
    auto sourceValue = [](LONG x, LONG y) { return 0xCCF0AA33u ^ (static_cast<DWORD>(x) * 0x01234567u) ^ (y * 0x9Eu); };
    auto targetValue = [](LONG x, LONG y) { return 0xAA55F00Fu ^ (static_cast<DWORD>(x) * 0x89ABCDEFu) ^ (y * 0x3Cu); };
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, target);
    HRGN clip = CreateRectRgn(1, 0, kWidth, 2);
    SelectClipRgn(to, clip);
    DeleteObject(clip);
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) put(sourceBits, x, y, sourceValue(x, y));
    for (int rop = 0; rop < 256; ++rop) {
      const bool usesPattern = ((rop >> 4) & 0x0F) != (rop & 0x0F);
      const bool usesSource = ((rop >> 2) & 0x33) != (rop & 0x33);
      if (usesPattern || !usesSource) continue;
      for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) put(targetBits, x, y, targetValue(x, y));
      ASSERT_TRUE(BitBlt(to, 0, 0, kWidth, kHeight, from, 0, 0, static_cast<DWORD>(rop) << 16));
      for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
          const DWORD s = sourceValue(x, y), d = targetValue(x, y);
          DWORD expected = 0;
          for (int bit = 0; bit < 32; ++bit) {
            if (((depth.colourMask >> bit) & 1) == 0) continue;
            const int sb = (s >> bit) & 1, db = (d >> bit) & 1;
            if ((rop >> ((sb << 1) | db)) & 1) expected |= 1u << bit;
          }
          const bool inside = x >= 1 && y < 2;
          const DWORD mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
          ASSERT_EQ(get(targetBits, x, y), inside ? expected : d & mask)
              << "rop 0x" << std::hex << rop << " pixel " << std::dec << x << "," << y;
        }
    }
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    EXPECT_TRUE(DeleteObject(source));
    EXPECT_TRUE(DeleteObject(target));
  }
}

TEST_F(GdiDrawingTest, DibsOfEveryDepthAndRowOrderGiveTheirPixels) {
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
  // 2 × 2 pictures: the first row in memory is the bottom one for bottom-up DIBs.
  struct Row {
    const char* name;
    WORD bits;
    std::vector<COLORREF> table;
    std::vector<BYTE> data;  // two rows, each padded to 4 bytes
    COLORREF firstRowLeft, firstRowRight, secondRowLeft, secondRowRight;
  };
  const Row rows[] = {
      {"1 bit", 1, {red, blue}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, red, blue, blue, red},
      {"4 bits", 4, {red, green, blue, white}, {0x01, 0, 0, 0, 0x23, 0, 0, 0}, red, green, blue, white},
      {"8 bits", 8, {red, green, blue, white}, {3, 2, 0, 0, 1, 0, 0, 0}, white, blue, green, red},
      {"24 bits", 24, {}, {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0}, red, blue, white, white},
      // The fourth byte of each pixel carries no colour.
      {"32 bits", 32, {}, {0, 0, 255, 7, 255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 1}, red, blue, green, white},
  };
  for (const Row& row : rows) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (topDown ? " top-down" : " bottom-up"));
      const std::vector<BYTE>& data = row.data;
      std::vector<BYTE> info = test_Info(2, topDown ? -2 : 2, row.bits, row.table);
      void* bits = nullptr;
      HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(section, nullptr);
      std::memcpy(bits, data.data(), data.size());
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, section);
      // Memory row 0 is the picture's bottom row unless the DIB is top-down.
      const int firstRowY = topDown ? 0 : 1, secondRowY = topDown ? 1 : 0;
      EXPECT_EQ(GetPixel(dc, 0, firstRowY), row.firstRowLeft);
      EXPECT_EQ(GetPixel(dc, 1, firstRowY), row.firstRowRight);
      EXPECT_EQ(GetPixel(dc, 0, secondRowY), row.secondRowLeft);
      EXPECT_EQ(GetPixel(dc, 1, secondRowY), row.secondRowRight);
      // The same bits through the one reader into a device bitmap.
      HDC screen = GetDC(nullptr);
      HBITMAP device = CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(info.data()), CBM_INIT, data.data(),
                                      reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
      ReleaseDC(nullptr, screen);
      ASSERT_NE(device, nullptr);
      HDC other = CreateCompatibleDC(nullptr);
      HGDIOBJ held = SelectObject(other, device);
      EXPECT_EQ(GetPixel(other, 0, firstRowY), row.firstRowLeft);
      SelectObject(other, held);
      // And back out as a 32-bit top-down DIB: blue, green, red and a 0.
      std::vector<BYTE> back = test_Info(2, -2, 32, {});
      BYTE pixels[16] = {};
      ASSERT_EQ(GetDIBits(other, device, 0, 2, pixels, reinterpret_cast<BITMAPINFO*>(back.data()), DIB_RGB_COLORS), 2);
      const COLORREF expected[4] = {row.firstRowLeft, row.firstRowRight, row.secondRowLeft, row.secondRowRight};
      for (int i = 0; i < 4; ++i) {
        const int at = 4 * ((i / 2 == 0 ? firstRowY : secondRowY) * 2 + i % 2);
        EXPECT_EQ(RGB(pixels[at + 2], pixels[at + 1], pixels[at]), expected[i]) << i;
        EXPECT_EQ(pixels[at + 3], 0) << i;
      }
      DeleteDC(other);
      DeleteObject(device);
      SelectObject(dc, old);
      DeleteDC(dc);
      EXPECT_TRUE(DeleteObject(section));
    }
  }
}

TEST_F(GdiDrawingTest, GetDIBitsIntoEightBitsTakesTheNearestFixedEntry) {
  Canvas canvas(3, 1);
  canvas.Put(0, 0, RGB(255, 255, 255));
  canvas.Put(1, 0, RGB(0, 0, 0));
  canvas.Put(2, 0, RGB(250, 5, 55));
  SelectObject(canvas.dc, canvas.old);
  std::vector<BYTE> info = test_Info(3, 1, 8, {});
  info.resize(sizeof(BITMAPINFOHEADER) + 1024);
  BYTE bits[4] = {};
  ASSERT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[0], 215);  // white
  EXPECT_EQ(bits[1], 0);    // black
  EXPECT_EQ(bits[2], 36 * 5 + 0 * 6 + 1);  // levels (255, 0, 51)
  EXPECT_EQ(plat_GdiFixedColour(bits[2]), RGB(255, 0, 51));
  const auto* table = reinterpret_cast<const RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(table[215].rgbRed, 255);
  EXPECT_EQ(table[216].rgbRed, 6);  // the first grey
  canvas.old = SelectObject(canvas.dc, canvas.bitmap);
}

TEST_F(GdiDrawingTest, PaletteIndexFollowsTheSelectedPalette) {
  Canvas canvas(2, 1);
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  logical->palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  logical->palPalEntry[1] = PALETTEENTRY{40, 50, 60, PC_NOCOLLAPSE};
  logical->palPalEntry[2] = PALETTEENTRY{200, 100, 0, 0};
  HPALETTE first = CreatePalette(logical);
  logical->palPalEntry[1] = PALETTEENTRY{9, 8, 7, 0};
  HPALETTE second = CreatePalette(logical);
  ASSERT_TRUE(first && second);
  HPALETTE old = SelectPalette(canvas.dc, first, FALSE);
  canvas.Put(0, 0, PALETTEINDEX(1));
  EXPECT_EQ(canvas.At(0, 0), RGB(40, 50, 60));
  SelectPalette(canvas.dc, second, FALSE);
  canvas.Put(1, 0, PALETTEINDEX(1));
  EXPECT_EQ(canvas.At(1, 0), RGB(9, 8, 7));
  EXPECT_EQ(GetNearestPaletteIndex(first, RGB(199, 99, 1)), 2u);
  EXPECT_EQ(GetNearestPaletteIndex(second, RGB(10, 8, 7)), 1u);
  EXPECT_EQ(GetNearestColor(canvas.dc, PALETTEINDEX(2)), RGB(200, 100, 0));
  PALETTEENTRY entry{};
  EXPECT_EQ(GetPaletteEntries(first, 1, 1, &entry), 1u);
  EXPECT_EQ(entry.peFlags, PC_NOCOLLAPSE);
  SelectPalette(canvas.dc, old, FALSE);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
}

TEST_F(GdiDrawingTest, DrawTextCalcRectFollowsTheMetricAtTheResolution) {
  LONG previousCell = 0, previousWidth = 0;
  for (UINT dpi : {96u, 120u}) {
    SCOPED_TRACE(dpi);
    ASSERT_TRUE(plat_SetDisplay(dpi, 32, 0, 0));
    Canvas canvas(200, 100);
    const LONG h = (8 * static_cast<LONG>(dpi) + 36) / 72;  // 8 points: 11 or 13 pixels
    HFONT font = CreateFontW(-h, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, h) << "the characters are the 8 points asked";
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GT(metrics.tmAscent, 3 * metrics.tmDescent);
    const LONG cell = metrics.tmHeight;
    SIZE hello{}, whole{};
    GetTextExtentPoint32W(canvas.dc, u"Hello", 5, &hello);
    GetTextExtentPoint32W(canvas.dc, u"Hello world", 11, &whole);
    EXPECT_EQ(whole.cy, cell);
    RECT rect{5, 5, 5 + hello.cx + 2, 5};
    EXPECT_EQ(DrawTextW(canvas.dc, u"Hello world", -1, &rect, DT_CALCRECT | DT_SINGLELINE), cell);
    EXPECT_EQ(rect, (RECT{5, 5, 5 + whole.cx, 5 + cell}));
    // Broken at the space into two lines; the rectangle is the wider line's.
    SIZE world{};
    GetTextExtentPoint32W(canvas.dc, u"world", 5, &world);
    rect = RECT{5, 5, 5 + std::max(hello.cx, world.cx) + 2, 5};
    EXPECT_EQ(DrawTextW(canvas.dc, u"Hello world", -1, &rect, DT_CALCRECT | DT_WORDBREAK), 2 * cell);
    EXPECT_EQ(rect, (RECT{5, 5, 5 + std::max(hello.cx, world.cx), 5 + 2 * cell}));
    // The East Asian character is wider than the Latin one.
    SIZE a{}, wide{};
    EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, u"a", 1, &a));
    EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, u"a\u3042", 2, &wide));
    EXPECT_GT(wide.cx - a.cx, a.cx);
    EXPECT_GT(cell, previousCell);
    EXPECT_GT(whole.cx, previousWidth);
    previousCell = cell;
    previousWidth = whole.cx;
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
}

TEST_F(GdiDrawingTest, TextDrawsInItsColourAndIsListed) {
  Canvas canvas(60, 30);
  const RECT all{0, 0, 60, 30};
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, RGB(0, 0, 200));
  SetBkMode(canvas.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(canvas.dc, 2, 3, u"H", 1));
  int inked = 0;
  for (int y = 3; y < 19; ++y)
    for (int x = 2; x < 10; ++x)
      if (canvas.At(x, y) == RGB(0, 0, 200)) ++inked;
  EXPECT_GT(inked, 10);
  EXPECT_EQ(canvas.At(30, 20), RGB(255, 255, 255));
  ASSERT_GE(plat_DrawCount(canvas.dc), 2u);
  PlatDrawItem item{};
  ASSERT_TRUE(plat_DrawGet(canvas.dc, plat_DrawCount(canvas.dc) - 1, &item));
  EXPECT_EQ(item.kind, static_cast<DWORD>(PLAT_DRAW_TEXT));
  EXPECT_EQ(std::u16string(item.text), u"H");
  EXPECT_EQ(std::u16string(item.face), u"Arial");
  EXPECT_EQ(item.height, 16);
  EXPECT_EQ(item.weight, FW_BOLD);
  SIZE extent{};
  GetTextExtentPoint32W(canvas.dc, u"H", 1, &extent);
  EXPECT_GT(extent.cx, 16 / 2) << "a bold capital is wider than half the cell";
  EXPECT_EQ(item.rect, (RECT{2, 3, 2 + extent.cx, 3 + 16}));
  // A font with an escapement of 90 degrees writes upward from its point.
  HFONT up = CreateFontW(16, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(canvas.dc, up);
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TextOutW(canvas.dc, 20, 28, u"HH", 2);
  int above = 0, below = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (canvas.At(x, y) == RGB(0, 0, 200)) (y < 28 ? above : below)++;
  EXPECT_GT(above, 10);
  EXPECT_EQ(below, 0);
  SelectObject(canvas.dc, old);
  DeleteObject(font);
  DeleteObject(up);
}

TEST_F(GdiDrawingTest, ARightToLeftContextMirrorsABlit) {
  MessageRecorder recorder;
  HWND window = CreateWindowExW(WS_EX_LAYOUTRTL, MessageRecorder::ClassName(), nullptr, WS_VISIBLE, 0, 0, 10, 4,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  plat_Pump();
  Canvas picture(2, 1);
  picture.Put(0, 0, RGB(255, 0, 0));
  picture.Put(1, 0, RGB(0, 0, 255));
  HDC dc = GetDC(window);
  EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, picture.dc, 0, 0, SRCCOPY));
  PlatSurfaceInfo surface{};
  ASSERT_TRUE(plat_WindowSurface(window, &surface));
  auto at = [&](int x) {
    const BYTE* p = surface.bits + static_cast<size_t>(x) * 4;
    return RGB(p[2], p[1], p[0]);
  };
  // Logical x 0 is the right-most pixel, and the picture is mirrored.
  EXPECT_EQ(at(9), RGB(255, 0, 0));
  EXPECT_EQ(at(8), RGB(0, 0, 255));
  // Unless the blit keeps the bitmap's orientation.
  ASSERT_TRUE(BitBlt(dc, 4, 0, 2, 1, picture.dc, 0, 0, SRCCOPY | NOMIRRORBITMAP));
  EXPECT_EQ(at(4), RGB(255, 0, 0));
  EXPECT_EQ(at(5), RGB(0, 0, 255));
  ReleaseDC(window, dc);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(GdiDrawingTest, ObjectsStateAndClipping) {
  Canvas canvas(10, 10);
  struct Row {
    const char* name;
    HGDIOBJ object;
    DWORD type;
    int size;
  };
  HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  HFONT font = CreateFontW(12, 5, 0, 0, FW_NORMAL, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Courier New");
  HRGN region = CreateRectRgn(2, 2, 6, 6);
  const Row rows[] = {
      {"pen", pen, OBJ_PEN, static_cast<int>(sizeof(LOGPEN))},
      {"brush", hatch, OBJ_BRUSH, static_cast<int>(sizeof(LOGBRUSH))},
      {"font", font, OBJ_FONT, static_cast<int>(sizeof(LOGFONTW))},
      {"stock font", GetStockObject(DEFAULT_GUI_FONT), OBJ_FONT, static_cast<int>(sizeof(LOGFONTW))},
      {"bitmap", canvas.bitmap, OBJ_BITMAP, static_cast<int>(sizeof(BITMAP))},
      {"region", region, OBJ_REGION, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetObjectType(row.object), row.type);
    EXPECT_EQ(GetObjectW(row.object, 0, nullptr), row.size);
  }
  LOGFONTW logical{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logical), &logical);
  EXPECT_EQ(std::u16string(logical.lfFaceName), u"MS Shell Dlg");
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_REGION), 1u);
  // A selected object is not deleted; a stock one stays.
  HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(canvas.dc, oldPen);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  // SaveDC and RestoreDC bring colours, modes and the clip back.
  SetTextColor(canvas.dc, RGB(1, 1, 1));
  const int level = SaveDC(canvas.dc);
  EXPECT_EQ(level, 1);
  SetTextColor(canvas.dc, RGB(2, 2, 2));
  SetBkMode(canvas.dc, TRANSPARENT);
  EXPECT_EQ(SelectClipRgn(canvas.dc, region), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{2, 2, 6, 6}));
  const RECT all{0, 0, 10, 10};
  FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(1, 1), CLR_INVALID);  // outside the clip
  EXPECT_TRUE(RestoreDC(canvas.dc, -1));
  EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
  EXPECT_NE(canvas.At(1, 1), CLR_INVALID);
  EXPECT_FALSE(RestoreDC(canvas.dc, 1));
  // Origins move logical coordinates; ROP2 combines the pen.
  SetViewportOrgEx(canvas.dc, 5, 5, nullptr);
  canvas.Put(0, 0, RGB(7, 7, 7));
  SetViewportOrgEx(canvas.dc, 0, 0, nullptr);
  EXPECT_EQ(canvas.At(5, 5), RGB(7, 7, 7));
  SetROP2(canvas.dc, R2_NOT);
  MoveToEx(canvas.dc, 0, 9, nullptr);
  LineTo(canvas.dc, 3, 9);
  EXPECT_EQ(canvas.At(1, 9), static_cast<COLORREF>(~RGB(0, 0, 0) & 0xFFFFFF));
  EXPECT_EQ(canvas.At(3, 9), RGB(0, 0, 0));  // the end point is left out
  SetROP2(canvas.dc, R2_COPYPEN);
  EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(font),
                         static_cast<HGDIOBJ>(region)})
    EXPECT_TRUE(DeleteObject(object));
}

TEST_F(GdiDrawingTest, AHalftoneReductionAveragesWhatEachPixelCoversAndNearestDropsThinLines) {
  // Grays 0, 90, 180, 255 in four columns reduced to three: each target
  // pixel covers four thirds of a source pixel.
  Canvas source(4, 1);
  const int grays[4] = {0, 90, 180, 255};
  for (int x = 0; x < 4; ++x) source.Put(x, 0, RGB(grays[x], grays[x], grays[x]));
  auto share = [&](int t) {
    // Worked out apart, in thirds of a source pixel: the overlap of
    // [4t, 4t + 4) with each source pixel [3k, 3k + 3), the sum over the
    // four thirds the target covers rounded to the nearest level.
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
      const int from = std::max(4 * t, 3 * k);
      const int to = std::min(4 * t + 4, 3 * k + 3);
      if (to > from) sum += grays[k] * (to - from);
    }
    const int level = (sum + 2) / 4;
    return RGB(level, level, level);
  };
  struct Case {
    const char* what;
    int mode;
    bool mirrored;
  };
  for (const Case& c : {Case{"halftone", HALFTONE, false}, Case{"halftone mirrored", HALFTONE, true}}) {
    SCOPED_TRACE(c.what);
    Canvas target(3, 1);
    SetStretchBltMode(target.dc, c.mode);
    ASSERT_TRUE(c.mirrored ? StretchBlt(target.dc, 3, 0, -3, 1, source.dc, 0, 0, 4, 1, SRCCOPY)
                           : StretchBlt(target.dc, 0, 0, 3, 1, source.dc, 0, 0, 4, 1, SRCCOPY));
    for (int t = 0; t < 3; ++t) EXPECT_EQ(target.At(c.mirrored ? 2 - t : t, 0), share(t)) << t;
  }
  EXPECT_EQ(share(0), RGB(23, 23, 23));
  EXPECT_EQ(share(1), RGB(135, 135, 135));

  // A black line one pixel wide on white, reduced to a third: the halftone
  // keeps it as a gray column a third dark, the nearest pixel drops it.
  Canvas lined(9, 6);
  const RECT all{0, 0, 9, 6};
  FillRect(lined.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int y = 0; y < 6; ++y) lined.Put(4, y, RGB(0, 0, 0));
  for (int mode : {HALFTONE, COLORONCOLOR}) {
    SCOPED_TRACE(mode);
    Canvas small(3, 2);
    SetStretchBltMode(small.dc, mode);
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 3, 2, lined.dc, 0, 0, 9, 6, SRCCOPY));
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(small.At(0, y), RGB(255, 255, 255));
      EXPECT_EQ(small.At(1, y), mode == HALFTONE ? RGB(170, 170, 170) : RGB(255, 255, 255));
      EXPECT_EQ(small.At(2, y), RGB(255, 255, 255));
    }
  }
  // An enlargement in the halftone mode repeats pixels as before.
  Canvas large(8, 1);
  SetStretchBltMode(large.dc, HALFTONE);
  ASSERT_TRUE(StretchBlt(large.dc, 0, 0, 8, 1, source.dc, 0, 0, 4, 1, SRCCOPY));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(large.At(x, 0), RGB(grays[x / 2], grays[x / 2], grays[x / 2])) << x;
}

}  // namespace

namespace {

// A 32 x 32 icon: white with a black frame one pixel wide, its lower right
// quadrant transparent.
HICON local_FramedIcon() {
  constexpr int kSide = 32;
  std::vector<BYTE> mask(static_cast<size_t>(kSide) * 4, 0);
  std::vector<BYTE> colour(static_cast<size_t>(kSide) * kSide * 4, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool frame = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
      const BYTE level = frame ? 0 : 255;
      BYTE* at = &colour[(static_cast<size_t>(y) * kSide + x) * 4];
      at[0] = at[1] = at[2] = level;
      if (x >= 16 && y >= 16) mask[static_cast<size_t>(y) * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  return CreateIcon(nullptr, kSide, kSide, 1, 32, mask.data(), colour.data());
}

// A reduction in both directions at uneven scales, of pixels that differ in
// every channel, with the source reaching past its bitmap (black there) and
// the target clipped to a band: each drawn pixel is the area-weighted
// average worked out here, and nothing outside the clip changes.
TEST_F(GdiDrawingTest, AHalftoneReductionInBothDirectionsWeighsEachCoveredArea) {
  constexpr int kSourceW = 7, kSourceH = 5, kBitmapW = 6;  // column 6 lies off the bitmap
  constexpr int kTargetW = 3, kTargetH = 2;
  Canvas source(kBitmapW, kSourceH);
  auto colour = [](int x, int y) {
    if (x >= kBitmapW) return COLORREF{0};
    return RGB((x * 37 + y * 11) % 256, (x * 13 + y * 71 + 5) % 256, (255 - x * 29 - y * 17) & 0xFF);
  };
  for (int y = 0; y < kSourceH; ++y)
    for (int x = 0; x < kBitmapW; ++x) source.Put(x, y, colour(x, y));
  // Target cell t covers [t * total, (t + 1) * total) of the source scaled
  // by count; source cell k covers [k * count, (k + 1) * count).
  auto overlap = [](int t, int k, int count, int total) {
    const int from = std::max(t * total, k * count), to = std::min((t + 1) * total, (k + 1) * count);
    return to > from ? to - from : 0;
  };
  auto expected = [&](int tx, int ty) {
    long long sum[3] = {0, 0, 0}, weight = 0;
    for (int v = 0; v < kSourceH; ++v)
      for (int u = 0; u < kSourceW; ++u) {
        const long long w = 1LL * overlap(tx, u, kTargetW, kSourceW) * overlap(ty, v, kTargetH, kSourceH);
        const COLORREF c = colour(u, v);
        sum[0] += GetRValue(c) * w;
        sum[1] += GetGValue(c) * w;
        sum[2] += GetBValue(c) * w;
        weight += w;
      }
    return RGB((sum[0] + weight / 2) / weight, (sum[1] + weight / 2) / weight, (sum[2] + weight / 2) / weight);
  };
  constexpr COLORREF kUnder = RGB(1, 2, 3);
  for (bool clipped : {false, true}) {
    SCOPED_TRACE(clipped ? "clipped to the middle column" : "whole");
    Canvas target(kTargetW + 2, kTargetH + 2);
    for (int y = 0; y < kTargetH + 2; ++y)
      for (int x = 0; x < kTargetW + 2; ++x) target.Put(x, y, kUnder);
    HRGN band = CreateRectRgn(2, 0, 3, kTargetH + 2);
    if (clipped) SelectClipRgn(target.dc, band);
    DeleteObject(band);
    SetStretchBltMode(target.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(target.dc, 1, 1, kTargetW, kTargetH, source.dc, 0, 0, kSourceW, kSourceH, SRCCOPY));
    SelectClipRgn(target.dc, nullptr);  // pixels outside a clip read as invalid
    for (int y = 0; y < kTargetH + 2; ++y)
      for (int x = 0; x < kTargetW + 2; ++x) {
        const bool inside = x >= 1 && x <= kTargetW && y >= 1 && y <= kTargetH && (!clipped || x == 2);
        EXPECT_EQ(target.At(x, y), inside ? expected(x - 1, y - 1) : kUnder) << x << "," << y;
      }
  }
}

}  // namespace

// An icon drawn smaller than it is: each pixel the average of what it
// covers, so the frame's one-pixel lines stay as lines a quarter white
// (24 of the 32 units of a target pixel on the black line, 8 on white),
// the transparent quadrant shows the background, and the inside stays
// white. Drawn at its own size it is copied pixel for pixel.
TEST_F(GdiDrawingTest, AnIconDrawnSmallerAveragesWhatEachPixelCovers) {
  HICON icon = local_FramedIcon();
  ASSERT_NE(icon, nullptr);
  const COLORREF green = RGB(0, 255, 0);
  const COLORREF line = RGB(64, 64, 64);  // (24 * 0 + 8 * 255 + 16) / 32
  const COLORREF white = RGB(255, 255, 255);
  Canvas small(24, 24);
  HBRUSH back = CreateSolidBrush(green);
  const RECT all{0, 0, 24, 24};
  FillRect(small.dc, &all, back);
  ASSERT_TRUE(DrawIconEx(small.dc, 0, 0, icon, 24, 24, 0, nullptr, DI_NORMAL));
  struct Case {
    int x, y;
    COLORREF expected;
  };
  const Case cases[] = {
      {0, 6, line},   {23, 6, line},  {6, 0, line},   {6, 23, line},   // the four sides
      {6, 6, white},  {12, 4, white}, {4, 12, white},                 // inside
      {20, 20, green}, {11, 20, white},                               // the transparent quadrant, and beside it
  };
  for (const Case& c : cases) EXPECT_EQ(small.At(c.x, c.y), c.expected) << c.x << "," << c.y;

  Canvas same(32, 32);
  const RECT whole{0, 0, 32, 32};
  FillRect(same.dc, &whole, back);
  ASSERT_TRUE(DrawIcon(same.dc, 0, 0, icon));
  EXPECT_EQ(same.At(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(same.At(1, 5), white);
  EXPECT_EQ(same.At(31, 5), RGB(0, 0, 0));
  EXPECT_EQ(same.At(20, 20), green);
  DeleteObject(back);
  DestroyIcon(icon);
}

// Fills and copies on DIB sections of every whole-byte depth (and the
// packed ones, which keep the pixel path): the bytes after FillRect, PatBlt
// and BitBlt are compared with bytes worked out here pixel by pixel, for
// rectangles inside, across the edge of and wholly outside the bitmap, and
// for copies within one bitmap whose source and target overlap.
#include <cstring>
#include <string>
#include <vector>

#include "machine-fixture.h"

namespace {

class RasterRows : public MachineTest {};

constexpr LONG kWidth = 13;
constexpr LONG kHeight = 9;

struct Depth {
  WORD bits;
  size_t stride;  // bytes a row, padded to 4
};

// A top-down DIB section of the depth (a grey ramp palette for the packed
// and 8-bit ones), its bits filled with a known pattern.
HBITMAP local_Section(const Depth& depth, BYTE** bits) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = kWidth;
  header->biHeight = -kHeight;
  header->biPlanes = 1;
  header->biBitCount = depth.bits;
  header->biCompression = BI_RGB;
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  const unsigned colours = depth.bits <= 8 ? 1u << depth.bits : 0;
  header->biClrUsed = colours;
  for (unsigned i = 0; i < colours; ++i) {
    const BYTE grey = static_cast<BYTE>(colours > 1 ? i * 255 / (colours - 1) : 0);
    table[i] = RGBQUAD{grey, grey, grey, 0};
  }
  void* raw = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &raw,
                                     nullptr, 0);
  *bits = static_cast<BYTE*>(raw);
  if (section && raw) {
    for (size_t i = 0; i < depth.stride * kHeight; ++i) (*bits)[i] = static_cast<BYTE>(i * 37 + 11);
  }
  return section;
}

// The bytes a pixel write of colour leaves, for the direct-colour depths.
std::vector<BYTE> local_Encoded(WORD bits, COLORREF colour) {
  const BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  switch (bits) {
    case 16: {
      const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      return {static_cast<BYTE>(v & 0xFF), static_cast<BYTE>(v >> 8)};
    }
    case 24: return {b, g, r};
    default: return {b, g, r, 0};
  }
}

// The picture after one operation, worked out pixel by pixel.
struct Model {
  Depth depth;
  std::vector<BYTE> bytes;
  size_t pixelBytes() const { return depth.bits / 8; }
  BYTE* at(LONG x, LONG y) { return bytes.data() + static_cast<size_t>(y) * depth.stride + static_cast<size_t>(x) * pixelBytes(); }
  void fill(RECT r, const std::vector<BYTE>& pixel) {
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < std::min(r.right, kWidth); ++x)
        std::memcpy(at(x, y), pixel.data(), pixel.size());
  }
  // A copy as reading each source pixel's colour and writing it again.
  void copy(RECT target, POINT from) {
    const std::vector<BYTE> before = bytes;
    for (LONG y = std::max<LONG>(target.top, 0); y < std::min(target.bottom, kHeight); ++y)
      for (LONG x = std::max<LONG>(target.left, 0); x < std::min(target.right, kWidth); ++x) {
        const BYTE* source = before.data() + static_cast<size_t>(from.y + y - target.top) * depth.stride +
                             static_cast<size_t>(from.x + x - target.left) * pixelBytes();
        BYTE* out = at(x, y);
        std::memcpy(out, source, pixelBytes());
        if (depth.bits == 32) out[3] = 0;
        if (depth.bits == 16) out[1] &= 0x7F;
      }
  }
};

}  // namespace

TEST_F(RasterRows, FillsAndCopiesGiveThePixelBytes) {
  const Depth kDepths[] = {{16, 28}, {24, 40}, {32, 52}};
  const RECT kRects[] = {{2, 1, 9, 6}, {-3, -2, 4, 3}, {10, 6, 20, 15}, {0, 0, kWidth, kHeight}, {20, 20, 30, 30}};
  const COLORREF kColour = RGB(0xC8, 0x64, 0x1E);
  for (const Depth& depth : kDepths) {
    for (const RECT& rect : kRects) {
      SCOPED_TRACE(std::to_string(depth.bits) + " bits, rect " + std::to_string(rect.left) + "," +
                   std::to_string(rect.top) + " - " + std::to_string(rect.right) + "," + std::to_string(rect.bottom));
      struct Step {
        const char* what;
        int kind;  // 0 FillRect, 1 PatBlt PATCOPY, 2 PatBlt WHITENESS, 3 BitBlt from (1, 2), 4 BitBlt from (0, 0)
      };
      const Step kSteps[] = {{"FillRect", 0}, {"PatBlt PATCOPY", 1}, {"PatBlt WHITENESS", 2},
                             {"BitBlt overlapping", 3}, {"BitBlt from the corner", 4}};
      for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        BYTE* bits = nullptr;
        HBITMAP section = local_Section(depth, &bits);
        ASSERT_NE(section, nullptr);
        ASSERT_NE(bits, nullptr);
        Model model{depth, std::vector<BYTE>(bits, bits + depth.stride * kHeight)};
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        HBRUSH brush = CreateSolidBrush(kColour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        switch (step.kind) {
          case 0:
            ASSERT_TRUE(FillRect(dc, &rect, brush));
            model.fill(rect, local_Encoded(depth.bits, kColour));
            break;
          case 1:
            ASSERT_TRUE(PatBlt(dc, rect.left, rect.top, w, h, PATCOPY));
            model.fill(rect, local_Encoded(depth.bits, kColour));
            break;
          case 2:
            ASSERT_TRUE(PatBlt(dc, rect.left, rect.top, w, h, WHITENESS));
            model.fill(rect, local_Encoded(depth.bits, RGB(255, 255, 255)));
            break;
          default: {
            // Only sources wholly on the bitmap.
            const POINT from = step.kind == 3 ? POINT{1, 2} : POINT{0, 0};
            const RECT target{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                              std::min<LONG>(rect.right, kWidth - from.x), std::min<LONG>(rect.bottom, kHeight - from.y)};
            if (target.left >= target.right || target.top >= target.bottom) break;
            ASSERT_TRUE(BitBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                               dc, from.x, from.y, SRCCOPY));
            model.copy(target, from);
            break;
          }
        }
        EXPECT_EQ(std::vector<BYTE>(bits, bits + depth.stride * kHeight), model.bytes);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
      }
    }
  }
}

TEST_F(RasterRows, PackedDepthsAndPatternsStillFillPixelByPixel) {
  // 1 and 4 bits a pixel, and a hatched brush on 32 bits, against GetPixel.
  const Depth kDepths[] = {{1, 4}, {4, 8}, {8, 16}, {32, 52}};
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(std::to_string(depth.bits) + " bits");
    BYTE* bits = nullptr;
    HBITMAP section = local_Section(depth, &bits);
    ASSERT_NE(section, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    HBRUSH brush = depth.bits == 32 ? CreateHatchBrush(HS_CROSS, RGB(255, 255, 255)) : CreateSolidBrush(RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const RECT rect{3, 2, 11, 7};
    std::vector<COLORREF> before;
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) before.push_back(GetPixel(dc, x, y));
    ASSERT_TRUE(FillRect(dc, &rect, brush));
    int changed = 0;
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) {
        const COLORREF now = GetPixel(dc, x, y);
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        if (!inside) {
          EXPECT_EQ(now, before[static_cast<size_t>(y * kWidth + x)]) << x << "," << y;
        } else if (depth.bits != 32) {
          EXPECT_EQ(now, RGB(255, 255, 255)) << x << "," << y;
        }
        changed += now != before[static_cast<size_t>(y * kWidth + x)] ? 1 : 0;
      }
    if (depth.bits == 32) {
      // A cross hatch draws some pixels of the rectangle and leaves others.
      EXPECT_GT(changed, 0);
      EXPECT_LT(changed, (rect.right - rect.left) * (rect.bottom - rect.top));
    }
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
  }
}

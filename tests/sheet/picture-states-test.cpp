// The picture check: the page-layout preview of states a person must tell
// apart, composed from the real resource module's bitmaps as the preview's
// rules place them, has different pixels; a portrait poster's sheet is
// taller than wide and a landscape one wider than tall, and the pages of a
// portrait document on one sheet are drawn upright; the colour-mode
// picture of each mode shows its colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pvgen-pieces.h"
#include "pvc-previews.h"
#include "pvl-preview.h"
#include "sheet-fixture.h"

namespace {

constexpr int kWidth = 225;   // the preview picture
constexpr int kHeight = 138;

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top row first, 0x00RRGGBB
};

// A packed DIB of the module read by hand (24 bits, or 8 bits with its
// colour table), bottom-up rows as stored.
bool local_Load(HMODULE module, DWORD id, Bitmap* out) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
  const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
  if (!bytes) return false;
  BITMAPINFOHEADER header{};
  memcpy(&header, bytes, sizeof header);
  if (header.biBitCount != 24 && header.biBitCount != 8) return false;
  const DWORD colours = header.biBitCount == 8 ? (header.biClrUsed ? header.biClrUsed : 256) : 0;
  const BYTE* table = bytes + header.biSize;
  const BYTE* bits = table + colours * 4;
  const int stride = ((header.biWidth * header.biBitCount + 31) / 32) * 4;
  out->width = header.biWidth;
  out->height = header.biHeight;
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
  for (int y = 0; y < out->height; ++y) {
    const BYTE* row = bits + static_cast<size_t>(out->height - 1 - y) * stride;
    for (int x = 0; x < out->width; ++x) {
      const BYTE* p = header.biBitCount == 24 ? row + x * 3 : table + row[x] * 4;
      out->pixels[static_cast<size_t>(y) * out->width + x] = p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  return true;
}

struct State {
  const char* name;
  SHORT family;
  SHORT poster;       // 296
  SHORT orientation;  // 7
  SHORT colourMode;   // 270
  SHORT pages = 1;    // 295
  SHORT order = 0;    // 264
};

class PictureStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bank_ = LoadLibraryW(u"texbank.rsb");
    ASSERT_NE(bank_, nullptr);
  }
  void TearDown() override {
    if (bank_) FreeLibrary(bank_);
  }
  // The state's rows; the picture composed from their bitmaps (magenta lets
  // what lies below show); the poster sheet's bitmap.
  void compose(const State& state, std::vector<uint32_t>* picture, Bitmap* sheet) {
    PreviewSettings s = pvl_DefaultSettings();
    s.family = state.family;
    s.posterSize = state.poster;
    s.orientation = state.orientation;
    s.colourMode = state.colourMode;
    s.pagesPerSheet = state.pages;
    s.pageOrder = state.order;
    // The sheet turns for two, eight and thirty-two pages.
    const bool turned = (state.pages == 2 || state.pages == 8 || state.pages == 32) == (state.orientation == 1);
    s.turn = turned ? 2 : 1;
    PreviewRows rows{};
    ASSERT_EQ(pvl_CollectRows(&s, FALSE, 0, &rows), 0) << state.name;
    picture->assign(static_cast<size_t>(kWidth) * kHeight, 0xC0C0C0);
    for (LONG i = 0; i < rows.count; ++i) {
      Bitmap b;
      ASSERT_TRUE(local_Load(bank_, rows.rows[i].bitmap, &b)) << state.name << " " << rows.rows[i].bitmap;
      if ((rows.rows[i].bitmap >= kPvgFirstPoster && rows.rows[i].bitmap < kPvgFirstOverlap) ||
          pvg_IsPages(rows.rows[i].bitmap))
        *sheet = b;
      for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
          const int px = rows.rows[i].x + x;
          const int py = rows.rows[i].y + y;
          const uint32_t v = b.pixels[static_cast<size_t>(y) * b.width + x];
          if (v != kPvgMagenta && px < kWidth && py < kHeight) (*picture)[static_cast<size_t>(py) * kWidth + px] = v;
        }
      }
    }
  }

  HMODULE bank_ = nullptr;
};

}  // namespace

TEST_F(PictureStatesTest, PostersOfEachSizeOrientationAndColourLookDifferent) {
  const State states[] = {
      {"poster 2 x 2 portrait", 1, 514, 1, 2},   {"poster 3 x 3 portrait", 1, 771, 1, 2},
      {"poster 4 x 4 portrait", 1, 1028, 1, 2},  {"poster 2 x 2 landscape", 1, 514, 2, 2},
      {"poster 3 x 3 landscape", 1, 771, 2, 2},  {"poster 4 x 4 landscape", 1, 1028, 2, 2},
      {"poster 2 x 2 portrait, gray", 1, 514, 1, 1},
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    std::vector<uint32_t> picture;
    Bitmap sheet;
    compose(state, &picture, &sheet);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(sheet.pixels.empty()) << "no poster sheet among the rows";
    if (state.orientation == 1) {
      EXPECT_GT(sheet.height, sheet.width);
    } else {
      EXPECT_GT(sheet.width, sheet.height);
    }
    pictures.push_back(picture);
  }
  // Every two states differ somewhere.
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_NE(pictures[a], pictures[b]) << states[a].name << " and " << states[b].name;
    }
  }
}

TEST_F(PictureStatesTest, PagesPerSheetByTheirNumberOrderAndOrientation) {
  const State states[] = {
      {"1 page portrait", 0, 0, 1, 1, 1, 0},          {"1 page landscape", 0, 0, 2, 1, 1, 0},
      {"2 pages portrait", 0, 0, 1, 1, 2, 1},         {"2 pages back to front", 0, 0, 1, 1, 2, 2},
      {"4 pages across", 0, 0, 1, 1, 4, 3},           {"4 pages down", 0, 0, 1, 1, 4, 4},
      {"4 pages from the right", 0, 0, 1, 1, 4, 5},   {"8 pages across", 0, 0, 1, 1, 8, 3},
      {"16 pages across", 0, 0, 1, 1, 16, 3},         {"16 pages down from the right", 0, 0, 1, 1, 16, 6},
      {"32 pages", 0, 0, 1, 1, 32, 3},                {"4 pages landscape", 0, 0, 2, 1, 4, 3},
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    std::vector<uint32_t> picture;
    Bitmap sheet;
    compose(state, &picture, &sheet);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(sheet.pixels.empty()) << "no sheet of pages among the rows";
    // One, four and sixteen pages keep the document's orientation on the
    // sheet; two, eight and thirty-two turn it.
    const bool keeps = state.pages == 1 || state.pages == 4 || state.pages == 16;
    if ((state.orientation == 1) == keeps) {
      EXPECT_GT(sheet.height, sheet.width);
    } else {
      EXPECT_GT(sheet.width, sheet.height);
    }
    pictures.push_back(picture);
  }
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_NE(pictures[a], pictures[b]) << states[a].name << " and " << states[b].name;
    }
  }
}

TEST_F(PictureStatesTest, ColourModesShowTheirColours) {
  struct Mode {
    const char* name;
    LONG mode, value271, value390, value293;  // 270, 271, 390, 293
    int kind;                                 // 0 colours, 1 grays, 2 half gray and half colour
  };
  const Mode modes[] = {
      {"gray 1", 1, 1, 0, 1, 1},          {"gray 769", 1, 769, 0, 1, 1},     {"colour", 0, 1, 0, 1, 0},
      {"colour quality 3", 0, 1, 0, 3, 0}, {"colour 1, screen 4", 0, 1, 4, 2, 0},
      {"second colour", 2, 1, 0, 1, 2},  {"second colour 8, screen 4", 2, 8, 4, 2, 2},
  };
  auto gray = [](uint32_t v) { return (v >> 16 & 0xFF) == (v >> 8 & 0xFF) && (v >> 8 & 0xFF) == (v & 0xFF); };
  std::vector<std::vector<uint32_t>> pictures;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    const UINT id = pvc_ColourModeBitmap(m.mode, m.value271, m.value390, m.value293);
    ASSERT_NE(id, 0u);
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b)) << id;
    // The picture is as large as the colour page's picture control.
    EXPECT_EQ(b.width, kPvgColourModeWidth);
    EXPECT_EQ(b.height, kPvgColourModeHeight);
    // The middle row: its left and right quarters.
    const int y = b.height / 2;
    bool leftGray = true;
    bool rightGray = true;
    for (int x = 2; x < b.width - 2; ++x) {
      const uint32_t v = b.pixels[static_cast<size_t>(y) * b.width + x];
      if (x < b.width / 4) leftGray = leftGray && gray(v);
      if (x > 3 * b.width / 4) rightGray = rightGray && gray(v);
    }
    EXPECT_EQ(leftGray, m.kind != 0);
    EXPECT_EQ(rightGray, m.kind == 1);
    pictures.push_back(b.pixels);
  }
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_NE(pictures[a], pictures[b]) << modes[a].name << " and " << modes[b].name;
    }
  }
}

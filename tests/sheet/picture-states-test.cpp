// The picture check: the page-layout preview of states a person must tell
// apart, composed from the real resource module's bitmaps as the preview's
// rules place them, has different pixels; a portrait poster's sheet is
// taller than wide and a landscape one wider than tall, and the pages of a
// portrait document on one sheet are drawn upright; the colour-mode
// picture of each mode shows its colours; every staple, punch and two-sided
// position and every state icon looks different, the icons with colours
// and masks of their own; and the pictures fit the controls of the real
// templates that show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/session.h"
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
  SHORT bound = 0;    // 437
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
    s.value437 = state.bound;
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
      {"2 pages landscape", 0, 0, 2, 1, 2, 1},        {"2 pages landscape back to front", 0, 0, 2, 1, 2, 2},
      {"32 pages down from the right", 0, 0, 1, 1, 32, 6},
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

// The colour mark of a colour job lies on the first page (across then
// down: the top left one of the sheet's grid, more pages along the sheet's
// long side), at the page's top or, bound on the other edge (437 3), at its
// foot; a gray job shows none.
TEST_F(PictureStatesTest, TheColourMarkLiesOnTheFirstPage) {
  const uint32_t hues[] = {0xE03030, 0x30B040, 0x3050E0};
  for (SHORT pages : {1, 2, 4, 8, 16, 32}) {
    for (SHORT orientation : {1, 2}) {
      for (SHORT colourMode : {0, 1}) {
        for (SHORT bound : {0, 3}) {
          const SHORT across = pages == 2 ? 1 : 3;
          const State state{"pages", 0, 0, orientation, colourMode, pages, across, bound};
          SCOPED_TRACE(std::to_string(pages) + " pages, orientation " + std::to_string(orientation) +
                       ", colour mode " + std::to_string(colourMode) + ", 437 " + std::to_string(bound));
          std::vector<uint32_t> picture;
          Bitmap sheet;
          compose(state, &picture, &sheet);
          if (HasFatalFailure()) return;
          ASSERT_FALSE(sheet.pixels.empty());
          // The mark: the pixels of its strip's three colours.
          int left = kWidth, top = kHeight, right = -1, bottom = -1;
          for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
              const uint32_t v = picture[static_cast<size_t>(y) * kWidth + x];
              if (std::find(std::begin(hues), std::end(hues), v) == std::end(hues)) continue;
              left = std::min(left, x);
              right = std::max(right, x);
              top = std::min(top, y);
              bottom = std::max(bottom, y);
            }
          }
          if (colourMode == 1) {
            EXPECT_EQ(right, -1) << "a gray job shows no colour mark";
            continue;
          }
          ASSERT_GE(right, 0) << "no colour mark";
          // The grid and the first page's share of the sheet of pages.
          int shortSide = 1;
          int longSide = pages;
          while (longSide > 2 * shortSide) {
            longSide /= 2;
            shortSide *= 2;
          }
          const bool upright = sheet.height > sheet.width;
          const int columns = upright ? shortSide : longSide;
          const int rows = upright ? longSide : shortSide;
          const int px = upright ? 104 : 96;  // the pages' place on the sheet
          const int py = upright ? 24 : 36;
          const int cellWidth = sheet.width / columns;
          const int cellHeight = sheet.height / rows;
          EXPECT_GT(left, px);
          EXPECT_LT(right, px + cellWidth);
          if (bound == 0) {
            EXPECT_GT(top, py);
            EXPECT_LT(bottom, py + cellHeight / 2) << "at the first page's top";
          } else {
            EXPECT_GE(top, py + cellHeight / 2) << "at the first page's foot";
            EXPECT_LT(bottom, py + cellHeight);
          }
        }
      }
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

namespace {

// Every two pictures of a table differ somewhere.
template <typename Name>
void local_ExpectAllDiffer(const std::vector<std::vector<uint32_t>>& pictures, Name name) {
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_NE(pictures[a], pictures[b]) << name(a) << " and " << name(b);
    }
  }
}

// The preview of the settings composed from the module's bitmaps; every
// row's bitmap lies inside the preview's picture and draws something.
void local_ComposeInside(HMODULE bank, const PreviewSettings& s, std::vector<uint32_t>* picture) {
  PreviewRows rows{};
  ASSERT_EQ(pvl_CollectRows(&s, FALSE, 0, &rows), 0);
  picture->assign(static_cast<size_t>(kWidth) * kHeight, 0xC0C0C0);
  for (LONG i = 0; i < rows.count; ++i) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank, rows.rows[i].bitmap, &b)) << rows.rows[i].bitmap;
    EXPECT_LE(rows.rows[i].x + b.width, kWidth) << rows.rows[i].bitmap;
    EXPECT_LE(rows.rows[i].y + b.height, kHeight) << rows.rows[i].bitmap;
    bool drawn = false;
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        const uint32_t v = b.pixels[static_cast<size_t>(y) * b.width + x];
        const int px = rows.rows[i].x + x;
        const int py = rows.rows[i].y + y;
        if (v == kPvgMagenta || px >= kWidth || py >= kHeight) continue;
        (*picture)[static_cast<size_t>(py) * kWidth + px] = v;
        drawn = true;
      }
    }
    EXPECT_TRUE(drawn) << "bitmap " << rows.rows[i].bitmap << " is all transparent";
  }
}

}  // namespace

TEST_F(PictureStatesTest, StaplesPunchHolesAndTwoSidedMarksByWhereTheyAre) {
  struct Finish {
    const char* name;
    SHORT orientation;
    SHORT staple = 0;  // 320
    SHORT punch = 0;   // 341
    SHORT duplex = 1;  // 16
  };
  // Staples 9 and 10 and punch 5 share their marks with 2, 1 and 1 and add
  // the icon of their own; every position on an upright and a turned sheet.
  const Finish finishes[] = {
      {"staple 1, upright", 1, 1},        {"staple 1, turned", 2, 1},        {"staple 2, upright", 1, 2},
      {"staple 2, turned", 2, 2},         {"staple 3, upright", 1, 3},       {"staple 3, turned", 2, 3},
      {"staple 4, upright", 1, 4},        {"staple 4, turned", 2, 4},        {"staple 5, upright", 1, 5},
      {"staple 5, turned", 2, 5},         {"staple 6, upright", 1, 6},       {"staple 6, turned", 2, 6},
      {"staple 7, upright", 1, 7},        {"staple 7, turned", 2, 7},        {"staple 8, upright", 1, 8},
      {"staple 8, turned", 2, 8},         {"staple 11, upright", 1, 11},     {"staple 11, turned", 2, 11},
      {"punch 1, upright", 1, 0, 1},      {"punch 1, turned", 2, 0, 1},      {"punch 2, upright", 1, 0, 2},
      {"punch 2, turned", 2, 0, 2},       {"punch 3, upright", 1, 0, 3},     {"punch 3, turned", 2, 0, 3},
      {"punch 4, upright", 1, 0, 4},      {"punch 4, turned", 2, 0, 4},      {"long edge, upright", 1, 0, 0, 2},
      {"long edge, turned", 2, 0, 0, 2},  {"short edge, upright", 1, 0, 0, 3}, {"short edge, turned", 2, 0, 0, 3},
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const Finish& f : finishes) {
    SCOPED_TRACE(f.name);
    PreviewSettings s = pvl_DefaultSettings();
    s.orientation = f.orientation;
    s.turn = f.orientation == 1 ? 1 : 2;
    s.staple = f.staple;
    s.punch = f.punch;
    s.duplex = f.duplex;
    std::vector<uint32_t> picture;
    local_ComposeInside(bank_, s, &picture);
    if (HasFatalFailure()) return;
    pictures.push_back(picture);
  }
  local_ExpectAllDiffer(pictures, [&](size_t i) { return finishes[i].name; });
}

TEST_F(PictureStatesTest, BookletsByOrientationAndBinding) {
  struct Booklet {
    const char* name;
    SHORT orientation;
    SHORT binding;  // 322
    SHORT colourMode;
  };
  const Booklet booklets[] = {
      {"upright, left to right", 1, 0, 0}, {"upright, right to left", 1, 1, 0}, {"turned, left to right", 2, 0, 0},
      {"turned, right to left", 2, 1, 0},  {"upright, gray", 1, 0, 1},
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const Booklet& b : booklets) {
    SCOPED_TRACE(b.name);
    PreviewSettings s = pvl_DefaultSettings();
    s.family = 2;
    s.orientation = b.orientation;
    s.value322 = b.binding;
    s.value446 = 1;
    s.colourMode = b.colourMode;
    std::vector<uint32_t> picture;
    local_ComposeInside(bank_, s, &picture);
    if (HasFatalFailure()) return;
    pictures.push_back(picture);
  }
  local_ExpectAllDiffer(pictures, [&](size_t i) { return booklets[i].name; });
  // The cover mark shows in every orientation and binding, not hidden
  // under the booklet: a booklet with a cover differs from the same
  // without one.
  for (const Booklet& b : booklets) {
    SCOPED_TRACE(b.name);
    PreviewSettings s = pvl_DefaultSettings();
    s.family = 2;
    s.orientation = b.orientation;
    s.value322 = b.binding;
    s.colourMode = b.colourMode;
    std::vector<uint32_t> without;
    s.value446 = 0;
    local_ComposeInside(bank_, s, &without);
    std::vector<uint32_t> with;
    s.value446 = 1;
    local_ComposeInside(bank_, s, &with);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(with != without) << "the cover does not show";
  }
  // The open booklet of a portrait document is taller than each of its
  // pages is wide, of a landscape one wider than tall.
  for (DWORD id : {7537u, 7538u}) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b));
    EXPECT_GT(b.height, b.width / 2) << id;
  }
  for (DWORD id : {7539u, 7540u}) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b));
    EXPECT_GT(b.width / 2, b.height) << id;
  }
}

TEST_F(PictureStatesTest, TheMarksOfOnePositionLookTheSameOnEitherSheetAndDifferFromTheOthers) {
  // The staple bitmaps by position (upright and turned form), the punch
  // bitmaps by hole count and shape: each position its own drawing.
  std::vector<std::vector<uint32_t>> staples;
  for (DWORD id = 7503; id <= 7516; id += 2) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b)) << id;
    staples.push_back(b.pixels);
  }
  local_ExpectAllDiffer(staples, [](size_t i) { return 7503 + 2 * i; });
  std::vector<std::vector<uint32_t>> punches;
  for (DWORD id = 7517; id <= 7528; id += 2) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b)) << id;
    punches.push_back(b.pixels);
  }
  local_ExpectAllDiffer(punches, [](size_t i) { return 7517 + 2 * i; });
  // The icons of the preview's column: orientation and feed, collating,
  // separator sheets, stamps, the finisher and the bins, each state its own.
  std::vector<std::vector<uint32_t>> icons;
  for (DWORD id = 7706; id <= 7749; ++id) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b)) << id;
    EXPECT_LE(b.width, 32) << id << ": wider than its tooltip cell";
    EXPECT_LE(b.height, 32) << id << ": taller than its tooltip cell";
    icons.push_back(b.pixels);
  }
  local_ExpectAllDiffer(icons, [](size_t i) { return 7706 + i; });
}

namespace {

// An icon drawn over a ground of one colour, as 32 x 32 pixels.
std::vector<uint32_t> local_DrawIcon(HICON icon, COLORREF ground) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kPvgIconSide, kPvgIconSide);
  HGDIOBJ before = SelectObject(dc, bitmap);
  RECT all{0, 0, kPvgIconSide, kPvgIconSide};
  HBRUSH brush = CreateSolidBrush(ground);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kPvgIconSide; ++y) {
    for (int x = 0; x < kPvgIconSide; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      pixels.push_back(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
  }
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

TEST_F(PictureStatesTest, StateIconsOfEveryStateDifferWithRealColoursAndMasks) {
  struct IconState {
    const char* name;
    LONG control;
    LONG first;   // 267 key or 1291
    LONG second;  // 437 or 322
  };
  const IconState states[] = {
      {"1199 plain", 1199, 0, 0},           {"1199 thick", 1199, 1, 0},          {"1199 film", 1199, 2, 0},
      {"1199 envelope", 1199, 4, 0},        {"1199 labels", 1199, 5, 0},         {"1199 plain fed", 1199, 0, 2},
      {"1199 thick fed", 1199, 1, 2},       {"1199 film fed", 1199, 2, 3},       {"1199 envelope fed", 1199, 4, 2},
      {"1199 labels fed", 1199, 5, 3},      {"1205 plain", 1205, 0, 0},          {"1205 thick", 1205, 1, 0},
      {"1205 film", 1205, 2, 0},            {"1205 envelope", 1205, 4, 0},       {"1205 labels", 1205, 5, 0},
      {"1205 plain fed", 1205, 0, 1},       {"1205 thick fed", 1205, 1, 3},      {"1205 film fed", 1205, 2, 1},
      {"1205 envelope fed", 1205, 4, 1},    {"1205 labels fed", 1205, 5, 1},     {"front, printed, right", 1508, 1, 1},
      {"front, printed, left", 1508, 1, 0}, {"front, blank, right", 1508, 0, 1}, {"front, blank, left", 1508, 0, 0},
      {"back, printed, right", 1531, 1, 1}, {"back, printed, left", 1531, 1, 0}, {"back, blank, right", 1531, 0, 1},
      {"back, blank, left", 1531, 0, 0},
  };
  // The paper-size sheet's own icons: the margin edges (left, top, right,
  // bottom) on an upright and a turned sheet, and the paper positions
  // (centre, the four corners) on both, without and with the feed arrow.
  const UINT edgesAndPositions[] = {876, 900, 882, 881, 884, 883, 880, 879, 893,  1003, 891, 892, 875, 1001,
                                    897, 898, 896, 1004, 894, 895, 890, 1002, 888, 889, 887, 1005, 885, 886};
  // The page-order combo's icons of the two orders of two pages (values 1
  // and 2, by the document's orientation) and the four orders of four
  // pages (values 3-6), the numbers the order rules give: each shows its
  // own order.
  const std::pair<const char*, UINT> pageOrders[] = {
      {"Front to back, portrait", 2369}, {"Back to front, portrait", 2368}, {"Front to back, landscape", 2371},
      {"Back to front, landscape", 2370}, {"Right, down", 2375}, {"Down, right", 2374},
      {"Left, down", 2373}, {"Down, left", 2372}};
  std::vector<std::pair<std::string, UINT>> icons;
  for (const IconState& state : states) {
    const UINT number = pv_StateIconNumber(state.control, state.first, state.second);
    ASSERT_NE(number, 0u) << state.name;
    icons.push_back({state.name, number});
  }
  for (UINT number : edgesAndPositions) icons.push_back({"icon " + std::to_string(number), number});
  for (const auto& [name, number] : pageOrders) icons.push_back({name, number});
  std::vector<std::vector<uint32_t>> pictures;
  for (const auto& [name, number] : icons) {
    SCOPED_TRACE(name);
    HICON icon = LoadIconW(bank_, MAKEINTRESOURCEW(number));
    ASSERT_NE(icon, nullptr) << number;
    const std::vector<uint32_t> onWhite = local_DrawIcon(icon, RGB(255, 255, 255));
    const std::vector<uint32_t> onBlack = local_DrawIcon(icon, RGB(0, 0, 0));
    // The mask lets the ground show around the drawing and covers it; the
    // drawing has colours of its own (not a black or one-colour square).
    int clear = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < onWhite.size(); ++i) {
      if (onWhite[i] != onBlack[i]) {
        ++clear;
      } else {
        colours.insert(onWhite[i]);
      }
    }
    // Their controls are 20 x 20 units, 30 pixels wide: the last two
    // columns stay clear.
    for (int y = 0; y < kPvgIconSide; ++y) {
      for (int x = 30; x < kPvgIconSide; ++x) {
        const size_t i = static_cast<size_t>(y) * kPvgIconSide + x;
        EXPECT_NE(onWhite[i], onBlack[i]) << number << ": drawn at (" << x << ", " << y << ")";
      }
    }
    EXPECT_GT(clear, 0) << number << ": no transparent pixel";
    EXPECT_LT(clear, kPvgIconSide * kPvgIconSide * 3 / 4) << number << ": a drawing smaller than a quarter";
    EXPECT_GE(colours.size(), 3u) << number;
    colours.erase(0);
    EXPECT_FALSE(colours.empty()) << number << ": black only";
    pictures.push_back(onWhite);
    DestroyIcon(icon);
  }
  local_ExpectAllDiffer(pictures, [&](size_t i) { return icons[i].first; });
}

TEST_F(PictureStatesTest, OptionIconsOfThePaperPageShowTheirSheetOnTheRowsGround) {
  // The icons of the paper page's picture combos by the numbers their rules
  // give, and the shape of the sheet each draws: the pages of two, eight
  // and thirty-two on a sheet turn it, as the layout preview does.
  struct OptionIcon {
    const char* combo;
    const char* name;
    UINT number;
    bool wide;  // the sheet wider than tall
  };
  const OptionIcon options[] = {
      {"2-Sided", "Off, portrait", 2354, false},          {"2-Sided", "Long Edge, portrait", 2355, false},
      {"2-Sided", "Short Edge, portrait", 2356, false},   {"2-Sided", "Off, landscape", 2405, true},
      {"2-Sided", "Long Edge, landscape", 2406, true},    {"2-Sided", "Short Edge, landscape", 2407, true},
      {"Pages per Sheet", "1, portrait", 2357, false},    {"Pages per Sheet", "2, portrait", 2358, true},
      {"Pages per Sheet", "2, landscape", 2359, false},   {"Pages per Sheet", "4, portrait", 2360, false},
      {"Pages per Sheet", "4, landscape", 2361, true},    {"Pages per Sheet", "8, portrait", 2362, true},
      {"Pages per Sheet", "8, landscape", 2363, false},   {"Pages per Sheet", "16, portrait", 2364, false},
      {"Pages per Sheet", "16, landscape", 2365, true},   {"Pages per Sheet", "32, portrait", 2366, true},
      {"Pages per Sheet", "32, landscape", 2367, false},  {"Page Order", "Front to back, portrait", 2369, true},
      {"Page Order", "Back to front, portrait", 2368, true}, {"Page Order", "Front to back, landscape", 2371, false},
      {"Page Order", "Back to front, landscape", 2370, false}, {"Page Order", "Right, down", 2375, false},
      {"Page Order", "Down, right", 2374, false},         {"Page Order", "Left, down", 2373, false},
      {"Page Order", "Down, left", 2372, false},          {"Colour Mode", "Auto Colour", 2376, false},
      {"Colour Mode", "Gray", 2377, false},               {"Colour Mode", "Colour", 2378, false},
      {"Poster", "2 x 2 Sheets", 2379, false},            {"Poster", "3 x 3 Sheets", 2380, false},
      {"Poster", "4 x 4 Sheets", 2381, false},
  };
  std::vector<std::vector<uint32_t>> pictures;
  for (const OptionIcon& option : options) {
    SCOPED_TRACE(std::string(option.combo) + ": " + option.name);
    HICON icon = LoadIconW(bank_, MAKEINTRESOURCEW(option.number));
    ASSERT_NE(icon, nullptr) << option.number;
    const std::vector<uint32_t> onWhite = local_DrawIcon(icon, RGB(255, 255, 255));
    const std::vector<uint32_t> onBlack = local_DrawIcon(icon, RGB(0, 0, 0));
    DestroyIcon(icon);
    // The row's ground shows round the sheet: the drawn pixels' extent.
    int left = kPvgIconSide, right = -1, top = kPvgIconSide, bottom = -1;
    for (int y = 0; y < kPvgIconSide; ++y) {
      for (int x = 0; x < kPvgIconSide; ++x) {
        const size_t i = static_cast<size_t>(y) * kPvgIconSide + x;
        if (onWhite[i] != onBlack[i]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << option.number << ": nothing drawn";
    EXPECT_TRUE(left > 0 && top > 0 && bottom < kPvgIconSide - 1) << option.number << ": no ground round the sheet";
    EXPECT_LT(right, 30) << option.number << ": drawn where the 30-pixel control cuts it";
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    if (option.wide) {
      EXPECT_GT(width, height) << option.number;
    } else {
      EXPECT_GT(height, width) << option.number;
    }
    pictures.push_back(onWhite);
  }
  // The icons of one combo differ from each other.
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      if (std::string(options[a].combo) != options[b].combo) continue;
      EXPECT_NE(pictures[a], pictures[b]) << options[a].name << " and " << options[b].name;
    }
  }
}

namespace {

struct NoDialogProc {
  static INT_PTR CALLBACK proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
};

// The client size of a control of a template of the module, in pixels.
bool local_ControlSize(HMODULE bank, DWORD templateId, LONG controlId, LONG* width, LONG* height) {
  // Pages are child windows: a frame of their own holds them.
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamW(bank, MAKEINTRESOURCEW(templateId), frame, NoDialogProc::proc, 0);
  if (!dialog) {
    if (frame) DestroyWindow(frame);
    return false;
  }
  RECT client{};
  HWND control = GetDlgItem(dialog, controlId);
  const bool ok = control && GetClientRect(control, &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  DestroyWindow(dialog);
  DestroyWindow(frame);
  return ok;
}

// The style of a control of a template of the module, as created.
DWORD local_ControlStyle(HMODULE bank, DWORD templateId, LONG controlId) {
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateDialogParamW(bank, MAKEINTRESOURCEW(templateId), frame, NoDialogProc::proc, 0);
  HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
  const DWORD style = control ? static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) : 0;
  if (dialog) DestroyWindow(dialog);
  if (frame) DestroyWindow(frame);
  return style;
}

// The width and height of a stored picture without its file header.
void local_DibSize(const std::vector<BYTE>& dib, LONG* width, LONG* height) {
  LONG w = 0;
  LONG h = 0;
  if (dib.size() >= 12) {
    memcpy(&w, dib.data() + 4, 4);
    memcpy(&h, dib.data() + 8, 4);
  }
  *width = w;
  *height = h < 0 ? -h : h;
}

class PictureFitTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    bank_ = LoadLibraryW(u"texbank.rsb");
    ASSERT_NE(bank_, nullptr);
  }
  void TearDown() override {
    if (bank_) FreeLibrary(bank_);
    SheetTest::TearDown();
  }
  HMODULE bank_ = nullptr;
};

}  // namespace

TEST_F(PictureFitTest, EveryPictureFitsTheControlsThatShowIt) {
  // The sample's printer layers: the right and bottom edge of all of them
  // at their places.
  LONG layersRight = 0;
  LONG layersBottom = 0;
  for (DWORD index = 1;; ++index) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_FULL, &session_->main, &session_->linked, 9, index, &record) != DDD_OK) break;
    SHORT x = 0;
    SHORT y = 0;
    std::vector<BYTE> dib;
    if (record->file == DDD_FILE_MAIN) {
      EXPECT_EQ(ddd_GetLayerPicture(&session_->main, &session_->linked, record, &x, &y, &dib), DDD_OK) << index;
      LONG w = 0;
      LONG h = 0;
      local_DibSize(dib, &w, &h);
      EXPECT_GT(w * h, 0) << "layer " << index << " has no picture";
      layersRight = std::max<LONG>(layersRight, x + w);
      layersBottom = std::max<LONG>(layersBottom, y + h);
    }
    ddd_FreeRecord(&record, 9);
  }
  ASSERT_GT(layersRight, 0);
  std::vector<BYTE> base;
  ASSERT_EQ(ddd_GetBasePicture(&session_->main, &session_->linked, &base, nullptr, nullptr), DDD_OK);
  LONG baseWidth = 0;
  LONG baseHeight = 0;
  local_DibSize(base, &baseWidth, &baseHeight);
  auto bitmapSize = [this](DWORD id, LONG* w, LONG* h) {
    Bitmap b;
    ASSERT_TRUE(local_Load(bank_, id, &b)) << id;
    *w = b.width;
    *h = b.height;
  };
  LONG w5135 = 0, h5135 = 0, w5136 = 0, h5136 = 0, w5137 = 0, h5137 = 0, wColour = 0, hColour = 0;
  bitmapSize(5135, &w5135, &h5135);
  bitmapSize(5136, &w5136, &h5136);
  bitmapSize(5137, &w5137, &h5137);
  bitmapSize(pvc_ColourModeBitmap(0, 1, 0, 1), &wColour, &hColour);
  LONG wSample = 0, hSample = 0;
  bitmapSize(kPvgColourBitmap, &wSample, &hSample);
  // The layout preview: its pieces at their offsets, the right and bottom
  // edge of all of them.
  LONG previewRight = 0;
  LONG previewBottom = 0;
  for (int slice = 0; slice < PVL_SLICES; ++slice) {
    LONG count = 0;
    const PreviewLayerRow* rows = pvl_GetSlice(slice, &count);
    for (LONG i = 0; rows && i < count; ++i) {
      if (!rows[i].bitmap) continue;
      Bitmap piece;
      ASSERT_TRUE(local_Load(bank_, rows[i].bitmap, &piece)) << "preview piece " << rows[i].bitmap;
      previewRight = std::max<LONG>(previewRight, rows[i].x + piece.width);
      previewBottom = std::max<LONG>(previewBottom, rows[i].y + piece.height);
    }
  }
  ASSERT_GT(previewRight, 0);
  // The canvas the preview is composed at is that extent.
  EXPECT_EQ(previewRight, PV_LAYOUT_CANVAS_WIDTH);
  EXPECT_EQ(previewBottom, PV_LAYOUT_CANVAS_HEIGHT);
  // The paper page has no room for it: its preview scales the canvas to
  // the control (SS_REALSIZECONTROL), a control of the canvas's
  // proportions and at least half its size, so the reduction stays legible.
  {
    LONG width = 0;
    LONG height = 0;
    ASSERT_TRUE(local_ControlSize(bank_, 520, 1186, &width, &height));
    EXPECT_TRUE(local_ControlStyle(bank_, 520, 1186) & SS_REALSIZECONTROL);
    const RECT fit = pv_FitCanvas(RECT{0, 0, width, height}, previewRight, previewBottom);
    EXPECT_LE(width - (fit.right - fit.left), 2) << width << " x " << height;
    EXPECT_LE(height - (fit.bottom - fit.top), 2) << width << " x " << height;
    EXPECT_GE(2 * width, previewRight);
    EXPECT_GE(2 * height, previewBottom);
    EXPECT_LT(width, previewRight);
  }
  struct Fit {
    const char* what;
    DWORD templateId;
    LONG control;
    LONG width;
    LONG height;
  };
  const Fit fits[] = {
      {"the paper page's printer", 520, 1187, layersRight, layersBottom},
      {"the paper-source page's printer", 521, 1187, layersRight, layersBottom},
      {"the paper-source page's layout preview", 521, 1186, previewRight, previewBottom},
      {"the device page's printer", 503, 1310, layersRight, layersBottom},
      {"the About dialog's printer", 510, 1217, baseWidth, baseHeight},
      {"the paper size picture", 520, 1105, w5135, h5135},
      {"the output size picture", 520, 1761, w5136, h5136},
      {"the orientation picture", 520, 1762, w5137, h5137},
      {"the colour mode picture", 505, 1285, wColour, hColour},
      {"the colour balance sample", 537, 1282, wSample, hSample},
      {"the colour balance page's sample", 506, 1282, wSample, hSample},
  };
  for (const Fit& fit : fits) {
    LONG width = 0;
    LONG height = 0;
    ASSERT_TRUE(local_ControlSize(bank_, fit.templateId, fit.control, &width, &height))
        << fit.what << ": template " << fit.templateId << " control " << fit.control;
    EXPECT_LE(fit.width, width) << fit.what << " in template " << fit.templateId;
    EXPECT_LE(fit.height, height) << fit.what << " in template " << fit.templateId;
  }
}

TEST_F(PictureStatesTest, TheColourBalanceSampleHoldsAnImageTextAndGraphics) {
  // The balance of each kind recolours its range of the colour table: the
  // photograph 2-97, the text 98-113, the chart 114-127; each covers a part
  // of the sample a person sees change.
  HRSRC found = FindResourceW(bank_, MAKEINTRESOURCEW(kPvgColourBitmap), RT_BITMAP);
  const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(bank_, found))) : nullptr;
  ASSERT_NE(bytes, nullptr);
  BITMAPINFOHEADER header{};
  memcpy(&header, bytes, sizeof header);
  ASSERT_EQ(header.biBitCount, 8);
  const BYTE* pixels = bytes + header.biSize + 256 * 4;
  const int stride = ((header.biWidth * 8 + 31) / 32) * 4;
  int image = 0;
  int text = 0;
  int graphics = 0;
  for (int y = 0; y < header.biHeight; ++y) {
    for (int x = 0; x < header.biWidth; ++x) {
      const BYTE i = pixels[y * stride + x];
      image += i >= 2 && i <= 97;
      text += i >= 98 && i <= 113;
      graphics += i >= 114 && i <= 127;
    }
  }
  const int all = header.biWidth * header.biHeight;
  EXPECT_GT(image, all / 5);
  EXPECT_GT(text, all / 20);
  EXPECT_GT(graphics, all / 20);
}

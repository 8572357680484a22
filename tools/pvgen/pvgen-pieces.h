// The pictures of the resource module's previews: which bitmaps and icons
// exist, their sizes and depths, and the colour each has in the test form.
// Shared by the generator and the tests that read the pictures back.
#pragma once

#include <cstdint>

// Bitmap number ranges (first, last) and icon ranges of the previews.
struct PvgRange {
  uint32_t first;
  uint32_t last;
};
inline constexpr PvgRange kPvgBitmaps[] = {{373, 374}, {895, 948}, {1013, 1015}, {5135, 5137}, {7000, 7749},
                                            // the stamp preview's landscape and portrait pages
                                            {529, 530}};
inline constexpr PvgRange kPvgIcons[] = {{358, 372}, {996, 1000}, {801, 808},
                                          // the paper pages' edge and format icons
                                          {875, 898}, {900, 900}, {1001, 1005},
                                          // feed directions of tray rows; option pictures
                                          {1011, 1012}, {2354, 2424}};

inline constexpr uint32_t kPvgPatternBitmap = 374;
inline constexpr uint32_t kPvgColourBitmap = 373;
inline constexpr int kPvgIconSide = 32;
// The sample model's favourite icons, drawn inside the 15-pixel rows of
// the favourites combo and list.
inline constexpr int kPvgModelIconSide = 13;
// The transparent columns before the sheet of the cover mark 7529: placed
// at (135, 42) under the upright booklet (100 to 159 across), its sheet
// starts 11 right of the booklet (as 7530's ends 15 left of its booklet)
// and ends at the preview's right edge, 191.
inline constexpr int kPvgFrontCoverLead = 36;

// The stamp preview's pages: a white page of the preview's page area two
// pixels in from the picture's top left, its outline around it and a
// shadow below and right; the same in both forms, as the preview places
// the stamp on the page area. Portrait 106 x 151, landscape 151 x 106.
inline constexpr uint32_t kPvgStampLandscape = 529;
inline constexpr uint32_t kPvgStampPortrait = 530;
inline constexpr int kPvgStampInset = 2;
inline constexpr int kPvgStampShadow = 3;
inline constexpr int kPvgStampShort = 106;
inline constexpr int kPvgStampLong = 151;
inline constexpr bool pvg_IsStampPage(uint32_t id) { return id == kPvgStampLandscape || id == kPvgStampPortrait; }

// The poster sheets of the page-layout preview (7553-7576) and their
// overlap marks (7577-7582): a row's index names the orientation, the tile
// grid (2 x 2, 3 x 3 or 4 x 4), and for the sheets the colour and the
// second form; a portrait poster is drawn taller than wide.
inline constexpr uint32_t kPvgFirstPoster = 7553;
inline constexpr uint32_t kPvgFirstOverlap = 7577;
inline constexpr uint32_t kPvgLastOverlap = 7582;
inline constexpr int kPvgPosterShort = 40;
inline constexpr int kPvgPosterLong = 56;
struct PvgPoster {
  bool landscape;
  int tiles;      // tiles along each edge
  bool colour;    // sheets only
  bool second;    // sheets only: the second form of the index
  bool overlap;   // the overlap marks
};
inline constexpr bool pvg_IsPoster(uint32_t id) { return id >= kPvgFirstPoster && id <= kPvgLastOverlap; }
inline constexpr PvgPoster pvg_Poster(uint32_t id) {
  if (id >= kPvgFirstOverlap) {
    const uint32_t i = id - kPvgFirstOverlap;
    return {i / 3 == 1, static_cast<int>(i % 3) + 2, false, false, true};
  }
  const uint32_t i = id - kPvgFirstPoster;
  return {(i / 6) % 2 == 1, static_cast<int>((i / 2) % 3) + 2, i / 12 == 1, i % 2 == 1, false};
}

// The sheets of the page-layout preview: the sheet's outline (7000 upright,
// 7001 turned) and the pages on it (7002-7125), by the index the preview's
// rules give: the pages per sheet, the document's orientation, the page
// order, the rotation and the second form. The pages lie on an upright
// sheet at (104, 24) and on a turned one at (96, 36), nine pixels inside
// the outline, tall enough that the colour mark of the second form, placed
// at (104, 101) and (96, 89), lands on the page's foot.
inline constexpr uint32_t kPvgSheetUpright = 7000;
inline constexpr uint32_t kPvgSheetTurned = 7001;
inline constexpr uint32_t kPvgFirstPages = 7002;
inline constexpr uint32_t kPvgLastPages = 7125;
inline constexpr int kPvgPagesShort = 60;
inline constexpr int kPvgPagesLong = 84;
inline constexpr int kPvgSheetMargin = 9;
struct PvgPages {
  bool upright;  // the sheet taller than wide
  int pages;     // pages per sheet
  int order;     // 0 across then down, 1 down then across, 2 across from the right, 3 down from the right
  bool rotated;
  bool second;
};
inline constexpr bool pvg_IsPages(uint32_t id) { return id >= kPvgFirstPages && id <= kPvgLastPages; }
inline constexpr PvgPages pvg_Pages(uint32_t id) {
  if (id < 7006) {
    const uint32_t i = id - 7002;
    return {i / 2 == 0, 1, 0, false, i % 2 == 1};
  }
  if (id < 7022) {
    const uint32_t i = id - 7006;
    // Two pages: front to back left to right, back to front the other way.
    return {i / 8 == 1, 2, (i / 4) % 2 == 1 ? 2 : 0, (i / 2) % 2 == 1, i % 2 == 1};
  }
  if (id < 7118) {
    const uint32_t i = id - 7022;
    const uint32_t group = i / 32;
    const bool portrait = (i / 16) % 2 == 0;
    constexpr int kPages[] = {4, 8, 16};
    // Eight pages turn the sheet; four and sixteen keep it.
    return {group == 1 ? !portrait : portrait, kPages[group], static_cast<int>((i / 4) % 4), (i / 2) % 2 == 1,
            i % 2 == 1};
  }
  const uint32_t i = id - 7118;
  return {i / 4 == 1, 32, 0, (i / 2) % 2 == 1, i % 2 == 1};
}

// The page order of thirty-two pages (7170-7201), a badge over the bottom
// right of their sheet (7118-7125, which draws the grid alone), so that the
// first page and its colour mark stay in sight: by the index the preview's
// rules give, the document's orientation (the first half on a turned
// sheet), the page order (0-3 as above), the rotation and the second form.
// Each is as large as the pages it lies on, transparent but for the badge.
inline constexpr uint32_t kPvgFirstOrder32 = 7170;
inline constexpr uint32_t kPvgLastOrder32 = 7201;
inline constexpr int kPvgOrderBadgeWidth = 20;
inline constexpr int kPvgOrderBadgeHeight = 14;
inline constexpr bool pvg_IsOrder32(uint32_t id) { return id >= kPvgFirstOrder32 && id <= kPvgLastOrder32; }
inline constexpr int pvg_Order32(uint32_t id) { return static_cast<int>(((id - kPvgFirstOrder32) / 4) % 4); }
inline constexpr bool pvg_Order32Upright(uint32_t id) { return id - kPvgFirstOrder32 >= 16; }

// The grid of a sheet of pages: more pages along the sheet's long side.
inline constexpr void pvg_PagesGrid(int pages, bool upright, int* columns, int* rows) {
  int shortSide = 1;
  int longSide = pages;
  while (longSide > 2 * shortSide) {
    longSide /= 2;
    shortSide *= 2;
  }
  *columns = upright ? shortSide : longSide;
  *rows = upright ? longSide : shortSide;
}

// The colour marks (7126-7169): a strip of the three colours in a corner of
// the first page of the sheet, the top left one (across then down, down
// then across), at its top or, in the second form, at its foot. The marks
// of one page (7126-7129) by orientation and form; the others by pages per
// sheet (2 to 32), orientation, rotation and form. A mark is 12 x 6 and
// lies on the first page's corner: the strip stays inside the page's cell,
// narrower on the cells of thirty-two pages.
inline constexpr uint32_t kPvgFirstColourMark = 7126;
inline constexpr uint32_t kPvgLastColourMark = 7169;
struct PvgColourMark {
  int pages;
  bool upright;  // the sheet the pages lie on
  bool second;   // at the first page's foot
};
inline constexpr bool pvg_IsColourMark(uint32_t id) { return id >= kPvgFirstColourMark && id <= kPvgLastColourMark; }
inline constexpr PvgColourMark pvg_ColourMark(uint32_t id) {
  if (id < 7130) {
    const uint32_t i = id - kPvgFirstColourMark;
    return {1, i / 2 == 0, i % 2 == 1};
  }
  const uint32_t i = id - 7130;
  constexpr int kPages[] = {2, 4, 8, 16, 32};
  const int pages = kPages[i / 8];
  const bool portrait = (i / 4) % 2 == 0;
  // One, four and sixteen pages keep the sheet in the document's
  // orientation; two, eight and thirty-two turn it.
  const bool keeps = pages == 4 || pages == 16;
  return {pages, keeps ? portrait : !portrait, i % 2 == 1};
}

// The colour-mode pictures (895-948, 1013-1015), drawn for the colour
// page's picture control (80 x 40 dialog units, 120 x 65 pixels): grays
// for the gray-scale mode, half gray and half colour for the second colour
// mode, colours for the colour mode.
inline constexpr int kPvgColourModeWidth = 120;
inline constexpr int kPvgColourModeHeight = 56;
inline constexpr bool pvg_IsColourMode(uint32_t id) { return (id >= 895 && id <= 948) || (id >= 1013 && id <= 1015); }
inline constexpr int pvg_ColourModeOf(uint32_t id) {
  if (id >= 901 && id <= 903) return 1;
  constexpr uint32_t kSecond[] = {896, 915, 917, 906, 912, 936, 943, 931, 922, 905, 911, 935,
                                  942, 932, 921, 907, 913, 937, 944, 930, 923};
  for (uint32_t second : kSecond) {
    if (second == id) return 2;
  }
  return 0;
}

// The paper page's three pictures (5135-5137), drawn for their 22 x 22
// unit controls (33 x 35 pixels).
inline constexpr int kPvgPaperPictureSide = 32;

// The size of a bitmap in both forms.
inline constexpr void pvg_Size(uint32_t id, int* width, int* height) {
  if (id == kPvgSheetUpright || id == kPvgSheetTurned) {
    const bool upright = id == kPvgSheetUpright;
    *width = (upright ? kPvgPagesShort : kPvgPagesLong) + 2 * kPvgSheetMargin;
    *height = (upright ? kPvgPagesLong : kPvgPagesShort) + 2 * kPvgSheetMargin;
  } else if (pvg_IsPages(id)) {
    const bool upright = pvg_Pages(id).upright;
    *width = upright ? kPvgPagesShort : kPvgPagesLong;
    *height = upright ? kPvgPagesLong : kPvgPagesShort;
  } else if (pvg_IsColourMode(id)) {
    *width = kPvgColourModeWidth;
    *height = kPvgColourModeHeight;
  } else if (pvg_IsPoster(id)) {
    const bool landscape = pvg_Poster(id).landscape;
    *width = landscape ? kPvgPosterLong : kPvgPosterShort;
    *height = landscape ? kPvgPosterShort : kPvgPosterLong;
  } else if (pvg_IsStampPage(id)) {
    const bool portrait = id == kPvgStampPortrait;
    *width = kPvgStampInset + (portrait ? kPvgStampShort : kPvgStampLong) + kPvgStampShadow;
    *height = kPvgStampInset + (portrait ? kPvgStampLong : kPvgStampShort) + kPvgStampShadow;
  } else if (id == kPvgPatternBitmap) {
    *width = 8;
    *height = 8;
  } else if (id == kPvgColourBitmap) {
    *width = 160;
    *height = 60;
  } else if (id >= 5135 && id <= 5137) {
    *width = kPvgPaperPictureSide;
    *height = kPvgPaperPictureSide;
  } else if (pvg_IsColourMark(id)) {
    *width = 12;
    *height = 6;
  } else if (pvg_IsOrder32(id)) {
    const bool upright = pvg_Order32Upright(id);
    *width = upright ? kPvgPagesShort : kPvgPagesLong;
    *height = upright ? kPvgPagesLong : kPvgPagesShort;
  } else if (id >= 7202 && id <= 7377) {
    // Two-sided marks: two sheets, the back one showing.
    *width = 18;
    *height = 14;
  } else if (id >= 7378 && id <= 7494) {
    // Their colour strips.
    *width = 9;
    *height = 3;
  } else if (id >= 7495 && id <= 7502) {
    // Binding marks.
    *width = 14;
    *height = 14;
  } else if (id >= 7706 && id <= 7749) {
    // The setting icons: one per tooltip cell of the preview's column.
    *width = 30;
    *height = 30;
  } else if (id == 7529) {
    // The cover mark of an upright booklet bound on the left lies where
    // the booklet is drawn over it: a transparent lead puts its sheet
    // beside the booklet's right edge, as the mark of one bound on the
    // right lies beside its left edge.
    *width = kPvgFrontCoverLead + 20;
    *height = 14;
  } else if (id >= 7537 && id <= 7540) {
    // The open booklet: two upright pages, or two turned ones.
    const bool turned = id >= 7539;
    *width = turned ? 88 : 60;
    *height = turned ? 30 : 44;
  } else if (id >= 7541 && id <= 7544) {
    *width = 10;
    *height = 10;
  } else if (id >= 7545 && id <= 7552) {
    *width = 12;
    *height = 8;
  } else if (id >= 7503 && id <= 7516) {
    // Staples: room for two seven long, twelve apart.
    *width = 20;
    *height = 20;
  } else if (id >= 7517 && id <= 7528) {
    // Punch holes: a column of up to four.
    *width = 5;
    *height = 26;
  } else {
    *width = 20;
    *height = 14;
  }
}

// Whether a bitmap is stored with 8 bits and a 256-entry colour table.
inline constexpr bool pvg_IsPaletted(uint32_t id) {
  return id == kPvgColourBitmap || id == 895 || (id >= 7000 && id <= 7749 && id % 50 == 3);
}

// The solid colour of a picture in the test form (0x00RRGGBB), unique per
// number and never magenta.
inline constexpr uint32_t pvg_TestColour(uint32_t id) {
  uint32_t red = (id >> 6) & 0x7F;
  uint32_t green = (id & 0x3F) << 2;
  uint32_t blue = 0x40 + (id % 3) * 0x20;
  return red << 16 | green << 8 | blue;
}

// The transparent colour and the size of the magenta corner of each test
// picture (its top left).
inline constexpr uint32_t kPvgMagenta = 0xFF00FF;
inline constexpr int kPvgCorner = 2;

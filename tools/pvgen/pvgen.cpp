// pvgen: writes the preview bitmaps and icons of the resource module as BMP
// files with the rescomp source that includes them.
//
//   pvgen [--test] [--skip N]... OUTDIR
//   pvgen --model-pictures
//   pvgen --model-icons
//
// The plain form draws what each piece stands for, simply (a sheet with a
// folded corner, pages with lines of text, binding-edge bars, staples,
// punch holes, booklet folds, poster grids, finished sheets, round state
// marks, colour bands, the paper page's paper, output and orientation
// pictures, booklet covers and media sheets) on the transparent magenta; the
// test form fills each with its own solid colour
// (pvg_TestColour) and a magenta corner, so raster checks can tell which
// picture lies where and whether magenta let the background through.
// Bitmap 373 (the colour sample) and 374 (the pattern) are the same in
// both forms. --skip leaves a bitmap out (for tests of a module without it).
// --model-pictures prints the sample model's printer pictures as the
// settings-database records its source holds; --model-icons prints its
// favourite row icons as its icon records.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pvgen-draw.h"
#include "pvgen-model.h"
#include "pvgen-pieces.h"

namespace {

// A picture: rows top first, pixels 0x00RRGGBB, or colour-table indexes
// when a table is given.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> table;  // 256 entries for an 8-bit picture
  int bits = 24;
};

// The file of a picture: 24 bits, 8 bits with its table, or 1 bit (masks,
// pixel 0 or 1).
std::vector<uint8_t> local_Bmp(const Picture& p) {
  uint32_t colours = p.bits == 24 ? 0 : (p.bits == 8 ? 256 : 2);
  uint32_t stride = ((p.width * p.bits + 31) / 32) * 4;
  std::vector<uint8_t> out = pvg_BmpHeaders(p.width, p.height, p.bits, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    pvg_PutColour(out, p.bits == 1 ? (i ? 0xFFFFFF : 0) : p.table[i]);
  }
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      uint32_t v = p.pixels[static_cast<size_t>(y) * p.width + x];
      if (p.bits == 24) {
        row[x * 3] = v & 0xFF;
        row[x * 3 + 1] = (v >> 8) & 0xFF;
        row[x * 3 + 2] = (v >> 16) & 0xFF;
      } else if (p.bits == 8) {
        row[x] = static_cast<uint8_t>(v);
      } else if (v) {
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The colour table of an 8-bit piece: its colours at 0 and 1 (magenta),
// a spread over 2-127 and grays above.
std::vector<uint32_t> local_Table(uint32_t first) {
  std::vector<uint32_t> table(256);
  for (uint32_t i = 0; i < 256; ++i) {
    if (i < 128) {
      table[i] = ((i * 2) & 0xFF) << 16 | ((255 - i * 2) & 0xFF) << 8 | ((i * 7) & 0xFF);
    } else {
      uint32_t g = (i - 128) * 2;
      table[i] = g << 16 | g << 8 | g;
    }
  }
  table[0] = first;
  table[1] = kPvgMagenta;
  return table;
}

// The colour sample the colour-balance preview recolours: a printed page
// with a photograph, lines of text and a chart, each drawn in the range of
// the colour table the balance of its kind adjusts (images 2-97, text
// 98-113, graphics 114-127); black and white at 0 and 1, grays above 127
// for the frame. Drawn for the smaller of the balance pages' picture
// controls (110 x 40 units, 165 x 65 pixels).
Picture local_ColourSample() {
  Picture p;
  pvg_Size(kPvgColourBitmap, &p.width, &p.height);
  p.bits = 8;
  p.table = local_Table(0);
  p.table[1] = 0xFFFFFF;
  auto mix = [](uint32_t a, uint32_t b, int k, int n) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int x = static_cast<int>((a >> shift) & 0xFF);
      const int y = static_cast<int>((b >> shift) & 0xFF);
      out |= static_cast<uint32_t>(x + (y - x) * k / n) << shift;
    }
    return out;
  };
  // The photograph's sky (2-33), hills (34-65) and sunlit ground (66-97).
  for (int k = 0; k < 32; ++k) {
    p.table[2 + k] = mix(0xB8DCFF, 0x2060C0, k, 31);
    p.table[34 + k] = mix(0x90D070, 0x205020, k, 31);
    p.table[66 + k] = mix(0xFFE080, 0xC05020, k, 31);
  }
  // Text: blacks and dark grays.
  for (int k = 0; k < 16; ++k) p.table[98 + k] = mix(0x000000, 0x606060, k, 15);
  // Graphics: the chart's colours.
  const uint32_t chart[] = {0xE03030, 0xF0A020, 0x30A040, 0x3070E0, 0x9040C0, 0x20B0B0, 0xE060A0,
                            0x806040, 0xC0C020, 0x4040A0, 0xA0E040, 0xF06060, 0x6090F0, 0x208060};
  for (int k = 0; k < 14; ++k) p.table[114 + k] = chart[k];
  PvgCanvas c = pvg_Canvas(p.width, p.height, 1);
  pvg_Frame(c, 0, 0, p.width, p.height, 200);
  // The photograph: sky by height, two hills, the sun, the ground.
  const int px = 4, py = 4, pw = 62, ph = p.height - 8;
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      const int hill1 = ph / 2 + static_cast<int>(8.0 * std::sin(x / 9.0));
      const int hill2 = ph * 2 / 3 + static_cast<int>(5.0 * std::cos(x / 6.0));
      uint32_t v = 2 + static_cast<uint32_t>(y * 31 / ph);
      if (y > hill1) v = 34 + static_cast<uint32_t>((y - hill1) * 31 / (ph - hill1 + 1));
      if (y > hill2) v = 66 + static_cast<uint32_t>((y - hill2) * 31 / (ph - hill2 + 1));
      const int sx = x - pw * 3 / 4;
      const int sy = y - ph / 5;
      if (sx * sx + sy * sy <= 25) v = 66;
      pvg_Put(c, px + x, py + y, v);
    }
  }
  pvg_Frame(c, px - 1, py - 1, pw + 2, ph + 2, 0);
  // Lines of text: a heading, then the body.
  const int tx = 72, tw = 44;
  pvg_Fill(c, tx, 6, tw * 2 / 3, 3, 98);
  for (int y = 13, line = 0; y < p.height - 5; y += 4, ++line) {
    const int len = line % 4 == 3 ? tw / 2 : tw;
    pvg_Fill(c, tx, y, len, 2, 100 + static_cast<uint32_t>(line % 12));
  }
  // The chart: a pie in five pieces over a bar per piece.
  const int cx = 140, cy = 20, r = 14;
  const int bounds[] = {0, 100, 170, 230, 300, 360};
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      if (x * x + y * y > r * r) continue;
      double angle = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / 3.14159265358979;
      if (angle < 0) angle += 360.0;
      int piece = 0;
      while (piece < 4 && angle >= bounds[piece + 1]) ++piece;
      pvg_Put(c, cx + x, cy + y, 114 + static_cast<uint32_t>(piece) * 2);
    }
  }
  for (int k = 0; k < 5; ++k) {
    const int h = 4 + k * 3;
    pvg_Fill(c, 124 + k * 7, p.height - 5 - h, 5, h, 114 + static_cast<uint32_t>(k) * 2);
  }
  pvg_Line(c, 122, p.height - 5, 158, p.height - 5, 0);
  p.pixels = c.pixels;
  return p;
}

Picture local_Pattern() {
  Picture p;
  pvg_Size(kPvgPatternBitmap, &p.width, &p.height);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(((x + y) / 2) % 2 ? 0xC0C0C0 : 0xA0A0A0);
  }
  return p;
}

// What a piece of the plain form shows, by its number.
enum PieceKind {
  PIECE_CARD,      // a page frame: a white card with lines of text
  PIECE_PAGES,     // the pages on a sheet, their order as a path
  PIECE_SHEET,     // the sheet outline: a card with a folded corner
  PIECE_SIDES,     // a two-sided mark: a bar along the binding edge
  PIECE_STAPLE,    // a staple on the transparent colour
  PIECE_PUNCH,     // two punch holes on the transparent colour
  PIECE_BOOKLET,   // a folded booklet: a card with a fold in the middle
  PIECE_POSTER,    // a poster: a card cut into a grid
  PIECE_FINISH,    // a finished sheet: a gray card with a dark edge
  PIECE_ICON,      // a state icon: a small round mark
  PIECE_COLOUR,    // a colour-mode sample: a band of colours or grays
  PIECE_CONTROL,   // a control picture of the paper page
};

PieceKind local_KindOf(uint32_t id) {
  if (id == kPvgSheetUpright || id == kPvgSheetTurned) return PIECE_SHEET;
  if (pvg_IsPages(id)) return PIECE_PAGES;
  if (id >= 7202 && id <= 7502) return PIECE_SIDES;
  if (id >= 7503 && id <= 7516) return PIECE_STAPLE;
  if (id >= 7517 && id <= 7528) return PIECE_PUNCH;
  if (id >= 7529 && id <= 7552) return PIECE_BOOKLET;
  if (pvg_IsPoster(id)) return PIECE_POSTER;
  if (id >= 7583 && id <= 7705) return PIECE_FINISH;
  if (id >= 7706 && id <= 7749) return PIECE_ICON;
  if ((id >= 895 && id <= 948) || (id >= 1013 && id <= 1015)) return PIECE_COLOUR;
  if (id >= 5135 && id <= 5137) return PIECE_CONTROL;
  if ((id >= 358 && id <= 372) || (id >= 996 && id <= 1000) || (id >= 801 && id <= 808)) return PIECE_ICON;
  return PIECE_CARD;
}

// The pages on a sheet: a grid with more pages along the sheet's long
// side, each page with its heading bar (at its foot when the pages are
// rotated), the first page tinted and a path through the pages' middles in
// their order; the second form has a double frame.
struct PagesPicture {
  int columns = 1;
  int rows = 1;
  std::vector<int> cellOrder;  // page number (0-based) of each cell, row by row
};

PagesPicture local_PagesLayout(const PvgPages& p) {
  PagesPicture layout;
  int shortSide = 1;
  int longSide = p.pages;
  while (longSide > 2 * shortSide) {
    longSide /= 2;
    shortSide *= 2;
  }
  layout.columns = p.upright ? shortSide : longSide;
  layout.rows = p.upright ? longSide : shortSide;
  layout.cellOrder.assign(static_cast<size_t>(layout.columns * layout.rows), 0);
  const bool down = p.order == 1 || p.order == 3;
  const bool fromRight = p.order >= 2;
  for (int n = 0; n < p.pages; ++n) {
    int column = down ? n / layout.rows : n % layout.columns;
    int row = down ? n % layout.rows : n / layout.columns;
    if (fromRight) column = layout.columns - 1 - column;
    // Two pages back to front one above the other: the first at the foot.
    if (fromRight && layout.columns == 1) row = layout.rows - 1 - row;
    layout.cellOrder[static_cast<size_t>(row * layout.columns + column)] = n;
  }
  return layout;
}

// The pages fill the sheet inside its frame: a cell's edges lie at its
// share of the inside, so cells differ by a pixel at most and no strip is
// left over. Without the order (the sheet of thirty-two pages, whose order
// its badge shows) no page is tinted and no path drawn.
void local_DrawPages(const PvgPages& p, bool ordered, std::vector<uint32_t>& pixels, int width, int height) {
  const PagesPicture layout = local_PagesLayout(p);
  auto put = [&](int x, int y, uint32_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = v;
  };
  std::vector<std::pair<int, int>> middles(static_cast<size_t>(p.pages));
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      const int n = layout.cellOrder[static_cast<size_t>(row * layout.columns + column)];
      const int left = 1 + column * (width - 2) / layout.columns;
      const int top = 1 + row * (height - 2) / layout.rows;
      const int cellWidth = 1 + (column + 1) * (width - 2) / layout.columns - left;
      const int cellHeight = 1 + (row + 1) * (height - 2) / layout.rows - top;
      const int bar = p.rotated ? top + cellHeight - 3 : top + 2;
      for (int y = top; y < top + cellHeight; ++y) {
        for (int x = left; x < left + cellWidth; ++x) {
          const bool frame = x == left || y == top || x == left + cellWidth - 1 || y == top + cellHeight - 1;
          uint32_t v = n == 0 && ordered ? 0xD0E0FF : 0xFFFFFF;
          if (frame) v = 0x808080;
          else if (y == bar && x > left + 1 && x < left + cellWidth - 2) v = 0x404040;
          put(x, y, v);
        }
      }
      middles[static_cast<size_t>(n)] = {left + cellWidth / 2, top + cellHeight / 2};
    }
  }
  // The reading order: straight steps from each page's middle to the next.
  for (size_t n = 0; ordered && n + 1 < middles.size(); ++n) {
    auto [x0, y0] = middles[n];
    auto [x1, y1] = middles[n + 1];
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= steps; ++k) {
      put(x0 + (x1 - x0) * k / std::max(steps, 1), y0 + (y1 - y0) * k / std::max(steps, 1), 0x2050C0);
    }
  }
  if (ordered && !middles.empty()) {
    auto [x, y] = middles[0];
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) put(x + dx, y + dy, 0x2050C0);
  }
  for (int x = 0; x < width; ++x) {
    put(x, 0, 0x000000);
    put(x, height - 1, 0x000000);
  }
  for (int y = 0; y < height; ++y) {
    put(0, y, 0x000000);
    put(width - 1, y, 0x000000);
  }
  if (p.second) {
    for (int x = 1; x < width - 1; ++x) {
      put(x, 1, 0x203080);
      put(x, height - 2, 0x203080);
    }
    for (int y = 1; y < height - 1; ++y) {
      put(1, y, 0x203080);
      put(width - 2, y, 0x203080);
    }
  }
}

// The badge of the order of thirty-two pages, too many to show the order
// through: the reading path through four pages (across then down, down
// then across, and both from the right), from the dot to the arrow head,
// in the bottom right corner of the pages on the transparent colour.
void local_DrawOrderBadge(int order, std::vector<uint32_t>& pixels, int width, int height) {
  PvgCanvas c{width, height, std::vector<uint32_t>(pixels.size(), kPvgMagenta)};
  const int bw = kPvgOrderBadgeWidth;
  const int bh = kPvgOrderBadgeHeight;
  const int bx = width - bw;
  const int by = height - bh;
  pvg_Box(c, bx, by, bw, bh, 0xFFFFFF, 0x203080);
  const int left = bx + bw / 4;
  const int right = bx + bw - 1 - bw / 4;
  const int top = by + bh / 4;
  const int bottom = by + bh - 1 - bh / 4;
  const bool down = order == 1 || order == 3;
  const bool fromRight = order >= 2;
  const int first = fromRight ? right : left;
  const int second = fromRight ? left : right;
  // The four pages' middles in their order.
  const int xs[4] = {first, down ? first : second, down ? second : first, second};
  const int ys[4] = {top, down ? bottom : top, down ? top : bottom, bottom};
  for (int k = 0; k < 3; ++k) pvg_Line(c, xs[k], ys[k], xs[k + 1], ys[k + 1], 0x2050C0);
  pvg_Fill(c, xs[0] - 1, ys[0] - 1, 3, 3, 0x2050C0);
  // The head: two strokes back from the end, against the last step.
  const int dx = xs[3] > xs[2] ? -1 : (xs[3] < xs[2] ? 1 : 0);
  const int dy = ys[3] > ys[2] ? -1 : (ys[3] < ys[2] ? 1 : 0);
  for (int d = 1; d <= 2; ++d) {
    pvg_Put(c, xs[3] + dx * d + (dy ? d : 0), ys[3] + dy * d + (dx ? d : 0), 0x2050C0);
    pvg_Put(c, xs[3] + dx * d - (dy ? d : 0), ys[3] + dy * d - (dx ? d : 0), 0x2050C0);
  }
  pixels = c.pixels;
}

// The pixel of a plain piece at (x, y) of width x height.
uint32_t local_PlainPixel(uint32_t id, int x, int y, int width, int height) {
  const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
  const int cx = width / 2;
  const int cy = height / 2;
  switch (local_KindOf(id)) {
    case PIECE_SHEET: {
      const int fold = height / 3;
      if (x >= width - fold && y < fold) return x - (width - fold) >= y ? kPvgMagenta : 0xC0C0C0;
      return edge || x - (width - fold) == y ? 0x000000 : 0xFFFFFF;
    }
    case PIECE_SIDES:
      if (edge) return 0x204080;
      return (id % 2 ? x < 3 : y < 3) ? 0x4080C0 : 0xE0F0FF;
    case PIECE_STAPLE:
      return y >= cy - 1 && y <= cy && x >= 3 && x < width - 3 ? 0x404040 : kPvgMagenta;
    case PIECE_PUNCH: {
      auto hole = [&](int hx) { return (x - hx) * (x - hx) + (y - cy) * (y - cy) <= 5; };
      return hole(width / 4) || hole(width - 1 - width / 4) ? 0x000000 : kPvgMagenta;
    }
    case PIECE_BOOKLET:
      return edge || x == cx ? 0x000000 : (x < cx ? 0xFFFFFF : 0xF0F0F0);
    case PIECE_POSTER: {
      // The sheet cut into its tiles (colour posters in light hues, gray
      // ones in grays; the second form with a double frame), or only the
      // overlap bands along the cuts on the transparent colour.
      const PvgPoster poster = pvg_Poster(id);
      const int n = poster.tiles;
      const int column = x * n / width;
      const int row = y * n / height;
      const bool cut = (x > 0 && (x - 1) * n / width != column) || (y > 0 && (y - 1) * n / height != row);
      if (poster.overlap) {
        const bool band = (x + 1 < width && (x + 1) * n / width != column) || cut;
        return band && !edge ? 0xC04040 : kPvgMagenta;
      }
      if (edge) return 0x000000;
      if (poster.second && (x == 1 || y == 1 || x == width - 2 || y == height - 2)) return 0x203080;
      if (cut) return 0x404040;
      // The one page the tiles print, enlarged: a round figure across them.
      const int r = std::min(width, height) / 3;
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) return poster.colour ? 0x3070D0 : 0x707070;
      const uint32_t hues[] = {0xFFE0E0, 0xE0FFE0, 0xE0E0FF, 0xFFFFD0};
      const uint32_t grays[] = {0xFFFFFF, 0xE0E0E0};
      return poster.colour ? hues[(column * 3 + row) % 4] : grays[(column + row) % 2];
    }
    case PIECE_FINISH:
      return edge || x == width - 2 ? 0x303030 : 0xD8D8D8;
    case PIECE_ICON: {
      const int r = (height < width ? height : width) / 2 - 1;
      const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d > r * r) return kPvgMagenta;
      const uint32_t hues[] = {0x2060C0, 0x20A040, 0xC08020, 0xC03030, 0x8040A0};
      return d > (r - 2) * (r - 2) ? 0x202020 : hues[id % 5];
    }
    case PIECE_COLOUR: {
      if (edge) return 0x000000;
      // Each picture's own number of steps along the band (its quality and
      // screen); grays for the gray-scale mode, the left half gray for the
      // second colour mode.
      const int mode = pvg_ColourModeOf(id);
      const int steps = 3 + static_cast<int>(id >= 1013 ? id - 1013 + 54 : id - 895);
      const int step = (x - 1) * steps / (width - 2);
      const uint32_t v = static_cast<uint32_t>(255 * step / (steps - 1 > 0 ? steps - 1 : 1));
      const bool gray = mode == 1 || (mode == 2 && x < width / 2);
      if (y < 4 || y >= height - 4) return mode == 1 ? 0x808080 : (mode == 2 ? 0x80A0C0 : 0xC08040);
      if (gray) return v << 16 | v << 8 | v;
      // Red to green to blue along the band.
      const uint32_t r = v < 128 ? 255 - 2 * v : 0;
      const uint32_t g = v < 128 ? 2 * v : 255 - 2 * (v - 128);
      const uint32_t b = v < 128 ? 0 : 2 * (v - 128) + 1;
      return r << 16 | g << 8 | (b > 255 ? 255 : b);
    }
    case PIECE_CARD:
    default:
      if (edge) return 0x000000;
      return y >= 3 && y % 3 == 0 && x >= 3 && x < width - 3 ? 0xA0A0A0 : 0xFFFFFF;
  }
}

// The finishing marks of the page-layout preview, drawn from the piece's
// top left where its row places it, on the transparent colour.
constexpr uint32_t kStapleDark = 0x303030;
constexpr uint32_t kStapleLight = 0x9098A0;
constexpr uint32_t kBadgeBlue = 0x2050C0;

// A staple: a bar of seven along its direction, two thick, lit on one side.
void local_Staple(PvgCanvas& c, int x, int y, int dx, int dy) {
  for (int k = 0; k < 7; ++k) {
    pvg_Put(c, x + k * dx, y + k * dy, kStapleDark);
    pvg_Put(c, x + k * dx + (dy != 0), y + k * dy + (dx != 0 && dy == 0), kStapleLight);
  }
}

// Staples 7503-7516, a pair (upright sheet, turned sheet) per position:
// the two corners (diagonal), two along a side edge, two along the top,
// two close together (the saddle), one along a side edge, one along the
// top or bottom edge. The staples of the right and bottom edges lie at the
// piece's right or foot, so that the piece ends inside the preview's
// canvas; the piece of one staple along a side serves both sides.
void local_DrawStaples(uint32_t id, PvgCanvas& c) {
  const int v = static_cast<int>(id - 7503) / 2;
  const int gap = (id - 7503) % 2 ? 10 : 12;
  switch (v) {
    case 0:
      local_Staple(c, 0, 0, 1, 1);
      break;
    case 1:
      local_Staple(c, 17, 0, -1, 1);
      break;
    case 2:
      local_Staple(c, 0, 0, 0, 1);
      local_Staple(c, 0, gap, 0, 1);
      break;
    case 3:
      local_Staple(c, 0, 0, 1, 0);
      local_Staple(c, gap, 0, 1, 0);
      break;
    case 4:
      local_Staple(c, 0, 0, 0, 1);
      local_Staple(c, 3, 0, 0, 1);
      break;
    case 5:
      local_Staple(c, 11, 0, 0, 1);
      break;
    default:
      local_Staple(c, 0, 5, 1, 0);
      break;
  }
}

// Punch holes 7517-7528 (row r = 2 (3 v + s) + t): a column of two, three
// or four holes (s) down the punched edge, round (v 0) or slots (v 1),
// closer on the turned (shorter) sheet (t).
void local_DrawPunch(uint32_t id, PvgCanvas& c) {
  const int r = static_cast<int>(id - 7517);
  const int t = r % 2;
  const int s = (r / 2) % 3;
  const int v = r / 6;
  const int step = t ? 6 : 7;
  for (int n = 0; n < 2 + s; ++n) {
    const int cy = 2 + n * step;
    if (v == 0) {
      pvg_Disc(c, 2, cy, 2, 0x000000);
      pvg_Put(c, 1, cy - 1, 0x606060);
    } else {
      pvg_Fill(c, 1, cy - 2, 3, 5, 0x000000);
    }
  }
}

// The two-sided marks: two sheets, the back one showing, joined along the
// binding edge by a blue bar (long edge 7202-7289, short edge 7290-7377)
// in the document's orientation; a finished binding edge (F) adds a
// staple to the bar. The colour marks (7378-7494) are a strip of the three
// colours beside it.
void local_DrawSides(uint32_t id, PvgCanvas& c) {
  if (id >= 7378 && id <= 7494) {
    const uint32_t hues[] = {0xE03030, 0x30B040, 0x3050E0};
    for (int k = 0; k < 3; ++k) pvg_Fill(c, k * 3, 0, 3, 3, hues[k]);
    return;
  }
  if (id >= 7495) {
    // The binding marks: an arrow that turns the sheet over its long edge
    // (from side to side) or its short edge (from top to bottom).
    const int row = static_cast<int>(id - 7495);
    const bool shortEdge = row >= 4;
    const bool finished = row % 2 == 1;
    pvg_Box(c, 0, 0, 14, 14, 0xFFFFFF, 0x204080);
    if (shortEdge) {
      pvg_Line(c, 3, 3, 10, 3, kBadgeBlue);
      pvg_Line(c, 10, 3, 10, 10, kBadgeBlue);
      pvg_Line(c, 3, 10, 10, 10, kBadgeBlue);
      pvg_Line(c, 3, 9, 3, 11, kBadgeBlue);
      pvg_Put(c, 2, 10, kBadgeBlue);
    } else {
      pvg_Line(c, 3, 10, 3, 3, kBadgeBlue);
      pvg_Line(c, 3, 3, 10, 3, kBadgeBlue);
      pvg_Line(c, 10, 3, 10, 10, kBadgeBlue);
      pvg_Line(c, 9, 10, 11, 10, kBadgeBlue);
      pvg_Put(c, 10, 11, kBadgeBlue);
    }
    if (finished) pvg_Fill(c, 6, 6, 2, 2, kStapleDark);
    return;
  }
  const bool shortEdge = id >= 7290;
  const uint32_t base = shortEdge ? (id >= 7298 ? 7298 : 7290) : (id >= 7210 ? 7210 : 7202);
  const bool single = base == 7202 || base == 7290;
  const uint32_t i = id - base;
  const bool finished = ((i >> (single ? 1 : 2)) & 1) != 0;
  const bool landscape = ((i >> (single ? 2 : 3)) & 1) != 0;
  const int w = landscape ? 14 : 10;
  const int h = landscape ? 10 : 13;
  pvg_Box(c, 4, 0, w, h, 0xD0D8E8, 0x204080);
  pvg_Box(c, 0, 1, w, h, 0xFFFFFF, 0x204080);
  // The long edge of a portrait sheet is its side, of a landscape one its top.
  const bool side = shortEdge == landscape;
  if (side) {
    pvg_Fill(c, 0, 1, 2, h, kBadgeBlue);
  } else {
    pvg_Fill(c, 0, 1, w, 2, kBadgeBlue);
  }
  if (finished) pvg_Fill(c, side ? 2 : w / 2, side ? h / 2 : 3, 2, 2, kStapleDark);
}

// The booklet pieces of family 2 (7529-7552). The booklet itself
// (7537-7540, by orientation and binding): the open booklet, two facing
// pages on either side of the fold, the first page on the side it opens
// from (left to right binding: on the right). Its feed marks (7541-7544):
// a green arrow. Its colour content (7545-7552): a patch of the three
// colours. The folding marks (7529-7536): a folded sheet, folded down the
// middle (odd numbers across it), the cover shaded.
void local_DrawBooklet(uint32_t id, PvgCanvas& c) {
  const int w = c.width;
  const int h = c.height;
  if (id >= 7537 && id <= 7540) {
    const int i = static_cast<int>(id - 7537);
    const bool rightToLeft = i % 2 == 1;
    const int page = w / 2;
    for (int side = 0; side < 2; ++side) {
      const int x = side * page;
      pvg_Box(c, x, 0, page + (side == 0), h, 0xFFFFFF, 0x000000);
      for (int y = 4; y < h - 3; y += 3) pvg_Line(c, x + 3, y, x + page - 4, y, 0xB0B0B0);
    }
    pvg_Line(c, page, 0, page, h - 1, 0x204080);
    // The first page: its number block at the top of the opening side.
    const int first = rightToLeft ? 2 : page + 2;
    pvg_Fill(c, first, 2, 6, 5, 0x2050C0);
    pvg_Put(c, first + 2, 3, 0xFFFFFF);
    pvg_Put(c, first + 2, 4, 0xFFFFFF);
    pvg_Put(c, first + 2, 5, 0xFFFFFF);
    return;
  }
  if (id >= 7541 && id <= 7544) {
    for (int y = 0; y < h - 2; ++y) pvg_Fill(c, w / 2 - 1, y, 2, 1, 0x008000);
    for (int d = 1; d <= 3; ++d) {
      pvg_Put(c, w / 2 - 1 - d, h - 3 - d, 0x008000);
      pvg_Put(c, w / 2 + d, h - 3 - d, 0x008000);
    }
    return;
  }
  if (id >= 7545 && id <= 7552) {
    const uint32_t hues[] = {0xE03030, 0x30B040, 0x3050E0};
    for (int k = 0; k < 3; ++k) pvg_Fill(c, k * (w / 3), 0, w / 3, h, hues[k]);
    pvg_Frame(c, 0, 0, w, h, 0x404040);
    return;
  }
  const int i = static_cast<int>(id - 7529);
  const bool across = (i % 2) == 1;
  // 7529's sheet comes after its transparent lead.
  const int x = id == 7529 ? kPvgFrontCoverLead : 0;
  const int sw = w - x;
  pvg_Box(c, x, 0, sw, h, 0xFFFFFF, 0x000000);
  const uint32_t cover = 0xE0E8FF - static_cast<uint32_t>(i) * 0x040400;
  if (across) {
    pvg_Fill(c, x + 1, 1, sw - 2, h / 2 - 1, cover);
    pvg_Line(c, x, h / 2, x + sw - 1, h / 2, 0x000000);
  } else {
    pvg_Fill(c, x + 1, 1, sw / 2 - 1, h - 2, cover);
    pvg_Line(c, x + sw / 2, 0, x + sw / 2, h - 1, 0x000000);
  }
}

// The column of setting icons of the page-layout preview (7706-7749), one
// per tooltip cell, each state its own drawing.
void local_IconSheet(PvgCanvas& c, int x, int y, int w, int h, uint32_t fill = 0xFFFFFF) {
  pvg_Box(c, x, y, w, h, fill, 0x000000);
  for (int j = y + 3; j < y + h - 2; j += 3) pvg_Line(c, x + 2, j, x + w - 3, j, 0xB0B0B0);
}

// A green arrow of five pointing (dx, dy) that ends at (x, y).
void local_IconArrow(PvgCanvas& c, int x, int y, int dx, int dy) {
  constexpr uint32_t kGreen = 0x008000;
  for (int k = 0; k < 7; ++k) {
    pvg_Put(c, x - dx * k, y - dy * k, kGreen);
    pvg_Put(c, x - dx * k + dy, y - dy * k + dx, kGreen);
  }
  for (int d = 1; d <= 3; ++d) {
    pvg_Put(c, x - dx * d - dy * d, y - dy * d - dx * d, kGreen);
    pvg_Put(c, x - dx * d + dy * (d + 1), y - dy * d + dx * (d + 1), kGreen);
  }
}

void local_DrawSettingIcon(uint32_t id, PvgCanvas& c) {
  if (id <= 7713) {
    // The document's orientation and its feed: none, into the top, the
    // left or the bottom edge.
    const int i = static_cast<int>(id - 7706);
    const bool landscape = i >= 4;
    const int w = landscape ? 20 : 14;
    const int h = landscape ? 14 : 20;
    const int x = (30 - w) / 2;
    const int y = (30 - h) / 2;
    local_IconSheet(c, x, y, w, h);
    switch (i % 4) {
      case 1:
        local_IconArrow(c, 15, y - 1, 0, 1);
        break;
      case 2:
        local_IconArrow(c, x - 1, 15, 1, 0);
        break;
      case 3:
        local_IconArrow(c, 15, y + h, 0, -1);
        break;
      default:
        break;
    }
    return;
  }
  if (id <= 7715) {
    // Copies: two sets of pages 1 and 2, collated (1 2, 1 2) or not (1 1,
    // 2 2); a page's number as its count of dots.
    // Two stacks of two sheets; the lower sheet of each shows below the
    // upper one, each with its page's dots at its foot.
    const bool collated = id == 7715;
    for (int stack = 0; stack < 2; ++stack) {
      for (int k = 1; k >= 0; --k) {
        const int page = collated ? k : stack;
        const int x = 1 + stack * 15;
        const int y = 2 + k * 6;
        pvg_Box(c, x, y, 13, 20, 0xFFFFFF, 0x000000);
        for (int d = 0; d <= page; ++d) pvg_Fill(c, x + 3 + d * 4, y + 16, 2, 2, 0x2050C0);
      }
    }
    return;
  }
  if (id <= 7722) {
    // Stamps and watermarks (7716-7722 for the index 1-7): a stamp's red
    // seal, the watermark's text across the page, a frame round the page.
    const int i = static_cast<int>(id - 7716) + 1;
    const bool framed = i % 2 == 1;
    const bool text = (i / 2) % 2 == 1;
    const bool stamp = i / 4 == 1;
    local_IconSheet(c, 7, 4, 16, 22);
    if (text) pvg_Line(c, 9, 22, 21, 8, 0x8080C0);
    if (text) pvg_Line(c, 10, 22, 21, 9, 0x8080C0);
    if (stamp) pvg_Disc(c, 18, 20, 3, 0xD02020);
    if (framed) pvg_Frame(c, 5, 2, 20, 26, 0x2050C0);
    return;
  }
  if (id <= 7739) {
    // Separator sheets (7723-7739 for the index 1-17): a colour sheet before
    // or after the job (banner 1, 2), the job kind's mark (a key, a lock),
    // and a dot for the sheets' own tray.
    const int i = static_cast<int>(id - 7723) + 1;
    const int dot = i % 2;
    const int banner = (i / 2) % 3;
    const int kind = i / 6;
    local_IconSheet(c, 8, 8, 16, 20);
    if (banner == 1) pvg_Box(c, 5, 4, 16, 20, 0xFFC060, 0x000000);
    if (banner == 2) pvg_Box(c, 11, 11, 16, 18, 0xFFC060, 0x000000);
    if (kind == 1) {
      // A padlock: its shackle's arch above the body, whole inside the icon.
      pvg_Frame(c, 3, 1, 4, 5, 0x404040);
      pvg_Box(c, 1, 5, 8, 6, 0xD0D0D0, 0x404040);
      pvg_Put(c, 4, 7, 0x404040);
      pvg_Put(c, 4, 8, 0x404040);
    }
    if (kind == 2) {
      pvg_Disc(c, 4, 4, 3, 0xC0A020);
      pvg_Line(c, 6, 4, 12, 4, 0xC0A020);
      pvg_Line(c, 11, 5, 11, 6, 0xC0A020);
    }
    if (dot) pvg_Disc(c, 25, 4, 2, 0x2050C0);
    return;
  }
  if (id <= 7741) {
    // The finisher's own work (7740 upright, 7741 turned): a sheet with a
    // staple and a hole.
    const bool landscape = id == 7741;
    const int w = landscape ? 22 : 16;
    const int h = landscape ? 16 : 22;
    local_IconSheet(c, (30 - w) / 2, (30 - h) / 2, w, h);
    pvg_Line(c, (30 - w) / 2 + 2, (30 - h) / 2 + 5, (30 - w) / 2 + 5, (30 - h) / 2 + 2, 0x202020);
    pvg_Disc(c, (30 - w) / 2 + 3, 15, 1, 0x000000);
    return;
  }
  // The output bins (7742-7749): bin 1 to 4 as its count of trays, the
  // upper tray filled when the second value is set.
  const int i = static_cast<int>(id - 7742);
  const int bins = i / 2 + 1;
  const bool full = i % 2 == 1;
  pvg_Box(c, 4, 3, 16, 25, 0xD8D8D0, 0x404040);
  for (int k = 0; k < bins; ++k) {
    const int y = 6 + k * 5;
    pvg_Fill(c, 20, y, 8, 2, 0x707888);
    if (full && k == 0) pvg_Fill(c, 20, y - 2, 7, 2, 0xFFFFFF);
  }
}

// The paper page's three pictures beside its settings: the paper size (a
// sheet measured along both edges), the output size (a sheet scaled down
// onto a smaller one) and the orientation (an upright and a turned sheet
// with the arrow that turns one into the other).
void local_DrawPaperPicture(uint32_t id, PvgCanvas& c) {
  constexpr uint32_t kArrow = 0x2050C0;
  auto sheet = [&c](int x, int y, int w, int h) {
    pvg_Box(c, x, y, w, h, 0xFFFFFF, 0x000000);
    for (int j = y + 3; j < y + h - 2; j += 3) pvg_Line(c, x + 2, j, x + w - 3, j, 0xB0B0B0);
  };
  if (id == 5135) {
    sheet(4, 2, 18, 24);
    // Measures: the width under the sheet, the length beside it.
    pvg_Line(c, 4, 29, 21, 29, kArrow);
    pvg_Line(c, 5, 28, 5, 30, kArrow);
    pvg_Line(c, 20, 28, 20, 30, kArrow);
    pvg_Line(c, 26, 2, 26, 25, kArrow);
    pvg_Line(c, 25, 3, 27, 3, kArrow);
    pvg_Line(c, 25, 24, 27, 24, kArrow);
  } else if (id == 5136) {
    sheet(1, 1, 18, 24);
    sheet(17, 14, 13, 17);
    pvg_Line(c, 10, 12, 22, 21, kArrow);
    pvg_Line(c, 19, 21, 22, 21, kArrow);
    pvg_Line(c, 22, 18, 22, 21, kArrow);
  } else {
    sheet(2, 2, 14, 19);
    sheet(9, 16, 21, 14);
    for (int x = 17; x <= 27; ++x) {
      const int dx = x - 22;
      pvg_Put(c, x, 3 + dx * dx / 5, kArrow);
    }
    pvg_Line(c, 25, 11, 29, 11, kArrow);
    pvg_Line(c, 29, 8, 29, 11, kArrow);
  }
}

// A stamp preview page: white inside, a dark outline one pixel out, a gray
// shadow two pixels wide below and right, transparent elsewhere.
uint32_t local_StampPagePixel(int x, int y, int width, int height) {
  const int right = width - kPvgStampShadow;   // one past the page
  const int bottom = height - kPvgStampShadow;
  if (x >= kPvgStampInset && x < right && y >= kPvgStampInset && y < bottom) return 0xFFFFFF;
  if (x >= kPvgStampInset - 1 && x <= right && y >= kPvgStampInset - 1 && y <= bottom) return 0x404040;
  const bool shadow = (x > right && y >= kPvgStampInset + 2) || (y > bottom && x >= kPvgStampInset + 2);
  return shadow ? 0x808080 : kPvgMagenta;
}

// Printing in colour: a strip of the three colours, framed, inside the
// first page's cell. The mark lies on the cell's top left corner (its
// outline and the cell's frame at the mark's first two rows and columns),
// or in the second form with its last row on the cell's foot frame.
void local_DrawColourMark(const PvgColourMark& mark, PvgCanvas& c) {
  int columns = 1;
  int rows = 1;
  pvg_PagesGrid(mark.pages, mark.upright, &columns, &rows);
  const int pagesWidth = mark.upright ? kPvgPagesShort : kPvgPagesLong;
  // The cell's frame column on the right, as the sheet of pages draws it.
  const int cellRight = (pagesWidth - 2) / columns;
  const int x = 2;
  const int w = std::min(c.width - x, cellRight - x);
  const int y = mark.second ? 1 : 2;
  const int h = 4;
  const uint32_t hues[] = {0xE03030, 0x30B040, 0x3050E0};
  for (int k = 0; k < 3; ++k) pvg_Fill(c, x + k * w / 3, y, (k + 1) * w / 3 - k * w / 3, h, hues[k]);
  pvg_Frame(c, x, y, w, h, 0x404040);
}

// A piece: the test colour with a magenta corner, or the plain drawing of
// what it stands for.
Picture local_Piece(uint32_t id, bool test, int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  if (pvg_IsStampPage(id)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p.pixels.push_back(local_StampPagePixel(x, y, width, height));
    return p;
  }
  uint32_t fill = test ? pvg_TestColour(id) : 0xFFFFFF;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = fill;
      if (test) {
        if (x < kPvgCorner && y < kPvgCorner) v = kPvgMagenta;
      } else {
        v = local_PlainPixel(id, x, y, width, height);
      }
      p.pixels.push_back(v);
    }
  }
  if (!test && pvg_IsPages(id)) {
    const PvgPages pages = pvg_Pages(id);
    local_DrawPages(pages, pages.pages != 32, p.pixels, width, height);
  }
  if (!test && pvg_IsOrder32(id)) local_DrawOrderBadge(pvg_Order32(id), p.pixels, width, height);
  const PieceKind kind = local_KindOf(id);
  const bool colourMark = pvg_IsColourMark(id);
  if (!test && (kind == PIECE_STAPLE || kind == PIECE_PUNCH || kind == PIECE_SIDES || kind == PIECE_BOOKLET ||
                kind == PIECE_CONTROL || (kind == PIECE_ICON && id >= 7706 && id <= 7749) || colourMark)) {
    PvgCanvas c = pvg_Canvas(width, height);
    if (colourMark) local_DrawColourMark(pvg_ColourMark(id), c);
    if (kind == PIECE_ICON) local_DrawSettingIcon(id, c);
    if (kind == PIECE_CONTROL) local_DrawPaperPicture(id, c);
    if (kind == PIECE_STAPLE) local_DrawStaples(id, c);
    if (kind == PIECE_PUNCH) local_DrawPunch(id, c);
    if (kind == PIECE_SIDES) local_DrawSides(id, c);
    if (kind == PIECE_BOOKLET) local_DrawBooklet(id, c);
    p.pixels = c.pixels;
  }
  if (pvg_IsPaletted(id)) {
    p.bits = 8;
    p.table = local_Table(fill);
    // The piece's own colours from index 128 on (the test form has one).
    std::map<uint32_t, uint32_t> indexes{{fill, 0}, {kPvgMagenta, 1}};
    uint32_t next = 128;
    for (uint32_t& v : p.pixels) {
      auto found = indexes.find(v);
      if (found == indexes.end() && next < 256) {
        p.table[next] = v;
        found = indexes.emplace(v, next++).first;
      }
      v = found != indexes.end() ? found->second : 0;
    }
  }
  return p;
}

// Sketches of the icons of the option pictures: a sheet
// (portrait or landscape) divided into cells, with a binding bar, a feed
// arrow or a fill of its own, so that each shows what its row means.
struct Sketch {
  uint32_t first;
  uint32_t last;
  bool landscape;
  int cols;
  int rows;
  int bar;    // 1 binding on the long side, 2 on the short side
  int arrow;  // 1 a feed arrow into the sheet's top edge
  uint32_t fill;
};
constexpr Sketch kSketches[] = {
    {2354, 2354, false, 1, 1, 0, 0, 0xFFFFFF}, {2355, 2355, false, 1, 1, 1, 0, 0xFFFFFF},
    {2356, 2356, false, 1, 1, 2, 0, 0xFFFFFF}, {2405, 2405, true, 1, 1, 0, 0, 0xFFFFFF},
    {2406, 2406, true, 1, 1, 1, 0, 0xFFFFFF},  {2407, 2407, true, 1, 1, 2, 0, 0xFFFFFF},
    // Pages per sheet (2357-2367, the portrait document's then the landscape
    // one's): two, eight and thirty-two pages turn the sheet, as the layout
    // preview shows, so that the pages stay in the document's orientation.
    {2357, 2357, false, 1, 1, 0, 0, 0xFFFFFF}, {2358, 2358, true, 2, 1, 0, 0, 0xFFFFFF},
    {2359, 2359, false, 1, 2, 0, 0, 0xFFFFFF}, {2360, 2360, false, 2, 2, 0, 0, 0xFFFFFF},
    {2361, 2361, true, 2, 2, 0, 0, 0xFFFFFF},  {2362, 2362, true, 4, 2, 0, 0, 0xFFFFFF},
    {2363, 2363, false, 2, 4, 0, 0, 0xFFFFFF}, {2364, 2364, false, 4, 4, 0, 0, 0xFFFFFF},
    {2365, 2365, true, 4, 4, 0, 0, 0xFFFFFF},  {2366, 2366, true, 8, 4, 0, 0, 0xFFFFFF},
    {2367, 2367, false, 4, 8, 0, 0, 0xFFFFFF},
    {2376, 2376, false, 1, 2, 0, 0, 0xC0C0C0}, {2377, 2377, false, 1, 1, 0, 0, 0x808080},
    {2378, 2378, false, 1, 1, 0, 0, 0x40A0FF}, {2379, 2379, false, 2, 2, 0, 0, 0xFFFFFF},
    {2380, 2380, false, 3, 3, 0, 0, 0xFFFFFF}, {2381, 2381, false, 4, 4, 0, 0, 0xFFFFFF},
    {2382, 2399, false, 1, 1, 0, 0, 0xFFF0D0}, {2400, 2404, false, 1, 1, 0, 0, 0xD0FFD0},
    {2408, 2424, true, 1, 1, 0, 0, 0xFFE0F0},
};

const Sketch* local_FindSketch(uint32_t id) {
  for (const Sketch& s : kSketches) {
    if (id >= s.first && id <= s.last) return &s;
  }
  return nullptr;
}

// The sheet of a sketch on the transparent colour; the icon's number within
// a range of like rows shows as a row of dots along the bottom.
Picture local_SketchIcon(uint32_t id, const Sketch& s) {
  Picture p;
  p.width = p.height = kPvgIconSide;
  p.pixels.assign(kPvgIconSide * kPvgIconSide, kPvgMagenta);
  const int w = s.landscape ? 26 : 18;
  const int h = s.landscape ? 18 : 26;
  const int left = (kPvgIconSide - w) / 2;
  const int top = (kPvgIconSide - h) / 2;
  auto put = [&](int x, int y, uint32_t v) {
    if (x >= 0 && y >= 0 && x < kPvgIconSide && y < kPvgIconSide) p.pixels[static_cast<size_t>(y) * kPvgIconSide + x] = v;
  };
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x) {
      bool frame = x == left || y == top || x == left + w - 1 || y == top + h - 1;
      uint32_t fill = s.fill;
      // The colour modes as bands down the sheet: four grays for gray
      // scale, four colours for colour, and for the automatic mode colours
      // on the left half and grays on the right.
      if (s.first >= 2376 && s.first <= 2378) {
        constexpr uint32_t kGrays[] = {0xE8E8E8, 0xB0B0B0, 0x787878, 0x404040};
        constexpr uint32_t kColours[] = {0x00A0E0, 0xE02090, 0xF0D000, 0x30A040};
        const int band = (y - top) * 4 / h;
        const bool colour = s.first == 2378 || (s.first == 2376 && x < left + w / 2);
        fill = colour ? kColours[band] : kGrays[band];
      }
      // The posters (2379-2381): one page, its heading and a round figure,
      // enlarged across all the tiles the cuts divide it into.
      if (s.first >= 2379 && s.first <= 2381) {
        const int dx = x - (left + w / 2);
        const int dy = y - (top + h / 2 + 2);
        if (dx * dx + dy * dy <= 36) fill = 0x3070D0;
        if (y >= top + 3 && y <= top + 5 && x >= left + 3 && x < left + w - 3) fill = 0x404040;
      }
      put(x, y, frame ? 0x000000 : fill);
    }
  }
  for (int c = 1; c < s.cols; ++c) {
    for (int y = top + 1; y < top + h - 1; ++y) put(left + c * w / s.cols, y, 0x606060);
  }
  for (int r = 1; r < s.rows; ++r) {
    for (int x = left + 1; x < left + w - 1; ++x) put(x, top + r * h / s.rows, 0x606060);
  }
  if (s.bar) {
    // The long side of a portrait sheet is its left edge, of a landscape
    // sheet its top edge.
    const bool vertical = (s.bar == 1) != s.landscape;
    for (int i = 0; i < (vertical ? h : w); ++i) {
      for (int t = 1; t <= 2; ++t) {
        if (vertical) {
          put(left + t, top + i, 0xC00000);
        } else {
          put(left + i, top + t, 0xC00000);
        }
      }
    }
  }
  if (s.arrow) {
    const int x = kPvgIconSide / 2;
    for (int y = 0; y < top + 6; ++y) put(x, y, 0x008000);
    for (int d = 1; d <= 3; ++d) {
      put(x - d, top + 6 - d, 0x008000);
      put(x + d, top + 6 - d, 0x008000);
    }
  }
  // The dots stay left of the two columns the 30-pixel controls cut off.
  if (s.last > s.first) {
    for (uint32_t k = 0; k <= id - s.first && k < 14; ++k) put(2 + static_cast<int>(k) * 2, kPvgIconSide - 2, 0x000080);
  }
  return p;
}

// The page-order icons: the pages of a sheet, each with its number, the
// first page tinted, on the transparent colour. Two pages (the order rules
// give "Front to back" 2369 portrait, 2371 landscape; "Back to front" 2368,
// 2370) lie as the layout preview lays them: a portrait document's side by
// side on a turned sheet, a landscape one's one above the other on an
// upright sheet. Four pages (2372 down, left; 2373 left, down; 2374 down,
// right; 2375 right, down) on an upright sheet. Digits of 5 x 7 pixels
// read at the 32 pixels the combo row draws.
constexpr uint8_t kOrderDigits[4][7] = {
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
};
// The sheet's grid and the page (1-4) of each cell, row by row; the sheet
// lies from (left, top) with cells of cellW x cellH.
struct OrderIcon {
  uint32_t id;
  int columns;
  int rows;
  int pages[4];
  int left;
  int top;
  int cellW;
  int cellH;
};
constexpr OrderIcon kOrderIcons[] = {
    {2369, 2, 1, {1, 2}, 2, 6, 13, 18},       {2368, 2, 1, {2, 1}, 2, 6, 13, 18},
    {2371, 1, 2, {1, 2}, 5, 2, 20, 13},       {2370, 1, 2, {2, 1}, 5, 2, 20, 13},
    {2375, 2, 2, {1, 2, 3, 4}, 4, 1, 11, 14}, {2374, 2, 2, {1, 3, 2, 4}, 4, 1, 11, 14},
    {2373, 2, 2, {2, 1, 4, 3}, 4, 1, 11, 14}, {2372, 2, 2, {3, 1, 4, 2}, 4, 1, 11, 14}};

const OrderIcon* local_FindOrderIcon(uint32_t id) {
  for (const OrderIcon& o : kOrderIcons) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

PvgCanvas local_OrderIcon(const OrderIcon& o) {
  PvgCanvas c = pvg_Canvas(kPvgIconSide, kPvgIconSide);
  pvg_Frame(c, o.left, o.top, o.columns * o.cellW + 2, o.rows * o.cellH + 2, 0x000000);
  for (int cell = 0; cell < o.columns * o.rows; ++cell) {
    const int x = o.left + 1 + (cell % o.columns) * o.cellW;
    const int y = o.top + 1 + (cell / o.columns) * o.cellH;
    const int page = o.pages[cell];
    pvg_Box(c, x, y, o.cellW, o.cellH, page == 1 ? 0xC8DCFF : 0xFFFFFF, 0x808080);
    const int dx = x + (o.cellW - 5) / 2;
    const int dy = y + (o.cellH - 7) / 2;
    for (int row = 0; row < 7; ++row) {
      for (int bit = 0; bit < 5; ++bit) {
        if (kOrderDigits[page - 1][row] & (0x10 >> bit)) pvg_Put(c, dx + bit, dy + row, 0x1840A0);
      }
    }
  }
  return c;
}

// The feed-direction icons of the tray rows (1011 long edge first, 1012
// short edge first) are drawn inside the row, before the paper text: 13
// pixels fit the 15-pixel row and the 14 pixels the text leaves. A sheet
// (landscape or portrait) with a green arrow into its top edge; each has a
// mask of its own, so the row's colour shows around them. The test form
// is the icon's solid colour, all of it shown.
constexpr int kFeedIconSide = 13;
bool local_IsFeedIcon(uint32_t id) { return id == 1011 || id == 1012; }

void local_FeedIcon(uint32_t id, bool test, Picture* colour, Picture* mask) {
  colour->width = colour->height = mask->width = mask->height = kFeedIconSide;
  mask->bits = 1;
  const size_t count = static_cast<size_t>(kFeedIconSide) * kFeedIconSide;
  colour->pixels.assign(count, test ? pvg_TestColour(id) : 0);
  mask->pixels.assign(count, test ? 0 : 1);
  if (test) return;
  auto put = [&](int x, int y, uint32_t v) {
    const size_t at = static_cast<size_t>(y) * kFeedIconSide + x;
    colour->pixels[at] = v;
    mask->pixels[at] = 0;
  };
  const bool landscape = id == 1011;
  const int left = landscape ? 1 : 3;
  const int right = landscape ? 11 : 9;
  const int top = landscape ? 5 : 3;
  const int bottom = kFeedIconSide - 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool frame = x == left || x == right || y == top || y == bottom;
      put(x, y, frame ? 0x000000 : 0xFFFFFF);
    }
  }
  const int middle = kFeedIconSide / 2;
  for (int y = 0; y < top; ++y) put(middle, y, 0x008000);
  for (int d = 1; d <= 2 && top - d >= 0; ++d) {
    put(middle - d, top - d, 0x008000);
    put(middle + d, top - d, 0x008000);
  }
}

// The media of the paper-size page's two sheet icons (1199 upright, 1205
// turned), by the row of the media-type key: plain, thick (a heavier edge),
// transparency (a pale blue film), envelope (its flap) and labels (a grid).
void local_Media(PvgCanvas& c, int x, int y, int w, int h, int row) {
  const uint32_t fill[] = {0xFFFFFF, 0xF4F0E4, 0xD8ECFF, 0xFFF8E8, 0xFFFFFF};
  pvg_Box(c, x, y, w, h, fill[row], 0x000000);
  if (row == 1) pvg_Frame(c, x + 1, y + 1, w - 2, h - 2, 0x505050);
  if (row == 2) {
    // The film's sheen: light diagonals inside the sheet.
    for (int j = y + 1; j < y + h - 1; ++j)
      for (int i = x + 1; i < x + w - 1; ++i)
        if ((i + j) % 6 == 0) pvg_Put(c, i, j, 0xA8C8F0);
  }
  if (row == 3) {
    pvg_Line(c, x, y, x + w / 2, y + h / 2, 0x806040);
    pvg_Line(c, x + w - 1, y, x + w / 2, y + h / 2, 0x806040);
  }
  if (row == 4) {
    for (int i = x + w / 2; i < x + w - 1; i += w / 2) pvg_Line(c, i, y + 1, i, y + h - 2, 0x808080);
    for (int j = y + h / 3; j < y + h - 1; j += h / 3) pvg_Line(c, x + 1, j, x + w - 2, j, 0x808080);
  }
  if (row != 2 && row != 4) {
    for (int j = y + 4; j < y + h - 3; j += 3) pvg_Line(c, x + 3, j, x + w - 4, j, 0xB0B0B0);
  }
}

// A green feed arrow into the sheet's top edge at column x.
void local_FeedArrow(PvgCanvas& c, int x, int top) {
  for (int y = 0; y < top + 5; ++y) {
    pvg_Put(c, x, y, 0x008000);
    pvg_Put(c, x + 1, y, 0x008000);
  }
  for (int d = 1; d <= 3; ++d) {
    pvg_Put(c, x - d, top + 4 - d, 0x008000);
    pvg_Put(c, x + 1 + d, top + 4 - d, 0x008000);
  }
}

// A booklet cover (1508 the front, 1531 the back): the booklet with its
// spine on the left or the right edge (binding 322), the cover printed
// (lines of text and a picture) or blank (1291).
void local_Cover(PvgCanvas& c, bool front, bool printed, bool spineRight) {
  const int left = 7;
  const int w = 18;
  const int top = 4;
  const int h = 24;
  // The pages under the cover, showing at the open edge.
  const int open = spineRight ? left - 2 : left + 2;
  pvg_Box(c, open, top + 2, w, h - 2, 0xFFFFFF, 0x606060);
  pvg_Box(c, left, top, w, h, front ? 0xE8F0FF : 0xF0F0E0, 0x000000);
  const int spine = spineRight ? left + w - 3 : left;
  pvg_Fill(c, spine, top, 3, h, 0x204080);
  const int inner = spineRight ? left + 2 : left + 5;
  if (printed) {
    pvg_Fill(c, inner, top + 3, 8, 6, front ? 0x40A040 : 0xC06030);
    for (int y = top + 12; y < top + h - 3; y += 3) pvg_Line(c, inner, y, inner + 10, y, 0x505050);
  }
  // The back cover says which it is by the fold mark on its foot.
  if (!front) pvg_Line(c, inner, top + h - 2, inner + 10, top + h - 2, 0xA0A0A0);
}

// A state icon drawn on the transparent colour; false when the number has
// no drawing of its own.
bool local_StateIcon(uint32_t id, PvgCanvas& c) {
  constexpr uint32_t kUpright[2][5] = {{358, 359, 360, 361, 362}, {1000, 999, 997, 996, 998}};
  constexpr uint32_t kTurned[2][5] = {{363, 364, 365, 366, 367}, {368, 369, 370, 372, 371}};
  for (int form = 0; form < 2; ++form) {
    for (int row = 0; row < 5; ++row) {
      if (kUpright[form][row] == id) {
        local_Media(c, 8, 7, 17, 23, row);
        if (form) local_FeedArrow(c, 15, 7);
        return true;
      }
      if (kTurned[form][row] == id) {
        local_Media(c, 3, 9, 26, 18, row);
        if (form) local_FeedArrow(c, 15, 9);
        return true;
      }
    }
  }
  // The margin page's edge icons (left, top, right, bottom margin) on an
  // upright and a turned sheet: the margin's band in red.
  struct EdgeIcon {
    uint32_t upright, turned;
    int edge;  // 0 left, 1 top, 2 right, 3 bottom
  };
  constexpr EdgeIcon kEdges[] = {{876, 900, 0}, {882, 881, 1}, {884, 883, 2}, {880, 879, 3}};
  for (const EdgeIcon& e : kEdges) {
    if (e.upright != id && e.turned != id) continue;
    const bool turned = e.turned == id;
    const int w = turned ? 26 : 18;
    const int h = turned ? 18 : 26;
    const int x = (30 - w) / 2;
    const int y = (32 - h) / 2;
    local_Media(c, x, y, w, h, 0);
    const int band = 3;
    const int bx = e.edge == 2 ? x + w - 1 - band : x + 1;
    const int by = e.edge == 3 ? y + h - 1 - band : y + 1;
    const bool across = e.edge == 1 || e.edge == 3;
    pvg_Fill(c, bx, by, across ? w - 2 : band, across ? band : h - 2, 0xE04040);
    return true;
  }
  // The paper-format page's position icons: the printed area (blue) at the
  // centre or a corner of an upright (1645) or a turned (1646) sheet, with
  // the feed arrow in the second form; by the value of the paper position.
  struct PositionIcon {
    uint32_t upright[2], turned[2];
  };
  constexpr PositionIcon kPositions[5] = {{{893, 1003}, {891, 892}}, {{875, 1001}, {897, 898}},
                                          {{896, 1004}, {894, 895}}, {{890, 1002}, {888, 889}},
                                          {{887, 1005}, {885, 886}}};
  for (int value = 0; value < 5; ++value) {
    for (int form = 0; form < 2; ++form) {
      const bool turned = kPositions[value].turned[form] == id;
      if (kPositions[value].upright[form] != id && !turned) continue;
      const int w = turned ? 26 : 18;
      const int h = turned ? 18 : 26;
      const int x = (30 - w) / 2;
      const int y = (32 - h) / 2 + 1;
      pvg_Box(c, x, y, w, h, 0xFFFFFF, 0x000000);
      const int aw = w / 2;
      const int ah = h / 2;
      int ax = x + (w - aw) / 2;
      int ay = y + (h - ah) / 2;
      if (value == 1 || value == 3) ax = x + 2;
      if (value == 2 || value == 4) ax = x + w - 2 - aw;
      if (value == 1 || value == 2) ay = y + 2;
      if (value == 3 || value == 4) ay = y + h - 2 - ah;
      pvg_Box(c, ax, ay, aw, ah, 0xC8D8FF, 0x2050C0);
      if (form) local_FeedArrow(c, 15, y);
      return true;
    }
  }
  // 1508: 803 printed right, 804 printed left, 805 blank right, 806 blank
  // left; 1531: 802 printed right, 808 printed left, 801 blank right, 807
  // blank left.
  struct CoverIcon {
    uint32_t id;
    bool front, printed, spineRight;
  };
  constexpr CoverIcon kCovers[] = {{803, true, true, true},   {804, true, true, false},
                                   {805, true, false, true},  {806, true, false, false},
                                   {802, false, true, true},  {808, false, true, false},
                                   {801, false, false, true}, {807, false, false, false}};
  for (const CoverIcon& cover : kCovers) {
    if (cover.id == id) {
      local_Cover(c, cover.front, cover.printed, cover.spineRight);
      return true;
    }
  }
  return false;
}

// An icon with its mask: the test form's solid piece (opaque), a state
// icon's own drawing, or the plain round mark; the mask is 1 where the
// screen shows (the transparent colour), and there the icon is black.
struct IconPictures {
  Picture colour;
  Picture mask;
};
// The mask of a square drawing: clear where it is the transparent colour
// (or nowhere, for the test form).
IconPictures local_Masked(Picture colour, bool test) {
  IconPictures icon;
  icon.colour = std::move(colour);
  icon.mask.width = icon.mask.height = kPvgIconSide;
  icon.mask.bits = 1;
  for (uint32_t& v : icon.colour.pixels) {
    const bool clear = !test && v == kPvgMagenta;
    icon.mask.pixels.push_back(clear ? 1 : 0);
    if (clear) v = 0;
  }
  return icon;
}

// A drawing on the transparent colour as an icon.
IconPictures local_MaskedIcon(const std::vector<uint32_t>& drawn) {
  Picture colour;
  colour.width = colour.height = kPvgIconSide;
  colour.pixels = drawn;
  return local_Masked(std::move(colour), false);
}

IconPictures local_Icon(uint32_t id, bool test) {
  PvgCanvas drawn = pvg_Canvas(kPvgIconSide, kPvgIconSide);
  if (!test && local_StateIcon(id, drawn)) return local_MaskedIcon(drawn.pixels);
  return local_Masked(local_Piece(id, test, kPvgIconSide, kPvgIconSide), test);
}

bool local_Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  bool test = false;
  std::string dir;
  std::set<uint32_t> skipped;
  constexpr const char* kUsage = "usage: pvgen [--test] [--skip N]... OUTDIR\n       pvgen --model-pictures\n       pvgen --model-icons\n";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s  writes the preview bitmaps of the resource module into OUTDIR as bitmap-<id>.bmp with\n"
                  "  the rescomp source that names them; --test fills each with its own solid colour, --skip\n"
                  "  leaves bitmap N out; --model-pictures prints the sample model's printer pictures as\n"
                  "  settings-database records, --model-icons its favourite row icons as icon records\n",
                  kUsage);
      return 0;
    }
    if (arg == "--model-pictures") {
      std::fputs(pvg_ModelPictureRecords().c_str(), stdout);
      return 0;
    }
    if (arg == "--model-icons") {
      std::fputs(pvg_ModelIconRecords().c_str(), stdout);
      return 0;
    }
    if (arg == "--test") {
      test = true;
    } else if (arg == "--skip" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long id = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0) {
        std::fprintf(stderr, "pvgen: --skip takes a bitmap id, not \"%s\"\n%s", argv[i], kUsage);
        return 2;
      }
      skipped.insert(static_cast<uint32_t>(id));
    } else if (arg == "--skip") {
      std::fprintf(stderr, "pvgen: --skip needs a bitmap id\n%s", kUsage);
      return 2;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "pvgen: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (!dir.empty()) {
      std::fprintf(stderr, "pvgen: one OUTDIR, not \"%s\" too\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "pvgen: no OUTDIR to write into\n%s", kUsage);
    return 2;
  }
  std::string rc = "// The preview pictures, written by pvgen.\n";
  for (const PvgRange& range : kPvgBitmaps) {
    for (uint32_t id = range.first; id <= range.last; ++id) {
      if (skipped.count(id)) continue;
      Picture p;
      if (id == kPvgColourBitmap) {
        p = local_ColourSample();
      } else if (id == kPvgPatternBitmap) {
        p = local_Pattern();
      } else {
        int w = 0;
        int h = 0;
        pvg_Size(id, &w, &h);
        p = local_Piece(id, test, w, h);
      }
      std::string name = "bitmap-" + std::to_string(id) + ".bmp";
      if (!local_Write(dir + "/" + name, local_Bmp(p))) {
        std::fprintf(stderr, "pvgen: cannot write %s/%s\n", dir.c_str(), name.c_str());
        return 1;
      }
      rc += "BITMAP " + std::to_string(id) + " \"" + name + "\"\n";
    }
  }
  for (const PvgRange& range : kPvgIcons) {
    for (uint32_t id = range.first; id <= range.last; ++id) {
      IconPictures icon;
      if (local_IsFeedIcon(id)) {
        local_FeedIcon(id, test, &icon.colour, &icon.mask);
      } else if (const OrderIcon* order = test ? nullptr : local_FindOrderIcon(id)) {
        icon = local_MaskedIcon(local_OrderIcon(*order).pixels);
      } else if (const Sketch* sketch = test ? nullptr : local_FindSketch(id)) {
        icon = local_MaskedIcon(local_SketchIcon(id, *sketch).pixels);
      } else {
        icon = local_Icon(id, test);
      }
      const std::string name = "icon-" + std::to_string(id) + ".bmp";
      const std::string maskName = "icon-" + std::to_string(id) + "-mask.bmp";
      if (!local_Write(dir + "/" + name, local_Bmp(icon.colour)) ||
          !local_Write(dir + "/" + maskName, local_Bmp(icon.mask))) {
        std::fprintf(stderr, "pvgen: cannot write %s/%s\n", dir.c_str(), name.c_str());
        return 1;
      }
      rc += "ICON " + std::to_string(id) + " \"" + name + "\" \"" + maskName + "\"\n";
    }
  }
  // The source the build waits for takes its place only whole.
  const std::string source = dir + "/previews.rc";
  if (!local_Write(source + ".tmp", std::vector<uint8_t>(rc.begin(), rc.end())) ||
      std::rename((source + ".tmp").c_str(), source.c_str()) != 0) {
    std::remove((source + ".tmp").c_str());
    std::fprintf(stderr, "pvgen: cannot write %s\n", source.c_str());
    return 1;
  }
  return 0;
}

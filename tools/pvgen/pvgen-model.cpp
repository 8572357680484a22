// The sample model's printer pictures, as settings-database records: the
// base picture of the About dialog, and the picture layers the document
// pages' printer picture and the device page's options picture stack (the
// printer, each installable unit it shows when installed, and what the
// document's two-sided printing and stapling add on the output tray).
// Every layer is drawn on one 104 x 60 canvas, the size the smallest of
// those picture controls holds, and kept cut to what it covers, at its
// place; what it leaves is the transparent magenta.
#include "pvgen-model.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "pvgen-draw.h"

namespace {

constexpr int kWidth = 104;
constexpr int kHeight = 60;

constexpr uint32_t kCase = 0xD8D8D0;
constexpr uint32_t kLid = 0xB8B8B0;
constexpr uint32_t kOutline = 0x404040;
constexpr uint32_t kSlot = 0x202020;
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kPaperEdge = 0x808080;
constexpr uint32_t kText = 0xA0A0A0;
constexpr uint32_t kUnitBlue = 0x3060C0;
constexpr uint32_t kFinisher = 0xC8CCD8;

// The bitmap file of a canvas: 24 bits, or 8 bits with a table of its own
// colours (at most 256).
std::vector<uint8_t> local_File(const PvgCanvas& c, bool paletted) {
  std::map<uint32_t, uint32_t> index;
  std::vector<uint32_t> table;
  if (paletted) {
    for (uint32_t v : c.pixels) {
      if (!index.count(v) && table.size() < 256) {
        index[v] = static_cast<uint32_t>(table.size());
        table.push_back(v);
      }
    }
    table.resize(256, 0);
  }
  const int bits = paletted ? 8 : 24;
  const uint32_t stride = ((c.width * bits + 31) / 32) * 4;
  std::vector<uint8_t> out = pvg_BmpHeaders(c.width, c.height, bits, static_cast<uint32_t>(table.size()));
  for (uint32_t v : table) pvg_PutColour(out, v);
  for (int y = c.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < c.width; ++x) {
      const uint32_t v = pvg_At(c, x, y);
      if (paletted) {
        row[x] = static_cast<uint8_t>(index[v]);
      } else {
        row[x * 3] = v & 0xFF;
        row[x * 3 + 1] = (v >> 8) & 0xFF;
        row[x * 3 + 2] = (v >> 16) & 0xFF;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::string local_Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// The part of a canvas that is not magenta, and its place.
struct Cut {
  PvgCanvas canvas;
  int x = 0;
  int y = 0;
};
Cut local_Cut(const PvgCanvas& c) {
  int left = c.width, top = c.height, right = -1, bottom = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (pvg_At(c, x, y) == kPvgMagenta) continue;
      left = x < left ? x : left;
      right = x > right ? x : right;
      top = y < top ? y : top;
      bottom = y > bottom ? y : bottom;
    }
  }
  Cut cut;
  if (right < 0) return cut;
  cut.x = left;
  cut.y = top;
  cut.canvas = pvg_Canvas(right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) pvg_Put(cut.canvas, x - left, y - top, pvg_At(c, x, y));
  return cut;
}

struct Rect {
  int x, y, w, h;  // w 0: the part is not drawn at this size
};

// The printer, its duplex unit and its finisher at one size: the layers
// draw them large, each on a canvas of its own, the About dialog's picture
// draws them small on one canvas, leaving out what is too small to see.
struct PrinterShape {
  // The body: its case, lid and output slot, the printed sheet on the lid
  // with lines of text, the control panel with its light and display, and
  // the first tray's drawer with its handle and the paper showing in it.
  Rect body;
  int lidHeight;
  int slotX0, slotX1, slotY;
  Rect sheet;
  int textX0, textX1, textY0, textY1;  // lines every second row
  Rect panel, light, display, drawer, handle, drawerPaper;
  // The duplex unit: its box with a blue band, the arrow that turns the
  // sheet over (a loop from (x0, y0) round to (x0, y1) with its head), a
  // bolder head at the large size, and the paper window.
  Rect duplex, band;
  int arrowX0, arrowX1, arrowY0, arrowY1;
  bool boldHead;
  Rect duplexWindow;
  // The finisher: its tower with a divider, two trays, the sheet on the
  // upper one, a staple (a bar and its two legs) and the window of sheets.
  Rect finisher;
  int dividerY;
  Rect upperTray, lowerTray, traySheet;
  int stapleX0, stapleX1, stapleY, stapleLeg;
  Rect finisherWindow;
};

constexpr PrinterShape kLarge = {
    {8, 16, 64, 32}, 7, 14, 50, 19, {16, 10, 34, 9}, 19, 46, 12, 16,
    {54, 25, 15, 9}, {56, 27, 2, 2}, {60, 27, 7, 5}, {10, 37, 60, 9}, {33, 40, 14, 2}, {12, 39, 8, 1},
    {8, 47, 64, 11}, {9, 48, 62, 2}, 18, 28, 51, 56, true, {40, 51, 24, 5},
    {72, 8, 20, 50}, 20, {92, 19, 10, 2}, {92, 34, 10, 2}, {92, 15, 9, 4}, 77, 86, 40, 3, {76, 26, 12, 6},
};

constexpr PrinterShape kSmall = {
    {1, 12, 40, 24}, 6, 5, 30, 15, {7, 7, 22, 7}, 9, 26, 9, 11,
    {29, 20, 10, 7}, {31, 22, 2, 2}, {34, 22, 4, 3}, {3, 28, 36, 7}, {16, 31, 10, 1}, {0, 0, 0, 0},
    {1, 35, 40, 9}, {2, 36, 38, 1}, 6, 13, 38, 42, false, {0, 0, 0, 0},
    {41, 5, 12, 39}, 15, {53, 14, 3, 2}, {53, 26, 3, 2}, {0, 0, 0, 0}, 44, 49, 32, 2, {0, 0, 0, 0},
};

void local_Box(PvgCanvas& c, const Rect& r, uint32_t fill, uint32_t outline) {
  if (r.w) pvg_Box(c, r.x, r.y, r.w, r.h, fill, outline);
}
void local_Fill(PvgCanvas& c, const Rect& r, uint32_t fill) {
  if (r.w) pvg_Fill(c, r.x, r.y, r.w, r.h, fill);
}

void local_DrawBody(PvgCanvas& c, const PrinterShape& s) {
  local_Box(c, s.body, kCase, kOutline);
  local_Box(c, {s.body.x, s.body.y, s.body.w, s.lidHeight}, kLid, kOutline);
  pvg_Line(c, s.slotX0, s.slotY, s.slotX1, s.slotY, kSlot);
  local_Box(c, s.sheet, kPaper, kPaperEdge);
  for (int y = s.textY0; y <= s.textY1; y += 2) pvg_Line(c, s.textX0, y, s.textX1, y, kText);
  local_Box(c, s.panel, 0x505860, kOutline);
  local_Fill(c, s.light, 0x30D040);
  local_Fill(c, s.display, 0x90C0E0);
  local_Box(c, s.drawer, 0xC8C8C0, kOutline);
  local_Fill(c, s.handle, 0x606060);
  local_Fill(c, s.drawerPaper, kPaper);
}

void local_DrawDuplexUnit(PvgCanvas& c, const PrinterShape& s) {
  local_Box(c, s.duplex, kCase, kOutline);
  local_Fill(c, s.band, kUnitBlue);
  const int x0 = s.arrowX0, x1 = s.arrowX1, y0 = s.arrowY0, y1 = s.arrowY1;
  pvg_Line(c, x0, y0, x1, y0, kUnitBlue);
  pvg_Line(c, x1 + 1, y0 + 1, x1 + 1, y1 - 1, kUnitBlue);
  pvg_Line(c, x1, y1, x0, y1, kUnitBlue);
  pvg_Line(c, x0 + 1, y1 - 1, x0 + 1, y1 + 1, kUnitBlue);
  if (s.boldHead) pvg_Line(c, x0 + 2, y1 - 2, x0 + 2, y1 + 1, kUnitBlue);
  local_Box(c, s.duplexWindow, 0xC8C8C0, kOutline);
}

void local_DrawFinisher(PvgCanvas& c, const PrinterShape& s) {
  local_Box(c, s.finisher, kFinisher, kOutline);
  pvg_Line(c, s.finisher.x, s.dividerY, s.finisher.x + s.finisher.w - 1, s.dividerY, kOutline);
  local_Fill(c, s.upperTray, 0x707888);
  local_Fill(c, s.lowerTray, 0x707888);
  local_Box(c, s.traySheet, kPaper, kPaperEdge);
  pvg_Line(c, s.stapleX0, s.stapleY, s.stapleX1, s.stapleY, 0x303030);
  pvg_Line(c, s.stapleX0, s.stapleY + 1, s.stapleX0, s.stapleY + s.stapleLeg, 0x303030);
  pvg_Line(c, s.stapleX1, s.stapleY + 1, s.stapleX1, s.stapleY + s.stapleLeg, 0x303030);
  if (s.finisherWindow.w) {
    local_Fill(c, s.finisherWindow, 0xE8ECF4);
    pvg_Frame(c, s.finisherWindow.x, s.finisherWindow.y, s.finisherWindow.w, s.finisherWindow.h, kOutline);
  }
}

// The printer layer: the body, always shown.
PvgCanvas local_Printer() {
  PvgCanvas c = pvg_Canvas(kWidth, kHeight);
  local_DrawBody(c, kLarge);
  return c;
}

// The duplex unit under the body.
PvgCanvas local_DuplexUnit() {
  PvgCanvas c = pvg_Canvas(kWidth, kHeight);
  local_DrawDuplexUnit(c, kLarge);
  return c;
}

// The staple finisher on the body's right, its trays standing out.
PvgCanvas local_Finisher() {
  PvgCanvas c = pvg_Canvas(kWidth, kHeight);
  local_DrawFinisher(c, kLarge);
  return c;
}

// Two-sided printing: a blue arrow over the printed sheet that turns it
// over, and its back showing at the folded right corner.
PvgCanvas local_TwoSided() {
  PvgCanvas c = pvg_Canvas(kWidth, kHeight);
  for (int x = 20; x <= 44; ++x) {
    const int dx = x - 32;
    const int y = 2 + dx * dx / 18;
    pvg_Put(c, x, y, kUnitBlue);
    pvg_Put(c, x, y + 1, kUnitBlue);
  }
  pvg_Line(c, 42, 7, 46, 7, kUnitBlue);
  pvg_Line(c, 44, 7, 44, 9, kUnitBlue);
  pvg_Fill(c, 43, 8, 3, 1, kUnitBlue);
  // The back of the sheet at its folded corner.
  for (int y = 0; y < 5; ++y) pvg_Line(c, 45 + y, 11 + y, 49, 11 + y, 0x90B0E8);
  return c;
}

// Stapling: a staple at the printed sheet's top left corner.
PvgCanvas local_Staple() {
  PvgCanvas c = pvg_Canvas(kWidth, kHeight);
  pvg_Line(c, 17, 14, 21, 10, 0x202020);
  pvg_Line(c, 18, 14, 22, 10, 0x202020);
  return c;
}

// The About dialog's picture, small enough for its 40 x 40 unit control
// (60 x 65 pixels): the printer with its duplex unit and finisher, as an
// 8-bit picture (the dialog's face shows through the magenta).
PvgCanvas local_Base() {
  PvgCanvas c = pvg_Canvas(56, 46);
  local_DrawBody(c, kSmall);
  local_DrawDuplexUnit(c, kSmall);
  local_DrawFinisher(c, kSmall);
  return c;
}

struct Layer {
  const char* name;
  int key;
  PvgCanvas (*draw)();
  const char* conditions;  // the layer's condition lines
  const char* why;
};

// Conditions: DDMID, compare mode (1 equal, 2 differs), DDMID, type:value,
// connector (3 closes).
const Layer kLayers[] = {
    {"printer", 1, local_Printer, "", "the printer, always"},
    {"duplex_unit", 2, local_DuplexUnit, "  cond 4101 1 4101 1:1 3\n", "the duplex unit, when installed"},
    {"finisher", 3, local_Finisher, "  cond 4103 1 4103 1:1 3\n", "the staple finisher, when installed"},
    {"two_sided", 4, local_TwoSided, "  cond 16 2 16 2:1 3\n", "the document printed on both sides"},
    {"staple", 5, local_Staple, "  cond 320 2 320 3:0 3\n", "the document stapled"},
};

// ------------------------------------------------ favourite row icons

// The icon bytes a database icon record holds: the header with the doubled
// height, a colour table of 2^bits entries, the colour rows and the 1-bit
// mask rows (1 lets the row show), both bottom-up. Magenta is transparent.
std::vector<uint8_t> local_IconFile(const PvgCanvas& c, int bits, const std::vector<uint32_t>& colours) {
  const uint32_t entries = 1u << bits;
  if (colours.size() > entries) throw std::logic_error("too many icon colours");
  std::map<uint32_t, uint32_t> index;
  for (size_t i = 0; i < colours.size(); ++i) index[colours[i]] = static_cast<uint32_t>(i);
  const uint32_t stride = ((c.width * bits + 31) / 32) * 4;
  const uint32_t maskStride = ((c.width + 31) / 32) * 4;
  std::vector<uint8_t> out;
  pvg_InfoHeader(out, c.width, c.height * 2, bits, (stride + maskStride) * c.height, 0, 0);
  for (uint32_t i = 0; i < entries; ++i) pvg_PutColour(out, i < colours.size() ? colours[i] : 0);
  for (int y = c.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < c.width; ++x) {
      const uint32_t v = pvg_At(c, x, y);
      if (v == kPvgMagenta) continue;  // black under the mask
      const auto found = index.find(v);
      if (found == index.end()) throw std::logic_error("icon colour outside its table");
      if (bits == 8) {
        row[x] = static_cast<uint8_t>(found->second);
      } else {
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? found->second : found->second << 4);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = c.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < c.width; ++x)
      if (pvg_At(c, x, y) == kPvgMagenta) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

constexpr uint32_t kIconInk = 0x202020;
constexpr uint32_t kIconLine = 0x808080;
constexpr uint32_t kIconTick = 0x20A040;
constexpr uint32_t kStarEdge = 0xA06000;
constexpr uint32_t kStarFill = 0xFFC820;
constexpr uint32_t kStarLight = 0xFFF0A0;

// The preset: a page with a folded corner, lines of text and a green tick.
PvgCanvas local_PresetIcon() {
  PvgCanvas c = pvg_Canvas(kPvgModelIconSide, kPvgModelIconSide);
  pvg_Box(c, 1, 0, 10, 13, 0xFFFFFF, kIconInk);
  // The folded corner.
  for (int k = 0; k < 3; ++k) pvg_Put(c, 10 - k, k, kPvgMagenta);
  pvg_Line(c, 8, 0, 10, 2, kIconInk);
  pvg_Line(c, 8, 0, 8, 2, kIconInk);
  pvg_Line(c, 8, 2, 10, 2, kIconInk);
  for (int y = 3; y <= 9; y += 2) pvg_Line(c, 3, y, y == 9 ? 5 : 8, y, kIconLine);
  // The tick over the page's lower right.
  pvg_Line(c, 6, 9, 8, 11, kIconTick);
  pvg_Line(c, 6, 8, 8, 10, kIconTick);
  pvg_Line(c, 8, 11, 12, 7, kIconTick);
  pvg_Line(c, 8, 10, 12, 6, kIconTick);
  return c;
}

// The user's favourite: a five-pointed star with a lit centre.
PvgCanvas local_StarIcon() {
  PvgCanvas c = pvg_Canvas(kPvgModelIconSide, kPvgModelIconSide);
  const double cx = 6.0, cy = 6.6, outer = 6.4, inner = 2.6;
  // Inside test of the star polygon, sampled at each pixel's centre.
  double px[10], py[10];
  for (int k = 0; k < 10; ++k) {
    const double angle = -3.14159265358979 / 2 + k * 3.14159265358979 / 5;
    const double r = k % 2 ? inner : outer;
    px[k] = cx + r * std::cos(angle);
    py[k] = cy + r * std::sin(angle);
  }
  auto inside = [&](double x, double y) {
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
      if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    }
    return in;
  };
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (inside(x + 0.5, y + 0.5)) pvg_Put(c, x, y, kStarFill);
  // The edge: a filled pixel beside an empty one.
  PvgCanvas edged = c;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (pvg_At(c, x, y) == kPvgMagenta) continue;
      const bool rim = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1 ||
                       pvg_At(c, x - 1, y) == kPvgMagenta || pvg_At(c, x + 1, y) == kPvgMagenta ||
                       pvg_At(c, x, y - 1) == kPvgMagenta || pvg_At(c, x, y + 1) == kPvgMagenta;
      if (rim) pvg_Put(edged, x, y, kStarEdge);
    }
  pvg_Fill(edged, 5, 5, 2, 2, kStarLight);
  return edged;
}

}  // namespace

std::string pvg_ModelIconRecords() {
  char line[400];
  std::snprintf(line, sizeof line,
                "# The icons of the favourites and paper rows, written by pvgen\n"
                "# --model-icons: %d x %d, inside the 15-pixel rows that draw them: the\n"
                "# preset's page with lines of text and a tick (4 bits), and the user's\n"
                "# favourite, a star (8 bits). Outside the drawing the mask lets the row\n"
                "# show.\n",
                kPvgModelIconSide, kPvgModelIconSide);
  std::string out = line;
  out += "record icon icon4 1\n  data hex(" +
         local_Hex(local_IconFile(local_PresetIcon(), 4, {0x000000, 0xFFFFFF, kIconInk, kIconLine, kIconTick})) +
         ")\nend\n\n";
  out += "record icon icon8 2\n  data hex(" +
         local_Hex(local_IconFile(local_StarIcon(), 8, {0x000000, kStarEdge, kStarFill, kStarLight})) + ")\nend\n";
  return out;
}

std::string pvg_ModelPictureRecords() {
  std::string out =
      "# The printer pictures, written by pvgen --model-pictures: the base\n"
      "# picture of the About dialog, and the layers of the printer pictures,\n"
      "# each cut to what it covers at its place on a 104 x 60 picture.\n";
  const PvgCanvas base = local_Base();
  char line[160];
  std::snprintf(line, sizeof line, "record picture base_picture 1\n  kind 1\n  dim1 %d\n  dim2 %d\n", base.width,
                base.height);
  out += line;
  out += "  bitmap hex(" + local_Hex(local_File(base, true)) + ")\nend\n\n";
  for (const Layer& layer : kLayers) {
    const Cut cut = local_Cut(layer.draw());
    std::snprintf(line, sizeof line, "# %s\nrecord picture pic_%s %d\n  kind 1\n  dim1 %d\n  dim2 %d\n", layer.why,
                  layer.name, layer.key + 1, cut.canvas.width, cut.canvas.height);
    out += line;
    out += "  bitmap hex(" + local_Hex(local_File(cut.canvas, false)) + ")\nend\n\n";
    std::snprintf(line, sizeof line, "record layer layer_%s %d\n", layer.name, layer.key);
    out += line;
    out += layer.conditions;
    std::snprintf(line, sizeof line, "  place %d %d @pic_%s\nend\n\n", cut.x, cut.y, layer.name);
    out += line;
  }
  return out;
}

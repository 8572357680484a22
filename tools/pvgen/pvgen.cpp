// pvgen: writes the preview bitmaps and icons of the resource module as BMP
// files with the rescomp source that includes them.
//
//   pvgen [--test] [--skip N]... OUTDIR
//
// The plain form draws each piece as a framed white card on the
// transparent magenta; the test form fills each with its own solid colour
// (pvg_TestColour) and a magenta corner, so raster checks can tell which
// picture lies where and whether magenta let the background through.
// Bitmap 373 (the colour sample) and 374 (the pattern) are the same in
// both forms. --skip leaves a bitmap out (for tests of a module without it).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pvgen-pieces.h"

namespace {

void local_U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void local_U32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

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
  uint32_t pixelsAt = 14 + 40 + colours * 4;
  uint32_t size = pixelsAt + stride * p.height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  local_U32(out, size);
  local_U32(out, 0);
  local_U32(out, pixelsAt);
  local_U32(out, 40);
  local_U32(out, p.width);
  local_U32(out, p.height);
  local_U16(out, 1);
  local_U16(out, p.bits);
  local_U32(out, 0);
  local_U32(out, stride * p.height);
  local_U32(out, 2835);
  local_U32(out, 2835);
  local_U32(out, colours);
  local_U32(out, 0);
  for (uint32_t i = 0; i < colours; ++i) {
    uint32_t c = p.bits == 1 ? (i ? 0xFFFFFF : 0) : p.table[i];
    out.push_back(c & 0xFF);
    out.push_back((c >> 8) & 0xFF);
    out.push_back((c >> 16) & 0xFF);
    out.push_back(0);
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

// The colour sample: black and white at 0 and 1 and every index drawn.
Picture local_ColourSample() {
  Picture p;
  pvg_Size(kPvgColourBitmap, &p.width, &p.height);
  p.bits = 8;
  p.table = local_Table(0);
  p.table[1] = 0xFFFFFF;
  for (int i = 0; i < p.width * p.height; ++i) p.pixels.push_back(static_cast<uint32_t>(i % 256));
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

// A piece: the test colour with a magenta corner, or a framed card.
Picture local_Piece(uint32_t id, bool test, int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  uint32_t fill = test ? pvg_TestColour(id) : 0xFFFFFF;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = fill;
      if (test) {
        if (x < kPvgCorner && y < kPvgCorner) v = kPvgMagenta;
      } else if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        v = 0x000000;
      } else if (x == 1 || y == 1 || x == width - 2 || y == height - 2) {
        v = 0x808080;
      }
      p.pixels.push_back(v);
    }
  }
  if (pvg_IsPaletted(id)) {
    p.bits = 8;
    p.table = local_Table(fill);
    for (uint32_t& v : p.pixels) {
      if (v == fill) {
        v = 0;
      } else if (v == kPvgMagenta) {
        v = 1;
      } else {
        v = v == 0 ? 128 : 192;
      }
    }
    if (!test) {
      p.table[128] = 0x000000;
      p.table[192] = 0x808080;
    }
  }
  return p;
}

// Sketches of the icons of the tray rows and option pictures: a sheet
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
    {1011, 1011, true, 1, 1, 0, 1, 0xFFFFFF},  {1012, 1012, false, 1, 1, 0, 1, 0xFFFFFF},
    {2354, 2354, false, 1, 1, 0, 0, 0xFFFFFF}, {2355, 2355, false, 1, 1, 1, 0, 0xFFFFFF},
    {2356, 2356, false, 1, 1, 2, 0, 0xFFFFFF}, {2405, 2405, true, 1, 1, 0, 0, 0xFFFFFF},
    {2406, 2406, true, 1, 1, 1, 0, 0xFFFFFF},  {2407, 2407, true, 1, 1, 2, 0, 0xFFFFFF},
    {2357, 2357, false, 1, 1, 0, 0, 0xFFFFFF}, {2358, 2358, false, 1, 2, 0, 0, 0xFFFFFF},
    {2359, 2359, true, 2, 1, 0, 0, 0xFFFFFF},  {2360, 2360, false, 2, 2, 0, 0, 0xFFFFFF},
    {2361, 2361, true, 2, 2, 0, 0, 0xFFFFFF},  {2362, 2362, false, 2, 4, 0, 0, 0xFFFFFF},
    {2363, 2363, true, 4, 2, 0, 0, 0xFFFFFF},  {2364, 2364, false, 4, 4, 0, 0, 0xFFFFFF},
    {2365, 2365, true, 4, 4, 0, 0, 0xFFFFFF},  {2366, 2366, false, 4, 8, 0, 0, 0xFFFFFF},
    {2367, 2367, true, 8, 4, 0, 0, 0xFFFFFF},  {2368, 2375, false, 2, 2, 0, 0, 0xE0E0FF},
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

// The sheet of a sketch on a light gray ground; the icon's number within a
// range of like rows shows as a row of dots along the bottom.
Picture local_SketchIcon(uint32_t id, const Sketch& s) {
  Picture p;
  p.width = p.height = kPvgIconSide;
  p.pixels.assign(kPvgIconSide * kPvgIconSide, 0xF0F0F0);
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
      // The two-colour sample of the automatic colour mode: left half gray.
      uint32_t fill = s.fill;
      if (s.first == 2376 && x < left + w / 2) fill = 0x40A0FF;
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
  for (uint32_t k = 0; k <= id - s.first && k < 15; ++k) put(2 + static_cast<int>(k) * 2, kPvgIconSide - 2, 0x000080);
  return p;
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
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--test") {
      test = true;
    } else if (arg == "--skip" && i + 1 < argc) {
      skipped.insert(static_cast<uint32_t>(std::stoul(argv[++i])));
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: pvgen [--test] OUTDIR\n");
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
  Picture mask;
  mask.width = mask.height = kPvgIconSide;
  mask.bits = 1;
  mask.pixels.assign(kPvgIconSide * kPvgIconSide, 0);
  if (!local_Write(dir + "/icon-mask.bmp", local_Bmp(mask))) return 1;
  for (const PvgRange& range : kPvgIcons) {
    for (uint32_t id = range.first; id <= range.last; ++id) {
      const Sketch* sketch = test ? nullptr : local_FindSketch(id);
      Picture p = sketch ? local_SketchIcon(id, *sketch) : local_Piece(id, true, kPvgIconSide, kPvgIconSide);
      std::string name = "icon-" + std::to_string(id) + ".bmp";
      if (!local_Write(dir + "/" + name, local_Bmp(p))) return 1;
      rc += "ICON " + std::to_string(id) + " \"" + name + "\" \"icon-mask.bmp\"\n";
    }
  }
  std::ofstream out(dir + "/previews.rc");
  out << rc;
  return out ? 0 : 1;
}

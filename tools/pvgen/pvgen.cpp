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
      Picture p = local_Piece(id, true, kPvgIconSide, kPvgIconSide);
      std::string name = "icon-" + std::to_string(id) + ".bmp";
      if (!local_Write(dir + "/" + name, local_Bmp(p))) return 1;
      rc += "ICON " + std::to_string(id) + " \"" + name + "\" \"icon-mask.bmp\"\n";
    }
  }
  std::ofstream out(dir + "/previews.rc");
  out << rc;
  return out ? 0 : 1;
}

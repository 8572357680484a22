// A small canvas of 0x00RRGGBB pixels for the pictures pvgen draws by hand
// (the model's printer, the finishing marks, the state icons), on the
// transparent magenta until something covers it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pvgen-pieces.h"

struct PvgCanvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Little-endian numbers of the bitmap and icon files.
inline void pvg_U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
inline void pvg_U32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// One entry of a colour table: blue, green, red and a zero byte.
inline void pvg_PutColour(std::vector<uint8_t>& out, uint32_t rgb) {
  out.push_back(rgb & 0xFF);
  out.push_back((rgb >> 8) & 0xFF);
  out.push_back((rgb >> 16) & 0xFF);
  out.push_back(0);
}

// The 40-byte information header of a bitmap or icon image: its size, bits
// a pixel, the bytes of its rows, pixels a metre (both ways) and the
// entries of its colour table.
inline void pvg_InfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t imageBytes,
                           uint32_t perMetre, uint32_t colours) {
  pvg_U32(out, 40);
  pvg_U32(out, width);
  pvg_U32(out, height);
  pvg_U16(out, 1);
  pvg_U16(out, bits);
  pvg_U32(out, 0);
  pvg_U32(out, imageBytes);
  pvg_U32(out, perMetre);
  pvg_U32(out, perMetre);
  pvg_U32(out, colours);
  pvg_U32(out, 0);
}

// A bitmap file's headers (72 dpi): the file header with the pixels after a
// colour table of colours entries, then the information header. What
// follows is the caller's: the table, then the rows bottom-up.
inline std::vector<uint8_t> pvg_BmpHeaders(int width, int height, int bits, uint32_t colours) {
  const uint32_t stride = ((width * bits + 31) / 32) * 4;
  const uint32_t pixelsAt = 14 + 40 + colours * 4;
  std::vector<uint8_t> out{'B', 'M'};
  pvg_U32(out, pixelsAt + stride * height);
  pvg_U32(out, 0);
  pvg_U32(out, pixelsAt);
  pvg_InfoHeader(out, width, height, bits, stride * height, 2835, colours);
  return out;
}

inline PvgCanvas pvg_Canvas(int width, int height, uint32_t ground = kPvgMagenta) {
  return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, ground)};
}

inline void pvg_Put(PvgCanvas& c, int x, int y, uint32_t v) {
  if (x >= 0 && y >= 0 && x < c.width && y < c.height) c.pixels[static_cast<size_t>(y) * c.width + x] = v;
}

inline uint32_t pvg_At(const PvgCanvas& c, int x, int y) {
  return c.pixels[static_cast<size_t>(y) * c.width + x];
}

// A filled box of w x h from (x, y).
inline void pvg_Fill(PvgCanvas& c, int x, int y, int w, int h, uint32_t v) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) pvg_Put(c, i, j, v);
}

// A box's one-pixel outline.
inline void pvg_Frame(PvgCanvas& c, int x, int y, int w, int h, uint32_t v) {
  for (int i = x; i < x + w; ++i) {
    pvg_Put(c, i, y, v);
    pvg_Put(c, i, y + h - 1, v);
  }
  for (int j = y; j < y + h; ++j) {
    pvg_Put(c, x, j, v);
    pvg_Put(c, x + w - 1, j, v);
  }
}

// A filled box with its outline.
inline void pvg_Box(PvgCanvas& c, int x, int y, int w, int h, uint32_t fill, uint32_t outline) {
  pvg_Fill(c, x, y, w, h, fill);
  pvg_Frame(c, x, y, w, h, outline);
}

// A straight line, both ends drawn.
inline void pvg_Line(PvgCanvas& c, int x0, int y0, int x1, int y1, uint32_t v) {
  const int steps = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
  for (int k = 0; k <= steps; ++k) {
    const int d = steps ? steps : 1;
    pvg_Put(c, x0 + (x1 - x0) * k / d, y0 + (y1 - y0) * k / d, v);
  }
}

// A filled disc of radius r around (cx, cy).
inline void pvg_Disc(PvgCanvas& c, int cx, int cy, int r, uint32_t v) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r / 2) pvg_Put(c, x, y, v);
}

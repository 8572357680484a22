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

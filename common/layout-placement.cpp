// Placement of a turned object in a page box: anchored at one of nine
// positions, or repeated as tiles over the page.
#include <cmath>

#include "common/layout.h"

namespace {

constexpr double kPi = 3.1415926536;

struct LocalExtent {
  float width;
  float height;
  float dx;
  float dy;
};

// The turned object's extent and the offset that brings it back into the
// positive quadrant.
LocalExtent local_Extent(float w, float h, SHORT angle, int mode, float s, float c) {
  if (mode == LAY_MODE_CENTRE_TURN) {
    float dx = -((w / 2 * c + h / 2 * s) - w / 2);
    float dy = -((w / 2 * (-s) + h / 2 * c) - h / 2);
    return {w, h, dx, dy};
  }
  if (angle < 0) {
    double t = -(angle * kPi / 180);
    float sn = static_cast<float>(std::sin(t));
    float cs = static_cast<float>(std::cos(t));
    return {w * cs + h * sn, w * sn + h * cs, sn * h, 0};
  }
  return {w * c + h * s, w * s + h * c, 0, s * w};
}

// Tiles that cover length with pieces of size: whole pieces plus a partial one.
double local_TileCount(float length, float size) {
  double n = std::trunc(static_cast<double>(length) / size);
  if (n * size < length) n += 1;
  return n;
}

}  // namespace

// lay_BuildPlacement: turns the object and places it in the page.
// Returns 1 anchored, the tile count (at most 0x7FFFFFF) tiled, -1 refused.
int lay_BuildPlacement(const LaySize* page, const LaySize* object, SHORT angle, int mode,
                       WORD anchor, LayPlacement* out) {
  if (page == nullptr || object == nullptr || out == nullptr) return -1;
  double t = angle * kPi / 180;
  float s = static_cast<float>(std::sin(t));
  float c = static_cast<float>(std::cos(t));
  LocalExtent ext = local_Extent(object->width, object->height, angle, mode, s, c);

  LayPlacement p{};
  p.m11 = c;
  p.m12 = s;
  p.m21 = -s;
  p.m22 = c;
  p.dx = ext.dx;
  p.dy = ext.dy;

  if (anchor != LAY_ANCHOR_TILES) {
    switch (anchor & 0x0F00) {
      case LAY_ANCHOR_HCENTRE: p.dx += page->width / 2 - ext.width / 2; break;
      case LAY_ANCHOR_RIGHT: p.dx += page->width - ext.width; break;
      default: break;  // left: as it is
    }
    switch (anchor & 0x000F) {
      case LAY_ANCHOR_VMIDDLE: p.dy += page->height / 2 - ext.height / 2; break;
      case LAY_ANCHOR_BOTTOM: p.dy += page->height - ext.height; break;
      default: break;  // top: as it is
    }
    *out = p;
    return 1;
  }

  // Tiles: an empty extent would divide by zero, and the grid must fit the
  // 16-bit column and row counts.
  out->columns = 0;
  out->rows = 0;
  if (!(ext.width > 0) || !(ext.height > 0)) return -1;
  double columns = local_TileCount(page->width, ext.width);
  double rows = local_TileCount(page->height, ext.height);
  if (!(columns >= 0 && columns <= 65535 && rows >= 0 && rows <= 65535)) return -1;
  p.tileWidth = ext.width;
  p.tileHeight = ext.height;
  p.columns = static_cast<WORD>(columns);
  p.rows = static_cast<WORD>(rows);
  *out = p;
  double count = columns * rows;
  return count > LAY_MAX_TILES ? LAY_MAX_TILES : static_cast<int>(count);
}

// lay_MapPoint: maps a point through the placement into the given tile.
// Returns 0, or -1 for a missing argument or a tile outside the grid.
int lay_MapPoint(const LayPlacement* placement, const LayPoint* point, int tile, LayPoint* out) {
  if (placement == nullptr || point == nullptr || out == nullptr || tile < 0) return -1;
  bool tiled = placement->columns != 0 && placement->rows != 0;
  long long tiles = tiled ? static_cast<long long>(placement->columns) * placement->rows : 1;
  if (tile >= tiles) return -1;
  const LayPlacement& p = *placement;
  float x = point->x * p.m11 + point->y * p.m12 + p.dx;
  float y = point->x * p.m21 + point->y * p.m22 + p.dy;
  if (tiled) {
    x += p.tileWidth * static_cast<float>(tile % p.columns);
    y += p.tileHeight * static_cast<float>(tile / p.columns);
  }
  out->x = x;
  out->y = y;
  return 0;
}

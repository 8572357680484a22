// Placement geometry (rotate an object and place it in a page box, anchored
// or as tiles) and the finishing-edge conversions from edge codes to the
// binding, staple and punch positions.
#pragma once

#include "common/ddm-types.h"

struct LayPoint {
  float x;
  float y;
};

struct LaySize {
  float width;
  float height;
};

// A 2 x 3 transform with its tile grid; columns and rows are 0 when anchored.
struct LayPlacement {
  float m11, m12, m21, m22;
  float dx, dy;
  float tileWidth, tileHeight;
  WORD columns;
  WORD rows;
};

// Placement modes and anchors.
constexpr int LAY_MODE_CENTRE_TURN = 2;     // turn about the object's centre
constexpr WORD LAY_ANCHOR_TILES = 0;        // repeat as tiles
constexpr WORD LAY_ANCHOR_LEFT = 0x100, LAY_ANCHOR_HCENTRE = 0x200, LAY_ANCHOR_RIGHT = 0x300;
constexpr WORD LAY_ANCHOR_TOP = 1, LAY_ANCHOR_VMIDDLE = 2, LAY_ANCHOR_BOTTOM = 3;
constexpr int LAY_MAX_TILES = 0x7FFFFFF;

// lay_BuildPlacement: the transform that turns an object by angle degrees and
// places it in the page, at an anchor or (anchor 0) as tiles.
// Returns 1 anchored, the tile count when tiled, -1 for a missing argument or
// a tiling that cannot be made (empty extent, more than 65535 columns or rows).
int lay_BuildPlacement(const LaySize* page, const LaySize* object, SHORT angle, int mode,
                       WORD anchor, LayPlacement* out);

// lay_MapPoint: a point through the placement, shifted to the given tile.
// Returns 0, or -1 for a missing argument or a tile number beyond the grid
// (an anchored placement has the one tile 0).
int lay_MapPoint(const LayPlacement* placement, const LayPoint* point, int tile, LayPoint* out);

// Input of the edge conversions: orientation (1 portrait, 2 landscape), feed
// class (1, 4, 16 one class; 2, 8, 32 the other) and the chosen edge code.
struct LayBindingRecord {
  WORD orientation;
  WORD feedClass;
  WORD reserved;
  WORD edge;
};

// Settings whose positions the edge tables give.
constexpr DDMID LAY_ID_STAPLE = 320;
constexpr DDMID LAY_ID_PUNCH = 341;

// lay_TranslateBindingEdge: binding position for the record's edge code 0-4.
// Returns 0 with *position set, or 1 when refused (null, unknown code, no row).
int lay_TranslateBindingEdge(const LayBindingRecord* record, WORD* position);

// lay_TranslateEdgeToPos: staple (id 320) or punch (id 341) position for the
// record's edge code. Returns 0 with *position set, or 1 when refused.
int lay_TranslateEdgeToPos(DDMID id, const LayBindingRecord* record, WORD* position);

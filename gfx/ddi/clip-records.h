// The flat clip-path copy and the saved clip of a deferred image.
#pragma once

#include <cstddef>
#include <span>

#include "platform/platform.h"

// Sub-path flags, as the engine's path records carry them.
constexpr DWORD SPATH_BEGINSUBPATH = 0x01;
constexpr DWORD SPATH_ENDSUBPATH = 0x02;
constexpr DWORD SPATH_CLOSEFIGURE = 0x08;
constexpr DWORD SPATH_BEZIERS = 0x10;

// Bytes of one sub-path record {flags, point count, offset of its first
// point from the block's start} and of one point {x, y} (28.4 fixed point).
constexpr DWORD SPATH_RECORD_BYTES = 12;
constexpr DWORD SPATH_POINT_BYTES = 8;

// One sub-path read back from a serialised path.
struct SerializedSubPath {
  DWORD flags;
  DWORD pointCount;
  std::span<const std::byte> points;  // pointCount × 8 bytes inside the block
};

// A SerializedPath is a block of n sub-path records followed by every point,
// sub-path after sub-path: 8 × points + 12 × n bytes, little-endian.
struct SerializedPath {
  BYTE* data;     // GlobalAlloc (fixed) block, null when empty
  DWORD size;     // bytes of data
  DWORD count;    // sub-path records
};

// The clip of an image drawn later: the destination rectangle, the clip
// object's leading part, and for a region clip a copy of its path.
struct SavedClip {
  RECTL destination;
  ULONG uniqueId;
  RECTL bounds;
  BYTE dComplexity;
  BYTE fComplexity;
  BYTE mode;
  BYTE options;
  SerializedPath path;
};

// A sub-path to serialise: flags and its points.
struct SubPathSource {
  DWORD flags;
  const POINTFIX* points;
  DWORD pointCount;
};

int spath_Build(std::span<const SubPathSource> subPaths, SerializedPath* out);
int spath_Copy(const SerializedPath* source, SerializedPath* out);
int spath_Check(const SerializedPath* path);
int spath_GetSubPath(const SerializedPath* path, DWORD index, SerializedSubPath* out);
int spath_GetPoint(const SerializedSubPath* subPath, DWORD index, POINTFIX* out);
void spath_Free(SerializedPath* path);

int clip_SaveClipObject(const CLIPOBJ* clip, const RECTL* destination, SavedClip* out);
void clip_FreeSavedClip(SavedClip* clip);

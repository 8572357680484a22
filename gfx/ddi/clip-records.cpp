// The flat clip-path copy (SerializedPath) and the saved clip of a deferred
// image. A sub-path record names its first point by its offset from the
// block's start, so a copy of the block is a plain byte copy.
#include <cstdint>
#include <cstring>
#include <span>

#include "clip-records.h"

namespace {

void local_PutU32(std::span<std::byte> out, size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

DWORD local_GetU32(std::span<const std::byte> in, size_t at) {
  DWORD value = 0;
  for (int i = 0; i < 4; ++i) value |= std::to_integer<DWORD>(in[at + i]) << (8 * i);
  return value;
}

std::span<const std::byte> local_Bytes(const SerializedPath* path) {
  return path->data ? std::span<const std::byte>(reinterpret_cast<const std::byte*>(path->data), path->size)
                    : std::span<const std::byte>();
}

}  // namespace

// spath_Build: serialises sub-paths into a new block.
// subPaths: flags and points of each; out (null: -1) takes the block. Returns 0, -1 bad input, -2 no memory.
int spath_Build(std::span<const SubPathSource> subPaths, SerializedPath* out) {
  if (!out) return -1;
  *out = SerializedPath{};
  uint64_t points = 0;
  for (const SubPathSource& s : subPaths) {
    if (s.pointCount != 0 && !s.points) return -1;
    points += s.pointCount;
  }
  const uint64_t size = SPATH_POINT_BYTES * points + SPATH_RECORD_BYTES * subPaths.size();
  if (size > 0xFFFFFFFFu) return -1;
  if (size == 0) return 0;
  BYTE* data = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
  if (!data) return -2;
  const std::span<std::byte> block(reinterpret_cast<std::byte*>(data), static_cast<size_t>(size));
  size_t pointAt = SPATH_RECORD_BYTES * subPaths.size();
  for (size_t i = 0; i < subPaths.size(); ++i) {
    const SubPathSource& s = subPaths[i];
    local_PutU32(block, SPATH_RECORD_BYTES * i, s.flags);
    local_PutU32(block, SPATH_RECORD_BYTES * i + 4, s.pointCount);
    local_PutU32(block, SPATH_RECORD_BYTES * i + 8, static_cast<DWORD>(pointAt));
    for (DWORD k = 0; k < s.pointCount; ++k, pointAt += SPATH_POINT_BYTES) {
      local_PutU32(block, pointAt, static_cast<DWORD>(s.points[k].x));
      local_PutU32(block, pointAt + 4, static_cast<DWORD>(s.points[k].y));
    }
  }
  out->data = data;
  out->size = static_cast<DWORD>(size);
  out->count = static_cast<DWORD>(subPaths.size());
  return 0;
}

// spath_Check: whether a block is a sound serialised path.
// path (null: -1). Returns 0 when every record's points lie inside the block and the size adds up, else -1.
int spath_Check(const SerializedPath* path) {
  if (!path) return -1;
  const std::span<const std::byte> block = local_Bytes(path);
  if (!path->data) return path->size == 0 && path->count == 0 ? 0 : -1;
  const uint64_t records = static_cast<uint64_t>(path->count) * SPATH_RECORD_BYTES;
  if (records > block.size()) return -1;
  uint64_t points = 0;
  for (DWORD i = 0; i < path->count; ++i) {
    const uint64_t count = local_GetU32(block, SPATH_RECORD_BYTES * i + 4);
    const uint64_t first = local_GetU32(block, SPATH_RECORD_BYTES * i + 8);
    if (first < records || first + count * SPATH_POINT_BYTES > block.size()) return -1;
    points += count;
  }
  return records + points * SPATH_POINT_BYTES == block.size() ? 0 : -1;
}

// spath_Copy: copies a serialised path into a new block.
// source (null or unsound: -1); out (null: -1) takes the copy. Returns 0, -1, or -2 without memory.
int spath_Copy(const SerializedPath* source, SerializedPath* out) {
  if (!out) return -1;
  *out = SerializedPath{};
  if (spath_Check(source) != 0) return -1;
  if (!source->data) return 0;
  BYTE* data = static_cast<BYTE*>(GlobalAlloc(GPTR, source->size));
  if (!data) return -2;
  std::memcpy(data, source->data, source->size);
  *out = SerializedPath{data, source->size, source->count};
  return 0;
}

// spath_GetSubPath: reads one sub-path record of a serialised path.
// path, out (null: -1); index below the record count. Returns 0, or -1 outside the block.
int spath_GetSubPath(const SerializedPath* path, DWORD index, SerializedSubPath* out) {
  if (!path || !out || index >= path->count) return -1;
  const std::span<const std::byte> block = local_Bytes(path);
  const uint64_t at = static_cast<uint64_t>(index) * SPATH_RECORD_BYTES;
  if (at + SPATH_RECORD_BYTES > block.size()) return -1;
  const DWORD flags = local_GetU32(block, at);
  const uint64_t count = local_GetU32(block, at + 4);
  const uint64_t first = local_GetU32(block, at + 8);
  if (first + count * SPATH_POINT_BYTES > block.size()) return -1;
  *out = SerializedSubPath{flags, static_cast<DWORD>(count),
                           block.subspan(static_cast<size_t>(first), static_cast<size_t>(count * SPATH_POINT_BYTES))};
  return 0;
}

// spath_GetPoint: one point of a sub-path read by spath_GetSubPath.
// subPath, out (null: -1); index below its point count. Returns 0 / -1.
int spath_GetPoint(const SerializedSubPath* subPath, DWORD index, POINTFIX* out) {
  if (!subPath || !out || index >= subPath->pointCount) return -1;
  const size_t at = static_cast<size_t>(index) * SPATH_POINT_BYTES;
  if (at + SPATH_POINT_BYTES > subPath->points.size()) return -1;
  out->x = static_cast<FIX>(local_GetU32(subPath->points, at));
  out->y = static_cast<FIX>(local_GetU32(subPath->points, at + 4));
  return 0;
}

// spath_Free: frees a serialised path's block and empties it.
// path (null: nothing).
void spath_Free(SerializedPath* path) {
  if (!path) return;
  if (path->data) GlobalFree(path->data);
  *path = SerializedPath{};
}

// clip_SaveClipObject: copies a clip object's leading part and the destination.
// clip, destination, out (null: -1); the path copy stays empty for the caller to fill. Returns 0 / -1.
int clip_SaveClipObject(const CLIPOBJ* clip, const RECTL* destination, SavedClip* out) {
  if (!clip || !destination || !out) return -1;
  *out = SavedClip{};
  out->destination = *destination;
  out->uniqueId = clip->iUniq;
  out->bounds = clip->rclBounds;
  out->dComplexity = clip->iDComplexity;
  out->fComplexity = clip->iFComplexity;
  out->mode = clip->iMode;
  out->options = clip->fjOptions;
  return 0;
}

// clip_FreeSavedClip: frees a saved clip's path copy.
// clip (null: nothing); the rest of the record is kept.
void clip_FreeSavedClip(SavedClip* clip) {
  if (clip) spath_Free(&clip->path);
}

// The graphics-state cache: its life, its resets and its compare/set pairs.
#include <cstring>

#include "pcache.h"

namespace {

void local_FreePattern(PdlStateCache* cache) {
  if (cache->patternData) GlobalFree(cache->patternData);
  cache->patternData = nullptr;
}

DWORD local_Word(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

}  // namespace

// pcache_Create: a new cache, enabled, every attribute at its unset value.
// Returns the cache, or null when no memory can be had.
PdlStateCache* pcache_Create(void) {
  auto* cache = static_cast<PdlStateCache*>(GlobalAlloc(GPTR, sizeof(PdlStateCache)));
  if (!cache) return nullptr;
  cache->enabled = 1;
  pcache_Reset(cache);
  return cache;
}

// pcache_Destroy: frees the cache and its copy of the raster pattern.
// cache (null: nothing).
void pcache_Destroy(PdlStateCache* cache) {
  if (!cache) return;
  local_FreePattern(cache);
  GlobalFree(cache);
}

// pcache_SetEnabled: switches the compares on (non-zero) or off.
// cache (null: 0), value. Returns the previous value.
DWORD pcache_SetEnabled(PdlStateCache* cache, DWORD value) {
  if (!cache) return 0;
  const DWORD previous = cache->enabled;
  cache->enabled = value;
  return previous;
}

// pcache_Reset: every attribute to the value that makes the next setting go
// out; the enabled flag, the ROP value, the raster pattern header and the
// pattern state stay. cache (null: nothing).
void pcache_Reset(PdlStateCache* cache) {
  if (!cache) return;
  for (float& f : cache->transform) f = 0.0f;
  cache->lineWidth = 0.0f;
  cache->lineJoin = -1;
  cache->lineCap = -1;
  cache->miterLimit = -1.0f;
  cache->strokeAdjust = -1;
  cache->fillMode = 0;
  cache->drawMode = 0;
  cache->ropSelector = 0;
  cache->solidTarget = 0;
  cache->solidKind = 0;
  cache->solidColour = 0xFFFFFFFFu;
  cache->reserved1 = 0;
  cache->lineType = PCACHE_LINE_TYPE_UNSET;
  local_FreePattern(cache);
  std::memset(cache->colourParameter, 0, sizeof cache->colourParameter);
  cache->colourParameterColour = 0;
  cache->graphicsMode[0] = -1;
  cache->graphicsMode[1] = -1;
  cache->reserved2 = 0;
  cache->reserved3 = 0;
}

// pcache_ResetPattern: clears both pattern-resolution values and the pattern
// state. cache (null: nothing).
void pcache_ResetPattern(PdlStateCache* cache) {
  if (!cache) return;
  cache->patternResolutionOther = 0;
  cache->patternResolution1 = 0;
  cache->patternState = 0;
  std::memset(cache->patternStateBytes, 0, sizeof cache->patternStateBytes);
}

// pcache_DropPattern: forgets the raster pattern (frees the copy).
// cache (null: nothing).
void pcache_DropPattern(PdlStateCache* cache) {
  if (cache) local_FreePattern(cache);
}

// pcache_ForgetSolidColor: the solid colour back to unset.
// cache (null: nothing).
void pcache_ForgetSolidColor(PdlStateCache* cache) {
  if (!cache) return;
  cache->solidTarget = 0;
  cache->solidKind = 0;
  cache->solidColour = 0xFFFFFFFFu;
}

// pcache_ForgetLineType: the line type back to unset.
// cache (null: nothing).
void pcache_ForgetLineType(PdlStateCache* cache) {
  if (cache) cache->lineType = PCACHE_LINE_TYPE_UNSET;
}

// pcache_IsSameTransform: the six values compared as 32-bit words.
// cache (null: false), m. Returns true when enabled and equal.
bool pcache_IsSameTransform(const PdlStateCache* cache, const float m[6]) {
  if (!cache || !cache->enabled || !m) return false;
  for (int i = 0; i < 6; ++i)
    if (local_Word(cache->transform[i]) != local_Word(m[i])) return false;
  return true;
}

// pcache_SetTransform: records the transform. cache, m (either null: nothing).
void pcache_SetTransform(PdlStateCache* cache, const float m[6]) {
  if (!cache || !m) return;
  for (int i = 0; i < 6; ++i) cache->transform[i] = m[i];
}

// pcache_GetTransform: copies the recorded transform out.
// cache (null: zeros), m (null: nothing).
void pcache_GetTransform(const PdlStateCache* cache, float m[6]) {
  if (!m) return;
  for (int i = 0; i < 6; ++i) m[i] = cache ? cache->transform[i] : 0.0f;
}

// The float attributes compare as floats: -0.0 equals 0.0, NaN equals nothing.

// pcache_IsSameLineWidth: cache (null: false), width. True when enabled and equal.
bool pcache_IsSameLineWidth(const PdlStateCache* cache, float width) {
  return cache && cache->enabled && cache->lineWidth == width;
}

// pcache_SetLineWidth: cache (null: nothing), width.
void pcache_SetLineWidth(PdlStateCache* cache, float width) {
  if (cache) cache->lineWidth = width;
}

// pcache_IsSameMiterLimit: cache (null: false), limit. True when enabled and equal.
bool pcache_IsSameMiterLimit(const PdlStateCache* cache, float limit) {
  return cache && cache->enabled && cache->miterLimit == limit;
}

// pcache_SetMiterLimit: cache (null: nothing), limit.
void pcache_SetMiterLimit(PdlStateCache* cache, float limit) {
  if (cache) cache->miterLimit = limit;
}

// pcache_IsSameLineJoin: cache (null: false), join. True when enabled and equal.
bool pcache_IsSameLineJoin(const PdlStateCache* cache, LONG join) {
  return cache && cache->enabled && cache->lineJoin == join;
}

// pcache_SetLineJoin: cache (null: nothing), join.
void pcache_SetLineJoin(PdlStateCache* cache, LONG join) {
  if (cache) cache->lineJoin = join;
}

// pcache_IsSameLineCap: cache (null: false), cap. True when enabled and equal.
bool pcache_IsSameLineCap(const PdlStateCache* cache, LONG cap) {
  return cache && cache->enabled && cache->lineCap == cap;
}

// pcache_SetLineCap: cache (null: nothing), cap.
void pcache_SetLineCap(PdlStateCache* cache, LONG cap) {
  if (cache) cache->lineCap = cap;
}

// pcache_IsSameStrokeAdjust: cache (null: false), adjust. True when enabled and equal.
bool pcache_IsSameStrokeAdjust(const PdlStateCache* cache, LONG adjust) {
  return cache && cache->enabled && cache->strokeAdjust == adjust;
}

// pcache_SetStrokeAdjust: cache (null: nothing), adjust.
void pcache_SetStrokeAdjust(PdlStateCache* cache, LONG adjust) {
  if (cache) cache->strokeAdjust = adjust;
}

// pcache_IsSameFillMode: cache (null: false), mode. True when enabled and equal.
bool pcache_IsSameFillMode(const PdlStateCache* cache, SHORT mode) {
  return cache && cache->enabled && cache->fillMode == mode;
}

// pcache_SetFillMode: cache (null: nothing), mode.
void pcache_SetFillMode(PdlStateCache* cache, SHORT mode) {
  if (cache) cache->fillMode = mode;
}

// pcache_IsSameDrawMode: cache (null: false), mode. True when enabled and equal.
bool pcache_IsSameDrawMode(const PdlStateCache* cache, SHORT mode) {
  return cache && cache->enabled && cache->drawMode == mode;
}

// pcache_SetDrawMode: cache (null: nothing), mode.
void pcache_SetDrawMode(PdlStateCache* cache, SHORT mode) {
  if (cache) cache->drawMode = mode;
}

// pcache_IsSameRop: cache (null: false), selector, value. True when enabled
// and both are equal.
bool pcache_IsSameRop(const PdlStateCache* cache, SHORT selector, LONG value) {
  return cache && cache->enabled && cache->ropSelector == selector && cache->ropValue == value;
}

// pcache_SetRop: cache (null: nothing), selector, value.
void pcache_SetRop(PdlStateCache* cache, SHORT selector, LONG value) {
  if (!cache) return;
  cache->ropSelector = selector;
  cache->ropValue = value;
}

// pcache_GetRop: the recorded selector and value.
// cache (null: 0, 0), selector, value (null: not written).
void pcache_GetRop(const PdlStateCache* cache, SHORT* selector, LONG* value) {
  if (selector) *selector = cache ? cache->ropSelector : 0;
  if (value) *value = cache ? cache->ropValue : 0;
}

// pcache_IsSameSolidColor: cache (null: false), target, kind, packed colour.
// True when enabled and all three are equal.
bool pcache_IsSameSolidColor(const PdlStateCache* cache, BYTE target, BYTE kind, DWORD packed) {
  return cache && cache->enabled && cache->solidTarget == target && cache->solidKind == kind &&
         cache->solidColour == packed;
}

// pcache_SetSolidColor: cache (null: nothing), target, kind, packed colour.
void pcache_SetSolidColor(PdlStateCache* cache, BYTE target, BYTE kind, DWORD packed) {
  if (!cache) return;
  cache->solidTarget = target;
  cache->solidKind = kind;
  cache->solidColour = packed;
}

// pcache_IsSameLineType: cache (null: false), type. True when enabled and equal.
bool pcache_IsSameLineType(const PdlStateCache* cache, BYTE type) {
  return cache && cache->enabled && cache->lineType == type;
}

// pcache_SetLineType: cache (null: nothing), type.
void pcache_SetLineType(PdlStateCache* cache, BYTE type) {
  if (cache) cache->lineType = type;
}

// pcache_IsSameRasterPattern: the header fields, then the data byte by byte
// against the cache's copy. cache (null: false), pattern (data may be null
// only with a count of 0). True when enabled, a copy is held and all match.
bool pcache_IsSameRasterPattern(const PdlStateCache* cache, const PcacheRasterPattern& p) {
  if (!cache || !cache->enabled || !cache->patternData) return false;
  if (cache->patternX != p.x || cache->patternY != p.y || cache->patternTarget != p.target ||
      cache->patternKind != p.kind || cache->patternBits != p.bits || cache->patternWidth != p.width ||
      cache->patternHeight != p.height || cache->patternFlag != p.flag || cache->patternByteCount != p.byteCount)
    return false;
  if (p.byteCount && !p.data) return false;
  for (DWORD i = 0; i < p.byteCount; ++i)
    if (cache->patternData[i] != p.data[i]) return false;
  return true;
}

// pcache_SetRasterPattern: records the header and a copy of the data (the old
// copy is freed). cache (null: -1), pattern. Returns 0, or -1 when no copy
// could be made (the cache then holds no pattern).
int pcache_SetRasterPattern(PdlStateCache* cache, const PcacheRasterPattern& p) {
  if (!cache) return -1;
  local_FreePattern(cache);
  cache->patternX = p.x;
  cache->patternY = p.y;
  cache->patternTarget = p.target;
  cache->patternKind = p.kind;
  cache->patternBits = p.bits;
  cache->patternWidth = p.width;
  cache->patternHeight = p.height;
  cache->patternFlag = p.flag;
  cache->patternByteCount = p.byteCount;
  if (p.byteCount && !p.data) return -1;
  // At least one byte, so that an empty pattern is still a held one.
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, p.byteCount ? p.byteCount : 1));
  if (!copy) return -1;
  if (p.byteCount) std::memcpy(copy, p.data, p.byteCount);
  cache->patternData = copy;
  return 0;
}

// pcache_IsSameColorParameter: cache (null: false), three bytes, packed colour.
// True when enabled and all equal.
bool pcache_IsSameColorParameter(const PdlStateCache* cache, const BYTE values[3], DWORD packed) {
  if (!cache || !cache->enabled || !values) return false;
  return std::memcmp(cache->colourParameter, values, 3) == 0 && cache->colourParameterColour == packed;
}

// pcache_SetColorParameter: cache, values (either null: nothing), packed colour.
void pcache_SetColorParameter(PdlStateCache* cache, const BYTE values[3], DWORD packed) {
  if (!cache || !values) return;
  std::memcpy(cache->colourParameter, values, 3);
  cache->colourParameterColour = packed;
}

// pcache_IsSameGraphicsMode: cache (null: false), a, b. True when enabled and equal.
bool pcache_IsSameGraphicsMode(const PdlStateCache* cache, LONG a, LONG b) {
  return cache && cache->enabled && cache->graphicsMode[0] == a && cache->graphicsMode[1] == b;
}

// pcache_SetGraphicsMode: cache (null: nothing), a, b.
void pcache_SetGraphicsMode(PdlStateCache* cache, LONG a, LONG b) {
  if (!cache) return;
  cache->graphicsMode[0] = a;
  cache->graphicsMode[1] = b;
}

// pcache_IsSamePatternResolution: the value of selector 1, or of the other
// selector for any other value. cache (null: false). True when enabled and equal.
bool pcache_IsSamePatternResolution(const PdlStateCache* cache, LONG selector, SHORT value) {
  if (!cache || !cache->enabled) return false;
  return (selector == 1 ? cache->patternResolution1 : cache->patternResolutionOther) == value;
}

// pcache_SetPatternResolution: cache (null: nothing), selector, value.
void pcache_SetPatternResolution(PdlStateCache* cache, LONG selector, SHORT value) {
  if (!cache) return;
  (selector == 1 ? cache->patternResolution1 : cache->patternResolutionOther) = value;
}

// The graphics-state cache of a job: the last value of each back-end
// attribute the graphics-state filter wrote, so that a repeated setting is
// dropped. A compare answers equal only while the cache is enabled; the set
// operations record in any case.
#pragma once

#include "platform/platform.h"

// Lets a caller skip a setting the back end already has: ask the compare for that attribute, and
// on a mismatch write the setting and call the matching set. The compares take a const cache, so a
// mismatch records nothing by itself; without the set, the next compare still works from the old
// value. The raster pattern is the one attribute held through a pointer, so a plain struct
// assignment would leave two caches sharing one block.
struct PdlStateCache {
  // Recording goes on while this is zero, so values from before the switch-off do not go stale.
  DWORD enabled;
  float transform[6];
  float lineWidth;
  LONG lineJoin;
  LONG lineCap;
  float miterLimit;
  LONG strokeAdjust;
  SHORT fillMode;
  SHORT drawMode;
  SHORT ropSelector;
  LONG ropValue;
  BYTE solidTarget;
  BYTE solidKind;
  DWORD solidColour;
  WORD reserved1;
  BYTE lineType;
  LONG patternX;
  LONG patternY;
  BYTE patternTarget;
  BYTE patternKind;
  BYTE patternBits;
  SHORT patternWidth;
  SHORT patternHeight;
  BYTE patternFlag;
  DWORD patternByteCount;
  BYTE* patternData;  // own copy; null when no raster pattern is held
  BYTE colourParameter[3];
  DWORD colourParameterColour;
  LONG graphicsMode[2];
  WORD reserved2;
  BYTE reserved3;
  BYTE reservedSpace[768];
  SHORT patternResolutionOther;
  SHORT patternResolution1;
  DWORD patternState;
  BYTE patternStateBytes[24];
};

// The raster pattern as the filter hands it over (the data is not owned).
struct PcacheRasterPattern {
  LONG x;
  LONG y;
  BYTE target;
  BYTE kind;
  BYTE bits;
  // A size must fit a signed 16-bit value before it is stored here: 40000 would become -25536.
  SHORT width;
  SHORT height;
  BYTE flag;
  DWORD byteCount;
  // Borrowed from the caller, and must stay readable during the call; the cache keeps its own
  // copy.
  const BYTE* data;
};

// The top of the BYTE range, so it fits lineType, but a real line type of 255 could not be told
// from unset.
constexpr BYTE PCACHE_LINE_TYPE_UNSET = 255;

// ------------------------------------------------------------ life and reset

PdlStateCache* pcache_Create(void);
void pcache_Destroy(PdlStateCache* cache);
DWORD pcache_SetEnabled(PdlStateCache* cache, DWORD value);
void pcache_Reset(PdlStateCache* cache);
void pcache_ResetPattern(PdlStateCache* cache);
void pcache_DropPattern(PdlStateCache* cache);
void pcache_ForgetSolidColor(PdlStateCache* cache);
void pcache_ForgetLineType(PdlStateCache* cache);

// ------------------------------------------------------- compare / set pairs

bool pcache_IsSameTransform(const PdlStateCache* cache, const float m[6]);
// The [6] is not enforced, since an array parameter is a plain pointer: the caller must supply six
// floats.
void pcache_SetTransform(PdlStateCache* cache, const float m[6]);
void pcache_GetTransform(const PdlStateCache* cache, float m[6]);

bool pcache_IsSameLineWidth(const PdlStateCache* cache, float width);
void pcache_SetLineWidth(PdlStateCache* cache, float width);

bool pcache_IsSameMiterLimit(const PdlStateCache* cache, float limit);
void pcache_SetMiterLimit(PdlStateCache* cache, float limit);

bool pcache_IsSameLineJoin(const PdlStateCache* cache, LONG join);
void pcache_SetLineJoin(PdlStateCache* cache, LONG join);

bool pcache_IsSameLineCap(const PdlStateCache* cache, LONG cap);
void pcache_SetLineCap(PdlStateCache* cache, LONG cap);

bool pcache_IsSameStrokeAdjust(const PdlStateCache* cache, LONG adjust);
void pcache_SetStrokeAdjust(PdlStateCache* cache, LONG adjust);

bool pcache_IsSameFillMode(const PdlStateCache* cache, SHORT mode);
void pcache_SetFillMode(PdlStateCache* cache, SHORT mode);

bool pcache_IsSameDrawMode(const PdlStateCache* cache, SHORT mode);
void pcache_SetDrawMode(PdlStateCache* cache, SHORT mode);

bool pcache_IsSameRop(const PdlStateCache* cache, SHORT selector, LONG value);
void pcache_SetRop(PdlStateCache* cache, SHORT selector, LONG value);
void pcache_GetRop(const PdlStateCache* cache, SHORT* selector, LONG* value);

bool pcache_IsSameSolidColor(const PdlStateCache* cache, BYTE target, BYTE kind, DWORD packed);
void pcache_SetSolidColor(PdlStateCache* cache, BYTE target, BYTE kind, DWORD packed);

bool pcache_IsSameLineType(const PdlStateCache* cache, BYTE type);
void pcache_SetLineType(PdlStateCache* cache, BYTE type);

bool pcache_IsSameRasterPattern(const PdlStateCache* cache, const PcacheRasterPattern& pattern);
// Keeping a copy of the data takes memory, which can run out, so this set has a result where the
// others return nothing.
int pcache_SetRasterPattern(PdlStateCache* cache, const PcacheRasterPattern& pattern);

bool pcache_IsSameColorParameter(const PdlStateCache* cache, const BYTE values[3], DWORD packed);
void pcache_SetColorParameter(PdlStateCache* cache, const BYTE values[3], DWORD packed);

bool pcache_IsSameGraphicsMode(const PdlStateCache* cache, LONG a, LONG b);
void pcache_SetGraphicsMode(PdlStateCache* cache, LONG a, LONG b);

bool pcache_IsSamePatternResolution(const PdlStateCache* cache, LONG selector, SHORT value);
// The selector is a LONG but the record has just two resolution fields, so different selectors can
// share a field and replace each other's value.
void pcache_SetPatternResolution(PdlStateCache* cache, LONG selector, SHORT value);

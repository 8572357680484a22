// The page colour set: the distinct colours of a sheet side, up to 15, kept
// with each stored page and turned into the page's colour code.
#include <cstdint>
#include <cstring>
#include <span>

#include "gcol.h"

namespace {

constexpr size_t kCountAt = 4;
constexpr size_t kLimitAt = 6;
constexpr size_t kWhiteModeAt = 8;
constexpr size_t kSlotsAt = 12;
static_assert(kSlotsAt + 4 * PCS_SLOTS == PCS_BYTES);

void local_PutU16(std::span<std::byte> out, size_t at, WORD value) {
  out[at] = static_cast<std::byte>(value & 0xFF);
  out[at + 1] = static_cast<std::byte>(value >> 8);
}

void local_PutU32(std::span<std::byte> out, size_t at, DWORD value) {
  local_PutU16(out, at, static_cast<WORD>(value & 0xFFFF));
  local_PutU16(out, at + 2, static_cast<WORD>(value >> 16));
}

WORD local_GetU16(std::span<const std::byte> in, size_t at) {
  return static_cast<WORD>(std::to_integer<unsigned>(in[at]) | std::to_integer<unsigned>(in[at + 1]) << 8);
}

DWORD local_GetU32(std::span<const std::byte> in, size_t at) {
  return static_cast<DWORD>(local_GetU16(in, at)) | static_cast<DWORD>(local_GetU16(in, at + 2)) << 16;
}

// A set read from a work file may hold anything: only a limit up to 15 and a
// count within it describe stored slots.
bool local_Sound(const PageColorSet* set) { return set->limit <= PCS_MAX_LIMIT && set->count <= set->limit; }

bool local_Usable(const PageColorSet* set) { return set->valid != 0 && local_Sound(set); }

DWORD local_RgbColour(const BYTE* entry) {
  return static_cast<DWORD>(entry[0]) << 16 | static_cast<DWORD>(entry[1]) << 8 | entry[2];
}

// The colour of palette index n: 3-byte RGB entries or 1-byte gray ones;
// an index past the palette names no colour.
bool local_PaletteColour(const BYTE* palette, DWORD count, BOOL rgb, DWORD n, DWORD* colour) {
  if (!palette || n >= count) return false;
  *colour = rgb ? local_RgbColour(palette + static_cast<size_t>(n) * 3) : palette[n] * 0x010101u;
  return true;
}

void local_AddIndexed(PageColorSet* set, const BYTE* palette, DWORD count, BOOL rgb, DWORD n) {
  DWORD colour = 0;
  if (local_PaletteColour(palette, count, rgb, n, &colour)) pcs_AddColor(set, colour);
}

}  // namespace

// pcs_Init: starts a set: count 0, every slot white.
// set (null: -1); valid flag, limit (at most 15, else -1), white mode. Returns 0 / -1.
int pcs_Init(PageColorSet* set, DWORD valid, WORD limit, DWORD whiteMode) {
  if (!set || limit > PCS_MAX_LIMIT) return -1;
  set->valid = valid;
  set->count = 0;
  set->limit = limit;
  set->whiteMode = whiteMode;
  for (DWORD& slot : set->slots) slot = PCS_WHITE;
  return 0;
}

// pcs_Invalidate: marks a set as no longer exact.
// set (null: nothing).
void pcs_Invalidate(PageColorSet* set) {
  if (set) set->valid = 0;
}

// pcs_AddColor: counts one colour into the set.
// set (null or corrupt: -1); colour 0x00BBGGRR. Returns 0, or -1 for a white mode other than 0 and 1.
int pcs_AddColor(PageColorSet* set, DWORD colour) {
  if (!set) return -1;
  if (!set->valid) return 0;
  if (set->whiteMode != 0 && set->whiteMode != 1) return -1;
  if (!local_Sound(set)) return -1;
  if (set->whiteMode == 0 && colour == PCS_WHITE) return 0;
  for (WORD i = 0; i < set->count; ++i)
    if (set->slots[i] == colour) return 0;
  set->count = static_cast<WORD>(set->count + 1);
  if (set->count > set->limit)
    set->valid = 0;
  else
    set->slots[set->count - 1] = colour;
  return 0;
}

// pcs_ScanBitmap: counts the colours of an image into the set, row by row.
// bits 1/4/8 via the palette (RGB or 1-byte gray entries), 24 RGB (gray rows without RGB). Returns 0 / -1.
int pcs_ScanBitmap(PageColorSet* set, const BYTE* pixels, DWORD width, DWORD height, DWORD bits, BOOL rgbPalette,
                   const BYTE* palette, DWORD paletteCount) {
  if (!set) return -1;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return -1;
  if (!set->valid) return 0;
  if ((set->whiteMode != 0 && set->whiteMode != 1) || !local_Sound(set)) return -1;
  const bool gray24 = bits == 24 && !rgbPalette;
  const uint64_t rowBytes = bits == 1   ? (static_cast<uint64_t>(width) + 7) / 8
                            : bits == 4 ? (static_cast<uint64_t>(width) + 1) / 2
                            : bits == 8 ? width
                            : gray24    ? width
                                        : static_cast<uint64_t>(width) * 3;
  if (rowBytes * height == 0) return 0;
  if (!pixels) return -1;
  if (bits != 24 && !palette) return -1;
  for (DWORD y = 0; y < height && set->valid; ++y) {
    const BYTE* row = pixels + y * rowBytes;
    if (bits == 1) {
      bool seen[2] = {false, false};
      for (DWORD x = 0; x < width && !(seen[0] && seen[1]); ++x) {
        const DWORD bit = (row[x / 8] >> (7 - x % 8)) & 1u;
        if (seen[bit]) continue;
        seen[bit] = true;
        local_AddIndexed(set, palette, paletteCount, rgbPalette, bit);
      }
    } else if (bits == 4) {
      for (DWORD x = 0; x < width && set->valid; ++x)
        local_AddIndexed(set, palette, paletteCount, rgbPalette, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu);
    } else if (bits == 8) {
      for (DWORD x = 0; x < width && set->valid; ++x) local_AddIndexed(set, palette, paletteCount, rgbPalette, row[x]);
    } else if (gray24) {
      for (DWORD x = 0; x < width && set->valid; ++x) pcs_AddColor(set, row[x] * 0x010101u);
    } else {
      for (DWORD x = 0; x < width && set->valid; ++x) pcs_AddColor(set, local_RgbColour(row + 3 * x));
    }
  }
  return 0;
}

// pcs_Merge: adds the source's stored colours to the target.
// target, source (null: -1). A source that is not exact makes the target inexact too. Returns 0 / -1.
int pcs_Merge(PageColorSet* target, const PageColorSet* source) {
  if (!target || !source) return -1;
  if (!local_Usable(target)) {
    target->valid = 0;
    return 0;
  }
  if (!local_Usable(source)) {
    target->valid = 0;
    return 0;
  }
  for (WORD i = 0; i < source->count && target->valid; ++i) pcs_AddColor(target, source->slots[i]);
  return 0;
}

// pcs_GetPageModeCode: the page's colour code from the colour mode and the set.
// set, code (null: -1). Returns 0; the code is the mode, or count × 16 + 2 for mode 2 with an exact set.
int pcs_GetPageModeCode(const PageColorSet* set, DWORD colourMode, DWORD* code) {
  if (!set || !code) return -1;
  *code = colourMode;
  if (colourMode == 2 && local_Usable(set)) *code = static_cast<DWORD>(set->count) * 16 + 2;
  return 0;
}

// pcs_ToBytes: writes the set's 76 little-endian bytes.
// set (null: -1), out (at least 76 bytes, else -1). Returns 0 / -1.
int pcs_ToBytes(const PageColorSet* set, std::span<std::byte> out) {
  if (!set || out.size() < PCS_BYTES) return -1;
  local_PutU32(out, 0, set->valid);
  local_PutU16(out, kCountAt, set->count);
  local_PutU16(out, kLimitAt, set->limit);
  local_PutU32(out, kWhiteModeAt, set->whiteMode);
  for (size_t i = 0; i < PCS_SLOTS; ++i) local_PutU32(out, kSlotsAt + 4 * i, set->slots[i]);
  return 0;
}

// pcs_FromBytes: reads a set from its 76 bytes, as they are (no check).
// bytes (fewer than 76: -1), set (null: -1). Returns 0 / -1.
int pcs_FromBytes(std::span<const std::byte> bytes, PageColorSet* set) {
  if (!set || bytes.size() < PCS_BYTES) return -1;
  set->valid = local_GetU32(bytes, 0);
  set->count = local_GetU16(bytes, kCountAt);
  set->limit = local_GetU16(bytes, kLimitAt);
  set->whiteMode = local_GetU32(bytes, kWhiteModeAt);
  for (size_t i = 0; i < PCS_SLOTS; ++i) set->slots[i] = local_GetU32(bytes, kSlotsAt + 4 * i);
  return 0;
}

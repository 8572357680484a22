// The colour-adjust preview: bitmap 373 drawn through a palette whose
// entries 2-127 follow the colour-balance settings; the resource's header
// and colour table are kept from the page's activation to its deactivation.
#include <cstring>
#include <vector>

#include "common/clr.h"
#include "common/units.h"
#include "pvc-previews.h"
#include "ui-utils.h"

namespace {

// Recolours the palette of one 8-bit bitmap resource to preview the colour settings, leaving its
// pixels alone. pvc_LoadColourCache keeps a copy of the header and colour table in the page's
// UiState, with a pointer to the resource's pixels. Each paint runs pvc_BuildColourAdjust, which
// reads the settings, joins an adjusted table to those pixels and appends the bitmap as a layer.
// The cache must be loaded before a paint and is only read by it, so adjustments never accumulate.
// A Range ties palette entries, both ends included, to a row of adjust values.
struct Range {
  int kind;
  DWORD first;
  DWORD last;
};
// Chosen when setting 1314 is 1; otherwise kWholeRange puts one set of values on entries 2 to 127.
// Either way entries 0, 1 and those from 128 up keep their stored colours.
constexpr Range kSplitRanges[] = {{2, 2, 97}, {0, 98, 113}, {1, 114, 127}};
constexpr Range kWholeRange[] = {{3, 2, 127}};
// The adjust values of each kind.
constexpr DDMID kKindIds[4][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}, {274, 278, 282}};

ColourPictureCache* local_Cache(HWND page) {
  UiState* state = ui_GetUiState(page);
  return state ? static_cast<ColourPictureCache*>(state->colourPictureCache) : nullptr;
}

bool local_Read(PictureWork* work, DDMID id, LONG* out) {
  return pv_ReadNumber(work->devmode, work->printerData, id, out);
}

}  // namespace

LONG pvc_LoadColourCache(HWND page) {
  UiState* state = ui_GetUiState(page);
  if (!state) return PV_BAD_ARGUMENTS;
  // A page that already holds a cache keeps it, so a repeated call allocates nothing.
  if (state->colourPictureCache) return PV_OK;
  HMODULE module = ui_GetResourceModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(PVC_COLOUR_BITMAP), RT_BITMAP);
  const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
  if (!bytes) return PV_NO_PICTURE;
  std::span<const BYTE> dib(bytes, SizeofResource(module, found));
  PvDibShape shape{};
  // The table code steps by 4 bytes an entry, so a core header with its 3-byte entries is refused,
  // as is any depth but 8 bits.
  if (!pv_ReadDibShape(dib, &shape) || shape.entrySize != 4 || shape.bits != 8) return PV_NO_PICTURE;
  DWORD headerSize = shape.headerSize;
  DWORD colours = shape.colours;
  DWORD infoSize = static_cast<DWORD>(shape.pixelsAt);
  auto* cache = static_cast<ColourPictureCache*>(GlobalAlloc(GPTR, sizeof(ColourPictureCache)));
  BYTE* info = cache ? static_cast<BYTE*>(GlobalAlloc(GPTR, infoSize)) : nullptr;
  // A null info stands for either allocation failing; the cache block is freed if it was the one
  // that succeeded.
  if (!info) {
    if (cache) GlobalFree(cache);
    return PV_NO_MEMORY;
  }
  std::memcpy(info, bytes, infoSize);
  *cache = {found, info, infoSize, headerSize, colours, bytes + infoSize, static_cast<DWORD>(dib.size() - infoSize)};
  state->colourPictureCache = cache;
  return PV_OK;
}

BOOL pvc_ReleaseColourCache(HWND page) { return pvc_FreeColourCache(ui_GetUiState(page)); }

BOOL pvc_FreeColourCache(UiState* state) {
  auto* cache = state ? static_cast<ColourPictureCache*>(state->colourPictureCache) : nullptr;
  if (!cache) return FALSE;
  // The pixels are not freed because they belong to the module's resource; only the two
  // GlobalAlloc blocks are the cache's own.
  GlobalFree(cache->info);
  GlobalFree(cache);
  state->colourPictureCache = nullptr;
  return TRUE;
}

void pvc_AdjustColourTable(const BYTE* source, BYTE* table, DWORD count, const ColourAdjustValues* adjust) {
  // Copying the whole table first preserves the entries outside the ranges and the fourth byte of
  // each entry, which the loop below never writes.
  std::memcpy(table, source, static_cast<size_t>(count) * 4);
  bool gray = adjust->colourMode == 1;
  std::span<const Range> ranges = adjust->ranges1314 == 1 ? std::span<const Range>(kSplitRanges)
                                                          : std::span<const Range>(kWholeRange);
  for (const Range& range : ranges) {
    // A range that does not fit entirely is skipped, not cut short: with 100 colours the split
    // ranges adjust only 2 to 97, and the whole range adjusts nothing.
    if (range.last >= count) continue;
    DWORD n = range.last - range.first + 1;
    // The entries' first three bytes as packed triplets.
    std::vector<BYTE> triplets(static_cast<size_t>(n) * 3);
    for (DWORD i = 0; i < n; ++i) std::memcpy(&triplets[i * 3], source + (range.first + i) * 4, 3);
    SHORT first = adjust->values[range.kind][0];
    SHORT second = gray ? 0 : adjust->values[range.kind][1];
    SHORT third = adjust->values[range.kind][2];
    // With all three values zero the triplets stay as read, but a gray preview is still converted
    // below.
    if (first != 0 || second != 0 || third != 0) {
      ColourMatrix matrix{};
      clr_BuildAdjustMatrix(&matrix, first, second, third);
      clr_ApplyAdjustMatrix(&matrix, triplets.data(), triplets.data(), n);
    }
    if (gray) {
      std::vector<BYTE> grays(n);
      pix_RgbToGray(triplets.data(), grays.data(), n, 1);
      for (DWORD i = 0; i < n; ++i) std::memset(&triplets[i * 3], grays[i], 3);
    }
    for (DWORD i = 0; i < n; ++i) std::memcpy(table + (range.first + i) * 4, &triplets[i * 3], 3);
  }
}

LONG pvc_BuildColourAdjust(PictureWork* work) {
  ColourAdjustValues adjust{};
  // Read first because it decides which kinds of values are needed; kinds outside the chosen
  // ranges are not read and stay zero.
  if (!local_Read(work, 1314, &adjust.ranges1314)) return PV_BAD_SETTING;
  ColourPictureCache* cache = local_Cache(work->page);
  if (!cache) return PV_NO_PICTURE;
  std::span<const Range> ranges = adjust.ranges1314 == 1 ? std::span<const Range>(kSplitRanges)
                                                         : std::span<const Range>(kWholeRange);
  for (const Range& range : ranges) {
    for (int i = 0; i < 3; ++i) {
      LONG value = 0;
      if (!local_Read(work, kKindIds[range.kind][i], &value)) return PV_BAD_SETTING;
      adjust.values[range.kind][i] = static_cast<SHORT>(value);
    }
    LONG value271 = 0;
    if (!local_Read(work, 270, &adjust.colourMode) || !local_Read(work, 271, &value271)) return PV_BAD_SETTING;
  }
  // The picture of this paint: the adjusted table and the resource's pixels.
  std::vector<BYTE> dib(cache->infoSize + cache->pixelSize);
  // Only the header is copied from the cached block, since the call below fills the table behind
  // it. With a 40-byte header and 256 colours the table takes bytes 40 to 1063 and the pixels
  // start at 1064.
  std::memcpy(dib.data(), cache->info, cache->headerSize);
  pvc_AdjustColourTable(cache->info + cache->headerSize, dib.data() + cache->headerSize, cache->colours, &adjust);
  std::memcpy(dib.data() + cache->infoSize, cache->pixels, cache->pixelSize);
  HBITMAP bitmap = nullptr;
  LONG result = pv_LoadDibPicture(work->control, dib, &work->palette, &bitmap);
  if (result != PV_OK) return result;
  return pv_AppendLayer(work, bitmap, 0, 0);
}

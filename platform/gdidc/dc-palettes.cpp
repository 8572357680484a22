// Logical palettes, the fixed colour tables, and colour resolution.
#include <algorithm>
#include <array>

#include "gdidc-private.h"

namespace {

constexpr std::array<RGBQUAD, 256> local_MakeFixed256() {
  std::array<RGBQUAD, 256> table{};
  constexpr BYTE kLevels[6] = {0, 51, 102, 153, 204, 255};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) table[static_cast<size_t>(36 * r + 6 * g + b)] = RGBQUAD{kLevels[b], kLevels[g], kLevels[r], 0};
  for (int i = 216; i < 256; ++i) {
    const BYTE grey = static_cast<BYTE>((i - 215) * 255 / 41);
    table[static_cast<size_t>(i)] = RGBQUAD{grey, grey, grey, 0};
  }
  return table;
}

constexpr std::array<RGBQUAD, 256> kFixed256 = local_MakeFixed256();
static_assert(kFixed256[0].rgbRed == 0 && kFixed256[0].rgbGreen == 0 && kFixed256[0].rgbBlue == 0);
static_assert(kFixed256[215].rgbRed == 255 && kFixed256[215].rgbGreen == 255 && kFixed256[215].rgbBlue == 255);

// The 16 colours: the stock palette's first eight and last eight.
constexpr RGBQUAD kFixed16[16] = {
    {0, 0, 0, 0},     {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0}, {128, 0, 0, 0},   {128, 0, 128, 0},
    {128, 128, 0, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

constexpr RGBQUAD kFixed2[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

LONG local_Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

UINT local_NearestEntry(const std::vector<PALETTEENTRY>& entries, COLORREF colour) {
  UINT best = 0;
  LONG bestDistance = INT32_MAX;
  for (UINT i = 0; i < entries.size(); ++i) {
    const LONG d = local_Distance(entries[i].peRed, entries[i].peGreen, entries[i].peBlue, GetRValue(colour),
                                  GetGValue(colour), GetBValue(colour));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

const RGBQUAD* gdc_FixedTable(WORD bitsPixel, UINT* count) {
  switch (bitsPixel) {
    case 1:
      *count = 2;
      return kFixed2;
    case 4:
      *count = 16;
      return kFixed16;
    default:
      *count = 256;
      return kFixed256.data();
  }
}

UINT gdc_Nearest(const RGBQUAD* table, UINT count, COLORREF colour) {
  UINT best = 0;
  LONG bestDistance = INT32_MAX;
  for (UINT i = 0; i < count; ++i) {
    const LONG d = local_Distance(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, GetRValue(colour),
                                  GetGValue(colour), GetBValue(colour));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

GdcPalette* gdc_PaletteOf(GdcContext* dc) { return dc->palette != nullptr ? dc->palette : gdc_StockPalette(); }
const GdcPalette* gdc_PaletteOf(const GdcContext* dc) {
  return dc->palette != nullptr ? dc->palette : gdc_StockPalette();
}

COLORREF gdc_Resolve(GdcContext* dc, COLORREF colour) {
  const DWORD marker = colour >> 24;
  if (marker == 0x01) {
    const std::vector<PALETTEENTRY>& entries = gdc_PaletteOf(dc)->entries;
    const WORD index = LOWORD(colour);
    const PALETTEENTRY& entry = index < entries.size() ? entries[index] : entries[0];
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
  }
  return colour & 0x00FFFFFFu;
}

// CreatePalette: a logical palette with a copy of the entries and flags.
// Null for a null record, a version other than 0x300 or no entries.
PLATAPI HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* record = new GdcPalette();
  record->version = palette->palVersion;
  record->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HPALETTE>(gdc_Register(record));
}

// SelectPalette: selects palette into dc.
// Returns the palette selected before; null for an unknown context or palette.
PLATAPI HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  GdcPalette* record = gdc_Lookup<GdcPalette>(palette, GDC_TAG_PALETTE);
  if (context == nullptr || record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GdcPalette* previous = gdc_PaletteOf(context);
  if (context->palette != nullptr) --context->palette->selections;
  ++record->selections;
  context->palette = record;
  context->forceBackground = forceBackground;
  return static_cast<HPALETTE>(previous->handle);
}

// RealizePalette: maps the context's palette into the system palette.
// Returns the entries mapped (0 for the stock palette), GDI_ERROR for an unknown dc.
PLATAPI UINT RealizePalette(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  const GdcPalette* palette = gdc_PaletteOf(context);
  return palette->stock ? 0u : static_cast<UINT>(palette->entries.size());
}

// GetNearestPaletteIndex: the entry nearest to a colour.
// CLR_INVALID for an unknown palette.
PLATAPI UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcPalette* record = gdc_Lookup<GdcPalette>(palette, GDC_TAG_PALETTE);
  if (record == nullptr) return CLR_INVALID;
  return local_NearestEntry(record->entries, colour & 0x00FFFFFFu);
}

// GetPaletteEntries: entries from start (entries null: the entry count).
// Returns the entries copied, 0 for an unknown palette.
PLATAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcPalette* record = gdc_Lookup<GdcPalette>(palette, GDC_TAG_PALETTE);
  if (record == nullptr) return 0;
  if (entries == nullptr) return static_cast<UINT>(record->entries.size());
  UINT copied = 0;
  for (UINT i = start; i < record->entries.size() && copied < count; ++i) entries[copied++] = record->entries[i];
  return copied;
}

// SetPaletteEntries: replaces entries from start.
// Returns the entries set, 0 for an unknown or stock palette.
PLATAPI UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcPalette* record = gdc_Lookup<GdcPalette>(palette, GDC_TAG_PALETTE);
  if (record == nullptr || record->stock || entries == nullptr) return 0;
  UINT set = 0;
  for (UINT i = start; i < record->entries.size() && set < count; ++i) record->entries[i] = entries[set++];
  return set;
}

// GetNearestColor: the colour a context draws for colour.
// CLR_INVALID for an unknown context.
PLATAPI COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) return CLR_INVALID;
  return gdc_Resolve(context, colour);
}

// plat_GdiSelectedPalette: the palette selected into dc.
// Null for an unknown context.
PLATAPI HPALETTE plat_GdiSelectedPalette(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  return context != nullptr ? static_cast<HPALETTE>(gdc_PaletteOf(context)->handle) : nullptr;
}

// plat_GdiInspectPalette: the version, entries and stock mark of a palette.
// FALSE for another handle or a null info.
PLATAPI BOOL plat_GdiInspectPalette(HPALETTE palette, PlatPaletteInfo* info) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcPalette* record = gdc_Lookup<GdcPalette>(palette, GDC_TAG_PALETTE);
  if (record == nullptr || info == nullptr) return FALSE;
  info->version = record->version;
  info->count = static_cast<WORD>(record->entries.size());
  info->entries = record->entries.data();
  info->stock = record->stock ? TRUE : FALSE;
  return TRUE;
}

// plat_GdiFixedColour: an entry of the fixed 256-colour table.
// Black for an index past it.
PLATAPI COLORREF plat_GdiFixedColour(UINT index) {
  if (index >= kFixed256.size()) return 0;
  const RGBQUAD& q = kFixed256[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Brushes: the realization the engine keeps with a hatch or pattern brush,
// and the selection that makes a brush the current pen or fill, its
// colours converted through the colour pipeline first.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "doc-sides.h"
#include "drw.h"
#include "gcol.h"
#include "pws.h"

namespace {

constexpr ULONG kRealizeColour = 0xFFFFFFFFu;
constexpr DWORD kFirstPatternStyle = HS_DDI_MAX;
constexpr BYTE kRopSelector = 1;
constexpr MIX kMixLeaveDestination = 11;
constexpr BYTE kKindGray = 3;
constexpr BYTE kKindRgb = 4;
constexpr BYTE kOpaque = 0;
constexpr BYTE kTransparent = 1;
constexpr DDMID kWatermarkColour = 301;
constexpr BYTE kScreenRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
constexpr LONG kMaxPatternSide = 32767;

// Offsets of the realized record's fields.
constexpr size_t kOffWidth = 0;
constexpr size_t kOffHeight = 4;
constexpr size_t kOffFormat = 8;
constexpr size_t kOffFlags = 12;
constexpr size_t kOffPaletteCount = 16;
constexpr size_t kOffPaletteOffset = 20;
constexpr size_t kOffStyle = 24;

void local_Put(BYTE* record, size_t at, DWORD value) { std::memcpy(record + at, &value, sizeof value); }

DWORD local_Get(const BYTE* record, size_t at) {
  DWORD value = 0;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}

// Bits per pixel a pattern is stored with (0: not supported).
DWORD local_PatternBits(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
    case BMF_24BPP:
    case BMF_32BPP:
      return 24;
    default:
      return 0;
  }
}

uint64_t local_RowBytes(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

const BYTE* local_SourceRow(const SURFOBJ* surface, LONG y) {
  return static_cast<const BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
}

// The realized record read back: header fields, bits and palette.
struct BrushView {
  DWORD width;
  DWORD height;
  DWORD format;
  DWORD paletteCount;
  DWORD style;
  const BYTE* bits;
  const BYTE* palette;
};

BrushView local_View(const BYTE* record) {
  BrushView v{};
  v.width = local_Get(record, kOffWidth);
  v.height = local_Get(record, kOffHeight);
  v.format = local_Get(record, kOffFormat);
  v.paletteCount = local_Get(record, kOffPaletteCount);
  v.style = local_Get(record, kOffStyle);
  v.bits = record + DRW_BRUSH_HEADER_BYTES;
  v.palette = record + local_Get(record, kOffPaletteOffset);
  return v;
}

// Palette entry i; an index beyond the palette reads entry 0 (or black).
DWORD local_Entry(const BrushView& v, DWORD i) {
  if (v.paletteCount == 0) return 0;
  if (i >= v.paletteCount) i = 0;
  DWORD value = 0;
  std::memcpy(&value, v.palette + 4 * static_cast<size_t>(i), sizeof value);
  return value;
}

// A converted colour as the filter's operand: one gray byte, or red, green,
// blue from the pipeline pixel's bytes 2, 1, 0.
struct Operand {
  BYTE kind;
  BYTE bytes[3];
};

Operand local_Operand(int result, const BYTE* pixel) {
  if (result == 2) return Operand{kKindGray, {pixel[0], 0, 0}};
  return Operand{kKindRgb, {pixel[2], pixel[1], pixel[0]}};
}

// A 0x00RRGGBB index as it stands: red, green, blue.
Operand local_Plain(DWORD colour) {
  return Operand{kKindRgb,
                 {static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour)}};
}

// A palette entry converted as one pattern pixel; false on failure.
bool local_ConvertEntry(PdevContext* context, DWORD entry, Operand* out) {
  const BYTE pixel[3] = {static_cast<BYTE>(entry), static_cast<BYTE>(entry >> 8), static_cast<BYTE>(entry >> 16)};
  BYTE converted[3] = {};
  const int result = drw_ConvertPatternColours(context, context->colourResult, context->colour, pixel, 1, 1, converted);
  if (result == 0) return false;
  *out = local_Operand(result, converted);
  return true;
}

// The background of a hatch or monochrome pattern: transparent under a
// background mix that leaves the destination, else converted and opaque.
bool local_SendBackground(PdevContext* context, BYTE target, DWORD entry, bool transparent) {
  if (transparent) {
    const Operand o = local_Plain(entry);
    return pws_SetColorParameter(context->writer, target, o.kind, kTransparent, o.bytes) == 0;
  }
  Operand o{};
  if (!local_ConvertEntry(context, entry, &o)) return false;
  return pws_SetColorParameter(context->writer, target, o.kind, kOpaque, o.bytes) == 0;
}

int local_SelectSolid(PdevContext* context, BYTE target, ULONG colour) {
  PdlWriterState* writer = context->writer;
  if (doc_IsWatermarkDrawing(context) && doc_GetWatermarkMode(context) != 0) {
    // The watermark colour is a COLORREF: red in bits 0-7.
    const DWORD ref = pdev_GetOption32(context, kWatermarkColour);
    const BYTE red = static_cast<BYTE>(ref), green = static_cast<BYTE>(ref >> 8), blue = static_cast<BYTE>(ref >> 16);
    const BYTE pixel[3] = {blue, green, red};
    if (gcol_DetectPixel(context, pixel) != 0) return 0;
    const BYTE operand[3] = {red, green, blue};
    // The screen's background is transparent for every target: the mask
    // pattern would otherwise take whatever background came last.
    if (pws_SetColorParameter(writer, target, kKindRgb, kTransparent, operand) != 0) return 0;
    return pws_SetMaskPattern(writer, 0, 0, target, kKindRgb, operand, 8, 8, kScreenRows) == 0 ? 1 : 0;
  }
  // A solid colour marks the page as any image does: detected before it is converted.
  const BYTE pixel[3] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16)};
  if (gcol_DetectPixel(context, pixel) != 0) return 0;
  BYTE converted[3] = {};
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  const int result = gcol_ConvertColour(context->colour, context->colourResult, context, &settings, pixel, converted, 1,
                                        1, GCOL_KIND_GRAPHICS, FALSE);
  if (result != 1 && result != 2) return 0;
  const Operand o = local_Operand(result, converted);
  return pws_SetSolidColor(writer, target, o.kind, o.bytes, 0) == 0 ? 1 : 0;
}

int local_SelectHatch(PdevContext* context, BYTE target, POINTL origin, const BrushView& v, bool transparent) {
  if (v.paletteCount < 2) return 0;
  if (!local_SendBackground(context, target, local_Entry(v, 0), transparent)) return 0;
  Operand fore{};
  if (!local_ConvertEntry(context, local_Entry(v, 1), &fore)) return 0;
  const BYTE code = v.style < HatchCodeTable.size() ? HatchCodeTable[v.style] : 1;
  return pws_SetHatchPattern(context->writer, origin.x, origin.y, target, fore.kind, fore.bytes, code) == 0 ? 1 : 0;
}

int local_SelectMonochrome(PdevContext* context, BYTE target, POINTL origin, const BrushView& v, bool transparent) {
  if (v.paletteCount < 2) return 0;
  if (!local_SendBackground(context, target, local_Entry(v, 1), transparent)) return 0;
  Operand fore{};
  if (!local_ConvertEntry(context, local_Entry(v, 0), &fore)) return 0;
  if (v.width > kMaxPatternSide || v.height > kMaxPatternSide) return 0;
  const size_t packed = (static_cast<size_t>(v.width) + 7) / 8;
  const size_t stored = static_cast<size_t>(local_RowBytes(v.width, 1));
  std::vector<BYTE> rows(packed * v.height + 1);
  for (DWORD y = 0; y < v.height; ++y) std::memcpy(rows.data() + y * packed, v.bits + y * stored, packed);
  return pws_SetMaskPattern(context->writer, origin.x, origin.y, target, fore.kind, fore.bytes,
                            static_cast<WORD>(v.width), static_cast<WORD>(v.height), rows.data()) == 0
             ? 1
             : 0;
}

int local_SelectRaster(PdevContext* context, BYTE target, POINTL origin, const BrushView& v) {
  const DWORD bits = local_PatternBits(v.format);
  if (bits != 4 && bits != 8 && bits != 24) return 0;
  if (v.width > kMaxPatternSide || v.height > kMaxPatternSide) return 0;
  const size_t width = v.width, height = v.height;
  const size_t stored = static_cast<size_t>(local_RowBytes(width, bits));
  const uint64_t count64 = static_cast<uint64_t>(24 / bits) * stored * height;
  if (count64 > 0xFFFFFFFFu) return 0;
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[width * height * 3 + 1]);
  std::unique_ptr<BYTE[]> converted(new (std::nothrow) BYTE[width * height * 3 + 1]);
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<size_t>(count64) + 1]());
  if (!pixels || !converted || !bytes) return 0;
  for (size_t y = 0; y < height; ++y) {
    const BYTE* row = v.bits + y * stored;
    BYTE* out = pixels.get() + y * width * 3;
    for (size_t x = 0; x < width; ++x, out += 3) {
      if (bits == 24) {
        std::memcpy(out, row + 3 * x, 3);
        continue;
      }
      const DWORD index = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
      const DWORD entry = local_Entry(v, index);
      out[0] = static_cast<BYTE>(entry);
      out[1] = static_cast<BYTE>(entry >> 8);
      out[2] = static_cast<BYTE>(entry >> 16);
    }
  }
  const int result = drw_ConvertPatternColours(context, context->colourResult, context->colour, pixels.get(), v.width,
                                               v.height, converted.get());
  if (result == 0) return 0;
  const size_t used = result == 2 ? width * height : width * height * 3;
  const DWORD count = result == 2 ? static_cast<DWORD>(count64 / 3) : static_cast<DWORD>(count64);
  std::memcpy(bytes.get(), converted.get(), used);
  const BYTE kind = result == 2 ? kKindGray : kKindRgb;
  return pws_SetRasterPattern(context->writer, origin.x, origin.y, target, kind, 8, static_cast<WORD>(v.width),
                              static_cast<WORD>(v.height), 1, count, bytes.get()) == 0
             ? 1
             : 0;
}

}  // namespace

// drw_ConvertPatternColours: colour detection, then the graphics conversion, over 24-bit pixels.
// context, cell, colour (null: 0), pixels, width, height, out (width × height × 3 bytes). Returns 0, 1 colour, 2 gray.
int drw_ConvertPatternColours(PdevContext* context, ColourResultCell* cell, ColourContext* colour, const BYTE* pixels,
                              DWORD width, DWORD height, BYTE* out) {
  if (!context || !colour || !pixels || !out) return 0;
  if (gcol_DetectColour(cell, &context->pageState.colours, context, pixels, width, height, nullptr, 0, GCOL_FORMAT_RGB,
                        24) != 0)
    return 0;
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  const int result =
      gcol_ConvertColour(colour, cell, context, &settings, pixels, out, width, height, GCOL_KIND_GRAPHICS, TRUE);
  return result == 1 || result == 2 ? result : 0;
}

// drw_SelectBrush: makes a brush the current pen, fill or both.
// context (invalid: 0), target, origin (null: 0, 0), brush (null: 0), rop4 (null: no ROP sent). Returns 1 / 0.
int drw_SelectBrush(PdevContext* context, BYTE target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4) {
  if (!pdev_IsValid(context) || !brush) return 0;
  const BYTE* record = nullptr;
  if (brush->iSolidColor == kRealizeColour) {
    record = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(brush));
    if (!record) return 0;
  }
  MIX foreground = DRW_MIX_COPY, background = DRW_MIX_COPY;
  if (rop4) {
    drw_Rop4ToMix(*rop4, &foreground, &background);
    if (pws_SetRopMode(context->writer, kRopSelector, foreground) != 0) return 0;
  }
  if (!record) return local_SelectSolid(context, target, brush->iSolidColor);
  const BrushView v = local_View(record);
  const POINTL at = origin ? *origin : POINTL{0, 0};
  const bool transparent = rop4 && background == kMixLeaveDestination;
  if (v.style < kFirstPatternStyle) return local_SelectHatch(context, target, at, v, transparent);
  if (v.format == BMF_1BPP) return local_SelectMonochrome(context, target, at, v, transparent);
  return local_SelectRaster(context, target, at, v);
}

// ddi_RealizeBrush: body of DrvRealizeBrush: the hatch or pattern record the engine keeps.
// brush, target, pattern, xlate required and the target's context valid (else FALSE,
// ERROR_INVALID_PARAMETER); the mask is unused. Returns TRUE, FALSE for another format or no memory.
BOOL ddi_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* /*mask*/, XLATEOBJ* xlate,
                      ULONG hatch) {
  if (!brush || !target || !pattern || !xlate || !pdev_IsValid(pdev_FromSurface(target))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool isPattern = hatch >= kFirstPatternStyle;
  const bool monochrome = !isPattern || pattern->iBitmapFormat == BMF_1BPP;
  DWORD bits = 0;
  uint64_t bitsSize = 0;
  const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
  if (isPattern) {
    bits = local_PatternBits(pattern->iBitmapFormat);
    if (bits == 0 || width < 0 || height < 0 || (width > 0 && height > 0 && !pattern->pvScan0)) return FALSE;
    bitsSize = local_RowBytes(static_cast<uint64_t>(width), bits) * static_cast<uint64_t>(height);
  }
  // Hatches and monochrome patterns read two entries: without a table of
  // two, the translation gives them.
  const bool table = (xlate->flXlate & XO_TABLE) && xlate->pulXlate;
  DWORD count = table ? xlate->cEntries : 0;
  const bool synthesized = monochrome && count < 2;
  if (synthesized) count = 2;
  const uint64_t total = DRW_BRUSH_HEADER_BYTES + bitsSize + 4ull * count;
  if (total > 0x7FFFFFFFu) return FALSE;
  BYTE* record = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(total)));
  if (!record) return FALSE;
  std::memset(record, 0, static_cast<size_t>(total));
  const DWORD paletteOffset = static_cast<DWORD>(DRW_BRUSH_HEADER_BYTES + bitsSize);
  local_Put(record, kOffStyle, hatch);
  local_Put(record, kOffPaletteCount, count);
  local_Put(record, kOffPaletteOffset, paletteOffset);
  BYTE* palette = record + paletteOffset;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD entry = synthesized ? XLATEOBJ_iXlate(xlate, i) : xlate->pulXlate[i];
    std::memcpy(palette + 4 * static_cast<size_t>(i), &entry, sizeof entry);
  }
  if (isPattern) {
    local_Put(record, kOffWidth, static_cast<DWORD>(width));
    local_Put(record, kOffHeight, static_cast<DWORD>(height));
    local_Put(record, kOffFlags, static_cast<DWORD>(pattern->fjBitmap) | BMF_TOPDOWN);
    const ULONG format = pattern->iBitmapFormat;
    local_Put(record, kOffFormat, bits == 24 ? static_cast<DWORD>(BMF_24BPP) : format);
    const size_t rowBytes = static_cast<size_t>(local_RowBytes(static_cast<uint64_t>(width), bits));
    BYTE* out = record + DRW_BRUSH_HEADER_BYTES;
    for (LONG y = 0; y < height; ++y, out += rowBytes) {
      const BYTE* row = local_SourceRow(pattern, y);
      if (format == BMF_24BPP) {
        std::memcpy(out, row, static_cast<size_t>(width) * 3);
      } else if (format == BMF_16BPP || format == BMF_32BPP) {
        const size_t step = format == BMF_16BPP ? 2 : 4;
        for (LONG x = 0; x < width; ++x) {
          DWORD pixel = 0;
          std::memcpy(&pixel, row + step * static_cast<size_t>(x), step);
          const ULONG value = XLATEOBJ_iXlate(xlate, pixel);
          out[3 * x] = static_cast<BYTE>(value);
          out[3 * x + 1] = static_cast<BYTE>(value >> 8);
          out[3 * x + 2] = static_cast<BYTE>(value >> 16);
        }
      } else {
        // A row step shorter than the padded row holds only the row itself.
        const size_t step =
            static_cast<size_t>(pattern->lDelta < 0 ? -static_cast<int64_t>(pattern->lDelta) : pattern->lDelta);
        const size_t used = (static_cast<size_t>(width) * bits + 7) / 8;
        std::memcpy(out, row, std::min(rowBytes, std::max(step, used)));
      }
    }
  }
  brush->pvRbrush = record;
  return TRUE;
}

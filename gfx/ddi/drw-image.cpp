// Source transfers: the source rectangle is cut out of the engine's bitmap,
// brought to 24-bit RGB (blue, green, red in memory) or kept as indices with
// an RGB palette, run through the page's colour detection and the colour
// pipeline, and written as an image command with its rows. A black-and-white
// source under 0xB8 or 0xE2 with a solid brush becomes an image mask in the
// brush colour; with the colour enhancement on, true-colour images wait in
// the image queue.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "drw-image.h"
#include "gcol.h"
#include "hba.h"
#include "imq.h"
#include "pws.h"

namespace {

constexpr DWORD kRopKindMix = 1;
constexpr DWORD kRopKindRop3 = 2;
constexpr DWORD kSourceCopy = 0xCC;
constexpr DWORD kMaskPaint = 0xB8;
constexpr DWORD kMaskPaintInverse = 0xE2;
constexpr ULONG kRealizeColour = 0xFFFFFFFFu;
constexpr ULONG kWhite = 0xFFFFFF;
constexpr DWORD kMaxField = 0xFFFFFFFFu;
constexpr LONG kMaxExtent = 65535;

constexpr BYTE kFormatRgb = 4;
constexpr BYTE kFormatIndexed = 11;
constexpr BYTE kFormatGray = 3;
constexpr BYTE kFormatIndexedGray = 10;
constexpr BYTE kKindGray = 3;
constexpr BYTE kKindRgb = 4;

bool local_Indexed(DWORD bits) { return bits == 1 || bits == 4 || bits == 8; }

// The rows of an uncompressed surface, each bounded by the bytes its
// visible width takes.
struct SurfaceRows {
  const BYTE* scan0 = nullptr;
  LONG delta = 0;
  LONG width = 0;
  LONG height = 0;
  DWORD bits = 0;
  size_t rowBytes = 0;

  std::span<const BYTE> row(LONG y) const {
    return std::span<const BYTE>(scan0 + static_cast<ptrdiff_t>(y) * delta, rowBytes);
  }
};

bool local_Rows(const SURFOBJ* surface, SurfaceRows* out) {
  if (!surface || !surface->pvScan0) return false;
  const DWORD bits = drw_FormatBits(surface->iBitmapFormat);
  if (bits == 0 || surface->sizlBitmap.cx <= 0 || surface->sizlBitmap.cy <= 0) return false;
  const uint64_t rowBytes = (static_cast<uint64_t>(surface->sizlBitmap.cx) * bits + 7) / 8;
  const uint64_t step = surface->lDelta < 0 ? -static_cast<int64_t>(surface->lDelta) : surface->lDelta;
  if (step < rowBytes) return false;
  *out = SurfaceRows{static_cast<const BYTE*>(surface->pvScan0), surface->lDelta, surface->sizlBitmap.cx,
                     surface->sizlBitmap.cy, bits, static_cast<size_t>(rowBytes)};
  return true;
}

// Whether the rectangle of width × height at origin lies inside the surface.
bool local_Inside(const SurfaceRows& rows, const POINTL& origin, LONG width, LONG height) {
  return origin.x >= 0 && origin.y >= 0 && width > 0 && height > 0 &&
         static_cast<int64_t>(origin.x) + width <= rows.width && static_cast<int64_t>(origin.y) + height <= rows.height;
}

// Bytes of a row of width pixels of bits each.
uint64_t local_RowBytes(uint64_t width, uint64_t bits) { return (width * bits + 7) / 8; }

// Copies count bits of a row from bit offset on into out, most significant
// bit first; bits past the row's end read as 0.
void local_CopyBits(std::span<const BYTE> row, uint64_t offset, std::span<BYTE> out) {
  const size_t first = static_cast<size_t>(offset / 8);
  const unsigned shift = static_cast<unsigned>(offset % 8);
  if (shift == 0 && first <= row.size() && out.size() <= row.size() - first) {
    std::memcpy(out.data(), row.data() + first, out.size());
    return;
  }
  const auto at = [&](size_t i) -> unsigned { return i < row.size() ? row[i] : 0u; };
  for (size_t k = 0; k < out.size(); ++k) {
    const unsigned high = at(first + k);
    out[k] = shift ? static_cast<BYTE>((high << shift) | (at(first + k + 1) >> (8 - shift))) : static_cast<BYTE>(high);
  }
}

// The index of pixel p of a row of 1-, 4- or 8-bit pixels.
unsigned local_IndexAt(std::span<const BYTE> row, uint64_t p, DWORD bits) {
  if (bits == 8) return p < row.size() ? row[static_cast<size_t>(p)] : 0u;
  if (bits == 4) {
    const size_t i = static_cast<size_t>(p / 2);
    const unsigned b = i < row.size() ? row[i] : 0u;
    return p % 2 ? b & 0x0F : b >> 4;
  }
  const size_t i = static_cast<size_t>(p / 8);
  const unsigned b = i < row.size() ? row[i] : 0u;
  return (b >> (7 - p % 8)) & 1;
}

// What each index of a 1-, 4- or 8-bit source stands for: the table entry
// (an index at or past the entry count reads entry 0), or the translation
// of the index when the translation has no table.
std::array<ULONG, 256> local_IndexColours(XLATEOBJ* xlate, DWORD bits) {
  std::array<ULONG, 256> colours{};
  const DWORD count = 1u << bits;
  const bool table = xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate;
  for (DWORD i = 0; i < count; ++i) {
    if (table)
      colours[i] = xlate->cEntries == 0 ? 0 : xlate->pulXlate[i < xlate->cEntries ? i : 0];
    else
      colours[i] = XLATEOBJ_iXlate(xlate, i);
  }
  return colours;
}

bool local_IsBlackOrWhite(ULONG colour) {
  const ULONG rgb = colour & 0xFFFFFF;
  return rgb == 0 || rgb == kWhite;
}

void local_Store(BYTE* out, ULONG colour) {
  out[0] = static_cast<BYTE>(colour);
  out[1] = static_cast<BYTE>(colour >> 8);
  out[2] = static_cast<BYTE>(colour >> 16);
}

// The translation of pixel values, remembered: the engine is asked once
// for each value a 16-bit source holds, and a direct-mapped table keeps the
// recent answers for deeper sources. Without memory every pixel asks.
class Translator {
 public:
  // bits 0: nothing is remembered.
  Translator(XLATEOBJ* xlate, DWORD bits) : xlate_(xlate) {
    if (bits == 0) return;
    const size_t slots = bits == 16 ? 65536 : 4096;
    keys_.reset(new (std::nothrow) ULONG[slots]);
    values_.reset(new (std::nothrow) ULONG[slots]);
    known_.reset(new (std::nothrow) bool[slots]());
    if (keys_ && values_ && known_) mask_ = slots - 1;
    direct_ = bits == 16;
  }
  ULONG operator()(ULONG value) {
    if (mask_ == 0) return XLATEOBJ_iXlate(xlate_, value);
    const size_t slot = direct_ ? value & mask_ : ((value * 2654435761u) >> 20) & mask_;
    if (known_[slot] && keys_[slot] == value) return values_[slot];
    const ULONG result = XLATEOBJ_iXlate(xlate_, value);
    keys_[slot] = value;
    values_[slot] = result;
    known_[slot] = true;
    return result;
  }

 private:
  XLATEOBJ* xlate_;
  std::unique_ptr<ULONG[]> keys_;
  std::unique_ptr<ULONG[]> values_;
  std::unique_ptr<bool[]> known_;
  size_t mask_ = 0;
  bool direct_ = false;
};

// Brings width pixels of a 16-, 24- or 32-bit row, from pixel x on, to
// three bytes each by the translation class.
void local_ConvertRow(std::span<const BYTE> row, LONG x, LONG width, DWORD bits, int kind, Translator& translate,
                      BYTE* out) {
  const size_t step = bits / 8;
  const BYTE* p = row.data() + static_cast<size_t>(x) * step;
  const size_t count = static_cast<size_t>(width);
  switch (kind) {
    case DRW_XLATE_COPY:
      std::memcpy(out, p, count * 3);
      return;
    case DRW_XLATE_COPY_THREE:
      for (size_t i = 0; i < count; ++i, p += step, out += 3) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
      return;
    case DRW_XLATE_SWAP:
      for (size_t i = 0; i < count; ++i, p += step, out += 3) {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
      return;
    default:
      for (size_t i = 0; i < count; ++i, p += step, out += 3) {
        ULONG value = static_cast<ULONG>(p[0]) | static_cast<ULONG>(p[1]) << 8;
        if (step >= 3) value |= static_cast<ULONG>(p[2]) << 16;
        if (step == 4) value |= static_cast<ULONG>(p[3]) << 24;
        local_Store(out, translate(value));
      }
      return;
  }
}

// A moveable block of size bytes, locked.
BYTE* local_NewBlock(uint64_t size, HGLOBAL* out) {
  *out = nullptr;
  if (size == 0 || size > kMaxField) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (!block) return nullptr;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return nullptr;
  }
  *out = block;
  return bytes;
}

void local_FreeBlock(HGLOBAL block) {
  if (!block) return;
  if (GlobalFlags(block) & 0xFF) GlobalUnlock(block);
  GlobalFree(block);
}

// A locked moveable block that is freed unless released.
struct Block {
  HGLOBAL handle = nullptr;
  BYTE* bytes = nullptr;
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { local_FreeBlock(handle); }
  HGLOBAL release() {
    if (handle) GlobalUnlock(handle);
    HGLOBAL h = handle;
    handle = nullptr;
    bytes = nullptr;
    return h;
  }
};

std::unique_ptr<BYTE[]> local_Scratch(uint64_t size) {
  if (size > kMaxField) return nullptr;
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(size ? size : 1)]);
}

// The source's rectangle as the printer's pixel rows (image mode) or one
// bit a pixel, 1 for white (mask mode), into a new block.
BYTE* local_Extract(const SurfaceRows& rows, const POINTL& origin, LONG width, LONG height, XLATEOBJ* xlate,
                    int mode, HGLOBAL* out) {
  const DWORD bits = rows.bits;
  const bool mask = mode == DRW_EXTRACT_MASK;
  const uint64_t outBits = mask ? 1 : (local_Indexed(bits) ? bits : 24);
  const uint64_t outRow = local_RowBytes(static_cast<uint64_t>(width), outBits);
  BYTE* block = local_NewBlock(outRow * static_cast<uint64_t>(height), out);
  if (!block) return nullptr;
  const int kind = drw_ClassifyTranslation(xlate, bits);
  // Classes that copy never ask the engine.
  Translator convert(xlate, !local_Indexed(bits) && kind == DRW_XLATE_TRANSLATE ? bits : 0);
  // Rows that need converting pass through one scratch row of 24-bit pixels.
  std::unique_ptr<BYTE[]> scratch;
  std::array<ULONG, 256> colours{};
  if (mask && !local_Indexed(bits)) scratch = local_Scratch(static_cast<uint64_t>(width) * 3);
  if (mask && bits != 1 && local_Indexed(bits)) colours = local_IndexColours(xlate, bits);
  if (mask && !local_Indexed(bits) && !scratch) {
    local_FreeBlock(*out);
    *out = nullptr;
    return nullptr;
  }
  for (LONG y = 0; y < height; ++y) {
    const std::span<const BYTE> row = rows.row(origin.y + y);
    BYTE* target = block + static_cast<size_t>(outRow) * static_cast<size_t>(y);
    const std::span<BYTE> targetRow(target, static_cast<size_t>(outRow));
    if (local_Indexed(bits) && (!mask || bits == 1)) {
      local_CopyBits(row, static_cast<uint64_t>(origin.x) * bits, targetRow);
      continue;
    }
    if (!mask) {
      local_ConvertRow(row, origin.x, width, bits, kind, convert, target);
      continue;
    }
    std::memset(target, 0, static_cast<size_t>(outRow));
    if (scratch) local_ConvertRow(row, origin.x, width, bits, kind, convert, scratch.get());
    for (LONG i = 0; i < width; ++i) {
      bool white = false;
      if (local_Indexed(bits)) {
        white = (colours[local_IndexAt(row, static_cast<uint64_t>(origin.x) + i, bits)] & 0xFFFFFF) == kWhite;
      } else {
        const BYTE* p = scratch.get() + static_cast<size_t>(i) * 3;
        white = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
      }
      if (white) target[i / 8] = static_cast<BYTE>(target[i / 8] | (0x80 >> (i % 8)));
    }
  }
  return block;
}

// Descriptor sizes, computed in 64 bits; false when a field cannot hold them.
bool local_Sizes(ImageDescriptor* d, DWORD storedBits, bool withMask) {
  const uint64_t image = local_RowBytes(d->width, storedBits) * d->height;
  const uint64_t mask = local_RowBytes(d->width, 1) * d->height;
  if (image > kMaxField || (withMask && mask > kMaxField)) return false;
  d->imageBytes = static_cast<DWORD>(image);
  d->maskBytes = withMask ? static_cast<DWORD>(mask) : 0;
  return true;
}

bool local_Deferring(const PdevContext* context) {
  return context->colour && gcol_GetImageDisposition(context->colour) == 4;
}

void local_Count(PdevContext* context, size_t which) { ++context->imageCounters[which]; }

// The fill colour of an image mask: the brush's solid colour through the
// detection and the graphics colour conversion.
bool local_MaskColour(PdevContext* context, ULONG colour) {
  const BYTE pixel[3] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16)};
  if (gcol_DetectPixel(context, pixel) != 0) return false;
  BYTE converted[3] = {};
  ColourSettingsSource settings{pdev_Devmode(context), context->printerData};
  const int result = gcol_ConvertColour(context->colour, context->colourResult, context, &settings, pixel, converted,
                                        1, 1, GCOL_KIND_GRAPHICS, TRUE);
  if (result == 2) return pws_SetSolidColor(context->writer, DRW_TARGET_FILL, kKindGray, converted, 0) == 0;
  if (result != 1) return false;
  // Pixels are blue, green, red; the operand is red, green, blue.
  const BYTE rgb[3] = {converted[2], converted[1], converted[0]};
  return pws_SetSolidColor(context->writer, DRW_TARGET_FILL, kKindRgb, rgb, 0) == 0;
}

// Writes an image command with its mask rows and its pixel rows.
bool local_WriteImage(PdevContext* context, const ImageDescriptor& d, const BYTE* maskRows, const BYTE* pixels) {
  PdlWriterState* writer = context->writer;
  if (pws_DrawImage(writer, &d) != 0) return false;
  if (d.maskKind == 2 && pws_WriteImageRows(writer, maskRows, d.maskBytes) != 0) return false;
  if (d.sourceKind == 2 && pws_WriteImageRows(writer, pixels, d.imageBytes) != 0) return false;
  local_Count(context, DRW_COUNT_DRAWN);
  return true;
}

// The palette of an indexed source: three bytes an entry (the low, middle
// and high byte of each translated entry): the table's entries (at most
// 256), or without a table the translation of every index.
DWORD local_Palette(XLATEOBJ* xlate, DWORD bits, BYTE* out, bool* blackAndWhite) {
  const bool table = xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate;
  const std::array<ULONG, 256> colours = table ? std::array<ULONG, 256>{} : local_IndexColours(xlate, bits);
  const DWORD count = table ? std::min<DWORD>(xlate->cEntries, 256) : 1u << bits;
  *blackAndWhite = true;
  for (DWORD i = 0; i < count; ++i) {
    const ULONG colour = table ? xlate->pulXlate[i] : colours[i];
    local_Store(out + 3 * i, colour);
    *blackAndWhite = *blackAndWhite && local_IsBlackOrWhite(colour);
  }
  return count;
}

RECTL local_Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

}  // namespace

// drw_FormatBits: bits per pixel of an uncompressed engine bitmap format.
// format. Returns 1, 4, 8, 16, 24 or 32; 0 for a compressed or unknown one.
DWORD drw_FormatBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// drw_ClassifyTranslation: how the pixels of a source of bits per pixel are
// translated, from the translation's answers for 0xFF, 0xFF00, 0xFF0000 and
// 0xFF000000. xlate (null: no translation). Returns DRW_XLATE_*.
int drw_ClassifyTranslation(XLATEOBJ* xlate, DWORD bits) {
  if (local_Indexed(bits)) return DRW_XLATE_INDEXED;
  if (bits != 24 && bits != 32) return DRW_XLATE_TRANSLATE;
  if (!xlate) return bits == 24 ? DRW_XLATE_COPY : DRW_XLATE_COPY_THREE;
  const ULONG blue = XLATEOBJ_iXlate(xlate, 0xFF);
  const ULONG green = XLATEOBJ_iXlate(xlate, 0xFF00);
  const ULONG red = XLATEOBJ_iXlate(xlate, 0xFF0000);
  const ULONG fourth = XLATEOBJ_iXlate(xlate, 0xFF000000u);
  const bool identity = blue == 0xFF && green == 0xFF00 && red == 0xFF0000;
  if (identity && fourth == 0) return bits == 32 ? DRW_XLATE_COPY_THREE : DRW_XLATE_TRANSLATE;
  if (identity && fourth == 0xFF000000u && bits == 24) return DRW_XLATE_COPY;
  if (blue == 0xFF0000 && green == 0xFF00 && red == 0xFF && fourth == 0) return DRW_XLATE_SWAP;
  return DRW_XLATE_TRANSLATE;
}

// drw_IsMaskImage: whether a source can go out as an image mask in the
// brush colour: ROP kind 2 with 0xB8 or 0xE2, a solid brush and only black
// and white pixels. Returns 1 or 0 (also for no memory).
int drw_IsMaskImage(SURFOBJ* source, LONG width, LONG height, const POINTL* sourceOrigin, XLATEOBJ* xlate,
                    BRUSHOBJ* brush, DWORD ropKind, DWORD operation) {
  if (ropKind != kRopKindRop3 || (operation != kMaskPaint && operation != kMaskPaintInverse)) return 0;
  if (!brush || brush->iSolidColor == kRealizeColour || !source) return 0;
  SurfaceRows rows;
  if (!local_Rows(source, &rows)) return 0;
  const POINTL origin = sourceOrigin ? *sourceOrigin : POINTL{0, 0};
  if (rows.bits == 1) {
    const std::array<ULONG, 256> colours = local_IndexColours(xlate, 1);
    return local_IsBlackOrWhite(colours[0]) && local_IsBlackOrWhite(colours[1]) ? 1 : 0;
  }
  if (!local_Inside(rows, origin, width, height)) return 0;
  if (local_Indexed(rows.bits)) {
    const std::array<ULONG, 256> colours = local_IndexColours(xlate, rows.bits);
    for (LONG y = 0; y < height; ++y) {
      const std::span<const BYTE> row = rows.row(origin.y + y);
      for (LONG i = 0; i < width; ++i)
        if (!local_IsBlackOrWhite(colours[local_IndexAt(row, static_cast<uint64_t>(origin.x) + i, rows.bits)]))
          return 0;
    }
    return 1;
  }
  auto scratch = local_Scratch(static_cast<uint64_t>(width) * 3);
  if (!scratch) return 0;
  const int kind = drw_ClassifyTranslation(xlate, rows.bits);
  Translator translate(xlate, kind == DRW_XLATE_TRANSLATE ? rows.bits : 0);
  for (LONG y = 0; y < height; ++y) {
    local_ConvertRow(rows.row(origin.y + y), origin.x, width, rows.bits, kind, translate, scratch.get());
    for (size_t i = 0; i < static_cast<size_t>(width) * 3; i += 3) {
      const BYTE* p = scratch.get() + i;
      if (!((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF))) return 0;
    }
  }
  return 1;
}

// drw_ExtractPixels: the source rectangle's rows in new moveable memory:
// indices for 1-, 4- and 8-bit sources, three bytes a pixel otherwise (mode
// 0), or one bit a pixel, 1 for white (mode 1). Rows are byte-aligned.
// The rectangle must lie inside the source. Returns the locked rows with *out, or null.
BYTE* drw_ExtractPixels(const POINTL* sourceOrigin, SURFOBJ* source, LONG width, LONG height, XLATEOBJ* xlate,
                        int mode, HGLOBAL* out) {
  if (!out) return nullptr;
  *out = nullptr;
  SurfaceRows rows;
  if (!local_Rows(source, &rows)) return nullptr;
  const POINTL origin = sourceOrigin ? *sourceOrigin : POINTL{0, 0};
  if (!local_Inside(rows, origin, width, height)) return nullptr;
  return local_Extract(rows, origin, width, height, xlate, mode, out);
}

// drw_ExtractMask: the rows of a 1-bit mask surface from the mask origin,
// (width + 7) / 8 bytes each. Returns the locked rows with *out, or null.
BYTE* drw_ExtractMask(SURFOBJ* mask, const POINTL* maskOrigin, LONG width, LONG height, HGLOBAL* out) {
  if (!out) return nullptr;
  *out = nullptr;
  SurfaceRows rows;
  if (!local_Rows(mask, &rows) || rows.bits != 1) return nullptr;
  const POINTL origin = maskOrigin ? *maskOrigin : POINTL{0, 0};
  if (!local_Inside(rows, origin, width, height)) return nullptr;
  return local_Extract(rows, origin, width, height, nullptr, DRW_EXTRACT_IMAGE, out);
}

// drw_SendImage: draws, or queues while images are deferred, one source
// image with its mask. context, destination (the caller's rectangle) and
// transform required. Returns TRUE / FALSE.
BOOL drw_SendImage(PdevContext* context, SURFOBJ* source, SURFOBJ* mask, LONG width, LONG height,
                   const POINTL* sourceOrigin, const POINTL* maskOrigin, const RECTL* destination, XLATEOBJ* xlate,
                   const float transform[6], CLIPOBJ* clip) {
  if (!context || !context->writer || !destination || !transform) return FALSE;
  if (width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent) return FALSE;
  const DWORD bits = source ? drw_FormatBits(source->iBitmapFormat) : 0;
  if (source && bits == 0) return FALSE;
  const bool indexed = local_Indexed(bits);

  ImageDescriptor d{};
  d.x = static_cast<float>(destination->left);
  d.y = static_cast<float>(destination->top);
  std::memcpy(d.transform, transform, sizeof d.transform);
  d.width = static_cast<WORD>(width);
  d.height = static_cast<WORD>(height);
  d.maskKind = mask ? 2 : 1;
  d.sourceKind = source ? 2 : 1;
  d.formatByte = 1;
  d.dataKind = 1;
  if (source) {
    d.pixelFormat = indexed ? kFormatIndexed : kFormatRgb;
    d.paletteEntryBits = indexed ? 8 : 0;
    d.bitsPerComponent = static_cast<BYTE>(indexed ? bits : 8);
  }
  if (!local_Sizes(&d, source ? (indexed ? bits : 24) : 0, mask != nullptr)) return FALSE;

  // Only true-colour images without a mask wait in the queue; anything
  // else drawn while the defer bit is set draws the queue first.
  const bool deferBit = local_Deferring(context);
  bool deferring = deferBit && source && !indexed && !mask;
  if (deferBit && !deferring && imq_Flush(context, 0) != 0) return FALSE;
  const RECTL ordered = local_Ordered(*destination);
  Block pixels;
  if (source) {
    pixels.bytes = drw_ExtractPixels(sourceOrigin, source, width, height, xlate, DRW_EXTRACT_IMAGE, &pixels.handle);
    if (!pixels.bytes && deferring) {
      // Without memory for one more queued image, draw the queue first.
      if (imq_Flush(context, 0) != 0) return FALSE;
      deferring = false;
      pixels.bytes =
          drw_ExtractPixels(sourceOrigin, source, width, height, xlate, DRW_EXTRACT_IMAGE, &pixels.handle);
    }
    if (!pixels.bytes) return FALSE;
  }

  std::array<BYTE, 256 * 3> palette{};
  DWORD paletteCount = 0;
  bool blackAndWhite = false;
  if (indexed) {
    paletteCount = local_Palette(xlate, bits, palette.data(), &blackAndWhite);
    BYTE selector = 0;
    DWORD rop = 0;
    if (pws_GetRopMode(context->writer, &selector, &rop) == 0 && selector == kRopKindRop3 && rop == kSourceCopy)
      blackAndWhite = false;
    d.paletteEntries = static_cast<WORD>(paletteCount);
    d.paletteBytes = static_cast<WORD>(paletteCount * 3);
    d.palette = palette.data();
  }

  if (source && gcol_DetectColour(context->colourResult, &context->pageState.colours, context, pixels.bytes, width,
                                  height, indexed ? palette.data() : nullptr, paletteCount,
                                  indexed ? GCOL_FORMAT_INDEXED : GCOL_FORMAT_RGB, indexed ? bits : 24) != 0)
    return FALSE;

  if (deferring) {
    SavedClip saved{};
    if (drw_SaveClip(&saved, clip, &ordered) != 0) return FALSE;
    HGLOBAL handle = pixels.release();
    const int queued = imq_AddImage(context->imageQueue, &d, &saved, &ordered, handle);
    if (queued == 0) {
      local_Count(context, DRW_COUNT_QUEUED);
      return TRUE;
    }
    clip_FreeSavedClip(&saved);
    pixels.handle = handle;
    pixels.bytes = static_cast<BYTE*>(GlobalLock(handle));
    if (queued != -2 || !pixels.bytes) return FALSE;
    // No memory for the node: draw what waits, then this image at once.
    if (imq_Flush(context, 0) != 0) return FALSE;
  }
  // The transfer left the clip to the replay of a queued image.
  if (deferBit && drw_SetClip(context, clip, &ordered, nullptr) != 1) return FALSE;

  if (source && context->colour) {
    const int converted = gcol_ConvertImage(context->colour, pixels.bytes, nullptr, d.width, d.height,
                                            indexed ? palette.data() : nullptr, nullptr, paletteCount,
                                            indexed ? GCOL_FORMAT_INDEXED : GCOL_FORMAT_RGB, indexed ? bits : 24,
                                            blackAndWhite ? TRUE : FALSE);
    if (converted != 1 && converted != 2) return FALSE;
    if (converted == 2 && indexed) {
      d.pixelFormat = kFormatIndexedGray;
      d.paletteBytes = static_cast<WORD>(paletteCount);
    } else if (converted == 2) {
      d.pixelFormat = kFormatGray;
      d.imageBytes /= 3;
    }
  }

  Block maskRows;
  if (mask) {
    maskRows.bytes = drw_ExtractMask(mask, maskOrigin, width, height, &maskRows.handle);
    if (!maskRows.bytes) return FALSE;
  }
  const BYTE* rows = pixels.bytes;
  ras_TurnForPage(context, &d, &rows, static_cast<float>(destination->left),
                  static_cast<float>(destination->bottom));
  return local_WriteImage(context, d, maskRows.bytes, rows) ? TRUE : FALSE;
}

// drw_SendImageMask: draws a black-and-white source as an image mask in the
// fill colour set before. Polarity 1 for 0xB8, 0 for 0xE2, flipped for a
// 1-bit source whose entry 0 is not black. Returns TRUE / FALSE.
BOOL drw_SendImageMask(PdevContext* context, SURFOBJ* source, LONG width, LONG height, const POINTL* sourceOrigin,
                       const RECTL* destination, XLATEOBJ* xlate, const float transform[6], DWORD operation) {
  if (!context || !context->writer || !source || !destination || !transform) return FALSE;
  if (width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent) return FALSE;
  BYTE polarity = operation == kMaskPaint ? 1 : 0;
  if (source->iBitmapFormat == BMF_1BPP && (local_IndexColours(xlate, 1)[0] & 0xFFFFFF) != 0)
    polarity = static_cast<BYTE>(polarity ^ 1);
  ImageMaskDescriptor d{};
  d.x = static_cast<float>(destination->left);
  d.y = static_cast<float>(destination->top);
  d.width = static_cast<WORD>(width);
  d.height = static_cast<WORD>(height);
  d.polarity = polarity;
  std::memcpy(d.transform, transform, sizeof d.transform);
  const uint64_t bytes = local_RowBytes(static_cast<uint64_t>(width), 1) * static_cast<uint64_t>(height);
  if (bytes > kMaxField) return FALSE;
  d.byteCount = static_cast<DWORD>(bytes);
  Block rows;
  rows.bytes = drw_ExtractPixels(sourceOrigin, source, width, height, xlate, DRW_EXTRACT_MASK, &rows.handle);
  if (!rows.bytes) return FALSE;
  if (pws_DrawImageMask(context->writer, &d) != 0) return FALSE;
  if (pws_WriteImageRows(context->writer, rows.bytes, d.byteCount) != 0) return FALSE;
  local_Count(context, DRW_COUNT_DRAWN);
  return TRUE;
}

// drw_TransferImage: draws a source transfer: cuts the source rectangle to
// the source, sets the ROP, the brush or mask colour and the clip, then
// sends the image or the image mask. Arguments as the dispatcher passes
// them (context required). Returns TRUE / FALSE; FALSE for a source
// without translation that is not 24-bit.
BOOL drw_TransferImage(PdevContext* context, CLIPOBJ* clip, SURFOBJ* source, SURFOBJ* mask, LONG width, LONG height,
                       POINTL* sourceOrigin, POINTL* maskOrigin, const RECTL* callerDestination,
                       const RECTL* orderedDestination, XLATEOBJ* xlate, BRUSHOBJ* brush, POINTL* brushOrigin,
                       DWORD ropKind, DWORD operation) {
  if (!context || !context->writer || !callerDestination || !orderedDestination) return FALSE;
  POINTL origin = sourceOrigin ? *sourceOrigin : POINTL{0, 0};
  if (source) {
    if (!xlate && source->iBitmapFormat != BMF_24BPP) return FALSE;
    // Cut in 64 bits: what is left is at most the source's own size.
    int64_t w = width, h = height;
    if (origin.x < 0) {
      w += origin.x;
      origin.x = 0;
    }
    if (origin.y < 0) {
      h += origin.y;
      origin.y = 0;
    }
    w = std::min<int64_t>(w, static_cast<int64_t>(source->sizlBitmap.cx) - origin.x);
    h = std::min<int64_t>(h, static_cast<int64_t>(source->sizlBitmap.cy) - origin.y);
    width = static_cast<LONG>(std::max<int64_t>(w, 0));
    height = static_cast<LONG>(std::max<int64_t>(h, 0));
  }
  POINTL maskAt = maskOrigin ? *maskOrigin : POINTL{0, 0};
  if (maskAt.x < 0) maskAt.x = 0;
  if (maskAt.y < 0) maskAt.y = 0;

  const bool maskImage = drw_IsMaskImage(source, width, height, &origin, xlate, brush, ropKind, operation) == 1;
  // Only a true-colour image without a mask can wait in the queue; anything
  // else draws what waits first, before its own state goes out.
  const DWORD bits = source ? drw_FormatBits(source->iBitmapFormat) : 0;
  bool deferring = local_Deferring(context);
  if (deferring && (maskImage || mask || bits < 16)) {
    if (imq_Flush(context, 0) != 0) return FALSE;
    deferring = false;
  }
  PdlWriterState* writer = context->writer;
  if (maskImage) {
    if (pws_SetRopMode(writer, static_cast<BYTE>(kRopKindMix), DRW_MIX_COPY) != 0) return FALSE;
  } else if (pws_SetRopMode(writer, static_cast<BYTE>(ropKind), operation) != 0) {
    return FALSE;
  }
  if (brush) {
    if (maskImage) {
      if (!local_MaskColour(context, brush->iSolidColor)) return FALSE;
    } else if (drw_SelectBrush(context, DRW_TARGET_FILL, brushOrigin, brush, nullptr) != 1) {
      return FALSE;
    }
  }
  if (!deferring && drw_SetClip(context, clip, orderedDestination, nullptr) != 1) return FALSE;

  // Nothing of the source is left, or the destination has no extent.
  const int64_t destinationWidth = static_cast<int64_t>(callerDestination->right) - callerDestination->left;
  const int64_t destinationHeight = static_cast<int64_t>(callerDestination->bottom) - callerDestination->top;
  if (width <= 0 || height <= 0 || destinationWidth == 0 || destinationHeight == 0) return TRUE;
  const float transform[6] = {static_cast<float>(width) / static_cast<float>(destinationWidth), 0.0f, 0.0f,
                              static_cast<float>(height) / static_cast<float>(destinationHeight), 0.0f, 0.0f};
  if (maskImage)
    return drw_SendImageMask(context, source, width, height, &origin, callerDestination, xlate, transform,
                             operation);
  return drw_SendImage(context, source, mask, width, height, &origin, mask ? &maskAt : nullptr, callerDestination,
                       xlate, transform, clip);
}

// The one reader of device-independent bitmaps, behind CreateDIBitmap,
// SetDIBits, CreateDIBSection, StretchDIBits, LoadBitmapW and the icons:
// it checks a DIB's header, colour table and, where the size of the data
// is known, that the pixels lie inside it, and reads its pixels. It calls
// nothing else of the platform, so that the fuzz target builds it alone.
//
// A DIB is refused (no read outside what is known) for a header size that
// is neither 12 nor at least 40, a bit count other than 1, 4, 8, 16, 24 or
// 32, a compression other than BI_RGB, a side of 0 or beyond 32767, or,
// where the size of the data is known, a header, colour table or pixels
// beyond it; a picture of more than 2^24 pixels is refused too. A
// used-colour count above 2^bits counts as 2^bits.
#include <cstring>

#include "gdidc-private.h"

namespace {

constexpr LONG kMaxSide = 32767;

}  // namespace

// Little-endian reads bounded by limit (the bytes known to be there).
bool gdc_ReadU16(const BYTE* base, size_t limit, size_t at, WORD* value) {
  if (at > limit || limit - at < 2) return false;
  *value = static_cast<WORD>(base[at] | (base[at + 1] << 8));
  return true;
}

bool gdc_ReadU32(const BYTE* base, size_t limit, size_t at, DWORD* value) {
  if (at > limit || limit - at < 4) return false;
  *value = static_cast<DWORD>(base[at]) | (static_cast<DWORD>(base[at + 1]) << 8) |
           (static_cast<DWORD>(base[at + 2]) << 16) | (static_cast<DWORD>(base[at + 3]) << 24);
  return true;
}

// Sides of 1 to 32767 pixels and at most 2^24 pixels in all (64 MB at 32
// bits), so that a careless header cannot ask for gigabytes.
bool gdc_DibSizeOk(LONG width, LONG height) {
  return width > 0 && width <= kMaxSide && height > 0 && height <= kMaxSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= (uint64_t{1} << 24);
}

bool gdc_ReadDib(const BITMAPINFO* info, size_t size, UINT usage, const std::vector<PALETTEENTRY>* palette, const void* bits,
                 GdcDib* out) {
  *out = GdcDib{};
  if (info == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
  if (usage == DIB_PAL_COLORS && (palette == nullptr || palette->empty())) return false;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  const size_t limit = size != 0 ? size : SIZE_MAX;
  DWORD headerSize = 0;
  if (!gdc_ReadU32(base, limit, 0, &headerSize)) return false;
  DWORD used = 0;
  bool core = false;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    WORD width = 0, height = 0, planes = 0, count = 0;
    if (!gdc_ReadU16(base, limit, 4, &width) || !gdc_ReadU16(base, limit, 6, &height) || !gdc_ReadU16(base, limit, 8, &planes) ||
        !gdc_ReadU16(base, limit, 10, &count))
      return false;
    out->width = width;
    out->height = height;
    out->bitsPixel = count;
    core = true;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 0xFFFF) {
    DWORD width = 0, height = 0, compression = 0;
    WORD planes = 0, count = 0;
    if (!gdc_ReadU32(base, limit, 4, &width) || !gdc_ReadU32(base, limit, 8, &height) || !gdc_ReadU16(base, limit, 12, &planes) ||
        !gdc_ReadU16(base, limit, 14, &count) || !gdc_ReadU32(base, limit, 16, &compression) ||
        !gdc_ReadU32(base, limit, 32, &used))
      return false;
    if (size != 0 && headerSize > size) return false;
    if (compression != BI_RGB) return false;
    const LONG signedHeight = static_cast<LONG>(height);
    if (signedHeight == INT32_MIN) return false;
    out->width = static_cast<LONG>(width);
    out->topDown = signedHeight < 0;
    out->height = signedHeight < 0 ? -signedHeight : signedHeight;
    out->bitsPixel = count;
  } else {
    return false;
  }
  switch (out->bitsPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  if (!gdc_DibSizeOk(out->width, out->height)) return false;
  out->headerSize = headerSize;
  out->rowBytes = ((static_cast<size_t>(out->width) * out->bitsPixel + 31) / 32) * 4;
  if (out->bitsPixel <= 8) {
    const DWORD full = 1u << out->bitsPixel;
    const DWORD count = (used == 0 || used > full) ? full : used;
    const size_t entry = usage == DIB_PAL_COLORS ? 2 : core ? 3 : 4;
    out->tableBytes = entry * count;
    if (size != 0 && (out->tableBytes > size || headerSize > size - out->tableBytes)) return false;
    out->colours.assign(full, RGBQUAD{0, 0, 0, 0});
    const BYTE* table = base + headerSize;
    for (DWORD i = 0; i < count; ++i) {
      RGBQUAD& colour = out->colours[i];
      if (usage == DIB_PAL_COLORS) {
        const WORD index = static_cast<WORD>(table[2 * i] | (table[2 * i + 1] << 8));
        const std::vector<PALETTEENTRY>& entries = *palette;
        const PALETTEENTRY& e = index < entries.size() ? entries[index] : entries[0];
        colour = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      } else {
        const BYTE* at = table + entry * i;
        colour = RGBQUAD{at[0], at[1], at[2], 0};
      }
    }
  }
  const uint64_t pixels = static_cast<uint64_t>(out->rowBytes) * static_cast<uint64_t>(out->height);
  if (bits != nullptr) {
    out->bits = static_cast<const BYTE*>(bits);
    out->bitsSize = 0;
  } else {
    if (size == 0) return false;
    const size_t offset = headerSize + out->tableBytes;
    if (offset > size || static_cast<uint64_t>(size - offset) < pixels) return false;
    out->bits = base + offset;
    out->bitsSize = size - offset;
  }
  return true;
}

COLORREF gdc_DibPixel(const GdcDib& dib, LONG x, LONG row) {
  const BYTE* line = dib.bits + static_cast<size_t>(row) * dib.rowBytes;
  auto indexed = [&](UINT i) -> COLORREF {
    const RGBQUAD& q = dib.colours[i];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  switch (dib.bitsPixel) {
    case 1:
      return indexed((line[x / 8] >> (7 - x % 8)) & 1);
    case 4:
      return indexed((line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
    case 8:
      return indexed(line[x]);
    case 16: {
      // 5-5-5, blue in the low bits; each 5-bit value widened to 8 bits.
      const WORD v = static_cast<WORD>(line[2 * x] | (line[2 * x + 1] << 8));
      auto widen = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(widen((v >> 10) & 0x1F), widen((v >> 5) & 0x1F), widen(v & 0x1F));
    }
    case 24:
      return RGB(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    default:
      return RGB(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
  }
}

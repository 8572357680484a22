// Device-dependent bitmaps made from device-independent ones.
#include <algorithm>
#include <cstring>

#include "gdidc-private.h"

namespace {

constexpr LONG kMaxSide = 32767;

struct Colour {
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

// How to read the pixels of a device-independent bitmap.
struct DibLayout {
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  bool topDown = false;
  WORD bitsPixel = 0;
  size_t rowBytes = 0;
  std::vector<Colour> colours;  // for 1, 4 and 8 bits
};

template <typename T>
T local_Read(const BYTE* at) {
  T value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// The layout of info, with its colour table resolved (DIB_PAL_COLORS through
// the palette of context). False for an unsupported description.
bool local_ReadLayout(const BITMAPINFO* info, UINT usage, const GdcContext* context, DibLayout* layout) {
  if (info == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
  const BYTE* base = reinterpret_cast<const BYTE*>(info);
  DWORD headerSize = local_Read<DWORD>(base);
  DWORD used = 0;
  bool core = false;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER header = local_Read<BITMAPCOREHEADER>(base);
    layout->width = header.bcWidth;
    layout->height = header.bcHeight;
    layout->bitsPixel = header.bcBitCount;
    core = true;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header = local_Read<BITMAPINFOHEADER>(base);
    if (header.biCompression != BI_RGB) return false;
    if (header.biHeight == INT32_MIN) return false;
    layout->width = header.biWidth;
    layout->topDown = header.biHeight < 0;
    layout->height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    layout->bitsPixel = header.biBitCount;
    used = header.biClrUsed;
  } else {
    return false;
  }
  switch (layout->bitsPixel) {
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
  if (layout->width <= 0 || layout->width > kMaxSide || layout->height <= 0 || layout->height > kMaxSide) return false;
  layout->rowBytes = ((static_cast<size_t>(layout->width) * layout->bitsPixel + 31) / 32) * 4;
  if (layout->bitsPixel > 8) return true;
  DWORD full = 1u << layout->bitsPixel;
  DWORD count = (used == 0 || used > full) ? full : used;
  const BYTE* table = base + headerSize;
  layout->colours.resize(full);
  for (DWORD i = 0; i < count; ++i) {
    Colour& colour = layout->colours[i];
    if (usage == DIB_PAL_COLORS) {
      WORD index = local_Read<WORD>(table + 2 * i);
      const std::vector<PALETTEENTRY>& entries =
          context != nullptr ? context->palette->entries : gdc_StockPalette()->entries;
      const PALETTEENTRY& entry = index < entries.size() ? entries[index] : entries[0];
      colour = {entry.peRed, entry.peGreen, entry.peBlue};
    } else if (core) {
      const BYTE* triple = table + 3 * i;
      colour = {triple[2], triple[1], triple[0]};
    } else {
      const BYTE* quad = table + 4 * i;
      colour = {quad[2], quad[1], quad[0]};
    }
  }
  return true;
}

Colour local_DibPixel(const DibLayout& layout, const BYTE* row, LONG x) {
  switch (layout.bitsPixel) {
    case 1:
      return layout.colours[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
      return layout.colours[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
    case 8:
      return layout.colours[row[x]];
    case 16: {
      // 5-5-5, blue in the low bits; each 5-bit value widened to 8 bits.
      WORD value = local_Read<WORD>(row + 2 * x);
      auto widen = [](unsigned v) { return static_cast<BYTE>((v << 3) | (v >> 2)); };
      return {widen((value >> 10) & 0x1F), widen((value >> 5) & 0x1F), widen(value & 0x1F)};
    }
    case 24:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
  }
}

void local_PutPixel(GdcBitmap* bitmap, LONG y, LONG x, Colour colour) {
  BYTE* row = bitmap->bits.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap->rowBytes);
  if (bitmap->bitsPixel == 1) {
    // Monochrome: 1 is the white end.
    BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
    if (colour.red + colour.green + colour.blue >= 384) {
      row[x / 8] |= mask;
    } else {
      row[x / 8] &= static_cast<BYTE>(~mask);
    }
    return;
  }
  BYTE* pixel = row + 4 * x;
  pixel[0] = colour.blue;
  pixel[1] = colour.green;
  pixel[2] = colour.red;
  pixel[3] = 0;
}

// Copies lines rows of bits into bitmap from scan line start (from the
// bottom for bottom-up rows, from the top for top-down ones). Returns the
// rows copied.
int local_CopyRows(GdcBitmap* bitmap, UINT start, UINT lines, const BYTE* bits, const DibLayout& layout) {
  if (start >= static_cast<UINT>(bitmap->height)) return 0;
  UINT count = std::min<UINT>(lines, static_cast<UINT>(bitmap->height) - start);
  LONG width = std::min(layout.width, bitmap->width);
  for (UINT j = 0; j < count; ++j) {
    const BYTE* row = bits + static_cast<size_t>(j) * layout.rowBytes;
    LONG y = layout.topDown ? static_cast<LONG>(start + j) : bitmap->height - 1 - static_cast<LONG>(start + j);
    for (LONG x = 0; x < width; ++x) local_PutPixel(bitmap, y, x, local_DibPixel(layout, row, x));
  }
  return static_cast<int>(count);
}

}  // namespace

// CreateDIBitmap: a device-dependent bitmap in the format of dc.
// Null for a bad header, or with CBM_INIT missing or unsupported bits.
PLATAPI HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                               const BITMAPINFO* info, UINT usage) {
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A core header is only 12 bytes long: read the size before the rest.
  const BYTE* headerBytes = reinterpret_cast<const BYTE*>(header);
  LONG width = 0;
  LONG height = 0;
  DWORD headerSize = local_Read<DWORD>(headerBytes);
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core = local_Read<BITMAPCOREHEADER>(headerBytes);
    width = core.bcWidth;
    height = core.bcHeight;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER shape = local_Read<BITMAPINFOHEADER>(headerBytes);
    width = shape.biWidth;
    height = shape.biHeight;
  }
  if (height < 0 && height != INT32_MIN) height = -height;
  if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = nullptr;
  if (dc != nullptr) {
    context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
    if (context == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  DibLayout layout;
  if ((init & CBM_INIT) != 0 && (bits == nullptr || !local_ReadLayout(info, usage, context, &layout))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* bitmap = new GdcBitmap();
  bitmap->width = width;
  bitmap->height = height;
  // The display is true colour; a memory context makes bitmaps like the
  // one it holds; no context means monochrome.
  bitmap->bitsPixel = context == nullptr ? 1 : context->memory ? context->bitmap->bitsPixel : 32;
  bitmap->rowBytes = gdc_RowBytes(width, bitmap->bitsPixel);
  bitmap->bits.assign(static_cast<size_t>(bitmap->rowBytes) * static_cast<size_t>(height), 0);
  if ((init & CBM_INIT) != 0) {
    local_CopyRows(bitmap, 0, static_cast<UINT>(layout.height), static_cast<const BYTE*>(bits), layout);
  }
  return static_cast<HBITMAP>(gdc_Register(bitmap));
}

// SetDIBits: sets scan lines of a bitmap from a device-independent image.
// Returns the lines set; 0 for an unknown bitmap or an unsupported image.
PLATAPI int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  GdcContext* context = dc != nullptr ? gdc_Lookup<GdcContext>(dc, GDC_TAG_DC) : nullptr;
  DibLayout layout;
  if (record == nullptr || record->stock || bits == nullptr || lines == 0 ||
      !local_ReadLayout(info, usage, context, &layout)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return local_CopyRows(record, start, lines, static_cast<const BYTE*>(bits), layout);
}

// GetBitmapBits: copies the bitmap's rows, top first.
// bits null: the size in bytes; 0 for an unknown bitmap.
PLATAPI LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  LONG total = static_cast<LONG>(record->bits.size());
  if (bits == nullptr) return total;
  LONG count = std::clamp<LONG>(size, 0, total);
  std::memcpy(bits, record->bits.data(), static_cast<size_t>(count));
  return count;
}

// plat_GdiInspectBitmap: the shape and pixels of a bitmap.
// FALSE for another handle or a null info.
PLATAPI BOOL plat_GdiInspectBitmap(HBITMAP bitmap, PlatBitmapInfo* info) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  if (record == nullptr || info == nullptr) return FALSE;
  info->width = record->width;
  info->height = record->height;
  info->planes = record->planes;
  info->bitsPixel = record->bitsPixel;
  info->rowBytes = record->rowBytes;
  info->bits = record->bits.data();
  info->size = static_cast<DWORD>(record->bits.size());
  info->selected = record->selectedInto != nullptr ? TRUE : FALSE;
  return TRUE;
}

// Bitmaps: device bitmaps, DIB sections, GetDIBits and the calls that take
// DIBs through the one reader (dc-dib-reader.cpp).
#include <algorithm>
#include <cstring>

#include "gdidc-private.h"
#include "platform/resources.h"

namespace {

// One row of a DIB as 32-bit pixels (blue, green, red, 0), as
// gdc_WritePixel stores gdc_DibPixel's colours: false for the formats it
// leaves to the pixel by pixel copy.
bool local_DibRowTo32(const GdcDib& dib, LONG row, LONG width, BYTE* out) {
  const BYTE* line = dib.bits + static_cast<size_t>(row) * dib.rowBytes;
  switch (dib.bitsPixel) {
    case 8:
      for (LONG x = 0; x < width; ++x, out += 4) {
        const RGBQUAD& q = dib.colours[line[x]];
        out[0] = q.rgbBlue;
        out[1] = q.rgbGreen;
        out[2] = q.rgbRed;
        out[3] = 0;
      }
      return true;
    case 24:
      for (LONG x = 0; x < width; ++x, out += 4, line += 3) {
        out[0] = line[0];
        out[1] = line[1];
        out[2] = line[2];
        out[3] = 0;
      }
      return true;
    case 32:
      std::memcpy(out, line, static_cast<size_t>(width) * 4);
      for (LONG x = 0; x < width; ++x) out[4 * x + 3] = 0;
      return true;
    default:
      return false;
  }
}

// Copies the rows [start, start + lines) of a DIB (rows counted from the
// bottom for bottom-up images) into a bitmap. Returns the rows copied.
int local_CopyRows(GdcBitmap* bitmap, UINT start, UINT lines, const GdcDib& dib) {
  if (start >= static_cast<UINT>(bitmap->height)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(bitmap->height) - start);
  const LONG width = std::min(dib.width, bitmap->width);
  GdcSurface surface;
  surface.width = bitmap->width;
  surface.height = bitmap->height;
  surface.bitsPixel = bitmap->bitsPixel;
  surface.table = &bitmap->table;
  surface.bufferWidth = bitmap->width;
  surface.bufferHeight = bitmap->height;
  if (!bitmap->dib) {
    surface.mono = bitmap->bitsPixel == 1;
    surface.stride = bitmap->rowBytes;
    surface.bits = bitmap->bits.data();
  } else {
    const LONG stride = static_cast<LONG>(((static_cast<size_t>(bitmap->width) * bitmap->bitsPixel + 31) / 32) * 4);
    surface.stride = bitmap->topDown ? stride : -stride;
    surface.bits = bitmap->topDown ? bitmap->bits.data()
                                   : bitmap->bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(bitmap->height - 1);
  }
  for (UINT j = 0; j < count; ++j) {
    if (dib.bitsSize != 0 && (static_cast<size_t>(j) + 1) * dib.rowBytes > dib.bitsSize) return static_cast<int>(j);
    const LONG y = dib.topDown ? static_cast<LONG>(start + j) : bitmap->height - 1 - static_cast<LONG>(start + j);
    if (surface.bitsPixel == 32 && !surface.mono &&
        local_DibRowTo32(dib, static_cast<LONG>(j), width, surface.bits + static_cast<ptrdiff_t>(y) * surface.stride))
      continue;
    for (LONG x = 0; x < width; ++x) gdc_WritePixel(surface, x, y, gdc_DibPixel(dib, x, static_cast<LONG>(j)));
  }
  return static_cast<int>(count);
}

GdcBitmap* local_NewDevice(LONG width, LONG height, WORD bitsPixel) {
  auto* bitmap = new GdcBitmap();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPixel = bitsPixel == 1 ? 1 : 32;
  bitmap->rowBytes = gdc_RowBytes(width, bitmap->bitsPixel);
  bitmap->bits.assign(static_cast<size_t>(bitmap->rowBytes) * static_cast<size_t>(height), 0);
  return bitmap;
}

// Writes a fixed table into info's colour table.
void local_PutTable(LPBITMAPINFO info, WORD bitsPixel) {
  UINT count = 0;
  const RGBQUAD* table = gdc_FixedTable(bitsPixel, &count);
  std::memcpy(info->bmiColors, table, count * sizeof(RGBQUAD));
}

}  // namespace

const std::vector<PALETTEENTRY>* gdc_DibPalette(const GdcContext* dc) {
  return dc != nullptr ? &gdc_PaletteOf(dc)->entries : &gdc_StockPalette()->entries;
}

GdcBitmap* gdc_BitmapFromPackedDib(const BYTE* data, size_t size) {
  GdcDib dib;
  if (data == nullptr || size == 0 ||
      !gdc_ReadDib(reinterpret_cast<const BITMAPINFO*>(data), size, DIB_RGB_COLORS, nullptr, nullptr, &dib))
    return nullptr;
  GdcBitmap* bitmap = local_NewDevice(dib.width, dib.height, 32);
  local_CopyRows(bitmap, 0, static_cast<UINT>(dib.height), dib);
  return bitmap;
}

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
  DWORD headerSize = 0;
  gdc_ReadU32(headerBytes, SIZE_MAX, 0, &headerSize);
  LONG width = 0, height = 0;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    WORD w = 0, h = 0;
    gdc_ReadU16(headerBytes, SIZE_MAX, 4, &w);
    gdc_ReadU16(headerBytes, SIZE_MAX, 6, &h);
    width = w;
    height = h;
  } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
    DWORD w = 0, h = 0;
    gdc_ReadU32(headerBytes, SIZE_MAX, 4, &w);
    gdc_ReadU32(headerBytes, SIZE_MAX, 8, &h);
    width = static_cast<LONG>(w);
    height = static_cast<LONG>(h);
  }
  if (height < 0 && height != INT32_MIN) height = -height;
  if (!gdc_DibSizeOk(width, height)) {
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
  GdcDib dib;
  if ((init & CBM_INIT) != 0 && (bits == nullptr || !gdc_ReadDib(info, 0, usage, gdc_DibPalette(context), bits, &dib))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The display is true colour; a memory context makes bitmaps like the
  // one it holds; no context means monochrome.
  const WORD depth = context == nullptr ? 1 : context->memory ? context->bitmap->bitsPixel : 32;
  GdcBitmap* bitmap = local_NewDevice(width, height, depth);
  if ((init & CBM_INIT) != 0) local_CopyRows(bitmap, 0, static_cast<UINT>(dib.height), dib);
  return static_cast<HBITMAP>(gdc_Register(bitmap));
}

// SetDIBits: sets scan lines of a bitmap from a device-independent image.
// Returns the lines set; 0 for an unknown bitmap or an unsupported image.
PLATAPI int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  GdcContext* context = dc != nullptr ? gdc_Lookup<GdcContext>(dc, GDC_TAG_DC) : nullptr;
  GdcDib dib;
  if (record == nullptr || record->stock || bits == nullptr || lines == 0 ||
      !gdc_ReadDib(info, 0, usage, gdc_DibPalette(context), bits, &dib)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return local_CopyRows(record, start, lines, dib);
}

// CreateBitmap: a monochrome or 32-bit device bitmap.
// Null for a bad size or plane count.
PLATAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
  if (!gdc_DibSizeOk(width, height) || planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdcBitmap* bitmap = local_NewDevice(width, height, bitsPixel == 1 ? 1 : 32);
  if (bits != nullptr) std::memcpy(bitmap->bits.data(), bits, bitmap->bits.size());
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HBITMAP>(gdc_Register(bitmap));
}

// CreateCompatibleBitmap: a bitmap in the format of dc.
// Null for an unknown dc or a bad size.
PLATAPI HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr || !gdc_DibSizeOk(width, height)) {
    SetLastError(context == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const WORD depth = context->memory && context->bitmap->bitsPixel == 1 && !context->bitmap->dib ? 1 : 32;
  return static_cast<HBITMAP>(gdc_Register(local_NewDevice(width, height, depth)));
}

// CreateDIBSection: a bitmap whose bits the caller reads and writes.
// Null for a bad description or a section handle.
PLATAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                 DWORD offset) {
  (void)offset;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = dc != nullptr ? gdc_Lookup<GdcContext>(dc, GDC_TAG_DC) : nullptr;
  GdcDib dib;
  // The reader wants pixels; point it at any byte, none is read.
  static const BYTE kNone = 0;
  if (section != nullptr || !gdc_ReadDib(info, 0, usage, gdc_DibPalette(context), &kNone, &dib)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    if (bits != nullptr) *bits = nullptr;
    return nullptr;
  }
  auto* bitmap = new GdcBitmap();
  bitmap->dib = true;
  bitmap->width = dib.width;
  bitmap->height = dib.height;
  bitmap->topDown = dib.topDown;
  bitmap->bitsPixel = dib.bitsPixel;
  bitmap->rowBytes = static_cast<LONG>(dib.rowBytes);
  bitmap->table = dib.colours;
  bitmap->bits.assign(dib.rowBytes * static_cast<size_t>(dib.height), 0);
  HANDLE handle = gdc_Register(bitmap);
  if (bits != nullptr) *bits = handle != nullptr ? bitmap->bits.data() : nullptr;
  return static_cast<HBITMAP>(handle);
}

// GetDIBits: scan lines of a bitmap in the format of info's header.
// The lines copied (bits null: the header filled, nonzero), 0 for bad arguments.
PLATAPI int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  (void)dc;
  if (info == nullptr || usage != DIB_RGB_COLORS) return 0;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* record = gdc_Lookup<GdcBitmap>(bitmap, GDC_TAG_BITMAP);
  if (record == nullptr || record->selectedInto != nullptr) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (header.biBitCount == 0) {
    header.biWidth = record->width;
    header.biHeight = record->height;
    header.biPlanes = 1;
    header.biBitCount = record->bitsPixel;
    header.biCompression = BI_RGB;
  }
  const WORD depth = header.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return 0;
  const LONG width = record->width;
  const LONG height = record->height;
  const size_t rowBytes = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
  header.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(height));
  if (depth <= 8) {
    header.biClrUsed = 0;
    local_PutTable(info, depth);
  }
  if (bits == nullptr) return static_cast<int>(height);
  const bool topDown = header.biHeight < 0;
  // Reads the bitmap through a surface view and writes rows into the DIB.
  GdcSurface from;
  from.width = width;
  from.height = height;
  from.bitsPixel = record->bitsPixel;
  from.table = &record->table;
  from.bufferWidth = width;
  from.bufferHeight = height;
  if (!record->dib) {
    from.mono = record->bitsPixel == 1;
    from.stride = record->rowBytes;
    from.bits = record->bits.data();
  } else {
    const LONG stride = static_cast<LONG>(rowBytes == 0 ? 0 : ((static_cast<size_t>(width) * record->bitsPixel + 31) / 32) * 4);
    from.stride = record->topDown ? stride : -stride;
    from.bits = record->topDown ? record->bits.data()
                                : record->bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(height - 1);
  }
  UINT fixedCount = 0;
  const RGBQUAD* fixed = gdc_FixedTable(depth, &fixedCount);
  std::vector<RGBQUAD> table(fixed, fixed + fixedCount);
  GdcSurface to;
  to.width = width;
  to.height = 1;
  to.bitsPixel = depth;
  to.table = &table;
  to.stride = static_cast<LONG>(rowBytes);
  to.bufferWidth = width;
  to.bufferHeight = 1;
  if (start >= static_cast<UINT>(height)) return 0;
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  for (UINT j = 0; j < count; ++j) {
    const LONG y = topDown ? static_cast<LONG>(start + j) : height - 1 - static_cast<LONG>(start + j);
    to.bits = static_cast<BYTE*>(bits) + static_cast<size_t>(j) * rowBytes;
    if (depth == 32 && from.bitsPixel == 32 && !from.mono) {
      // The colour bytes as they are, the fourth byte 0 as a pixel write leaves it.
      std::memcpy(to.bits, from.bits + static_cast<ptrdiff_t>(y) * from.stride, static_cast<size_t>(width) * 4);
      for (LONG x = 0; x < width; ++x) to.bits[4 * x + 3] = 0;
      continue;
    }
    for (LONG x = 0; x < width; ++x) gdc_WritePixel(to, x, 0, gdc_ReadPixel(from, x, y));
  }
  return static_cast<int>(count);
}

// SetDIBitsToDevice: a DIB's pixels at (x, y) of a context, unscaled.
// The lines drawn, 0 on failure.
PLATAPI int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                              UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  (void)startScan;
  return StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), sourceX, sourceY,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY) != 0
             ? static_cast<int>(lines)
             : 0;
}

// StretchDIBits: a DIB scaled into a rectangle with a raster operation.
// The source lines, 0 on failure.
PLATAPI int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                          int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  HBITMAP picture = nullptr;
  int rows = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
    GdcDib dib;
    if (context == nullptr || bits == nullptr || !gdc_ReadDib(info, 0, usage, gdc_DibPalette(context), bits, &dib)) return 0;
    GdcBitmap* bitmap = local_NewDevice(dib.width, dib.height, 32);
    local_CopyRows(bitmap, 0, static_cast<UINT>(dib.height), dib);
    picture = static_cast<HBITMAP>(gdc_Register(bitmap));
    rows = dib.height;
  }
  if (picture == nullptr) return 0;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture);
  // DIB source rows count from the bottom.
  const BOOL done = StretchBlt(dc, x, y, width, height, memory, sourceX, rows - sourceY - sourceHeight, sourceWidth,
                               sourceHeight, rop);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return done ? rows : 0;
}

// SetDIBColorTable / GetDIBColorTable: the colour table of the DIB section
// selected into a memory context. The entries copied, 0 otherwise.
PLATAPI UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr || !context->memory || !context->bitmap->dib || colours == nullptr) return 0;
  std::vector<RGBQUAD>& table = context->bitmap->table;
  UINT set = 0;
  for (UINT i = start; i < table.size() && set < count; ++i) table[i] = colours[set++];
  return set;
}

PLATAPI UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr || !context->memory || !context->bitmap->dib || colours == nullptr) return 0;
  const std::vector<RGBQUAD>& table = context->bitmap->table;
  UINT copied = 0;
  for (UINT i = start; i < table.size() && copied < count; ++i) colours[copied++] = table[i];
  return copied;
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

// LoadBitmapW: a bitmap resource as a 32-bit device bitmap.
// Null with the resource's error, ERROR_INVALID_DATA for a damaged one.
PLATAPI HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, RT_BITMAP);
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(module, found);
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* bitmap = gdc_BitmapFromPackedDib(data, size);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  bitmap->module = module;
  bitmap->resourceId = IS_INTRESOURCE(name) ? LOWORD(name) : 0;
  return static_cast<HBITMAP>(gdc_Register(bitmap));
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

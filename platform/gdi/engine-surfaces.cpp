// Surfaces and palettes: device surfaces of the driver, engine bitmaps of
// the builders, the erase fill and the recorded fallback transfers.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "gdi-private.h"

namespace {

// Bits per pixel of an uncompressed format; 0 for any other.
ULONG local_BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    // Run-length, JPEG and PNG formats end here; the 0 makes plat_BuildBitmap refuse them and
    // EngEraseSurface leave their bytes alone.
    default: return 0;
  }
}

// Formats whose data is a byte stream with no fixed row size. Device surfaces accept them, and
// plat_BuildCompressedBitmap accepts nothing else.
bool local_IsCompressed(ULONG format) {
  return format == BMF_4RLE || format == BMF_8RLE || format == BMF_JPEG || format == BMF_PNG;
}

// Also serves as the test for a known mode: EngCreatePalette refuses a mode for which this returns
// null.
const char* local_PaletteModeName(ULONG mode) {
  switch (mode) {
    case PAL_INDEXED: return "PAL_INDEXED";
    case PAL_BITFIELDS: return "PAL_BITFIELDS";
    case PAL_RGB: return "PAL_RGB";
    case PAL_BGR: return "PAL_BGR";
    case PAL_CMYK: return "PAL_CMYK";
    default: return nullptr;
  }
}

// One sequence for device surfaces and bitmaps alike, since both are made by local_NewSurface;
// atomic so that threads do not share a number.
std::atomic<ULONG> g_nextUniq{1};

// A surface record with a handle; null when the table is full.
GdiSurface* local_NewSurface(USHORT type, ULONG format, SIZEL size) {
  auto* surface = new GdiSurface();
  HANDLE handle = gdi_NewHandle(surface);
  if (handle == nullptr) return nullptr;
  // Kept in the record so that plat_FreeBitmap, which is given the SURFOBJ, can get back to the
  // handle.
  surface->so.hsurf = static_cast<HSURF>(handle);
  surface->so.sizlBitmap = size;
  surface->so.iBitmapFormat = format;
  surface->so.iType = type;
  surface->so.iUniq = g_nextUniq++;
  return surface;
}

// Writes pixel x of a row in the format's layout (colour's low bits).
void local_PutPixel(BYTE* row, LONG x, ULONG bits, ULONG colour) {
  switch (bits) {
    case 1: {
      // The leftmost pixel is the highest bit. Pixel 5 has the mask 0x04 in byte 0; the other
      // seven bits of the byte are kept.
      const BYTE mask = static_cast<BYTE>(0x80u >> (x & 7));
      row[x / 8] = static_cast<BYTE>((colour & 1) ? (row[x / 8] | mask) : (row[x / 8] & ~mask));
      break;
    }
    case 4: {
      BYTE& cell = row[x / 2];
      // Two pixels share a byte, the even one in the high half. Pixel 3 is the low half of byte 1,
      // and pixel 2 beside it must survive the write.
      cell = (x & 1) ? static_cast<BYTE>((cell & 0xF0) | (colour & 0x0F))
                     : static_cast<BYTE>((cell & 0x0F) | ((colour & 0x0F) << 4));
      break;
    }
    default: {
      const ULONG bytes = bits / 8;
      // Lowest byte first: at 24 bits, colour 0x112233 is stored as 33 22 11 from byte x * 3. At 8
      // bits the loop runs once.
      for (ULONG i = 0; i < bytes; ++i) row[x * bytes + i] = static_cast<BYTE>(colour >> (8 * i));
      break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Device surfaces.

PLATAPI HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format) {
  // Stays null unless the size and format pass and a record is made; a zero width or height is
  // accepted, a negative one is not.
  HSURF result = nullptr;
  if (size.cx >= 0 && size.cy >= 0 && (local_BitsPerPixel(format) != 0 || local_IsCompressed(format))) {
    GdiSurface* surface = local_NewSurface(STYPE_DEVICE, format, size);
    if (surface != nullptr) {
      surface->so.dhsurf = dhsurf;
      result = surface->so.hsurf;
    }
  }
  gdi_Log("EngCreateDeviceSurface(dhsurf=%s, size=(%d,%d), format=%u) = %s", gdi_Pointer(dhsurf), size.cx, size.cy,
          format, gdi_DescribeHandle(result).c_str());
  return result;
}

// Ties a surface to a device and stores which drawing calls the driver hooks. A later call
// replaces both. The result depends on the surface alone: with an unknown device the handle and
// hooks are still stored, but dhpdev is left as it was.
PLATAPI BOOL EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks) {
  auto* record = static_cast<GdiSurface*>(gdi_HandleObject(surface, GDI_KIND_SURFACE));
  if (record != nullptr) {
    record->hooks = hooks;
    record->so.hdev = device;
    auto* owner = static_cast<GdiDevice*>(gdi_HandleObject(device, GDI_KIND_DEVICE));
    if (owner != nullptr) record->so.dhpdev = owner->pdev;
  }
  gdi_Log("EngAssociateSurface(hsurf=%s, hdev=%s, hooks=0x%08X) = %d", gdi_DescribeHandle(surface).c_str(),
          gdi_DescribeHandle(device).c_str(), hooks, record != nullptr);
  return record != nullptr;
}

PLATAPI BOOL EngDeleteSurface(HSURF surface) {
  // The lookup comes first, so the handle is freed only when it resolves to a surface.
  BOOL done = gdi_HandleObject(surface, GDI_KIND_SURFACE) != nullptr && plat_HandleFree(surface, PLAT_HK_GDI);
  gdi_Log("EngDeleteSurface(%s) = %d", gdi_DescribeHandle(surface).c_str(), done);
  return done;
}

// Hands out the surface record itself and keeps no lock count, so repeated locks give the same
// pointer and EngUnlockSurface has nothing to release.
PLATAPI SURFOBJ* EngLockSurface(HSURF surface) {
  auto* record = static_cast<GdiSurface*>(gdi_HandleObject(surface, GDI_KIND_SURFACE));
  gdi_Log("EngLockSurface(%s) = %s", gdi_DescribeHandle(surface).c_str(),
          gdi_DescribeSurface(record != nullptr ? &record->so : nullptr).c_str());
  return record != nullptr ? &record->so : nullptr;
}

PLATAPI VOID EngUnlockSurface(SURFOBJ* surface) { gdi_Log("EngUnlockSurface(%s)", gdi_DescribeSurface(surface).c_str()); }

PLATAPI FLONG plat_EngSurfaceHooks(HSURF surface) {
  auto* record = static_cast<GdiSurface*>(gdi_HandleObject(surface, GDI_KIND_SURFACE));
  return record != nullptr ? record->hooks : 0;
}

// ---------------------------------------------------------------------------
// Palettes.

PLATAPI HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colours, FLONG red, FLONG green, FLONG blue) {
  HPALETTE result = nullptr;
  const bool known = local_PaletteModeName(mode) != nullptr;
  // An indexed palette needs a table with entries. The other modes may come without one, but a
  // count with a null table is refused, as there would be nothing to copy.
  if (known && !(mode == PAL_INDEXED && (colours == nullptr || count == 0)) &&
      !(colours == nullptr && count != 0)) {
    auto* palette = new GdiPalette();
    palette->mode = mode;
    if (colours != nullptr) palette->colours.assign(colours, colours + count);
    result = static_cast<HPALETTE>(gdi_NewHandle(palette));
  }
  char modeText[16];
  snprintf(modeText, sizeof modeText, "0x%X", mode);
  gdi_Log("EngCreatePalette(mode=%s, colours=%u, table=%s, red=0x%X, green=0x%X, blue=0x%X) = %s",
          known ? local_PaletteModeName(mode) : modeText, count, gdi_Pointer(colours), red, green, blue,
          gdi_DescribeHandle(result).c_str());
  return result;
}

PLATAPI BOOL EngDeletePalette(HPALETTE palette) {
  BOOL done = gdi_HandleObject(palette, GDI_KIND_PALETTE) != nullptr && plat_HandleFree(palette, PLAT_HK_GDI);
  gdi_Log("EngDeletePalette(%s) = %d", gdi_DescribeHandle(palette).c_str(), done);
  return done;
}

// ---------------------------------------------------------------------------
// Erase and the recorded transfers.

PLATAPI BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG colour) {
  BOOL result = FALSE;
  if (surface == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    // From here the answer is TRUE even when nothing is written, as for a device surface or a
    // rectangle wholly outside the bitmap.
    result = TRUE;
    const ULONG bits = local_BitsPerPixel(surface->iBitmapFormat);
    // Only bitmaps made here are written: their rows are known to lie in their bits.
    const GdiSurface* known = gdi_SurfaceOf(surface);
    if (known != nullptr && !known->bits.empty() && surface->iType == STYPE_BITMAP && bits != 0) {
      // Sides are ordered and then cut to the bitmap, with right and bottom exclusive. On a bitmap
      // 16 wide, x from 20 to -5 becomes 0 to 16. If nothing is left, left is not below right and
      // the loops do not run.
      const LONG left = std::max<LONG>(0, std::min(rect->left, rect->right));
      const LONG right = std::min<LONG>(surface->sizlBitmap.cx, std::max(rect->left, rect->right));
      const LONG top = std::max<LONG>(0, std::min(rect->top, rect->bottom));
      const LONG bottom = std::min<LONG>(surface->sizlBitmap.cy, std::max(rect->top, rect->bottom));
      for (LONG y = top; y < bottom; ++y) {
        // lDelta is negative for a bottom-up bitmap, so the offset is signed; y counts from the
        // top row in both layouts.
        BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
        for (LONG x = left; x < right; ++x) local_PutPixel(row, x, bits, colour);
      }
    }
  }
  gdi_Log("EngEraseSurface(%s, %s, 0x%08X) = %d", gdi_DescribeSurface(surface).c_str(), gdi_DescribeRect(rect).c_str(),
          colour, result);
  return result;
}

PLATAPI BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                       RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                       POINTL* brushOrigin, ROP4 rop4) {
  // Records the arguments and moves no pixels. The text can end in a fixed 1 because the call
  // always returns TRUE.
  gdi_Log(
      "EngBitBlt(target=%s, source=%s, mask=%s, clip=%s, xlate=%s, rect=%s, sourcePoint=%s, maskPoint=%s, "
      "brush=%s, brushOrigin=%s, rop4=0x%04X) = 1",
      gdi_DescribeSurface(target).c_str(), gdi_DescribeSurface(source).c_str(), gdi_DescribeSurface(mask).c_str(),
      gdi_DescribeClip(clip).c_str(), gdi_DescribeXlate(xlate).c_str(), gdi_DescribeRect(targetRect).c_str(),
      gdi_DescribePoint(sourcePoint).c_str(), gdi_DescribePoint(maskPoint).c_str(), gdi_DescribeBrush(brush).c_str(),
      gdi_DescribePoint(brushOrigin).c_str(), rop4);
  return TRUE;
}

PLATAPI BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                              RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  // As with EngBitBlt, the call is described in the log and reported as done; neither surface is
  // changed.
  gdi_Log(
      "EngStretchBltROP(target=%s, source=%s, mask=%s, clip=%s, xlate=%s, adjustment=%s, halftoneOrigin=%s, "
      "rect=%s, sourceRect=%s, maskPoint=%s, mode=%u, brush=%s, rop4=0x%04X) = 1",
      gdi_DescribeSurface(target).c_str(), gdi_DescribeSurface(source).c_str(), gdi_DescribeSurface(mask).c_str(),
      gdi_DescribeClip(clip).c_str(), gdi_DescribeXlate(xlate).c_str(), gdi_DescribeAdjustment(adjustment).c_str(),
      gdi_DescribePoint(halftoneOrigin).c_str(), gdi_DescribeRect(targetRect).c_str(),
      gdi_DescribeRect(sourceRect).c_str(), gdi_DescribePoint(maskPoint).c_str(), mode,
      gdi_DescribeBrush(brush).c_str(), rop4);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Bitmap builders.

PLATAPI SURFOBJ* plat_BuildBitmap(ULONG format, LONG width, LONG height, DWORD flags, LONG rowBytes) {
  const ULONG bits = local_BitsPerPixel(format);
  // With both sides held to 65536, the row sizes computed below fit a LONG at up to 32 bits per
  // pixel.
  if (bits == 0 || width <= 0 || height <= 0 || width > 0x10000 || height > 0x10000 || rowBytes < 0) return nullptr;
  // Smallest whole number of bytes for a row, against the default rounded up to 4 bytes. Ten
  // pixels at 24 bits are 240 bits: at least 30 bytes, 32 when aligned. A caller's own rowBytes
  // need not be a multiple of 4 but may not be below the minimum.
  const LONG minimum = static_cast<LONG>((static_cast<uint64_t>(width) * bits + 7) / 8);
  const LONG aligned = static_cast<LONG>(((static_cast<uint64_t>(width) * bits + 31) / 32) * 4);
  const LONG step = rowBytes == 0 ? aligned : rowBytes;
  // Multiplied in 64 bits and capped at 1 GiB, which also keeps the total within the 32-bit
  // cjBits.
  if (step < minimum || static_cast<uint64_t>(step) * static_cast<uint64_t>(height) > 0x40000000u) return nullptr;
  GdiSurface* surface = local_NewSurface(STYPE_BITMAP, format, SIZEL{width, height});
  if (surface == nullptr) return nullptr;
  surface->bits.assign(static_cast<size_t>(step) * static_cast<size_t>(height), std::byte{0});
  SURFOBJ& so = surface->so;
  so.cjBits = static_cast<ULONG>(surface->bits.size());
  // Set after the vector has its final size; resizing it later would leave pvBits and pvScan0
  // pointing at old memory.
  so.pvBits = surface->bits.data();
  if (flags & PLAT_BITMAP_TOPDOWN) {
    so.pvScan0 = so.pvBits;
    so.lDelta = step;
    so.fjBitmap = BMF_TOPDOWN;
  } else {
    // In a bottom-up bitmap the top row is stored last, so pvScan0 points there and the step is
    // negative. With 8 rows of 4 bytes it starts at offset 28, and row 7 comes out at 28 - 28 = 0.
    so.pvScan0 = surface->bits.data() + static_cast<size_t>(step) * static_cast<size_t>(height - 1);
    so.lDelta = -step;
  }
  gdi_Log("plat_BuildBitmap(format=%u, size=(%d,%d), flags=0x%X, rowBytes=%d) = %s", format, width, height, flags,
          rowBytes, gdi_DescribeSurface(&so).c_str());
  return &so;
}

PLATAPI SURFOBJ* plat_BuildCompressedBitmap(ULONG format, LONG width, LONG height, const void* bytes, ULONG size) {
  if (!local_IsCompressed(format) || width <= 0 || height <= 0 || bytes == nullptr || size == 0) return nullptr;
  GdiSurface* surface = local_NewSurface(STYPE_BITMAP, format, SIZEL{width, height});
  if (surface == nullptr) return nullptr;
  const auto* first = static_cast<const std::byte*>(bytes);
  // The stream is copied as it is, without being decoded or checked against the format, and the
  // caller's buffer may be released afterwards.
  surface->bits.assign(first, first + size);
  surface->so.cjBits = size;
  surface->so.pvBits = surface->bits.data();
  surface->so.pvScan0 = surface->so.pvBits;
  // There are no rows to step through; plat_BitmapRow takes the 0 as a sign to return null.
  surface->so.lDelta = 0;
  gdi_Log("plat_BuildCompressedBitmap(format=%u, size=(%d,%d), bytes=%u) = %s", format, width, height, size,
          gdi_DescribeSurface(&surface->so).c_str());
  return &surface->so;
}

// Gives the start of row y counted from the top, whichever way the bitmap is stored. Returns null
// for a surface not made here, for compressed data and for y outside the height.
PLATAPI BYTE* plat_BitmapRow(SURFOBJ* surface, LONG y) {
  if (gdi_SurfaceOf(surface) == nullptr || surface->pvScan0 == nullptr || surface->lDelta == 0 || y < 0 ||
      y >= surface->sizlBitmap.cy) {
    return nullptr;
  }
  return static_cast<BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
}

PLATAPI VOID plat_FreeBitmap(SURFOBJ* surface) {
  // Goes through EngDeleteSurface so that the handle is released with the record; a surface that
  // is not known here is ignored.
  if (gdi_SurfaceOf(surface) != nullptr) EngDeleteSurface(surface->hsurf);
}

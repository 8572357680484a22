// Icons: a transparency mask and a colour image, kept as given.
#include "gdidc-private.h"

// CreateIcon: an icon record with copies of both images.
// Null for a bad size, bit count or plane count, or missing bits.
PLATAPI HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                         const BYTE* xorBits) {
  bool depth =
      bitsPixel == 1 || bitsPixel == 4 || bitsPixel == 8 || bitsPixel == 16 || bitsPixel == 24 || bitsPixel == 32;
  if (width <= 0 || width > 256 || height <= 0 || height > 256 || planes != 1 || !depth || andBits == nullptr ||
      xorBits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* icon = new GdcIcon();
  icon->instance = instance;
  icon->width = width;
  icon->height = height;
  icon->planes = planes;
  icon->bitsPixel = bitsPixel;
  icon->maskRowBytes = static_cast<DWORD>(gdc_RowBytes(width, 1));
  icon->colourRowBytes = static_cast<DWORD>(gdc_RowBytes(width, bitsPixel));
  size_t rows = static_cast<size_t>(height);
  icon->mask.assign(andBits, andBits + icon->maskRowBytes * rows);
  icon->colour.assign(xorBits, xorBits + icon->colourRowBytes * rows * planes);
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HICON>(gdc_Register(icon));
}

// DestroyIcon: destroys an icon of CreateIcon.
// FALSE with ERROR_INVALID_HANDLE for anything else.
PLATAPI BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  gdc_Release(record);
  return TRUE;
}

// plat_GdiInspectIcon: the shape, mask and colour image of an icon.
// FALSE for another handle or a null info.
PLATAPI BOOL plat_GdiInspectIcon(HICON icon, PlatIconInfo* info) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
  if (record == nullptr || info == nullptr) return FALSE;
  info->instance = record->instance;
  info->width = record->width;
  info->height = record->height;
  info->planes = record->planes;
  info->bitsPixel = record->bitsPixel;
  info->maskRowBytes = record->maskRowBytes;
  info->colourRowBytes = record->colourRowBytes;
  info->mask = record->mask.data();
  info->maskSize = static_cast<DWORD>(record->mask.size());
  info->colour = record->colour.data();
  info->colourSize = static_cast<DWORD>(record->colour.size());
  return TRUE;
}

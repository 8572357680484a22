// Icons: made from rows (CreateIcon), loaded from resources (one shared
// handle per module and id) or the system's own, drawn through a context;
// and LoadImageW.
#include <cstring>
#include <map>
#include <utility>

#include "gdidc-private.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace {

// Turns the kept rows of an icon into the pixels and transparency drawing uses.
void local_Unpack(GdcIcon* icon) {
  const size_t count = static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height);
  icon->pixels.assign(count, 0);
  icon->transparent.assign(count, 0);
  UINT tableCount = 0;
  const RGBQUAD* table = gdc_FixedTable(icon->bitsPixel == 4 ? 4 : 8, &tableCount);
  for (int y = 0; y < icon->height; ++y) {
    const BYTE* mask = icon->mask.data() + static_cast<size_t>(y) * icon->maskRowBytes;
    const BYTE* row = icon->colour.data() + static_cast<size_t>(y) * icon->colourRowBytes;
    for (int x = 0; x < icon->width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(icon->width) + static_cast<size_t>(x);
      icon->transparent[at] = static_cast<BYTE>((mask[x / 8] >> (7 - x % 8)) & 1);
      COLORREF colour = 0;
      switch (icon->bitsPixel) {
        case 1:
          colour = ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? RGB(255, 255, 255) : 0;
          break;
        case 4: {
          const RGBQUAD& q = table[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
          colour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
          break;
        }
        case 8: {
          const RGBQUAD& q = table[row[x]];
          colour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
          break;
        }
        case 16: {
          const WORD v = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
          auto widen = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
          colour = RGB(widen((v >> 10) & 0x1F), widen((v >> 5) & 0x1F), widen(v & 0x1F));
          break;
        }
        case 24:
          colour = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
          break;
        default:
          colour = RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
          break;
      }
      icon->pixels[at] = colour;
    }
  }
}

// An icon of an icon resource: a DIB whose header height counts the AND
// mask too, the mask's rows behind the colour rows. Null when damaged.
GdcIcon* local_FromResource(const BYTE* data, size_t size) {
  if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  std::vector<BYTE> copy(data, data + size);
  DWORD headerSize = 0;
  std::memcpy(&headerSize, copy.data(), 4);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size) return nullptr;
  LONG doubled = 0;
  std::memcpy(&doubled, copy.data() + 8, 4);
  if (doubled <= 0 || doubled % 2 != 0) return nullptr;
  const LONG height = doubled / 2;
  std::memcpy(copy.data() + 8, &height, 4);
  GdcDib dib;
  if (!gdc_ReadDib(reinterpret_cast<const BITMAPINFO*>(copy.data()), copy.size(), DIB_RGB_COLORS, nullptr, nullptr, &dib))
    return nullptr;
  if (dib.width > 256 || dib.height > 256) return nullptr;
  const size_t maskStride = ((static_cast<size_t>(dib.width) + 31) / 32) * 4;
  const size_t colourBytes = dib.rowBytes * static_cast<size_t>(dib.height);
  if (dib.bitsSize < colourBytes || dib.bitsSize - colourBytes < maskStride * static_cast<size_t>(dib.height)) return nullptr;
  auto* icon = new GdcIcon();
  icon->width = dib.width;
  icon->height = dib.height;
  icon->bitsPixel = 32;
  icon->maskRowBytes = static_cast<DWORD>(gdc_RowBytes(dib.width, 1));
  icon->colourRowBytes = static_cast<DWORD>(gdc_RowBytes(dib.width, 32));
  icon->mask.assign(icon->maskRowBytes * static_cast<size_t>(dib.height), 0);
  icon->colour.assign(icon->colourRowBytes * static_cast<size_t>(dib.height), 0);
  const BYTE* maskBits = dib.bits + colourBytes;
  for (LONG row = 0; row < dib.height; ++row) {
    // Bottom-up rows unless the header says otherwise; ours are top first.
    const LONG y = dib.topDown ? row : dib.height - 1 - row;
    BYTE* colourOut = icon->colour.data() + static_cast<size_t>(y) * icon->colourRowBytes;
    for (LONG x = 0; x < dib.width; ++x) {
      const COLORREF c = gdc_DibPixel(dib, x, row);
      colourOut[4 * x] = GetBValue(c);
      colourOut[4 * x + 1] = GetGValue(c);
      colourOut[4 * x + 2] = GetRValue(c);
    }
    std::memcpy(icon->mask.data() + static_cast<size_t>(y) * icon->maskRowBytes, maskBits + static_cast<size_t>(row) * maskStride,
                icon->maskRowBytes);
  }
  local_Unpack(icon);
  return icon;
}

// The system's icons: a filled disc of a colour in a 32 × 32 square.
GdcIcon* local_SystemIcon(WORD id) {
  COLORREF colour = RGB(0, 0, 255);
  switch (id) {
    case 32513: colour = RGB(255, 0, 0); break;      // hand
    case 32514: colour = RGB(0, 0, 255); break;      // question
    case 32515: colour = RGB(255, 255, 0); break;    // exclamation
    case 32516: colour = RGB(0, 128, 255); break;    // asterisk
    case 32517: colour = RGB(0, 128, 0); break;      // logo
    default: colour = RGB(255, 255, 255); break;     // application
  }
  auto* icon = new GdcIcon();
  icon->width = icon->height = 32;
  icon->bitsPixel = 32;
  icon->maskRowBytes = static_cast<DWORD>(gdc_RowBytes(32, 1));
  icon->colourRowBytes = static_cast<DWORD>(gdc_RowBytes(32, 32));
  icon->mask.assign(icon->maskRowBytes * 32, 0);
  icon->colour.assign(icon->colourRowBytes * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = 2 * x - 31, dy = 2 * y - 31;
      const int d = dx * dx + dy * dy;
      BYTE* pixel = icon->colour.data() + static_cast<size_t>(y) * icon->colourRowBytes + 4 * static_cast<size_t>(x);
      if (d > 31 * 31) {
        icon->mask[static_cast<size_t>(y) * icon->maskRowBytes + static_cast<size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        const COLORREF c = d > 27 * 27 ? 0 : colour;
        pixel[0] = GetBValue(c);
        pixel[1] = GetGValue(c);
        pixel[2] = GetRValue(c);
      }
    }
  local_Unpack(icon);
  return icon;
}

std::map<std::pair<HINSTANCE, WORD>, GdcIcon*>& local_Shared() {
  static auto* shared = new std::map<std::pair<HINSTANCE, WORD>, GdcIcon*>;
  return *shared;
}

bool local_IsSystemIcon(HINSTANCE module, LPCWSTR name) {
  return module == nullptr && IS_INTRESOURCE(name) && LOWORD(name) >= 32512 && LOWORD(name) <= 32517;
}

GdcIcon* local_CopyOf(const GdcIcon* from) {
  auto* icon = new GdcIcon(*from);
  icon->handle = nullptr;
  icon->shared = false;
  return icon;
}

HBITMAP local_BitmapFromFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0 && bytes.size() < (size_t{64} << 20)) {
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  CloseHandle(file);
  // A BMP file: "BM" and a 14-byte file header before the DIB.
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcBitmap* bitmap = gdc_BitmapFromPackedDib(bytes.data() + 14, bytes.size() - 14);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return static_cast<HBITMAP>(gdc_Register(bitmap));
}

}  // namespace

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
  local_Unpack(icon);
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  return static_cast<HICON>(gdc_Register(icon));
}

// DestroyIcon: destroys an icon (a shared one of LoadIconW stays: TRUE).
// FALSE with ERROR_INVALID_HANDLE for anything else.
PLATAPI BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
  if (record == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!record->shared) gdc_Release(record);
  return TRUE;
}

// LoadIconW: the shared icon of a module's resource or a system icon.
// Null with the resource's error, ERROR_INVALID_DATA for a damaged one.
PLATAPI HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  const WORD id = IS_INTRESOURCE(name) ? LOWORD(name) : 0;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    auto found = local_Shared().find({module, id});
    if (id != 0 && found != local_Shared().end() && gdc_Lookup<GdcIcon>(found->second->handle, GDC_TAG_ICON) != nullptr)
      return static_cast<HICON>(found->second->handle);
  }
  GdcIcon* icon = nullptr;
  if (local_IsSystemIcon(module, name)) {
    icon = local_SystemIcon(id);
  } else {
    HRSRC found = FindResourceW(module, name, RT_ICON);
    if (found == nullptr) return nullptr;
    const DWORD size = SizeofResource(module, found);
    icon = local_FromResource(static_cast<const BYTE*>(LockResource(LoadResource(module, found))), size);
    if (icon == nullptr) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  }
  icon->instance = module;
  icon->resourceId = id;
  icon->shared = true;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  HANDLE handle = gdc_Register(icon);
  if (handle != nullptr && id != 0) local_Shared()[{module, id}] = icon;
  return static_cast<HICON>(handle);
}

// LoadCursorW: cursors are icons here (the application icon for system ones).
PLATAPI HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (module == nullptr && IS_INTRESOURCE(name)) return LoadIconW(nullptr, IDI_APPLICATION);
  return LoadIconW(module, name);
}

PLATAPI BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// DrawIconEx: the icon at (x, y), stretched to width × height when given.
// FALSE for an unknown context or icon.
PLATAPI BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                        UINT flags) {
  (void)step;
  (void)flicker;
  (void)flags;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
    if (record == nullptr) return FALSE;
    return context->draw->drawIcon(context, x, y, record, width, height);
  });
}

// GetIconInfo: a new mask bitmap (monochrome) and colour bitmap (32 bits)
// of the icon, which the caller deletes. FALSE for an unknown icon.
PLATAPI BOOL GetIconInfo(HICON icon, PICONINFO info) {
  if (info == nullptr) return FALSE;
  LONG width = 0, height = 0;
  std::vector<BYTE> mask;
  std::vector<COLORREF> pixels;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
    if (record == nullptr) return FALSE;
    width = record->width;
    height = record->height;
    mask = record->mask;
    pixels = record->pixels;
  }
  *info = ICONINFO{};
  info->fIcon = TRUE;
  info->xHotspot = static_cast<DWORD>(width / 2);
  info->yHotspot = static_cast<DWORD>(height / 2);
  info->hbmMask = CreateBitmap(width, height, 1, 1, mask.data());
  std::vector<BYTE> colour(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    colour[4 * i] = GetBValue(pixels[i]);
    colour[4 * i + 1] = GetGValue(pixels[i]);
    colour[4 * i + 2] = GetRValue(pixels[i]);
  }
  info->hbmColor = CreateBitmap(width, height, 1, 32, colour.data());
  return TRUE;
}

// CopyIcon: a new icon like icon (DestroyIcon frees it). Null for an unknown icon.
PLATAPI HICON CopyIcon(HICON icon) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcIcon* record = gdc_Lookup<GdcIcon>(icon, GDC_TAG_ICON);
  if (record == nullptr) return nullptr;
  return static_cast<HICON>(gdc_Register(local_CopyOf(record)));
}

// LoadImageW: a bitmap (resource or BMP file) or an icon.
// Null on failure.
PLATAPI HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  (void)width;
  (void)height;
  switch (type) {
    case IMAGE_BITMAP:
      if ((flags & LR_LOADFROMFILE) != 0) return local_BitmapFromFile(name);
      return LoadBitmapW(module, name);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
      HICON shared = LoadIconW(module, name);
      if (shared == nullptr || (flags & LR_SHARED) != 0) return shared;
      return CopyIcon(shared);
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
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

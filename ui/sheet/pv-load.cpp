// Loading the bitmaps of a picture: from the resource module by number or
// from a settings-database picture record, the 8-bit ones through the
// paint's palette; and the layer list that holds them for one paint.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/bytes.h"
#include "common/fmap.h"
#include "pv-pictures.h"

BOOL pv_ReadDibShape(std::span<const BYTE> dib, PvDibShape* shape) {
  if (!shape || dib.size() < 12) return FALSE;
  DWORD headerSize = cmn_GetLE32(dib, 0);
  int64_t width = 0;
  int64_t height = 0;
  WORD planes = 0;
  WORD bits = 0;
  DWORD used = 0;
  if (headerSize == 12) {
    width = cmn_GetLE16(dib, 4);
    height = cmn_GetLE16(dib, 6);
    planes = cmn_GetLE16(dib, 8);
    bits = cmn_GetLE16(dib, 10);
  } else if (headerSize >= 40 && headerSize <= dib.size()) {
    width = static_cast<int32_t>(cmn_GetLE32(dib, 4));
    height = static_cast<int32_t>(cmn_GetLE32(dib, 8));
    planes = cmn_GetLE16(dib, 12);
    bits = cmn_GetLE16(dib, 14);
    // Compressed pixels have no size the rows can be checked against.
    if (cmn_GetLE32(dib, 16) != BI_RGB) return false;
    used = cmn_GetLE32(dib, 32);
  } else {
    return false;
  }
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  uint64_t limit = uint64_t{1} << bits;
  uint64_t colours = used != 0 ? used : (bits <= 8 ? limit : 0);
  if (colours > limit) return false;
  DWORD entrySize = headerSize == 12 ? 3 : 4;
  uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  uint64_t pixelsAt = headerSize + colours * entrySize;
  uint64_t end = pixelsAt + stride * static_cast<uint64_t>(height);
  if (end > dib.size()) return false;
  *shape = {headerSize, static_cast<LONG>(width), static_cast<LONG>(height), bits, static_cast<DWORD>(colours),
            entrySize, static_cast<size_t>(pixelsAt)};
  return TRUE;
}

namespace {

// The header and colour table copied into storage of our own, so that GDI
// gets an aligned description and never the caller's buffer.
std::vector<DWORD> local_CopyInfo(std::span<const BYTE> dib, const PvDibShape& shape) {
  std::vector<DWORD> info((shape.pixelsAt + 3) / 4 + 1, 0);
  std::memcpy(info.data(), dib.data(), shape.pixelsAt);
  return info;
}

// A logical palette of the picture's colour table (version 0x300, flags 0).
HPALETTE local_CreatePalette(std::span<const BYTE> dib, const PvDibShape& shape) {
  DWORD count = shape.colours;
  if (count == 0) return nullptr;
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  for (DWORD i = 0; i < count; ++i) {
    size_t at = shape.headerSize + i * shape.entrySize;
    PALETTEENTRY& entry = palette->palPalEntry[i];
    entry.peBlue = dib[at];
    entry.peGreen = dib[at + 1];
    entry.peRed = dib[at + 2];
    entry.peFlags = 0;
  }
  return CreatePalette(palette);
}

bool local_IsPaletted(const PvDibShape& shape) { return shape.bits == 8 && shape.colours == 256; }

// An 8-bit picture as a bitmap compatible with the control's context,
// filled while the paint's palette (made from this picture when there is
// none yet) is selected and realised in a memory context.
LONG local_LoadThroughPalette(HWND control, std::span<const BYTE> dib, const PvDibShape& shape, HPALETTE* palette,
                              HBITMAP* out) {
  if (!*palette) {
    *palette = local_CreatePalette(dib, shape);
    if (!*palette) return PV_NO_MEMORY;
  }
  HDC controlDc = GetDC(control);
  if (!controlDc) return PV_NO_OBJECT;
  LONG result = PV_NO_OBJECT;
  HBITMAP bitmap = CreateCompatibleBitmap(controlDc, shape.width, shape.height);
  HDC memory = CreateCompatibleDC(controlDc);
  if (bitmap && memory) {
    HPALETTE before = SelectPalette(memory, *palette, FALSE);
    RealizePalette(memory);
    std::vector<DWORD> info = local_CopyInfo(dib, shape);
    int lines = SetDIBits(memory, bitmap, 0, static_cast<UINT>(shape.height), dib.data() + shape.pixelsAt,
                          reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (before) SelectPalette(memory, before, FALSE);
    if (lines == shape.height) {
      *out = bitmap;
      bitmap = nullptr;
      result = PV_OK;
    }
  }
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
  ReleaseDC(control, controlDc);
  return result;
}

}  // namespace

BOOL pv_CheckDib(std::span<const BYTE> dib) {
  PvDibShape shape{};
  return pv_ReadDibShape(dib, &shape) ? TRUE : FALSE;
}

// pv_LoadResourceBitmap: bitmap number of the module as a layer bitmap.
LONG pv_LoadResourceBitmap(HMODULE module, HWND control, UINT number, HPALETTE* palette, HBITMAP* out) {
  if (!out || !palette) return PV_BAD_ARGUMENTS;
  *out = nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), RT_BITMAP);
  if (!found) return PV_NO_PICTURE;
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  if (!bytes) return PV_NO_PICTURE;
  std::span<const BYTE> dib(bytes, SizeofResource(module, found));
  PvDibShape shape{};
  if (pv_ReadDibShape(dib, &shape) && local_IsPaletted(shape)) {
    return local_LoadThroughPalette(control, dib, shape, palette, out);
  }
  *out = LoadBitmapW(module, MAKEINTRESOURCEW(number));
  return *out ? PV_OK : PV_NO_OBJECT;
}

// pv_LoadDibPicture: a settings-database picture, checked before any GDI
// call since its bytes come from the model's file.
LONG pv_LoadDibPicture(HWND control, std::span<const BYTE> dib, HPALETTE* palette, HBITMAP* out) {
  if (!out || !palette) return PV_BAD_ARGUMENTS;
  *out = nullptr;
  PvDibShape shape{};
  if (!pv_ReadDibShape(dib, &shape)) return PV_NO_OBJECT;
  if (local_IsPaletted(shape)) return local_LoadThroughPalette(control, dib, shape, palette, out);
  HDC controlDc = GetDC(control);
  if (!controlDc) return PV_NO_OBJECT;
  std::vector<DWORD> info = local_CopyInfo(dib, shape);
  const auto* header = reinterpret_cast<const BITMAPINFO*>(info.data());
  *out = CreateDIBitmap(controlDc, &header->bmiHeader, CBM_INIT, dib.data() + shape.pixelsAt, header, DIB_RGB_COLORS);
  ReleaseDC(control, controlDc);
  return *out ? PV_OK : PV_NO_OBJECT;
}

LONG pv_AppendLayer(PictureWork* work, HBITMAP bitmap, LONG x, LONG y) {
  if (!work || !bitmap) return PV_BAD_ARGUMENTS;
  // Room for this entry and the closing one.
  if (!work->layers || work->layerCount + 2 > work->layerCapacity) {
    LONG capacity = work->layers ? work->layerCapacity + PV_LAYERS_GROWTH : PV_LAYERS_FIRST;
    auto* grown = static_cast<PreviewLayer*>(GlobalAlloc(GPTR, sizeof(PreviewLayer) * capacity));
    if (!grown) {
      DeleteObject(bitmap);
      return PV_NO_MEMORY;
    }
    if (work->layers) {
      std::memcpy(grown, work->layers, sizeof(PreviewLayer) * work->layerCount);
      GlobalFree(work->layers);
    }
    work->layers = grown;
    work->layerCapacity = capacity;
  }
  work->layers[work->layerCount++] = {bitmap, x, y};
  work->layers[work->layerCount] = {};
  return PV_OK;
}

LONG pv_AddResourceLayer(PictureWork* work, UINT number, LONG x, LONG y) {
  HBITMAP bitmap = nullptr;
  LONG result = pv_LoadResourceBitmap(work->module, work->control, number, &work->palette, &bitmap);
  if (result != PV_OK) return result;
  return pv_AppendLayer(work, bitmap, x, y);
}

LONG pv_FreeLayers(PreviewLayer* layers) {
  if (!layers) return 1;
  for (PreviewLayer* layer = layers; layer->bitmap; ++layer) DeleteObject(layer->bitmap);
  GlobalFree(layers);
  return 0;
}

LONG pv_HolderNumber(WORD type, const BYTE* holder) {
  std::span<const BYTE> bytes(holder, 8);
  switch (type) {
    case 2:
      return static_cast<SHORT>(cmn_GetLE16(bytes, 0));
    case 3:
      return cmn_GetLE16(bytes, 0);
    case 8:
      return holder[0];
    default:
      return static_cast<LONG>(cmn_GetLE32(bytes, 0));
  }
}

BOOL pv_ReadNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* out) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (!devmode || !out || fmap_GetValue(id, devmode, printerData, &type, &size, holder) != 0) return FALSE;
  *out = pv_HolderNumber(type, holder);
  return TRUE;
}

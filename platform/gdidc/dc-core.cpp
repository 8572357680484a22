// Display device contexts, the object registry, palettes, and the calls
// that take any object (SelectObject, DeleteObject, GetObjectW).
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "gdidc-private.h"

namespace {

std::unordered_set<GdcObject*>& local_Live() {
  static auto* live = new std::unordered_set<GdcObject*>;
  return *live;
}

void local_DeleteRecord(GdcObject* object) {
  switch (object->tag) {
    case GDC_TAG_DC: {
      auto* dc = static_cast<GdcContext*>(object);
      if (dc->palette != nullptr && local_Live().count(dc->palette) != 0) --dc->palette->selections;
      if (dc->bitmap != nullptr && local_Live().count(dc->bitmap) != 0) dc->bitmap->selectedInto = nullptr;
      gdc_FreePrinterJob(dc->printer);
      delete dc;
      break;
    }
    case GDC_TAG_PALETTE:
      delete static_cast<GdcPalette*>(object);
      break;
    case GDC_TAG_BITMAP:
      delete static_cast<GdcBitmap*>(object);
      break;
    case GDC_TAG_ICON:
      delete static_cast<GdcIcon*>(object);
      break;
  }
}

void local_Destroy(void* pointer) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  auto* object = static_cast<GdcObject*>(pointer);
  local_Live().erase(object);
  local_DeleteRecord(object);
}

// The 20 colours of the stock palette: the first and last ten of the
// system palette.
constexpr PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

GdcContext* local_NewContext(bool memory) {
  auto* dc = new GdcContext();
  dc->memory = memory;
  dc->palette = gdc_StockPalette();
  if (dc->palette == nullptr) {
    delete dc;
    return nullptr;
  }
  ++dc->palette->selections;
  if (memory) {
    dc->bitmap = gdc_StockBitmap();
    if (dc->bitmap == nullptr) {
      --dc->palette->selections;
      delete dc;
      return nullptr;
    }
  }
  return dc;
}

}  // namespace

bool gdc_IsDisplayName(LPCWSTR name) {
  if (name == nullptr) return false;
  static constexpr char kDisplay[] = "DISPLAY";
  for (size_t i = 0; i < sizeof(kDisplay); ++i) {
    WCHAR c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
    if (c != static_cast<WCHAR>(kDisplay[i])) return false;
  }
  return true;
}

std::recursive_mutex& gdc_Lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

GdcObject* gdc_Find(HANDLE handle, GdcTag tag) {
  if (handle == nullptr) return nullptr;
  auto* object = static_cast<GdcObject*>(plat_HandleGet(handle, PLAT_HK_GDI));
  if (object == nullptr || local_Live().count(object) == 0 || object->tag != tag) return nullptr;
  return object;
}

HANDLE gdc_Register(GdcObject* object) {
  local_Live().insert(object);
  HANDLE handle = plat_HandleAlloc(PLAT_HK_GDI, object, local_Destroy);
  if (handle == nullptr) {
    local_Live().erase(object);
    local_DeleteRecord(object);
    return nullptr;
  }
  object->handle = handle;
  return handle;
}

void gdc_Release(GdcObject* object) { plat_HandleFree(object->handle, PLAT_HK_GDI); }

GdcPalette* gdc_StockPalette() {
  static GdcPalette* stock = nullptr;
  if (stock == nullptr) {
    auto* palette = new GdcPalette();
    palette->stock = true;
    palette->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    if (gdc_Register(palette) == nullptr) return nullptr;
    stock = palette;
  }
  return stock;
}

GdcBitmap* gdc_StockBitmap() {
  static GdcBitmap* stock = nullptr;
  if (stock == nullptr) {
    auto* bitmap = new GdcBitmap();
    bitmap->stock = true;
    bitmap->width = 1;
    bitmap->height = 1;
    bitmap->rowBytes = gdc_RowBytes(1, 1);
    bitmap->bits.assign(static_cast<size_t>(bitmap->rowBytes), 0);
    if (gdc_Register(bitmap) == nullptr) return nullptr;
    stock = bitmap;
  }
  return stock;
}

LONG gdc_RowBytes(LONG width, WORD bitsPixel) {
  return static_cast<LONG>(((static_cast<int64_t>(width) * bitsPixel + 15) / 16) * 2);
}

// CreateDCW: a display context (driver "DISPLAY", or a null driver with
// device "DISPLAY"), else a printer context for the printer named device.
PLATAPI HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode) {
  (void)output;
  bool display = driver != nullptr ? gdc_IsDisplayName(driver) : gdc_IsDisplayName(device);
  if (!display) return gdc_CreatePrinterDC(device, static_cast<const DEVMODEW*>(devmode));
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* dc = local_NewContext(false);
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return gdc_Register(dc);
}

// CreateCompatibleDC: a memory context holding the stock 1 x 1 bitmap.
// dc: a context or null (the display); null for an unknown context.
PLATAPI HDC CreateCompatibleDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  if (dc != nullptr && gdc_Find(dc, GDC_TAG_DC) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GdcContext* memory = local_NewContext(true);
  if (memory == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return gdc_Register(memory);
}

// DeleteDC: deletes a context; its selected objects stay alive.
// dc: a context; FALSE with ERROR_INVALID_HANDLE otherwise.
PLATAPI BOOL DeleteDC(HDC dc) {
  GdcContext* context = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
    if (context == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (context->printer == nullptr) {
      gdc_Release(context);
      return TRUE;
    }
  }
  // A printer context's end calls into its modules: not under the lock.
  gdc_DeletePrinterDC(dc, context);
  return TRUE;
}

// SelectObject: selects a bitmap into a memory context.
// Returns the previous bitmap; null for anything this layer does not select.
PLATAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  GdcBitmap* bitmap = gdc_Lookup<GdcBitmap>(object, GDC_TAG_BITMAP);
  if (context == nullptr || !context->memory || bitmap == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bitmap == context->bitmap) return object;
  if (!bitmap->stock && bitmap->selectedInto != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdcBitmap* previous = context->bitmap;
  if (!previous->stock) previous->selectedInto = nullptr;
  if (!bitmap->stock) bitmap->selectedInto = context;
  context->bitmap = bitmap;
  return previous->handle;
}

// DeleteObject: deletes a palette or bitmap that no context holds.
// Stock objects: TRUE and kept; FALSE for a selected or unknown object.
PLATAPI BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  if (GdcPalette* palette = gdc_Lookup<GdcPalette>(object, GDC_TAG_PALETTE)) {
    if (palette->stock) return TRUE;
    if (palette->selections > 0) return FALSE;
    gdc_Release(palette);
    return TRUE;
  }
  if (GdcBitmap* bitmap = gdc_Lookup<GdcBitmap>(object, GDC_TAG_BITMAP)) {
    if (bitmap->stock) return TRUE;
    if (bitmap->selectedInto != nullptr) return FALSE;
    gdc_Release(bitmap);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// GetObjectW: a BITMAP for a bitmap, the WORD entry count for a palette.
// buffer null: the size needed; 0 for an unknown object or a short buffer.
PLATAPI int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  if (GdcBitmap* bitmap = gdc_Lookup<GdcBitmap>(object, GDC_TAG_BITMAP)) {
    if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP record{};
    record.bmWidth = bitmap->width;
    record.bmHeight = bitmap->height;
    record.bmWidthBytes = bitmap->rowBytes;
    record.bmPlanes = bitmap->planes;
    record.bmBitsPixel = bitmap->bitsPixel;
    std::memcpy(buffer, &record, sizeof(record));
    return static_cast<int>(sizeof(BITMAP));
  }
  if (GdcPalette* palette = gdc_Lookup<GdcPalette>(object, GDC_TAG_PALETTE)) {
    if (buffer == nullptr) return static_cast<int>(sizeof(WORD));
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    WORD count = static_cast<WORD>(palette->entries.size());
    std::memcpy(buffer, &count, sizeof(count));
    return static_cast<int>(sizeof(WORD));
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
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
  GdcPalette* previous = context->palette;
  --previous->selections;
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
  return context->palette->stock ? 0u : static_cast<UINT>(context->palette->entries.size());
}

// plat_GdiSelectedPalette: the palette selected into dc.
// Null for an unknown context.
PLATAPI HPALETTE plat_GdiSelectedPalette(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  return context != nullptr ? static_cast<HPALETTE>(context->palette->handle) : nullptr;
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

// plat_GdiLiveCount: live records of a kind, stock objects left out.
// kind: PLAT_GDI_*; 0 for an unknown kind.
PLATAPI DWORD plat_GdiLiveCount(DWORD kind) {
  static constexpr uint32_t kTags[] = {0, GDC_TAG_DC, GDC_TAG_PALETTE, GDC_TAG_BITMAP, GDC_TAG_ICON};
  if (kind >= sizeof(kTags) / sizeof(kTags[0])) return 0;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  DWORD count = 0;
  for (const GdcObject* object : local_Live()) {
    if (!object->stock && (kind == PLAT_GDI_ALL || object->tag == kTags[kind])) ++count;
  }
  return count;
}

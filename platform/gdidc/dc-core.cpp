// The object registry, device contexts of every kind, and the calls that
// take any object (SelectObject, DeleteObject, GetObjectW, GetObjectType).
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "../gdi/gdi-private.h"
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
    case GDC_TAG_PEN:
      delete static_cast<GdcPen*>(object);
      break;
    case GDC_TAG_BRUSH:
      delete static_cast<GdcBrush*>(object);
      break;
    case GDC_TAG_FONT:
      delete static_cast<GdcFont*>(object);
      break;
    case GDC_TAG_REGION:
      delete static_cast<GdcRegion*>(object);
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

// A new context: its palette, pen, brush and font are the stock ones,
// which are made only when something needs them, so that a context that
// draws nothing (a window context for EnumFontFamiliesW) takes one handle.
GdcContext* local_NewContext(GdcKind kind) {
  auto* dc = new GdcContext();
  dc->kind = kind;
  dc->memory = kind == GDC_KIND_MEMORY;
  dc->draw = gdc_RasterTable();
  if (dc->memory) {
    dc->bitmap = gdc_StockBitmap();
    if (dc->bitmap == nullptr) {
      delete dc;
      return nullptr;
    }
  }
  return dc;
}

// Whether a pen, brush or font is the current one of a live context.
bool local_InUse(HGDIOBJ object) {
  for (GdcContext* dc : gdc_Contexts()) {
    if (dc->state.pen == object || dc->state.brush == object || dc->state.font == object) return true;
  }
  return false;
}

HDC local_WindowDc(HWND window, bool whole, const RECT* paintClip) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* dc = local_NewContext(window != nullptr ? GDC_KIND_WINDOW : GDC_KIND_DISPLAY);
  if (dc == nullptr) return nullptr;
  dc->window = window;
  if (paintClip != nullptr) {
    dc->painting = true;
    dc->paintClip = *paintClip;
  }
  dc->whole = whole && window != nullptr;
  // A right-to-left window's context lays out right to left.
  if (window != nullptr && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0) dc->state.layout = LAYOUT_RTL;
  return static_cast<HDC>(gdc_Register(dc));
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

uint32_t gdc_TagOf(HANDLE handle) {
  if (handle == nullptr) return 0;
  auto* object = static_cast<GdcObject*>(plat_HandleGet(handle, PLAT_HK_GDI));
  if (object == nullptr || local_Live().count(object) == 0) return 0;
  return object->tag;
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

std::vector<GdcContext*> gdc_Contexts() {
  std::vector<GdcContext*> contexts;
  for (GdcObject* object : local_Live()) {
    if (object->tag == GDC_TAG_DC) contexts.push_back(static_cast<GdcContext*>(object));
  }
  return contexts;
}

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

HDC gdc_OpenWindowDc(HWND window, bool whole, const RECT* paintClip) {
  if (!IsWindow(window)) return nullptr;
  return local_WindowDc(window, whole, paintClip);
}

BOOL gdc_CloseWindowDc(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr || context->memory || context->kind == GDC_KIND_PRINTER) return FALSE;
  gdc_Release(context);
  return TRUE;
}

// CreateDCW: a display context (driver "DISPLAY", or a null driver with
// device "DISPLAY"), else a printer context for the printer named device.
PLATAPI HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode) {
  (void)output;
  bool display = driver != nullptr ? gdc_IsDisplayName(driver) : gdc_IsDisplayName(device);
  if (!display) return gdc_CreatePrinterDC(device, static_cast<const DEVMODEW*>(devmode));
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* dc = local_NewContext(GDC_KIND_DISPLAY);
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
  GdcContext* memory = local_NewContext(GDC_KIND_MEMORY);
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

// GetDC: a context of a window's client area (null: the display).
// Null for a non-window; logged to the engine log.
PLATAPI HDC GetDC(HWND window) {
  HDC result = nullptr;
  if (window == nullptr || window == GetDesktopWindow()) {
    result = local_WindowDc(nullptr, false, nullptr);
  } else {
    result = gdc_OpenWindowDc(window, false, nullptr);
  }
  gdi_Log("GetDC(%s) = %s", gdi_DescribeHandle(window).c_str(), gdi_DescribeHandle(result).c_str());
  return result;
}

// GetWindowDC: a context of the whole window, its scroll bars included.
// Null for a non-window.
PLATAPI HDC GetWindowDC(HWND window) {
  if (window == nullptr || window == GetDesktopWindow()) return local_WindowDc(nullptr, true, nullptr);
  return gdc_OpenWindowDc(window, true, nullptr);
}

// ReleaseDC: frees a context of GetDC or GetWindowDC.
// 1, or 0 for another kind of context or an unknown one; logged.
PLATAPI int ReleaseDC(HWND window, HDC dc) {
  int done = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
    GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
    if (context != nullptr && context->kind != GDC_KIND_MEMORY &&
        (context->window != nullptr || context->kind == GDC_KIND_DISPLAY)) {
      gdc_Release(context);
      done = 1;
    }
  }
  gdi_Log("ReleaseDC(%s, %s) = %d", gdi_DescribeHandle(window).c_str(), gdi_DescribeHandle(dc).c_str(), done);
  return done;
}

// WindowFromDC: the window of a window context.
// Null for other contexts.
PLATAPI HWND WindowFromDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  return context != nullptr ? context->window : nullptr;
}

// SelectObject: selects a bitmap, pen, brush, font or region (the clip)
// into a context. Returns the object selected before (a region: the clip's
// kind), null for anything this layer does not select.
PLATAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (gdc_TagOf(object)) {
    case GDC_TAG_PEN: {
      HGDIOBJ previous = gdc_PenOf(context)->handle;
      context->state.pen = object;
      return previous;
    }
    case GDC_TAG_BRUSH: {
      HGDIOBJ previous = gdc_BrushOf(context)->handle;
      context->state.brush = object;
      return previous;
    }
    case GDC_TAG_FONT: {
      HGDIOBJ previous = gdc_FontOf(context)->handle;
      context->state.font = object;
      return previous;
    }
    case GDC_TAG_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case GDC_TAG_BITMAP:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  GdcBitmap* bitmap = gdc_Lookup<GdcBitmap>(object, GDC_TAG_BITMAP);
  if (!context->memory) {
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

// DeleteObject: deletes an object that no context holds.
// Stock objects: TRUE and kept; FALSE for a selected or unknown object.
PLATAPI BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  const uint32_t tag = gdc_TagOf(object);
  if (tag == 0 || tag == GDC_TAG_DC || tag == GDC_TAG_ICON) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* record = static_cast<GdcObject*>(plat_HandleGet(object, PLAT_HK_GDI));
  if (record->stock) return TRUE;
  switch (tag) {
    case GDC_TAG_PALETTE:
      if (static_cast<GdcPalette*>(record)->selections > 0) return FALSE;
      break;
    case GDC_TAG_BITMAP:
      if (static_cast<GdcBitmap*>(record)->selectedInto != nullptr) return FALSE;
      break;
    default:
      if (local_InUse(object)) return FALSE;
      break;
  }
  gdc_Release(record);
  return TRUE;
}

// GetObjectType: the OBJ_* kind of an object.
// 0 for an unknown handle.
PLATAPI DWORD GetObjectType(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  switch (gdc_TagOf(object)) {
    case GDC_TAG_PEN: return OBJ_PEN;
    case GDC_TAG_BRUSH: return OBJ_BRUSH;
    case GDC_TAG_DC: return gdc_Lookup<GdcContext>(object, GDC_TAG_DC)->memory ? OBJ_MEMDC : OBJ_DC;
    case GDC_TAG_PALETTE: return OBJ_PAL;
    case GDC_TAG_FONT: return OBJ_FONT;
    case GDC_TAG_BITMAP: return OBJ_BITMAP;
    case GDC_TAG_REGION: return OBJ_REGION;
    default: return 0;
  }
}

// GetCurrentObject: the pen, brush, font, bitmap or palette of a context.
// Null for another kind or an unknown context.
PLATAPI HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  GdcContext* context = gdc_Lookup<GdcContext>(dc, GDC_TAG_DC);
  if (context == nullptr) return nullptr;
  switch (kind) {
    case OBJ_PEN: return gdc_PenOf(context)->handle;
    case OBJ_BRUSH: return gdc_BrushOf(context)->handle;
    case OBJ_FONT: return gdc_FontOf(context)->handle;
    case OBJ_BITMAP: return context->bitmap != nullptr ? context->bitmap->handle : nullptr;
    case OBJ_PAL: return gdc_PaletteOf(context)->handle;
    default: return nullptr;
  }
}

// GetObjectW: the record of an object (BITMAP or DIBSECTION, LOGPEN,
// LOGBRUSH, LOGFONTW, the WORD entry count of a palette). buffer null: the
// size needed; 0 for an unknown object or a short buffer.
PLATAPI int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  auto put = [&](const void* record, int needed, int minimum) -> int {
    if (buffer == nullptr) return needed;
    if (size < minimum) return 0;
    const int count = size < needed ? size : needed;
    std::memcpy(buffer, record, static_cast<size_t>(count));
    return count;
  };
  if (GdcBitmap* bitmap = gdc_Lookup<GdcBitmap>(object, GDC_TAG_BITMAP)) {
    DIBSECTION record{};
    record.dsBm.bmWidth = bitmap->width;
    record.dsBm.bmHeight = bitmap->height;
    record.dsBm.bmWidthBytes = bitmap->rowBytes;
    record.dsBm.bmPlanes = bitmap->planes;
    record.dsBm.bmBitsPixel = bitmap->bitsPixel;
    if (!bitmap->dib) return put(&record, static_cast<int>(sizeof(BITMAP)), static_cast<int>(sizeof(BITMAP)));
    record.dsBm.bmBits = bitmap->bits.data();
    record.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    record.dsBmih.biWidth = bitmap->width;
    record.dsBmih.biHeight = bitmap->topDown ? -bitmap->height : bitmap->height;
    record.dsBmih.biPlanes = 1;
    record.dsBmih.biBitCount = bitmap->bitsPixel;
    record.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->bits.size());
    record.dsBmih.biClrUsed = static_cast<DWORD>(bitmap->table.size());
    const int needed = size >= static_cast<int>(sizeof(DIBSECTION)) ? static_cast<int>(sizeof(DIBSECTION))
                                                                      : static_cast<int>(sizeof(BITMAP));
    return put(&record, needed, static_cast<int>(sizeof(BITMAP)));
  }
  if (GdcPalette* palette = gdc_Lookup<GdcPalette>(object, GDC_TAG_PALETTE)) {
    WORD count = static_cast<WORD>(palette->entries.size());
    return put(&count, static_cast<int>(sizeof(WORD)), static_cast<int>(sizeof(WORD)));
  }
  if (GdcPen* pen = gdc_Lookup<GdcPen>(object, GDC_TAG_PEN)) {
    return put(&pen->pen, static_cast<int>(sizeof(LOGPEN)), static_cast<int>(sizeof(LOGPEN)));
  }
  if (GdcBrush* brush = gdc_Lookup<GdcBrush>(object, GDC_TAG_BRUSH)) {
    return put(&brush->brush, static_cast<int>(sizeof(LOGBRUSH)), static_cast<int>(sizeof(LOGBRUSH)));
  }
  if (GdcFont* font = gdc_Lookup<GdcFont>(object, GDC_TAG_FONT)) {
    return put(&font->font, static_cast<int>(sizeof(LOGFONTW)), static_cast<int>(sizeof(LOGFONTW)));
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// plat_GdiLiveCount: live records of a kind, stock objects left out.
// kind: PLAT_GDI_*; 0 for an unknown kind.
PLATAPI DWORD plat_GdiLiveCount(DWORD kind) {
  static constexpr uint32_t kTags[] = {0,           GDC_TAG_DC,  GDC_TAG_PALETTE, GDC_TAG_BITMAP, GDC_TAG_ICON,
                                       GDC_TAG_PEN, GDC_TAG_BRUSH, GDC_TAG_FONT,  GDC_TAG_REGION};
  if (kind >= sizeof(kTags) / sizeof(kTags[0])) return 0;
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  DWORD count = 0;
  for (const GdcObject* object : local_Live()) {
    if (object->stock) continue;
    // Shared icons of LoadIconW live as long as the process, like stock objects.
    if (object->tag == GDC_TAG_ICON && static_cast<const GdcIcon*>(object)->shared) continue;
    if (kind == PLAT_GDI_ALL || object->tag == kTags[kind]) ++count;
  }
  return count;
}

// The surfaces contexts draw on, their pixels, and the display list.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "../user/user-private.h"
#include "gdidc-private.h"

namespace {

// Items kept per owner at most; older ones go first.
constexpr size_t kMaxItems = 65536;

// Lists of window contexts are keyed by window, so they outlast a single context and are shared by
// those on the same window. The map is read and changed under gdc_Lock.
std::unordered_map<HWND, std::vector<PlatDrawItem>>& local_WindowItems() {
  static auto* items = new std::unordered_map<HWND, std::vector<PlatDrawItem>>;
  return *items;
}

void local_Append(std::vector<PlatDrawItem>* list, const PlatDrawItem& item) {
  // At the limit the oldest 32768 items go in one erase, so the cost of moving the rest isn't paid
  // on each append. Indexes for plat_DrawGet shift when this happens.
  if (list->size() >= kMaxItems) list->erase(list->begin(), list->begin() + static_cast<ptrdiff_t>(kMaxItems / 2));
  list->push_back(item);
}

// The list of an owner (a window or a context of ours), or null. Lock held.
std::vector<PlatDrawItem>* local_ListOf(HANDLE owner) {
  if (GdcContext* dc = gdc_Lookup<GdcContext>(owner, GDC_TAG_DC)) {
    // The index operator adds an empty list if the window has none, so a window context always
    // gets a list.
    if (dc->kind == GDC_KIND_WINDOW) return &local_WindowItems()[dc->window];
    return &dc->drawn;
  }
  // A handle that isn't a context is tried as a window. Using find keeps queries on unknown
  // handles from adding entries.
  auto found = local_WindowItems().find(static_cast<HWND>(owner));
  return found != local_WindowItems().end() ? &found->second : nullptr;
}

LONG local_DibStride(const GdcBitmap* bitmap) {
  // DIB rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, or 15 bytes, giving a
  // stride of 16.
  return static_cast<LONG>(((static_cast<size_t>(bitmap->width) * bitmap->bitsPixel + 31) / 32) * 4);
}

void local_BitmapSurface(GdcBitmap* bitmap, GdcSurface* surface) {
  surface->width = bitmap->width;
  surface->height = bitmap->height;
  surface->bitsPixel = bitmap->bitsPixel;
  // The table and bits are borrowed from the bitmap, so the surface is valid only while the bitmap
  // lives and its storage stays put.
  surface->table = &bitmap->table;
  if (!bitmap->dib) {
    surface->mono = bitmap->bitsPixel == 1;
    surface->stride = bitmap->rowBytes;
    surface->bits = bitmap->bits.data();
  } else if (bitmap->topDown) {
    surface->stride = local_DibStride(bitmap);
    surface->bits = bitmap->bits.data();
  } else {
    const LONG stride = local_DibStride(bitmap);
    // A bottom-up DIB stores its last row first. Pointing bits at the final stored row with a
    // negative stride lets the pixel code count down from the top: at height 3 and stride 16, row
    // 0 is at byte 32 and row 2 at byte 0.
    surface->stride = -stride;
    surface->bits = bitmap->bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(bitmap->height - 1);
  }
  surface->bufferWidth = bitmap->width;
  surface->bufferHeight = bitmap->height;
  surface->visible = {RECT{0, 0, bitmap->width, bitmap->height}};
}

// A window context's surface: its top-level window's pixels, limited to
// the window and its parents' client areas.
void local_WindowSurface(GdcContext* dc, GdcSurface* surface) {
  std::lock_guard<std::recursive_mutex> guard(usr_Lock());
  UsrWindow* window = usr_Find(dc->window);
  if (window == nullptr) return;
  UsrWindow* root = usr_Root(window);
  BYTE* bits = usr_SurfaceBits(root);
  if (bits == nullptr) return;
  RECT inRoot = usr_ScreenRect(window);
  // From screen to root coordinates: a root at (100, 50) and a window at (130, 90) give (30, 40).
  OffsetRect(&inRoot, -root->rect.left, -root->rect.top);
  surface->bits = bits;
  surface->stride = root->surfaceWidth * 4;
  // A client context starts inside the scroll bars (a left bar under a
  // mirrored layout) and ends before them.
  if (!dc->whole) {
    inRoot.left += window->frame.left;
    inRoot.top += window->frame.top;
    // Stops the width at zero when the frame is larger than the window.
    inRoot.right = std::max(inRoot.left, inRoot.right - window->frame.right);
    inRoot.bottom = std::max(inRoot.top, inRoot.bottom - window->frame.bottom);
  }
  surface->originX = inRoot.left;
  surface->originY = inRoot.top;
  surface->width = inRoot.right - inRoot.left;
  surface->height = inRoot.bottom - inRoot.top;
  surface->bufferWidth = root->surfaceWidth;
  surface->bufferHeight = root->surfaceHeight;
  RECT area{0, 0, surface->width, surface->height};
  // The root's pixel buffer seen from the context, whose own origin is 0, 0. With inRoot.left 30
  // and a buffer 400 wide it spans -30 to 370. Cutting to it keeps drawing inside the buffer.
  RECT rootArea{-inRoot.left, -inRoot.top, root->surfaceWidth - inRoot.left, root->surfaceHeight - inRoot.top};
  IntersectRect(&area, &area, &rootArea);
  // Each ancestor trims the area in turn, up to the first window without WS_CHILD or a missing
  // parent, so a grandparent limits a nested child too.
  for (UsrWindow* at = window; (at->style & WS_CHILD) != 0;) {
    UsrWindow* parent = usr_Find(at->parent);
    if (parent == nullptr) break;
    RECT parentArea = usr_ScreenRect(parent);
    // Two shifts in one: screen to root, then root to context.
    OffsetRect(&parentArea, -root->rect.left - inRoot.left, -root->rect.top - inRoot.top);
    IntersectRect(&area, &area, &parentArea);
    at = parent;
  }
  if (dc->painting) IntersectRect(&area, &area, &dc->paintClip);
  // An empty area leaves visible without a rectangle, so gdc_Drawable refuses every point.
  if (!IsRectEmpty(&area)) surface->visible = {area};
}

}  // namespace

GdcSharedSurface::GdcSharedSurface(GdcContext* context)
    : dc(context), before(context->shared), surface(gdc_SurfaceOf(context)) {
  // The context now points into this object, which must therefore stay at its address while
  // shared. The surface was worked out first, so a nested share copies the outer one.
  dc->shared = &surface;
}

GdcSurface gdc_SurfaceOf(GdcContext* dc) {
  // A shared surface is returned as it was when shared, so clip changes made meanwhile don't show
  // in it.
  if (dc->shared != nullptr) return *dc->shared;
  GdcSurface surface;
  switch (dc->kind) {
    case GDC_KIND_MEMORY:
      local_BitmapSurface(dc->bitmap, &surface);
      break;
    case GDC_KIND_WINDOW:
      local_WindowSurface(dc, &surface);
      break;
    default:
      break;
  }
  // Both lists are in device units, so they intersect without conversion.
  if (dc->state.clipped) surface.visible = gdc_ClipAnd(surface.visible, dc->state.clip);
  return surface;
}

COLORREF gdc_ReadPixel(const GdcSurface& s, LONG x, LONG y) {
  // There is no bounds check here; callers test the point with gdc_Readable or gdc_Drawable first.
  // The signed offset is needed for the negative stride of bottom-up DIBs.
  const BYTE* row = s.bits + static_cast<ptrdiff_t>(s.originY + y) * s.stride;
  const LONG px = s.originX + x;
  auto indexed = [&](UINT index) -> COLORREF {
    if (s.table == nullptr || index >= s.table->size()) return 0;
    const RGBQUAD& q = (*s.table)[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  };
  switch (s.bitsPixel) {
    case 1: {
      // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
      const UINT bit = (row[px / 8] >> (7 - px % 8)) & 1;
      if (s.mono) return bit != 0 ? RGB(255, 255, 255) : 0;
      return indexed(bit);
    }
    case 4:
      return indexed((row[px / 2] >> (px % 2 == 0 ? 4 : 0)) & 0xF);
    case 8:
      return indexed(row[px]);
    case 16: {
      const WORD v = static_cast<WORD>(row[2 * px] | (row[2 * px + 1] << 8));
      // Copying the top bits into the low ones stretches 0..31 over 0..255: 31 gives 255 and 16
      // gives 132.
      auto widen = [](unsigned c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(widen((v >> 10) & 0x1F), widen((v >> 5) & 0x1F), widen(v & 0x1F));
    }
    case 24:
      return RGB(row[3 * px + 2], row[3 * px + 1], row[3 * px]);
    default:
      return RGB(row[4 * px + 2], row[4 * px + 1], row[4 * px]);
  }
}

void gdc_WritePixel(const GdcSurface& s, LONG x, LONG y, COLORREF colour) {
  BYTE* row = s.bits + static_cast<ptrdiff_t>(s.originY + y) * s.stride;
  const LONG px = s.originX + x;
  // A lambda, so the palette search runs just for the indexed depths.
  auto nearest = [&]() -> UINT {
    if (s.table == nullptr || s.table->empty()) return 0;
    return gdc_Nearest(s.table->data(), static_cast<UINT>(s.table->size()), colour);
  };
  switch (s.bitsPixel) {
    case 1: {
      UINT bit = 0;
      if (s.mono) {
        // The threshold is three times 128: grey 128 becomes white, while (127, 128, 128) adds up
        // to 383 and becomes black.
        bit = GetRValue(colour) + GetGValue(colour) + GetBValue(colour) >= 384 ? 1 : 0;
      } else {
        bit = nearest() & 1;
      }
      const BYTE mask = static_cast<BYTE>(0x80 >> (px % 8));
      row[px / 8] = static_cast<BYTE>(bit != 0 ? (row[px / 8] | mask) : (row[px / 8] & ~mask));
      return;
    }
    case 4: {
      const UINT index = nearest() & 0xF;
      BYTE& cell = row[px / 2];
      // Two pixels share a byte, so the neighbour's half is kept; even pixels use the high half.
      cell = px % 2 == 0 ? static_cast<BYTE>((cell & 0x0F) | (index << 4)) : static_cast<BYTE>((cell & 0xF0) | index);
      return;
    }
    case 8:
      row[px] = static_cast<BYTE>(nearest());
      return;
    case 16: {
      // The low three bits of each channel are lost: 200 is stored as 25 and reads back as 206.
      const WORD v = static_cast<WORD>(((GetRValue(colour) >> 3) << 10) | ((GetGValue(colour) >> 3) << 5) |
                                       (GetBValue(colour) >> 3));
      row[2 * px] = static_cast<BYTE>(v & 0xFF);
      row[2 * px + 1] = static_cast<BYTE>(v >> 8);
      return;
    }
    case 24:
      row[3 * px] = GetBValue(colour);
      row[3 * px + 1] = GetGValue(colour);
      row[3 * px + 2] = GetRValue(colour);
      return;
    default:
      row[4 * px] = GetBValue(colour);
      row[4 * px + 1] = GetGValue(colour);
      row[4 * px + 2] = GetRValue(colour);
      row[4 * px + 3] = 0;
      return;
  }
}

// Unlike gdc_Drawable this ignores the visible list, so clipped pixels can still be read. The
// buffer test is therefore made here, for windows that reach beyond their root's pixels.
bool gdc_Readable(const GdcSurface& s, LONG x, LONG y) {
  if (s.bits == nullptr || x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
  const LONG bx = s.originX + x, by = s.originY + y;
  return bx >= 0 && by >= 0 && bx < s.bufferWidth && by < s.bufferHeight;
}

bool gdc_Drawable(const GdcContext* dc, const GdcSurface& surface, LONG x, LONG y) {
  (void)dc;
  if (surface.bits == nullptr || x < 0 || y < 0 || x >= surface.width || y >= surface.height) return false;
  const POINT point{x, y};
  // Visible rectangles of a window were already cut to the buffer, so no separate buffer test
  // follows. PtInRect leaves out the right and bottom edges.
  for (const RECT& r : surface.visible)
    if (PtInRect(&r, point)) return true;
  return false;
}

// Takes no lock itself; the caller must hold gdc_Lock, under which the lists are read and trimmed.
void gdc_Record(GdcContext* dc, const PlatDrawItem& item) {
  if (dc->kind == GDC_KIND_WINDOW) {
    local_Append(&local_WindowItems()[dc->window], item);
  } else {
    local_Append(&dc->drawn, item);
  }
}

void gdc_ForgetWindow(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  // Without this, a later window given the same handle value would inherit the old items.
  local_WindowItems().erase(window);
}

// plat_DrawCount: the display-list items of a window or context.
// 0 for anything else.
PLATAPI DWORD plat_DrawCount(HANDLE owner) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  std::vector<PlatDrawItem>* list = local_ListOf(owner);
  return list != nullptr ? static_cast<DWORD>(list->size()) : 0;
}

// plat_DrawGet: one item of a display list.
// FALSE out of range or for a null item.
PLATAPI BOOL plat_DrawGet(HANDLE owner, DWORD index, PlatDrawItem* item) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  std::vector<PlatDrawItem>* list = local_ListOf(owner);
  if (list == nullptr || item == nullptr || index >= list->size()) return FALSE;
  *item = (*list)[index];
  return TRUE;
}

// plat_DrawClear: forgets a display list.
PLATAPI void plat_DrawClear(HANDLE owner) {
  std::lock_guard<std::recursive_mutex> guard(gdc_Lock());
  // Clearing through a window context empties the list of the window itself, and so of its other
  // contexts.
  if (std::vector<PlatDrawItem>* list = local_ListOf(owner)) list->clear();
}

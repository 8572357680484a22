// Drawing a layer list onto a picture control: the background (pattern,
// captured page background or button face), the layers with their
// transparent colour, mirrored for a right-to-left page, through a memory
// context for layered pictures; and the capture of the page background.
#include <algorithm>
#include <vector>

#include "common/devmode.h"
#include "pv-pictures.h"

namespace {

bool local_BitmapSize(HBITMAP bitmap, LONG* width, LONG* height) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return true;
}

// A 32-bit top-down description for reading and writing pixels.
BITMAPINFO local_TopDown32(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// One layer with its transparent colour: the mask is white exactly where
// the layer is RGB(255, 0, 255) (the surfaces are 32-bit at every depth, so
// a near colour stays opaque); those pixels of the layer turn black, the
// target is ANDed with the mask and the layer ORed onto it.
bool local_DrawTransparent(HDC target, HBITMAP layer, LONG x, LONG y, LONG width, LONG height) {
  BITMAPINFO info = local_TopDown32(width, height);
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  HDC probe = CreateCompatibleDC(target);
  if (!probe) return false;
  bool ok = GetDIBits(probe, layer, 0, height, pixels.data(), &info, DIB_RGB_COLORS) == height;
  std::vector<DWORD> mask(pixels.size());
  if (ok) {
    for (size_t i = 0; i < pixels.size(); ++i) {
      bool clear = (pixels[i] & 0xFFFFFF) == 0xFF00FF;
      mask[i] = clear ? 0xFFFFFF : 0;
      if (clear) pixels[i] = 0;
    }
    info = local_TopDown32(width, height);
    ok = SetDIBits(probe, layer, 0, height, pixels.data(), &info, DIB_RGB_COLORS) == height;
  }
  HBITMAP maskBitmap = ok ? CreateCompatibleBitmap(target, width, height) : nullptr;
  if (maskBitmap) {
    info = local_TopDown32(width, height);
    ok = SetDIBits(probe, maskBitmap, 0, height, mask.data(), &info, DIB_RGB_COLORS) == height;
  } else {
    ok = false;
  }
  if (ok) {
    HGDIOBJ before = SelectObject(probe, maskBitmap);
    ok = before && BitBlt(target, x, y, width, height, probe, 0, 0, SRCAND);
    if (before) SelectObject(probe, layer);
    ok = ok && BitBlt(target, x, y, width, height, probe, 0, 0, SRCPAINT);
    if (before) SelectObject(probe, before);
  }
  DeleteDC(probe);
  if (maskBitmap) DeleteObject(maskBitmap);
  return ok;
}

bool local_DrawOpaque(HDC target, HBITMAP layer, LONG x, LONG y, LONG width, LONG height) {
  HDC source = CreateCompatibleDC(target);
  if (!source) return false;
  HGDIOBJ before = SelectObject(source, layer);
  bool ok = before && BitBlt(target, x, y, width, height, source, 0, 0, SRCCOPY);
  if (before) SelectObject(source, before);
  DeleteDC(source);
  return ok;
}

// The background under the layers. 0 painted, else the failing code.
LONG local_PaintBackground(HMODULE module, HWND control, HDC target, const RECT& area, HPALETTE palette,
                           COLORREF colour) {
  if (colour == PV_PATTERN_BACKGROUND) {
    HPALETTE slot = palette;
    HBITMAP pattern = nullptr;
    LONG result = pv_LoadResourceBitmap(module, control, PV_PATTERN_BITMAP, &slot, &pattern);
    if (slot != palette) DeleteObject(slot);
    if (result != PV_OK) return result;
    HBRUSH brush = CreatePatternBrush(pattern);
    bool ok = brush && FillRect(target, &area, brush);
    if (brush) DeleteObject(brush);
    DeleteObject(pattern);
    return ok ? PV_OK : PV_NO_OBJECT;
  }
  if (colour == 0) {
    if (PictureNode* node = pv_FindCachedPicture(control); node && node->dc) {
      // The capture has the control's size; a larger canvas takes it
      // stretched, so that its reduction gives it back.
      RECT client{};
      GetClientRect(control, &client);
      const LONG w = area.right - area.left, h = area.bottom - area.top;
      const bool same = client.right == w && client.bottom == h;
      if (same ? BitBlt(target, area.left, area.top, w, h, node->dc, 0, 0, SRCCOPY)
               : StretchBlt(target, area.left, area.top, w, h, node->dc, 0, 0, client.right, client.bottom, SRCCOPY)) {
        return PV_OK;
      }
    }
  }
  FillRect(target, &area, GetSysColorBrush(COLOR_BTNFACE));
  return PV_OK;
}

bool local_IsLayoutPreview(LONG id) {
  return id == PV_LAYOUT_MAIN || id == PV_LAYOUT_2 || id == PV_LAYOUT_3 || id == PV_LAYOUT_4 || id == PV_LAYOUT_5;
}

// The composed canvas scaled into the control's area over its background
// (HALFTONE: a reduction averages the pixels, so thin lines stay).
bool local_DrawScaled(HMODULE module, HWND control, HDC dc, const RECT& rect, HDC canvas, LONG canvasWidth,
                       LONG canvasHeight, HPALETTE palette, BOOL background, COLORREF backgroundColour) {
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC frame = CreateCompatibleDC(dc);
  HBITMAP bitmap = frame ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  HGDIOBJ before = bitmap ? SelectObject(frame, bitmap) : nullptr;
  bool ok = before != nullptr;
  const RECT whole{0, 0, width, height};
  if (ok && background) {
    ok = local_PaintBackground(module, control, frame, whole, palette, backgroundColour) == PV_OK;
  } else if (ok) {
    FillRect(frame, &whole, GetSysColorBrush(COLOR_BTNFACE));
  }
  if (ok) {
    const RECT fit = pv_FitCanvas(whole, canvasWidth, canvasHeight);
    const int mode = SetStretchBltMode(frame, HALFTONE);
    ok = StretchBlt(frame, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, canvas, 0, 0, canvasWidth,
                    canvasHeight, SRCCOPY) &&
         BitBlt(dc, rect.left, rect.top, width, height, frame, 0, 0, SRCCOPY);
    SetStretchBltMode(frame, mode);
  }
  if (before) SelectObject(frame, before);
  if (bitmap) DeleteObject(bitmap);
  if (frame) DeleteDC(frame);
  return ok;
}

}  // namespace

void pv_PictureCanvas(HWND control, const PreviewLayer* layers, LONG clientWidth, LONG clientHeight, LONG* width,
                      LONG* height) {
  *width = clientWidth;
  *height = clientHeight;
  if (!control || (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_REALSIZECONTROL) == 0) return;
  if (local_IsLayoutPreview(GetDlgCtrlID(control))) {
    *width = PV_LAYOUT_CANVAS_WIDTH;
    *height = PV_LAYOUT_CANVAS_HEIGHT;
    return;
  }
  LONG right = 0;
  LONG bottom = 0;
  for (const PreviewLayer* layer = layers; layer && layer->bitmap; ++layer) {
    LONG w = 0;
    LONG h = 0;
    if (!local_BitmapSize(layer->bitmap, &w, &h)) continue;
    right = std::max(right, layer->x + w);
    bottom = std::max(bottom, layer->y + h);
  }
  if (right > 0 && bottom > 0) {
    *width = right;
    *height = bottom;
  }
}

RECT pv_FitCanvas(const RECT& area, LONG canvasWidth, LONG canvasHeight) {
  const LONG width = area.right - area.left, height = area.bottom - area.top;
  if (canvasWidth <= 0 || canvasHeight <= 0) return area;
  LONG w = width;
  LONG h = height;
  if (static_cast<int64_t>(width) * canvasHeight <= static_cast<int64_t>(height) * canvasWidth) {
    h = static_cast<LONG>((static_cast<int64_t>(width) * canvasHeight + canvasWidth / 2) / canvasWidth);
  } else {
    w = static_cast<LONG>((static_cast<int64_t>(height) * canvasWidth + canvasHeight / 2) / canvasHeight);
  }
  const LONG left = area.left + (width - w) / 2;
  const LONG top = area.top + (height - h) / 2;
  return RECT{left, top, left + w, top + h};
}

// pv_DrawBuffered: the layer list in order, the first the lowest. The
// layout of dc is read once for the mirroring and set to 0 while drawing,
// so that the picture is mirrored once and no bitmap is flipped.
LONG pv_DrawBuffered(HMODULE module, HWND control, HDC dc, const RECT* rect, PreviewLayer* layers, HPALETTE palette,
                     BOOL layered, BOOL background, COLORREF backgroundColour) {
  if (!dc || !rect) return PV_BAD_ARGUMENTS;
  HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc, palette, FALSE);
    if (!oldPalette) return PV_NO_OBJECT;
    RealizePalette(dc);
  }
  DWORD layout = GetLayout(dc);
  bool mirrored = layout != GDI_ERROR && (layout & LAYOUT_RTL) != 0;
  if (mirrored) SetLayout(dc, 0);
  LONG width = rect->right - rect->left;
  LONG height = rect->bottom - rect->top;
  // A layered picture is composed at its canvas, scaled when that differs.
  LONG canvasWidth = width;
  LONG canvasHeight = height;
  if (layered) pv_PictureCanvas(control, layers, width, height, &canvasWidth, &canvasHeight);
  const bool scaled = canvasWidth != width || canvasHeight != height;

  LONG result = PV_OK;
  HDC memory = nullptr;
  HBITMAP buffer = nullptr;
  HGDIOBJ oldBuffer = nullptr;
  HDC target = dc;
  RECT area = *rect;
  if (layered) {
    memory = CreateCompatibleDC(dc);
    buffer = memory ? CreateCompatibleBitmap(dc, canvasWidth, canvasHeight) : nullptr;
    oldBuffer = buffer ? SelectObject(memory, buffer) : nullptr;
    if (!oldBuffer) result = PV_NO_OBJECT;
    target = memory;
    SetRect(&area, 0, 0, canvasWidth, canvasHeight);
  }
  if (result == PV_OK && background) {
    result = local_PaintBackground(module, control, target, area, palette, backgroundColour);
  }
  for (PreviewLayer* layer = layers; result == PV_OK && layer && layer->bitmap; ++layer) {
    LONG w = 0;
    LONG h = 0;
    if (!local_BitmapSize(layer->bitmap, &w, &h)) {
      result = PV_NO_OBJECT;
      break;
    }
    LONG x = mirrored ? (layered ? canvasWidth : width) - w - layer->x : layer->x;
    bool ok = layered ? local_DrawTransparent(target, layer->bitmap, x, layer->y, w, h)
                      : local_DrawOpaque(target, layer->bitmap, area.left + x, area.top + layer->y, w, h);
    if (!ok) result = PV_NO_OBJECT;
  }
  if (layered && result == PV_OK) {
    const bool ok = scaled ? local_DrawScaled(module, control, dc, *rect, memory, canvasWidth, canvasHeight, palette,
                                              background, backgroundColour)
                           : BitBlt(dc, rect->left, rect->top, width, height, memory, 0, 0, SRCCOPY);
    if (!ok) result = PV_NO_OBJECT;
  }
  if (oldBuffer) SelectObject(memory, oldBuffer);
  if (buffer) DeleteObject(buffer);
  if (memory) DeleteDC(memory);
  if (mirrored) SetLayout(dc, layout);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  return result;
}

// pv_CaptureBackground: what the control shows now, kept as its cache
// entry (XP and later; nothing before). 0, or 6 when a step fails.
LONG pv_CaptureBackground(HWND control, LONG request, LONG pending) {
  if (!control) return PV_BAD_ARGUMENTS;
  if (pv_FindCachedPicture(control)) return PV_OK;
  if (!dm_IsWinXPOrLater()) return PV_OK;
  RECT client{};
  GetClientRect(control, &client);
  HDC controlDc = GetDC(control);
  if (!controlDc) return PV_NO_OBJECT;
  HDC memory = CreateCompatibleDC(controlDc);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(controlDc, client.right, client.bottom) : nullptr;
  bool ok = bitmap && SelectObject(memory, bitmap) &&
            BitBlt(memory, 0, 0, client.right, client.bottom, controlDc, 0, 0, SRCCOPY) &&
            pv_AddCachedPicture(control, memory, bitmap, request, pending);
  ReleaseDC(control, controlDc);
  if (ok) return PV_OK;
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
  return PV_NO_OBJECT;
}

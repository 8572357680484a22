// The raster drawing handlers of memory, window and display contexts:
// block transfers with every ROP3, fills, lines, shapes, pixels and icons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdidc-private.h"

namespace {

// A ROP3 on 24-bit colours: every bit of the result is the truth table's
// bit for the pattern, source and destination bits at that place.
DWORD local_Rop3(BYTE rop, DWORD p, DWORD s, DWORD d) {
  DWORD result = 0;
  for (int i = 0; i < 8; ++i) {
    if ((rop & (1u << i)) == 0) continue;
    const DWORD pm = (i & 4) != 0 ? p : ~p;
    const DWORD sm = (i & 2) != 0 ? s : ~s;
    const DWORD dm = (i & 1) != 0 ? d : ~d;
    result |= pm & sm & dm;
  }
  return result & 0x00FFFFFFu;
}

bool local_UsesPattern(BYTE rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
bool local_UsesSource(BYTE rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// A binary raster operation (R2_*) of pen and destination: bit
// (P << 1 | D) of mode - 1.
DWORD local_Rop2(int mode, DWORD pen, DWORD dest) {
  const int table = mode - 1;
  DWORD result = 0;
  for (int i = 0; i < 4; ++i) {
    if ((table & (1 << i)) == 0) continue;
    const DWORD pm = (i & 2) != 0 ? pen : ~pen;
    const DWORD dm = (i & 1) != 0 ? dest : ~dest;
    result |= pm & dm;
  }
  return result & 0x00FFFFFFu;
}

bool local_HatchBit(ULONG_PTR hatch, LONG x, LONG y) {
  const LONG mx = ((x % 8) + 8) % 8;
  const LONG my = ((y % 8) + 8) % 8;
  const bool horizontal = my == 4;
  const bool vertical = mx == 4;
  const bool forward = ((mx - my + 8) % 8) == 0;
  const bool backward = ((mx + my) % 8) == 7;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    default: return forward || backward;
  }
}

// The brush's colour at device pixel (x, y); false where it draws nothing.
bool local_BrushPixel(GdcContext* dc, const GdcBrush* brush, LONG x, LONG y, COLORREF* colour) {
  if (brush == nullptr) return false;
  switch (brush->brush.lbStyle) {
    case BS_SOLID:
      *colour = gdc_Resolve(dc, brush->dcBrush ? dc->state.dcBrushColour : brush->brush.lbColor);
      return true;
    case BS_HATCHED:
      if (local_HatchBit(brush->brush.lbHatch, x - dc->state.brushOrg.x, y - dc->state.brushOrg.y)) {
        *colour = gdc_Resolve(dc, brush->brush.lbColor);
        return true;
      }
      if (dc->state.bkMode != OPAQUE) return false;
      *colour = gdc_Resolve(dc, dc->state.bkColour);
      return true;
    case BS_PATTERN:
    case BS_DIBPATTERN: {
      if (brush->patternWidth <= 0 || brush->patternHeight <= 0) return false;
      const LONG px = (((x - dc->state.brushOrg.x) % brush->patternWidth) + brush->patternWidth) % brush->patternWidth;
      const LONG py = (((y - dc->state.brushOrg.y) % brush->patternHeight) + brush->patternHeight) % brush->patternHeight;
      COLORREF value = brush->pattern[static_cast<size_t>(py) * static_cast<size_t>(brush->patternWidth) +
                                      static_cast<size_t>(px)];
      if (brush->patternMono) value = gdc_Resolve(dc, value != 0 ? dc->state.bkColour : dc->state.textColour);
      *colour = value;
      return true;
    }
    default:
      return false;
  }
}

COLORREF local_BrushColour(GdcContext* dc, const GdcBrush* brush) {
  COLORREF colour = 0;
  local_BrushPixel(dc, brush, 0, 0, &colour);
  return colour;
}

COLORREF local_PenColour(GdcContext* dc, const GdcPen* pen) {
  return gdc_Resolve(dc, pen->dcPen ? dc->state.dcPenColour : pen->pen.lopnColor);
}

PlatDrawItem local_Item(DWORD kind, const RECT& rect) {
  PlatDrawItem item{};
  item.kind = kind;
  item.rect = rect;
  return item;
}

// Puts one pixel of a pen or brush through the context's ROP2.
// Bytes of one pixel for a whole-byte format (8, 16, 24, 32 bits); 0 otherwise.
size_t local_PixelBytes(const GdcSurface& surface) {
  switch (surface.bitsPixel) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

BYTE* local_PixelAt(const GdcSurface& surface, LONG x, LONG y, size_t bytes) {
  return surface.bits + static_cast<ptrdiff_t>(surface.originY + y) * surface.stride +
         static_cast<ptrdiff_t>(surface.originX + x) * static_cast<ptrdiff_t>(bytes);
}

// The device rectangles of box that may be drawn: box within the area, cut
// to each visible rectangle. The visible rectangles may overlap, so only
// writes that do not read the destination may use them.
std::vector<RECT> local_DrawableParts(const GdcSurface& surface, const RECT& box) {
  std::vector<RECT> parts;
  if (surface.bits == nullptr) return parts;
  const RECT area{std::max<LONG>(box.left, 0), std::max<LONG>(box.top, 0), std::min<LONG>(box.right, surface.width),
                  std::min<LONG>(box.bottom, surface.height)};
  for (const RECT& r : surface.visible) {
    RECT part{std::max(area.left, r.left), std::max(area.top, r.top), std::min(area.right, r.right),
              std::min(area.bottom, r.bottom)};
    if (part.left < part.right && part.top < part.bottom) parts.push_back(part);
  }
  return parts;
}

// Fills the drawable pixels of box with one colour in whole rows: the first
// pixel is written as usual and its bytes copied along the row and down.
// False (nothing drawn) for formats below a byte a pixel.
bool local_FillSpans(const GdcSurface& surface, const RECT& box, COLORREF colour) {
  const size_t bytes = local_PixelBytes(surface);
  if (bytes == 0) return false;
  for (const RECT& part : local_DrawableParts(surface, box)) {
    gdc_WritePixel(surface, part.left, part.top, colour);
    BYTE* first = local_PixelAt(surface, part.left, part.top, bytes);
    const size_t width = static_cast<size_t>(part.right - part.left);
    // The pixels done so far copied after themselves: the row in doublings.
    for (size_t done = 1; done < width;) {
      const size_t more = std::min(done, width - done);
      std::memcpy(first + done * bytes, first, more * bytes);
      done += more;
    }
    for (LONG y = part.top + 1; y < part.bottom; ++y)
      std::memcpy(local_PixelAt(surface, part.left, y, bytes), first, width * bytes);
  }
  return true;
}

// Whether a ROP3 result never depends on the destination.
bool local_IgnoresDestination(BYTE rop) { return ((rop >> 1) & 0x55) == (rop & 0x55); }

void local_Plot(GdcContext* dc, const GdcSurface& surface, LONG x, LONG y, COLORREF colour) {
  if (!gdc_Drawable(dc, surface, x, y)) return;
  if (dc->state.rop2 == R2_COPYPEN) {
    gdc_WritePixel(surface, x, y, colour);
    return;
  }
  if (dc->state.rop2 == R2_NOP) return;
  gdc_WritePixel(surface, x, y, local_Rop2(dc->state.rop2, colour, gdc_ReadPixel(surface, x, y)));
}

// A pen's dot at (x, y): a square of its width.
void local_PenDot(GdcContext* dc, const GdcSurface& surface, LONG x, LONG y, LONG width, COLORREF colour) {
  if (width <= 1) {
    local_Plot(dc, surface, x, y, colour);
    return;
  }
  const LONG from = -(width - 1) / 2;
  for (LONG dy = from; dy < from + width; ++dy)
    for (LONG dx = from; dx < from + width; ++dx) local_Plot(dc, surface, x + dx, y + dy, colour);
}

bool local_DashOn(UINT style, LONG step) {
  switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: return step % 30 < 18 || (step % 30 >= 24 && step % 30 < 27);
    case PS_DASHDOTDOT: return step % 36 < 18 || (step % 36 >= 24 && step % 36 < 27) || (step % 36 >= 30 && step % 36 < 33);
    default: return true;
  }
}

// A line from a to b in device pixels (b itself left out when last is false).
void local_Line(GdcContext* dc, const GdcSurface& surface, POINT a, POINT b, const GdcPen* pen, bool last) {
  if (pen->pen.lopnStyle == PS_NULL) return;
  const COLORREF colour = local_PenColour(dc, pen);
  const LONG width = pen->pen.lopnWidth.x;
  LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  LONG error = dx + dy;
  LONG x = a.x, y = a.y;
  for (LONG step = 0;; ++step) {
    const bool atEnd = x == b.x && y == b.y;
    if (atEnd && !last) break;
    if (local_DashOn(pen->pen.lopnStyle, step)) local_PenDot(dc, surface, x, y, width, colour);
    if (atEnd) break;
    const LONG twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// Fills device pixels that inside() takes with the brush (through ROP2).
template <typename Inside>
void local_FillShape(GdcContext* dc, const GdcSurface& surface, const RECT& box, const GdcBrush* brush, Inside inside) {
  if (brush == nullptr || brush->brush.lbStyle == BS_NULL) return;
  const LONG top = std::max<LONG>(box.top, 0), bottom = std::min<LONG>(box.bottom, surface.height);
  const LONG left = std::max<LONG>(box.left, 0), right = std::min<LONG>(box.right, surface.width);
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) {
      COLORREF colour = 0;
      if (inside(x, y) && local_BrushPixel(dc, brush, x, y, &colour)) local_Plot(dc, surface, x, y, colour);
    }
}

// Fills a shape within box with the brush and draws its edge (the pixels
// inside with a neighbour outside) with the pen.
template <typename Inside>
void local_FillAndOutline(GdcContext* dc, const RECT& box, const GdcBrush* brush, const GdcPen* pen, Inside inside) {
  const GdcSurface surface = gdc_SurfaceOf(dc);
  local_FillShape(dc, surface, box, brush, inside);
  if (pen->pen.lopnStyle == PS_NULL) return;
  const COLORREF colour = local_PenColour(dc, pen);
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x) {
      if (!inside(x, y)) continue;
      if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1))
        local_PenDot(dc, surface, x, y, pen->pen.lopnWidth.x, colour);
    }
}

BOOL local_PatBlt(GdcContext* dc, int x, int y, int width, int height, DWORD rop) {
  const RECT device = gdc_RectToDevice(dc, RECT{x, y, x + width, y + height});
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  GdcBrush* brush = gdc_BrushOf(dc);
  const bool pattern = local_UsesPattern(code);
  PlatDrawItem item = local_Item(PLAT_DRAW_FILL, device);
  item.colour = local_BrushColour(dc, brush);
  item.rop = rop;
  gdc_Record(dc, item);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  // One colour everywhere (no pattern, or a solid one) and no destination
  // read: whole rows.
  const bool solid = !pattern || (brush != nullptr && brush->brush.lbStyle == BS_SOLID);
  if (solid && local_IgnoresDestination(code)) {
    COLORREF p = 0;
    if (pattern) local_BrushPixel(dc, brush, 0, 0, &p);
    if (local_FillSpans(surface, device, local_Rop3(code, p, 0, 0))) return TRUE;
  }
  for (LONG py = device.top; py < device.bottom; ++py)
    for (LONG px = device.left; px < device.right; ++px) {
      if (!gdc_Drawable(dc, surface, px, py)) continue;
      COLORREF p = 0;
      if (pattern && !local_BrushPixel(dc, brush, px, py, &p)) continue;
      gdc_WritePixel(surface, px, py, local_Rop3(code, p, 0, gdc_ReadPixel(surface, px, py)));
    }
  return TRUE;
}

// The colour a source pixel gives on the target (the monochrome rules).
COLORREF local_SourceColour(GdcContext* target, const GdcSurface& targetSurface, GdcContext* source,
                            const GdcSurface& sourceSurface, COLORREF pixel) {
  if (sourceSurface.mono && !targetSurface.mono) {
    return gdc_Resolve(target, pixel != 0 ? target->state.bkColour : target->state.textColour);
  }
  if (targetSurface.mono && !sourceSurface.mono) {
    return pixel == gdc_Resolve(source, source->state.bkColour) ? RGB(255, 255, 255) : 0;
  }
  return pixel;
}

// A ROP3 on whole words: the same truth table as local_Rop3, bit for bit
// (the layered pictures' AND, OR and XOR of source and destination first).
uint64_t local_Rop3Bits(BYTE rop, uint64_t s, uint64_t d) {
  switch (rop) {
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    default: break;
  }
  uint64_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if ((rop & (1u << i)) == 0) continue;
    const uint64_t pm = (i & 4) != 0 ? ~uint64_t{0} : 0;
    const uint64_t sm = (i & 2) != 0 ? s : ~s;
    const uint64_t dm = (i & 1) != 0 ? d : ~d;
    result |= pm & sm & dm;
  }
  return result;
}

// Whether no two rectangles share a pixel.
bool local_Disjoint(const std::vector<RECT>& parts) {
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j) {
      RECT both{};
      if (IntersectRect(&both, &parts[i], &parts[j])) return false;
    }
  return true;
}

// A block transfer without pattern, stretch or mirror between surfaces of
// the same direct-colour format whose source lies wholly on its bits: row
// by row on the pixels' bytes, through a copy of the source since both may
// be one surface. A bitwise operation on the stored bits gives what the
// pixel by pixel path gives, since widening a 5-bit value to 8 bits and
// narrowing it back keep its bits where they are; the bits a colour does
// not use are left as a pixel write leaves them. An operation that reads
// the destination needs visible parts that do not overlap. False (nothing
// drawn) for any other case.
bool local_BlitRows(const GdcSurface& target, const RECT& device, const GdcSurface& from, const RECT& sourceDevice,
                    bool flipX, bool flipY, BYTE code) {
  const size_t bytes = local_PixelBytes(target);
  if (bytes < 2 || from.bitsPixel != target.bitsPixel || from.mono || target.mono || flipX || flipY) return false;
  if (local_UsesPattern(code) || !local_UsesSource(code)) return false;
  const LONG width = device.right - device.left, height = device.bottom - device.top;
  if (sourceDevice.right - sourceDevice.left != width || sourceDevice.bottom - sourceDevice.top != height) return false;
  if (!gdc_Readable(from, sourceDevice.left, sourceDevice.top) ||
      !gdc_Readable(from, sourceDevice.right - 1, sourceDevice.bottom - 1))
    return false;
  const std::vector<RECT> parts = local_DrawableParts(target, device);
  const bool copy = code == 0xCC;
  if (!copy && !local_IgnoresDestination(code) && !local_Disjoint(parts)) return false;
  const size_t rowBytes = static_cast<size_t>(width) * bytes;
  std::vector<BYTE> picked(rowBytes * static_cast<size_t>(height));
  for (LONG y = 0; y < height; ++y)
    std::memcpy(picked.data() + static_cast<size_t>(y) * rowBytes,
                local_PixelAt(from, sourceDevice.left, sourceDevice.top + y, bytes), rowBytes);
  for (const RECT& part : parts) {
    const size_t partBytes = static_cast<size_t>(part.right - part.left) * bytes;
    for (LONG y = part.top; y < part.bottom; ++y) {
      const BYTE* row = picked.data() + static_cast<size_t>(y - device.top) * rowBytes +
                        static_cast<size_t>(part.left - device.left) * bytes;
      BYTE* out = local_PixelAt(target, part.left, y, bytes);
      if (copy) {
        std::memcpy(out, row, partBytes);
      } else {
        size_t i = 0;
        for (; i + 8 <= partBytes; i += 8) {
          uint64_t sw = 0, dw = 0;
          std::memcpy(&sw, row + i, 8);
          std::memcpy(&dw, out + i, 8);
          const uint64_t result = local_Rop3Bits(code, sw, dw);
          std::memcpy(out + i, &result, 8);
        }
        for (; i < partBytes; ++i) out[i] = static_cast<BYTE>(local_Rop3Bits(code, row[i], out[i]));
      }
      // What a pixel write leaves in the bits a colour does not use.
      if (bytes == 4)
        for (size_t i = 3; i < partBytes; i += 4) out[i] = 0;
      else if (bytes == 2)
        for (size_t i = 1; i < partBytes; i += 2) out[i] &= 0x7F;
    }
  }
  return true;
}

// The pixels of rectangle box of a source surface, row by row, each as
// the target takes it (the monochrome rules); a pixel off the source's bits
// is black. Rows of a direct-colour source are read on their bytes.
std::vector<COLORREF> local_SourcePixels(GdcContext* dc, const GdcSurface& target, GdcContext* source,
                                         const GdcSurface& from, const RECT& box) {
  const LONG w = box.right - box.left, h = box.bottom - box.top;
  std::vector<COLORREF> colours(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const bool converted = from.mono != target.mono;
  const bool direct = !converted && (from.bitsPixel == 24 || from.bitsPixel == 32) && from.bits != nullptr;
  // The columns of the bits' readable area, in device pixels.
  const LONG readLeft = std::max<LONG>(0, -from.originX);
  const LONG readRight = std::min<LONG>(from.width, from.bufferWidth - from.originX);
  for (LONG v = 0; v < h; ++v) {
    COLORREF* line = colours.data() + static_cast<size_t>(v) * static_cast<size_t>(w);
    const LONG py = box.top + v;
    if (direct) {
      if (py < 0 || py >= from.height || from.originY + py < 0 || from.originY + py >= from.bufferHeight) continue;
      const size_t bytes = from.bitsPixel / 8;
      const LONG first = std::max(box.left, readLeft), last = std::min(box.right, readRight);
      for (LONG px = first; px < last; ++px) {
        const BYTE* p = local_PixelAt(from, px, py, bytes);
        line[px - box.left] = RGB(p[2], p[1], p[0]);
      }
      continue;
    }
    for (LONG u = 0; u < w; ++u) {
      const LONG px = box.left + u;
      COLORREF pixel = 0;
      if (gdc_Readable(from, px, py)) pixel = gdc_ReadPixel(from, px, py);
      line[u] = local_SourceColour(dc, target, source, from, pixel);
    }
  }
  return colours;
}

// A HALFTONE reduction: each target pixel the average of the source
// pixels it covers, a partly covered one by its share, so a line thinner
// than the scale stays as a lighter line instead of vanishing. The result
// is in target order (tw x th, flips applied).
std::vector<COLORREF> local_AreaAverage(GdcContext* dc, const GdcSurface& target, GdcContext* source,
                                        const GdcSurface& from, const RECT& sourceDevice, LONG tw, LONG th,
                                        bool flipX, bool flipY) {
  const LONG srcW = sourceDevice.right - sourceDevice.left, srcH = sourceDevice.bottom - sourceDevice.top;
  // The source pixels once, converted for the target.
  const std::vector<COLORREF> colours = local_SourcePixels(dc, target, source, from, sourceDevice);
  // The share of source cell k in target cell t along one axis, in units
  // of 1 / (count * total): cell t spans [t * total, (t + 1) * total) of
  // the source scaled by count.
  auto spans = [](LONG count, LONG total) {
    std::vector<std::vector<std::pair<LONG, int64_t>>> out(static_cast<size_t>(count));
    for (LONG t = 0; t < count; ++t) {
      const int64_t begin = static_cast<int64_t>(t) * total, end = begin + total;
      for (LONG k = static_cast<LONG>(begin / count); k < total && static_cast<int64_t>(k) * count < end; ++k) {
        const int64_t from = std::max<int64_t>(begin, static_cast<int64_t>(k) * count);
        const int64_t to = std::min<int64_t>(end, static_cast<int64_t>(k + 1) * count);
        if (to > from) out[static_cast<size_t>(t)].push_back({k, to - from});
      }
    }
    return out;
  };
  const auto columns = spans(tw, srcW);
  const auto rows = spans(th, srcH);
  // A cell's weight is the product of its column and row shares, so the
  // sums split exactly into a pass along each source row and one down the
  // columns: the same integers, in far fewer steps.
  struct Sum {
    int64_t r = 0, g = 0, b = 0;
  };
  std::vector<Sum> across(static_cast<size_t>(srcH) * static_cast<size_t>(tw));
  std::vector<int64_t> columnWeight(static_cast<size_t>(tw), 0);
  for (LONG tx = 0; tx < tw; ++tx)
    for (const auto& [u, wx] : columns[static_cast<size_t>(tx)]) columnWeight[static_cast<size_t>(tx)] += wx;
  for (LONG v = 0; v < srcH; ++v) {
    const COLORREF* line = colours.data() + static_cast<size_t>(v) * static_cast<size_t>(srcW);
    Sum* sums = across.data() + static_cast<size_t>(v) * static_cast<size_t>(tw);
    for (LONG tx = 0; tx < tw; ++tx) {
      Sum sum;
      for (const auto& [u, wx] : columns[static_cast<size_t>(tx)]) {
        const COLORREF c = line[u];
        sum.r += GetRValue(c) * wx;
        sum.g += GetGValue(c) * wx;
        sum.b += GetBValue(c) * wx;
      }
      sums[tx] = sum;
    }
  }
  std::vector<COLORREF> out(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
  for (LONG ty = 0; ty < th; ++ty) {
    int64_t rowWeight = 0;
    for (const auto& [v, wy] : rows[static_cast<size_t>(ty)]) rowWeight += wy;
    for (LONG tx = 0; tx < tw; ++tx) {
      int64_t sum[3] = {0, 0, 0};
      for (const auto& [v, wy] : rows[static_cast<size_t>(ty)]) {
        const Sum& s = across[static_cast<size_t>(v) * static_cast<size_t>(tw) + static_cast<size_t>(tx)];
        sum[0] += s.r * wy;
        sum[1] += s.g * wy;
        sum[2] += s.b * wy;
      }
      const int64_t weight = rowWeight * columnWeight[static_cast<size_t>(tx)];
      if (weight == 0) continue;
      const LONG ox = flipX ? tw - 1 - tx : tx, oy = flipY ? th - 1 - ty : ty;
      out[static_cast<size_t>(oy) * static_cast<size_t>(tw) + static_cast<size_t>(ox)] =
          RGB((sum[0] + weight / 2) / weight, (sum[1] + weight / 2) / weight, (sum[2] + weight / 2) / weight);
    }
  }
  return out;
}

BOOL local_StretchBlt(GdcContext* dc, int x, int y, int width, int height, GdcContext* source, int sx, int sy, int sw,
                      int sh, DWORD rop, bool stretch) {
  if (!stretch) {
    sw = width;
    sh = height;
  }
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  if (local_UsesSource(code) && source == nullptr) return FALSE;
  // Negative extents mirror; the rectangles themselves are ordered.
  bool flipX = (width < 0) != (sw < 0);
  const bool flipY = (height < 0) != (sh < 0);
  RECT targetRect{x, y, x + width, y + height};
  if (width < 0) targetRect = RECT{x + width, targetRect.top, x, targetRect.bottom};
  if (height < 0) targetRect = RECT{targetRect.left, y + height, targetRect.right, y};
  const RECT device = gdc_RectToDevice(dc, targetRect);
  // A right-to-left target mirrors the picture too, unless told not to.
  if (gdc_Mirrored(dc) && (dc->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED) == 0 && (rop & NOMIRRORBITMAP) == 0)
    flipX = !flipX;
  RECT sourceRect{std::min(sx, sx + sw), std::min(sy, sy + sh), std::max(sx, sx + sw), std::max(sy, sy + sh)};
  const LONG tw = device.right - device.left, th = device.bottom - device.top;
  const LONG srcW = sourceRect.right - sourceRect.left, srcH = sourceRect.bottom - sourceRect.top;
  PlatDrawItem item = local_Item(PLAT_DRAW_BLIT, device);
  item.rop = rop;
  if (source != nullptr && source->kind == GDC_KIND_MEMORY) {
    item.resourceId = source->bitmap->resourceId;
    item.module = source->bitmap->module;
  }
  gdc_Record(dc, item);
  if (tw <= 0 || th <= 0) return TRUE;
  GdcBrush* brush = gdc_BrushOf(dc);
  const bool pattern = local_UsesPattern(code);
  const GdcSurface target = gdc_SurfaceOf(dc);
  GdcSurface from;
  RECT sourceDevice{};
  if (source != nullptr) {
    from = gdc_SurfaceOf(source);
    sourceDevice = gdc_RectToDevice(source, sourceRect);
  }
  if (source != nullptr && local_BlitRows(target, device, from, sourceDevice, flipX, flipY, code)) return TRUE;
  // Copy the source first: the source and target may be the same surface.
  std::vector<COLORREF> picked;
  const bool reduced = stretch && dc->state.stretchMode == HALFTONE && (srcW > tw || srcH > th) && srcW > 0 &&
                       srcH > 0 && !target.mono;
  if (source != nullptr && local_UsesSource(code) && reduced) {
    picked = local_AreaAverage(dc, target, source, from, sourceDevice, tw, th, flipX, flipY);
  } else if (source != nullptr && local_UsesSource(code)) {
    picked.assign(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
    for (LONG ty = 0; ty < th; ++ty)
      for (LONG tx = 0; tx < tw; ++tx) {
        LONG ux = srcW > 0 ? static_cast<LONG>(static_cast<int64_t>(tx) * srcW / tw) : 0;
        LONG uy = srcH > 0 ? static_cast<LONG>(static_cast<int64_t>(ty) * srcH / th) : 0;
        if (flipX) ux = srcW - 1 - ux;
        if (flipY) uy = srcH - 1 - uy;
        const LONG px = sourceDevice.left + ux, py = sourceDevice.top + uy;
        COLORREF pixel = 0;
        if (gdc_Readable(from, px, py)) pixel = gdc_ReadPixel(from, px, py);
        picked[static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)] =
            local_SourceColour(dc, target, source, from, pixel);
      }
  }
  // A plain copy reads no destination: the drawable parts take the picked
  // pixels row by row (a pixel two parts share gets the same value twice).
  if (code == 0xCC && !picked.empty()) {
    for (const RECT& part : local_DrawableParts(target, device))
      for (LONG py = part.top; py < part.bottom; ++py) {
        const COLORREF* row = picked.data() + static_cast<size_t>(py - device.top) * static_cast<size_t>(tw);
        for (LONG px = part.left; px < part.right; ++px) gdc_WritePixel(target, px, py, row[px - device.left] & 0x00FFFFFFu);
      }
    return TRUE;
  }
  for (LONG ty = 0; ty < th; ++ty)
    for (LONG tx = 0; tx < tw; ++tx) {
      const LONG px = device.left + tx, py = device.top + ty;
      if (!gdc_Drawable(dc, target, px, py)) continue;
      COLORREF p = 0;
      if (pattern && !local_BrushPixel(dc, brush, px, py, &p)) p = 0;
      const COLORREF s = picked.empty() ? 0 : picked[static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)];
      gdc_WritePixel(target, px, py, local_Rop3(code, p, s, gdc_ReadPixel(target, px, py)));
    }
  return TRUE;
}

// Fills the drawable pixels of box with a pattern brush on a 32-bit
// surface, row by row, each pixel the pattern's colour at its place as
// local_BrushPixel gives it (the visible parts may overlap: no pixel is
// read). False (nothing drawn) for other brushes and formats.
bool local_FillPatternRows(GdcContext* dc, const GdcSurface& surface, const RECT& box, const GdcBrush* brush) {
  if (brush == nullptr || local_PixelBytes(surface) != 4 || surface.mono) return false;
  if (brush->brush.lbStyle != BS_PATTERN && brush->brush.lbStyle != BS_DIBPATTERN) return false;
  const LONG pw = brush->patternWidth, ph = brush->patternHeight;
  if (pw <= 0 || ph <= 0) return true;
  const COLORREF mono[2] = {gdc_Resolve(dc, dc->state.textColour), gdc_Resolve(dc, dc->state.bkColour)};
  for (const RECT& part : local_DrawableParts(surface, box)) {
    for (LONG y = part.top; y < part.bottom; ++y) {
      const LONG py = (((y - dc->state.brushOrg.y) % ph) + ph) % ph;
      const COLORREF* row = brush->pattern.data() + static_cast<size_t>(py) * static_cast<size_t>(pw);
      BYTE* out = local_PixelAt(surface, part.left, y, 4);
      LONG px = (((part.left - dc->state.brushOrg.x) % pw) + pw) % pw;
      for (LONG x = part.left; x < part.right; ++x, out += 4) {
        COLORREF colour = row[px];
        if (brush->patternMono) colour = mono[colour != 0 ? 1 : 0];
        out[0] = GetBValue(colour);
        out[1] = GetGValue(colour);
        out[2] = GetRValue(colour);
        out[3] = 0;
        if (++px == pw) px = 0;
      }
    }
  }
  return true;
}

BOOL local_FillRect(GdcContext* dc, const RECT& rect, GdcBrush* brush) {
  const RECT device = gdc_RectToDevice(dc, rect);
  PlatDrawItem item = local_Item(PLAT_DRAW_FILL, device);
  item.colour = local_BrushColour(dc, brush);
  item.rop = PATCOPY;
  gdc_Record(dc, item);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  COLORREF solid = 0;
  if (brush != nullptr && brush->brush.lbStyle == BS_SOLID && local_BrushPixel(dc, brush, 0, 0, &solid) &&
      local_FillSpans(surface, device, solid))
    return TRUE;
  if (local_FillPatternRows(dc, surface, device, brush)) return TRUE;
  for (LONG y = device.top; y < device.bottom; ++y)
    for (LONG x = device.left; x < device.right; ++x) {
      COLORREF colour = 0;
      if (gdc_Drawable(dc, surface, x, y) && local_BrushPixel(dc, brush, x, y, &colour))
        gdc_WritePixel(surface, x, y, colour);
    }
  return TRUE;
}

BOOL local_Polyline(GdcContext* dc, const POINT* points, int count, bool closed) {
  if (points == nullptr || count < 2) return count >= 0 ? TRUE : FALSE;
  GdcPen* pen = gdc_PenOf(dc);
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  std::vector<POINT> device(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    device[static_cast<size_t>(i)] = gdc_ToDevice(dc, points[i].x, points[i].y);
    box = RECT{std::min(box.left, device[static_cast<size_t>(i)].x), std::min(box.top, device[static_cast<size_t>(i)].y),
               std::max(box.right, device[static_cast<size_t>(i)].x + 1), std::max(box.bottom, device[static_cast<size_t>(i)].y + 1)};
  }
  PlatDrawItem item = local_Item(PLAT_DRAW_LINE, box);
  item.colour = local_PenColour(dc, pen);
  gdc_Record(dc, item);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  for (int i = 0; i + 1 < count; ++i) {
    local_Line(dc, surface, device[static_cast<size_t>(i)], device[static_cast<size_t>(i) + 1], pen, false);
  }
  if (closed) local_Line(dc, surface, device.back(), device.front(), pen, false);
  return TRUE;
}

BOOL local_Polygon(GdcContext* dc, const POINT* points, int count) {
  if (points == nullptr || count < 2) return FALSE;
  std::vector<POINT> device(static_cast<size_t>(count));
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    POINT p = gdc_ToDevice(dc, points[i].x, points[i].y);
    device[static_cast<size_t>(i)] = p;
    box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
  }
  GdcBrush* brush = gdc_BrushOf(dc);
  PlatDrawItem item = local_Item(PLAT_DRAW_FILL, box);
  item.colour = local_BrushColour(dc, brush);
  gdc_Record(dc, item);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  // Even-odd rule at pixel centres.
  auto inside = [&](LONG x, LONG y) {
    const double cx = x + 0.5, cy = y + 0.5;
    bool in = false;
    for (size_t i = 0, j = device.size() - 1; i < device.size(); j = i++) {
      const double xi = device[i].x, yi = device[i].y, xj = device[j].x, yj = device[j].y;
      if ((yi > cy) != (yj > cy) && cx < (xj - xi) * (cy - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  local_FillShape(dc, surface, box, brush, inside);
  GdcPen* pen = gdc_PenOf(dc);
  for (size_t i = 0; i < device.size(); ++i) local_Line(dc, surface, device[i], device[(i + 1) % device.size()], pen, false);
  return TRUE;
}

BOOL local_Ellipse(GdcContext* dc, int left, int top, int right, int bottom) {
  const RECT device = gdc_RectToDevice(dc, RECT{left, top, right, bottom});
  GdcBrush* brush = gdc_BrushOf(dc);
  GdcPen* pen = gdc_PenOf(dc);
  PlatDrawItem item = local_Item(PLAT_DRAW_FILL, device);
  item.colour = local_BrushColour(dc, brush);
  gdc_Record(dc, item);
  const double cx = (device.left + device.right) / 2.0, cy = (device.top + device.bottom) / 2.0;
  const double rx = (device.right - device.left) / 2.0, ry = (device.bottom - device.top) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  auto inside = [&](LONG x, LONG y) {
    const double ux = (x + 0.5 - cx) / rx, uy = (y + 0.5 - cy) / ry;
    return ux * ux + uy * uy <= 1.0;
  };
  local_FillAndOutline(dc, device, brush, pen, inside);
  return TRUE;
}

COLORREF local_SetPixel(GdcContext* dc, int x, int y, COLORREF colour) {
  const POINT p = gdc_ToDevice(dc, x, y);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  if (!gdc_Drawable(dc, surface, p.x, p.y)) return CLR_INVALID;
  gdc_WritePixel(surface, p.x, p.y, gdc_Resolve(dc, colour));
  return gdc_ReadPixel(surface, p.x, p.y);
}

COLORREF local_GetPixel(GdcContext* dc, int x, int y) {
  const POINT p = gdc_ToDevice(dc, x, y);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  if (!gdc_Drawable(dc, surface, p.x, p.y)) return CLR_INVALID;
  return gdc_ReadPixel(surface, p.x, p.y);
}

// The share of source pixel i (of `from`) in target pixel t (of `to`) on
// one axis, in units of 1 / to: the overlap of [i, i + 1) * to with
// [t, t + 1) * from.
int64_t local_Overlap(int64_t i, int64_t t, int64_t from, int64_t to) {
  const int64_t low = std::max(i * to, t * from);
  const int64_t high = std::min((i + 1) * to, (t + 1) * from);
  return std::max<int64_t>(0, high - low);
}

// An icon drawn smaller than it is: each target pixel is the average of the
// source pixels it covers, weighted by how much of each it covers, so a
// one-pixel line stays a (lighter) line; it stays transparent when less
// than half of what it covers is opaque.
void local_DrawIconReduced(GdcContext* dc, const GdcSurface& surface, const RECT& device, const GdcIcon* icon,
                           LONG width, LONG height) {
  const int64_t sw = icon->width, sh = icon->height;
  for (LONG ty = 0; ty < height; ++ty) {
    const LONG y0 = static_cast<LONG>(ty * sh / height);
    const LONG y1 = static_cast<LONG>(std::min<int64_t>(sh, ((ty + 1) * sh + height - 1) / height));
    for (LONG tx = 0; tx < width; ++tx) {
      const LONG x0 = static_cast<LONG>(tx * sw / width);
      const LONG x1 = static_cast<LONG>(std::min<int64_t>(sw, ((tx + 1) * sw + width - 1) / width));
      int64_t total = 0, opaque = 0, r = 0, g = 0, b = 0;
      for (LONG iy = y0; iy < y1; ++iy) {
        const int64_t wy = local_Overlap(iy, ty, sh, height);
        for (LONG ix = x0; ix < x1; ++ix) {
          const int64_t w = wy * local_Overlap(ix, tx, sw, width);
          if (w == 0) continue;
          total += w;
          const size_t at = static_cast<size_t>(iy) * static_cast<size_t>(icon->width) + static_cast<size_t>(ix);
          if (icon->transparent[at] != 0) continue;
          opaque += w;
          r += w * GetRValue(icon->pixels[at]);
          g += w * GetGValue(icon->pixels[at]);
          b += w * GetBValue(icon->pixels[at]);
        }
      }
      if (opaque == 0 || 2 * opaque < total) continue;
      const COLORREF colour = RGB(static_cast<BYTE>((r + opaque / 2) / opaque), static_cast<BYTE>((g + opaque / 2) / opaque),
                                  static_cast<BYTE>((b + opaque / 2) / opaque));
      const LONG px = gdc_Mirrored(dc) ? device.right - 1 - tx : device.left + tx;
      const LONG py = device.top + ty;
      if (gdc_Drawable(dc, surface, px, py)) gdc_WritePixel(surface, px, py, colour);
    }
  }
}

BOOL local_DrawIcon(GdcContext* dc, int x, int y, GdcIcon* icon, int width, int height) {
  if (width <= 0) width = icon->width;
  if (height <= 0) height = icon->height;
  const RECT device = gdc_RectToDevice(dc, RECT{x, y, x + width, y + height});
  PlatDrawItem item = local_Item(PLAT_DRAW_ICON, device);
  item.resourceId = icon->resourceId;
  item.module = icon->instance;
  gdc_Record(dc, item);
  const GdcSurface surface = gdc_SurfaceOf(dc);
  if (icon->pixels.empty()) return TRUE;
  if (width < icon->width || height < icon->height) {
    local_DrawIconReduced(dc, surface, device, icon, width, height);
    return TRUE;
  }
  for (LONG ty = 0; ty < height; ++ty)
    for (LONG tx = 0; tx < width; ++tx) {
      const LONG ix = static_cast<LONG>(static_cast<int64_t>(tx) * icon->width / width);
      const LONG iy = static_cast<LONG>(static_cast<int64_t>(ty) * icon->height / height);
      const size_t at = static_cast<size_t>(iy) * static_cast<size_t>(icon->width) + static_cast<size_t>(ix);
      if (icon->transparent[at] != 0) continue;
      const LONG px = gdc_Mirrored(dc) ? device.right - 1 - tx : device.left + tx;
      const LONG py = device.top + ty;
      if (gdc_Drawable(dc, surface, px, py)) gdc_WritePixel(surface, px, py, icon->pixels[at]);
    }
  return TRUE;
}

}  // namespace

BOOL gdc_RasterText(GdcContext* dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                    const INT* dx);

void gdc_RasterLine(GdcContext* dc, POINT from, POINT to) {
  const GdcSurface surface = gdc_SurfaceOf(dc);
  local_Line(dc, surface, gdc_ToDevice(dc, from.x, from.y), gdc_ToDevice(dc, to.x, to.y), gdc_PenOf(dc), false);
}

namespace {

BOOL local_Rectangle(GdcContext* dc, const RECT& rect, int cornerWidth, int cornerHeight) {
  const bool rounded = cornerWidth > 0 || cornerHeight > 0;
  const RECT device = gdc_RectToDevice(dc, rect);
  GdcBrush* brush = gdc_BrushOf(dc);
  GdcPen* pen = gdc_PenOf(dc);
  PlatDrawItem item = local_Item(PLAT_DRAW_FILL, device);
  item.colour = local_BrushColour(dc, brush);
  gdc_Record(dc, item);
  const double rx = std::max(1, cornerWidth) / 2.0, ry = std::max(1, cornerHeight) / 2.0;
  auto inside = [&](LONG x, LONG y) {
    if (x < device.left || x >= device.right || y < device.top || y >= device.bottom) return false;
    if (!rounded) return true;
    const double px = x + 0.5, py = y + 0.5;
    const double cx = px < device.left + rx ? device.left + rx : px > device.right - rx ? device.right - rx : px;
    const double cy = py < device.top + ry ? device.top + ry : py > device.bottom - ry ? device.bottom - ry : py;
    const double ux = (px - cx) / rx, uy = (py - cy) / ry;
    return ux * ux + uy * uy <= 1.0;
  };
  local_FillAndOutline(dc, device, brush, pen, inside);
  return TRUE;
}

}  // namespace

const GdcDrawTable* gdc_RasterTable() {
  static constexpr GdcDrawTable kRaster = {
      local_PatBlt, local_StretchBlt, local_FillRect, local_Polyline,  local_Polygon,
      local_Ellipse, gdc_RasterText,  local_SetPixel, local_GetPixel, local_DrawIcon, local_Rectangle,
  };
  return &kRaster;
}

// gdc_Rop3: the truth-table evaluation, for other files that combine pixels.
DWORD gdc_Rop3(BYTE rop, DWORD p, DWORD s, DWORD d) { return local_Rop3(rop, p, s, d); }

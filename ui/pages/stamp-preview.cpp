// The stamp preview: the page picture by orientation, and on it the stamp
// text in its font, colour and angle, framed and placed (or tiled) by the
// same placement the printing uses, drawn in a memory bitmap that is
// copied once per paint.
#include "stamp-preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/fmap.h"
#include "common/layout.h"
#include "common/values.h"
#include "docev.h"
#include "pv-pictures.h"
#include "ui-utils.h"

namespace {

// Settings the preview reads. Each is read with one expected value type, and one that cannot be
// read, or comes back with another type, ends the paint before anything is copied to the screen.
constexpr DDMID kOrientation = 7;
constexpr DDMID kResolution = 20;
constexpr DDMID kName = 297;
constexpr DDMID kText = 299;
constexpr DDMID kColour = 301;
constexpr DDMID kFrame = 302;
constexpr DDMID kPosition = 303;
constexpr DDMID kFace = 305;
constexpr DDMID kSize = 306;
constexpr DDMID kWeight = 307;
constexpr DDMID kItalic = 308;
constexpr DDMID kAngle = 311;
constexpr DDMID kWidth = 319;
constexpr DDMID kLight = 1287;
constexpr DDMID kRepeat = 1288;

// The palette runs 0 to 6 for the presets, 7 for the stamp colour and 8 to 15 for the light forms,
// so the light form of entry i is i + 8. kPresetColours, kStampEntry and kLightOffset have to
// change together.
constexpr int kPresetColours = 7;
constexpr int kStampEntry = 7;
constexpr int kLightOffset = 8;
constexpr LONG kMinimumHeight = 4;
constexpr double kPenShare = 0.06;
// Any background value other than 0 and the pattern paints the button face.
constexpr COLORREF kButtonFace = 0xFFFFFFFF;

// One setting read with the value type the preview expects of it.
bool local_Read(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, WORD expected, DdmValue* out) {
  WORD type = 0;
  DWORD size = 0;
  // The holder receives either a number or a text pointer, hence the 8 bytes and the alignment.
  // DdmValue must not be larger than this, because the copy below takes its full size from here.
  alignas(8) BYTE holder[8] = {};
  if (!devmode || fmap_GetValue(id, devmode, printerData, &type, &size, holder) != 0 || type != expected)
    return false;
  std::memcpy(out, holder, sizeof *out);
  return true;
}

// The value goes through the same type that was demanded of the setting. On failure *out keeps
// what the caller put there.
bool local_Number(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, WORD expected, LONG* out) {
  DdmValue value{};
  if (!local_Read(devmode, printerData, id, expected, &value)) return false;
  *out = val_GetInt(expected, &value);
  return true;
}

// Copies the text into a string of the preview's own, so the pointer in the value is not needed
// afterwards. A null pointer counts as an empty text, not as a failure.
bool local_Text(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, std::u16string* out) {
  DdmValue value{};
  if (!local_Read(devmode, printerData, id, CMN_TYPE_WSTR, &value)) return false;
  *out = value.text ? value.text : u"";
  return true;
}

// Moves a channel halfway to white: 0 becomes 128, 100 becomes 178 and 255 stays 255, so the sum
// cannot overflow a byte.
BYTE local_Light(BYTE channel) { return static_cast<BYTE>(128 + channel / 2); }

// Has the layout of LOGPALETTE, whose own array has just one entry, with room for all the entries.
// The order and types of the fields must stay, as local_MakePalette casts it for CreatePalette.
struct LocalPalette {
  WORD version;
  WORD count;
  PALETTEENTRY entries[STPV_PALETTE_ENTRIES];
};

// Null when a preset colour is not found or GDI makes no palette. The caller keeps the filled
// entries too, because the text colour is later taken from them; the returned handle is the
// caller's to delete.
HPALETTE local_MakePalette(COLORREF stampColour, bool monochrome, LocalPalette& palette) {
  palette = LocalPalette{};
  palette.version = 0x300;
  palette.count = STPV_PALETTE_ENTRIES;
  if (!stpv_BuildPalette(stampColour, monochrome, palette.entries)) return nullptr;
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

// What one paint makes, given back on every path (the memory context
// stays the caller's).
struct LocalPaint {
  // The old... handles stay null until something has been selected, so the destructor undoes just
  // the steps a paint reached, whichever return ended it.
  HWND control;
  HDC dc = nullptr;
  HDC memory = nullptr;
  HPALETTE palette = nullptr;
  HPALETTE oldPaintPalette = nullptr;
  HPALETTE oldMemoryPalette = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HBITMAP page = nullptr;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
  // Selections are undone before the deletions, because GDI does not properly delete an object
  // still selected into a device context. The memory context must therefore outlive this object.
  ~LocalPaint() {
    if (memory) {
      if (oldBrush) SelectObject(memory, oldBrush);
      if (oldPen) SelectObject(memory, oldPen);
      if (oldFont) SelectObject(memory, oldFont);
      if (oldBitmap) SelectObject(memory, oldBitmap);
      if (oldMemoryPalette) SelectPalette(memory, oldMemoryPalette, FALSE);
    }
    if (oldPaintPalette) SelectPalette(dc, oldPaintPalette, FALSE);
    if (pen) DeleteObject(pen);
    if (font) DeleteObject(font);
    if (page) DeleteObject(page);
    if (bitmap) DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
  }
};

// The stamp's settings as the preview reads them.
struct LocalStamp {
  std::u16string text;
  LOGFONTW font{};
  LONG penWidth = 1;
  bool italic = false;
  WORD frame = OVL_FRAME_NONE;
  WORD anchor = LAY_ANCHOR_TILES;
  LONG angle = 0;
};

// The font and pen of the stamp at the preview's scale; false when a
// setting cannot be read. *scaled false: a resolution of 0 or less, for
// which there is no scale.
bool local_ReadStamp(HWND control, DriverDevmode* devmode, PrinterDataBuffer* printerData, LocalStamp* stamp,
                     bool* scaled) {
  // All numbers are read before the resolution is judged, so an unreadable setting fails the paint
  // even when there would be no scale.
  LONG resolution = 0, size = 0, width = 0, weight = 0, italic = 0, position = 0, frame = 0, repeat = 0;
  if (!local_Number(devmode, printerData, kResolution, CMN_TYPE_SHORT, &resolution) ||
      !local_Number(devmode, printerData, kSize, CMN_TYPE_LONG, &size) ||
      !local_Number(devmode, printerData, kWidth, CMN_TYPE_LONG, &width) ||
      !local_Number(devmode, printerData, kAngle, CMN_TYPE_LONG, &stamp->angle) ||
      !local_Number(devmode, printerData, kWeight, CMN_TYPE_LONG, &weight) ||
      !local_Number(devmode, printerData, kItalic, CMN_TYPE_BYTE, &italic) ||
      !local_Number(devmode, printerData, kPosition, CMN_TYPE_WORD, &position) ||
      !local_Number(devmode, printerData, kFrame, CMN_TYPE_WORD, &frame) ||
      !local_Number(devmode, printerData, kRepeat, CMN_TYPE_FLAGS, &repeat))
    return false;
  *scaled = resolution > 0;
  if (!*scaled) return true;
  HWND page = GetParent(control);
  LONG kind = 0;
  BYTE charSet = 0, pitch = 0;
  LOGFONTW& font = stamp->font;
  // A resolved font supplies the face and its other attributes; size, width, angle, weight and
  // slant are overwritten below in both cases.
  if (const LOGFONTW* resolved = ui_ResolveFontSetting(page, ui_GetUiState(page), kFace, &kind, &charSet, &pitch)) {
    font = *resolved;
  } else {
    // A face the font table does not know is asked for by its name.
    std::u16string face;
    if (!local_Text(devmode, printerData, kFace, &face)) return false;
    font = LOGFONTW{};
    // Cut to 31 characters, so that the zero left by the cleared LOGFONTW still ends the name.
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), font.lfFaceName);
  }
  // Preview pixels per device dot. The resolution cancels out again apart from rounding: a size of
  // 72 at 600 dpi is 600 dots, which the scale turns into the pixels of 25.4 mm of page.
  const double scale = STPV_PIXELS / (resolution * STPV_MILLIMETRES / 25.4);
  const double height = MulDiv(size, resolution, 72) * scale;
  // A negative lfHeight asks for the character height without internal leading. The minimum keeps
  // a tiny stamp from reaching 0, which would make GDI choose a default height.
  font.lfHeight = -std::max(kMinimumHeight, static_cast<LONG>(height));
  font.lfWidth = static_cast<LONG>(MulDiv(width, resolution, 72) * scale);
  // Both angles are in tenths of a degree and have to be equal in the default graphics mode.
  font.lfEscapement = stamp->angle;
  font.lfOrientation = stamp->angle;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic);
  stamp->italic = italic != 0;
  // Taken from the height before the minimum is applied: 60 pixels give 3.6, cut to 3, and 10
  // pixels give 0.6, raised to 1.
  stamp->penWidth = std::max(LONG{1}, static_cast<LONG>(height * kPenShare));
  stamp->frame = static_cast<WORD>(frame);
  // Repeating wins over the stored position, which is then ignored.
  stamp->anchor = repeat ? LAY_ANCHOR_TILES : static_cast<WORD>(position);
  return true;
}

// Steps 5 to 11: the stamp onto the page area of the memory context.
// True when the picture may be copied (also when no copy of the stamp was
// placed), false when the paint ends without copying.
bool local_DrawStamp(LocalPaint& paint, const StampPreviewPage& area, LocalStamp& stamp, COLORREF textColour) {
  HDC memory = paint.memory;
  SetTextAlign(memory, TA_LEFT | TA_TOP);
  SetTextColor(memory, textColour);
  SetBkMode(memory, TRANSPARENT);
  paint.font = CreateFontIndirectW(&stamp.font);
  if (!paint.font) return false;
  paint.oldFont = SelectObject(memory, paint.font);
  RECT measured{0, 0, 0, 0};
  DrawTextW(memory, stamp.text.c_str(), -1, &measured, DT_CALCRECT | DT_NOCLIP);
  LaySize text{static_cast<float>(measured.right - measured.left), static_cast<float>(measured.bottom - measured.top)};
  // Slanted glyphs lean out past the measured width, so the box is widened in proportion to the
  // text height.
  if (stamp.italic) text.width += text.height * static_cast<float>(OVL_ITALIC_SLANT);
  // A text without extent has nothing to place.
  if (!(text.width > 0) || !(text.height > 0)) return true;
  // Copies that are tiled or turned can reach over the page edge; the clip keeps them off the
  // picture around the page.
  IntersectClipRect(memory, area.pageX, area.pageY, area.pageX + area.pageWidth, area.pageY + area.pageHeight);

  const float pen = static_cast<float>(stamp.penWidth);
  LaySize box{};
  LayPoint offset{};
  // From here on the box, not the bare text, is what gets placed. The offset is the text's start
  // within that box and is mapped anew for each copy.
  if (!ovl_FrameBox(stamp.frame, &text, pen, &box, &offset)) return false;
  if (stamp.frame != OVL_FRAME_NONE) {
    paint.pen = CreatePen(PS_SOLID, stamp.penWidth, textColour);
    if (!paint.pen) return false;
    paint.oldPen = SelectObject(memory, paint.pen);
    // The frame is drawn after the text, so a filling brush would cover the text.
    paint.oldBrush = SelectObject(memory, GetStockObject(HOLLOW_BRUSH));
  }
  const LaySize pageSize{static_cast<float>(area.pageWidth), static_cast<float>(area.pageHeight)};
  LayPlacement placement{};
  // The placement takes whole degrees, the font tenths: 450 becomes 45. No copies is a valid
  // result that leaves the page picture bare; only -1 is a failure.
  const int copies = lay_BuildPlacement(&pageSize, &box, static_cast<SHORT>(stamp.angle / 10), stamp.frame,
                                        stamp.anchor, &placement);
  if (copies == -1) return false;
  const LayPoint frameOrigin{0, 0};
  for (int i = 0; i < copies; ++i) {
    LayPoint at{};
    if (lay_MapPoint(&placement, &offset, i, &at) != 0) return false;
    // Placement coordinates count from the page's corner, so the page origin is added here and to
    // the frame corners below.
    TextOutW(memory, area.pageX + std::lround(at.x), area.pageY + std::lround(at.y), stamp.text.c_str(),
             static_cast<int>(stamp.text.size()));
    if (stamp.frame == OVL_FRAME_NONE) continue;
    POINT corners[4] = {};
    if (!ovl_GetFrameCorners(&placement, stamp.frame, &frameOrigin, &box, pen, i, corners)) return false;
    for (POINT& p : corners) p = POINT{p.x + area.pageX, p.y + area.pageY};
    // A box uses all four corners, so it can be drawn turned. Any other frame is an ellipse whose
    // bounding rectangle is given by the first two corners.
    const BOOL drawn = stamp.frame == OVL_FRAME_BOX
                           ? Polygon(memory, corners, 4)
                           : Ellipse(memory, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    if (!drawn) return false;
  }
  return true;
}

// Null without a UiState or before a procedure was saved; stpv_WndProc then falls back to
// DefWindowProcW.
WNDPROC local_SavedProc(HWND control) {
  UiState* state = ui_GetUiState(GetParent(control));
  return state ? reinterpret_cast<WNDPROC>(state->savedStampPreviewProc) : nullptr;
}

}  // namespace

// stpv_BuildPalette: the preset colours, the stamp colour, then the light
// forms of the eight; all gray in monochrome preview mode.
BOOL stpv_BuildPalette(COLORREF stampColour, BOOL monochrome, PALETTEENTRY entries[STPV_PALETTE_ENTRIES]) {
  if (!entries) return FALSE;
  // One pass fills entry i and its light form i + 8. A preset that cannot be mapped ends the work
  // with the entries partly written.
  for (int i = 0; i < kLightOffset; ++i) {
    COLORREF colour = stampColour;
    if (i < kPresetColours && !val_MapKey(0, &colour, i)) return FALSE;
    PALETTEENTRY& e = entries[i];
    e.peRed = GetRValue(colour);
    e.peGreen = GetGValue(colour);
    e.peBlue = GetBValue(colour);
    PALETTEENTRY& light = entries[i + kLightOffset];
    light.peRed = local_Light(e.peRed);
    light.peGreen = local_Light(e.peGreen);
    light.peBlue = local_Light(e.peBlue);
  }
  for (int i = 0; i < STPV_PALETTE_ENTRIES; ++i) {
    PALETTEENTRY& e = entries[i];
    if (monochrome) {
      // The weights 85, 86 and 85 add up to 256, so the shift by 8 keeps white at 255; pure red
      // becomes 84. Running after the light forms are made, this grays them as well.
      const BYTE gray = static_cast<BYTE>(((e.peRed + e.peBlue) * 85 + e.peGreen * 86) >> 8);
      e.peRed = e.peGreen = e.peBlue = gray;
    }
    // Asks Windows to give the colour a free system palette entry of its own instead of matching
    // it to an existing one.
    e.peFlags = PC_NOCOLLAPSE;
  }
  return TRUE;
}

// The memory context is deleted only after stpv_PaintThrough has returned, when its LocalPaint has
// already taken the bitmap, font and palette out of it.
BOOL stpv_Paint(HWND control, HDC dc) {
  HDC memory = dc ? CreateCompatibleDC(dc) : nullptr;
  if (!memory) return FALSE;
  const BOOL copied = stpv_PaintThrough(control, dc, memory);
  DeleteDC(memory);
  return copied;
}

// Builds the picture in memory in the order palette, bitmap, page picture, stamp, and copies it to
// dc as the last step. Each earlier return of FALSE leaves the pixels of dc as they were.
BOOL stpv_PaintThrough(HWND control, HDC dc, HDC memory) {
  HWND page = GetParent(control);
  const LONG id = GetDlgCtrlID(control);
  HMODULE module = ui_GetResourceModule();
  RECT client{};
  GetClientRect(control, &client);
  if (!dc || !memory) return FALSE;
  LocalPaint paint{control, dc, memory};

  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  ui_GetPageSettings(page, &devmode, &printerData);
  UiState* state = ui_GetUiState(page);
  const WORD colourMode = ui_GetPreviewColorMode(devmode, state ? state->session : nullptr);
  LONG light = 0;
  DdmValue colour{};
  if (colourMode == 0xFFFF || !local_Number(devmode, printerData, kLight, CMN_TYPE_FLAGS, &light) ||
      !local_Read(devmode, printerData, kColour, CMN_TYPE_DWORD, &colour))
    return FALSE;
  LocalPalette entries{};
  paint.palette = local_MakePalette(colour.u32, colourMode == 1, entries);
  if (!paint.palette) return FALSE;
  // The palette goes into both contexts, so that drawing in memory and the final copy work with
  // the same colours.
  paint.oldPaintPalette = SelectPalette(dc, paint.palette, FALSE);
  paint.oldMemoryPalette = SelectPalette(paint.memory, paint.palette, FALSE);
  RealizePalette(paint.memory);
  // Made from dc, not from the memory context: a new memory context holds a monochrome bitmap, and
  // a compatible one would be monochrome too.
  paint.bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  paint.oldBitmap = paint.bitmap ? SelectObject(paint.memory, paint.bitmap) : nullptr;
  if (!paint.oldBitmap) return FALSE;

  LONG orientation = 0;
  if (!local_Number(devmode, printerData, kOrientation, CMN_TYPE_SHORT, &orientation)) return FALSE;
  const StampPreviewPage& area = orientation == 1 ? STPV_PORTRAIT : STPV_LANDSCAPE;
  HPALETTE pictures = paint.palette;
  const LONG loaded = pv_LoadResourceBitmap(module, control, area.bitmap, &pictures, &paint.page);
  // The loader may put another palette in place of the one passed in. That one is deleted here,
  // before the result is checked, so a failed load does not leak it; paint.palette is left to
  // LocalPaint.
  if (pictures != paint.palette) DeleteObject(pictures);
  if (loaded != PV_OK) return FALSE;
  PreviewLayer layers[2] = {{paint.page, area.x, area.y}, {nullptr, 0, 0}};
  if (pv_DrawBuffered(module, control, paint.memory, &client, layers, nullptr, TRUE, TRUE,
                      id == STPV_PAGE_PREVIEW ? 0 : kButtonFace) != PV_OK)
    return FALSE;

  LocalStamp stamp;
  std::u16string name;
  if (!local_Text(devmode, printerData, kName, &name) || !local_Text(devmode, printerData, kText, &stamp.text))
    return FALSE;
  // Without a name or a text there is no stamp, and the page picture is copied alone.
  if (!name.empty() && !stamp.text.empty()) {
    bool scaled = false;
    if (!local_ReadStamp(control, devmode, printerData, &stamp, &scaled)) return FALSE;
    // Entry 7, or 15 for the light form. Taking the colour from the palette instead of the setting
    // gives the gray form in monochrome mode.
    const PALETTEENTRY& e = entries.entries[light ? kStampEntry + kLightOffset : kStampEntry];
    const COLORREF textColour = PALETTERGB(e.peRed, e.peGreen, e.peBlue);
    if (scaled && !local_DrawStamp(paint, area, stamp, textColour)) return FALSE;
  }
  // The copy runs before LocalPaint is destroyed, so the bitmap is still selected at this point.
  return BitBlt(dc, 0, 0, client.right, client.bottom, paint.memory, 0, 0, SRCCOPY);
}

LONG stpv_ControlHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra) {
  (void)wParam;
  (void)extra;
  HWND page = ctx_GetWindow(context);
  const LONG id = ctl_GetControlId(record);
  if (!page) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      HWND control = GetDlgItem(page, id);
      UiState* state = ui_GetUiState(page);
      auto own = reinterpret_cast<LONG_PTR>(stpv_WndProc);
      // Replacing the procedure twice would save stpv_WndProc as its own predecessor, and every
      // message passed on would recurse without end.
      if (!control || !state || GetWindowLongPtrW(control, GWLP_WNDPROC) == own) break;
      const LONG_PTR before = SetWindowLongPtrW(control, GWLP_WNDPROC, own);
      // Only the first procedure found is kept, and stpv_WndProc passes messages on to it for each
      // preview control under this UiState.
      if (!state->savedStampPreviewProc) state->savedStampPreviewProc = reinterpret_cast<void*>(before);
      state->stampPreviewProc = reinterpret_cast<void*>(own);
      break;
    }
    case WM_NOTIFY:
      // Settings may have been changed on another page of the sheet while this one was hidden.
      if (lParam && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_SETACTIVE) pv_InvalidatePicture(page, id);
      break;
    case WM_UI_REFRESH:
      pv_InvalidatePicture(page, id);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CALLBACK stpv_WndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const LONG id = GetDlgCtrlID(control);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(control, &ps);
      if (dc) stpv_Paint(control, dc);
      // Runs even when the painting failed, since BeginPaint has to be paired with EndPaint.
      EndPaint(control, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (id == STPV_PAGE_PREVIEW) {
        // The old capture is dropped first, so a changed background is taken afresh. Returning 1
        // tells Windows the background is dealt with; if the capture fails, the saved procedure
        // erases as usual.
        pv_RemoveCachedBitmap(ui_GetUiState(GetParent(control)), id);
        if (pv_CaptureBackground(control, 0, 0) == PV_OK) return 1;
      }
      break;
    default:
      break;
  }
  WNDPROC saved = local_SavedProc(control);
  return saved ? CallWindowProcW(saved, control, message, wParam, lParam) : DefWindowProcW(control, message, wParam, lParam);
}

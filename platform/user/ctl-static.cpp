// The "Static" control: text, icons (SS_ICON), bitmaps (SS_BITMAP),
// frames and rectangles, owner-drawn statics. An icon or bitmap named by
// the text ("#id") is loaded from the instance and the control takes its
// size, as the real control does; with SS_REALSIZECONTROL the control keeps
// its own size and the picture is scaled to it (a bitmap with SS_CENTERIMAGE
// too keeps its proportions, centred), a reduction averaging the pixels so
// thin lines stay; SS_NOTIFY reports clicks.
#include "ctl-private.h"
#include "platform/gdi-draw.h"
#include "platform/resources.h"

namespace {

// Paints a child window from a few handles and its style bits, and swaps those handles as messages
// arrive. Messages enter at local_Proc, which finds the window's Static record and changes it,
// answers from it or hands it to local_Paint. Pictures come from two places: local_LoadImage takes
// them from resources at creation and on a text change, while STM_SETICON and STM_SETIMAGE bring
// handles from the program. ownBitmap tells the two apart for bitmaps and must change together
// with bitmap, since the destructor deletes by it; copying is barred so that two records cannot
// delete one handle.
struct Static {
  HFONT font = nullptr;
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  bool ownBitmap = false;  // loaded from the text: deleted with the control
  Static() = default;
  Static(const Static&) = delete;
  Static& operator=(const Static&) = delete;
  ~Static() {
    if (ownBitmap && bitmap != nullptr) DeleteObject(bitmap);
  }
};

DWORD local_Type(HWND window) { return usr_Style(window) & SS_TYPEMASK; }

// Sizes an image control to its picture (unless it centres the picture or
// scales it to the control).
void local_FitTo(HWND window, LONG width, LONG height) {
  if ((usr_Style(window) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE | SS_REALSIZECONTROL)) != 0 || width <= 0 ||
      height <= 0)
    return;
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A resource named by a control's text: "#id" or a number alone.
LPCWSTR local_NameOf(const std::u16string& text) {
  // "#101" builds 1, 10, 101 and gives resource 101; a lone "#", a missing "#" or a non-digit
  // gives null.
  if (text.size() < 2 || text[0] != u'#') return nullptr;
  uint32_t value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return nullptr;
    value = value * 10 + (text[i] - u'0');
    // Checked after each digit, so "#70000" is refused and value stays far too small to overflow.
    // "#0" passes, but MAKEINTRESOURCEW(0) is itself null and callers see no name.
    if (value > 0xFFFF) return nullptr;
  }
  return MAKEINTRESOURCEW(value);
}

void local_LoadImage(HWND window, Static* state, const std::u16string& text) {
  LPCWSTR name = local_NameOf(text);
  // Text that names no resource leaves the present picture and its ownership as they were.
  if (name == nullptr) return;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  if (local_Type(window) == SS_ICON) {
    state->icon = LoadIconW(instance, name);
    // The control takes the system's icon size, not the size stored in the icon.
    if (state->icon != nullptr) local_FitTo(window, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  } else if (local_Type(window) == SS_BITMAP) {
    state->bitmap = LoadBitmapW(instance, name);
    // Ownership is claimed only for a bitmap that really loaded.
    state->ownBitmap = state->bitmap != nullptr;
    BITMAP shape{};
    if (state->bitmap != nullptr && GetObjectW(state->bitmap, sizeof(shape), &shape) != 0)
      local_FitTo(window, shape.bmWidth, shape.bmHeight);
  }
}

// A bitmap at its own size (centred with SS_CENTERIMAGE), or scaled to the
// control with SS_REALSIZECONTROL.
void local_DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& client, DWORD style) {
  BITMAP shape{};
  if (GetObjectW(bitmap, sizeof(shape), &shape) == 0 || shape.bmWidth <= 0 || shape.bmHeight <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  if (memory == nullptr) return;
  // The previous object is kept because it must go back before the memory DC is deleted; a bitmap
  // still selected into a DC cannot be deleted.
  HGDIOBJ old = SelectObject(memory, bitmap);
  LONG x = 0, y = 0, width = shape.bmWidth, height = shape.bmHeight;
  if ((style & SS_REALSIZECONTROL) != 0) {
    width = client.right;
    height = client.bottom;
    // Comparing cross products in 64 bits avoids both rounding and overflow. A 400x100 bitmap in a
    // 200x100 client compares 20000 with 40000, so the width rules: height is 200 * 100 / 400 = 50
    // and y is 25. A 50x50 bitmap there compares 10000 with 5000, so the height rules: width is
    // 100 and x is 50.
    if ((style & SS_CENTERIMAGE) != 0) {
      // The larger picture that keeps the bitmap's proportions.
      if (static_cast<int64_t>(client.right) * shape.bmHeight <= static_cast<int64_t>(client.bottom) * shape.bmWidth)
        height = static_cast<LONG>(static_cast<int64_t>(client.right) * shape.bmHeight / shape.bmWidth);
      else
        width = static_cast<LONG>(static_cast<int64_t>(client.bottom) * shape.bmWidth / shape.bmHeight);
      x = (client.right - width) / 2;
      y = (client.bottom - height) / 2;
    }
    // HALFTONE does the averaging; the old mode is restored because the DC belongs to the caller.
    const int mode = SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, x, y, width, height, memory, 0, 0, shape.bmWidth, shape.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, mode);
  } else {
    if ((style & SS_CENTERIMAGE) != 0) {
      // A bitmap larger than the client gets a negative offset and loses the same amount on both
      // sides: 120 pixels in 100 start at -10.
      x = (client.right - shape.bmWidth) / 2;
      y = (client.bottom - shape.bmHeight) / 2;
    }
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

void local_Paint(HWND window, Static* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const DWORD style = usr_Style(window);
  const DWORD type = local_Type(window);
  const bool disabled = (style & WS_DISABLED) != 0;
  // The parent draws the whole item into this DC. This path leaves before the background brush is
  // asked for, so it has to call EndPaint itself.
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = disabled ? ODS_DISABLED : 0;
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = client;
    usr_SendToParent(window, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    EndPaint(window, &paint);
    return;
  }
  HBRUSH background = ctl_ParentBrush(window, dc, WM_CTLCOLORSTATIC);
  switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      const int colour = type == SS_BLACKRECT ? COLOR_WINDOWFRAME : type == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW;
      FillRect(dc, &client, GetSysColorBrush(colour));
      break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      const int colour = type == SS_BLACKFRAME ? COLOR_WINDOWFRAME : type == SS_GRAYFRAME ? COLOR_BTNSHADOW : COLOR_WINDOW;
      FrameRect(dc, &client, GetSysColorBrush(colour));
      break;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
      // The line types draw a single edge of the client area, top or left, whatever the control's
      // other dimension.
      DrawEdge(dc, &client, EDGE_ETCHED,
               type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT);
      break;
    case SS_ICON: {
      FillRect(dc, &client, background);
      // Without DI_DEFAULTSIZE, zero for width and height makes DrawIconEx use the icon's own
      // size. The icon starts at the top left corner in either case.
      const bool scaled = (style & SS_REALSIZECONTROL) != 0;
      if (state->icon != nullptr)
        DrawIconEx(dc, 0, 0, state->icon, scaled ? client.right : 0, scaled ? client.bottom : 0, 0, nullptr, DI_NORMAL);
      break;
    }
    case SS_BITMAP:
      FillRect(dc, &client, background);
      if (state->bitmap != nullptr) local_DrawBitmap(dc, state->bitmap, client, style);
      break;
    default: {
      FillRect(dc, &client, background);
      // SS_LEFT and types not named above end up here as text; SS_LEFT falls to the last branch
      // and wraps.
      UINT format = DT_NOCLIP;
      if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
      else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
      else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format |= DT_SINGLELINE;
      else format |= DT_WORDBREAK;
      if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
      // DT_VCENTER works only together with DT_SINGLELINE, so centred text stays on one line even
      // where DT_WORDBREAK was set above.
      if ((style & SS_CENTERIMAGE) != 0) format |= DT_VCENTER | DT_SINGLELINE;
      if ((style & SS_ENDELLIPSIS) != 0) format |= DT_END_ELLIPSIS;
      ctl_DrawText(window, dc, state->font, usr_Text(window), client, format, disabled);
      break;
    }
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = usr_ControlState<Static>(window, message);
  // Without a state record there is nothing to act on, so the message gets the default handling.
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      local_LoadImage(window, state, usr_Text(window));
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is the sender's redraw flag; dialog creation passes FALSE, as the
      // window is not shown yet.
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      HICON previous = state->icon;
      // Icons are not destroyed here or in the destructor; the old handle goes back to the sender.
      state->icon = reinterpret_cast<HICON>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE: {
      // Cursors share the icon's slot, so setting one replaces the other.
      if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) {
        HICON previous = state->icon;
        state->icon = reinterpret_cast<HICON>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
      }
      if (wParam != IMAGE_BITMAP) return 0;
      // A bitmap loaded from the text is deleted on the next line, so null is returned for it
      // rather than a dead handle. One the program set earlier is returned and remains the
      // program's to delete.
      HBITMAP previous = state->ownBitmap ? nullptr : state->bitmap;
      if (state->ownBitmap && state->bitmap != nullptr) DeleteObject(state->bitmap);
      state->bitmap = reinterpret_cast<HBITMAP>(lParam);
      state->ownBitmap = false;
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(state->bitmap) : reinterpret_cast<LRESULT>(state->icon);
    case WM_SETTEXT: {
      // The default handling has to store the text first, because local_LoadImage reads it back
      // through usr_Text.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      const DWORD type = local_Type(window);
      if (type == SS_ICON || type == SS_BITMAP) local_LoadImage(window, state, usr_Text(window));
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if ((usr_Style(window) & SS_NOTIFY) != 0) usr_NotifyParent(window, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if ((usr_Style(window) & SS_NOTIFY) != 0) usr_NotifyParent(window, wParam != 0 ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done: text, icon and bitmap painting fill the client area themselves,
      // and erasing first would flicker.
      return 1;
    case WM_PAINT:
      local_Paint(window, state);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Registers the class during static initialisation. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and
// so STN_DBLCLK, to arise.
[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{u"Static", local_Proc, CS_DBLCLKS, 0});

}  // namespace

// The pieces the built-in controls share.
#include <algorithm>
#include <cstring>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

// A null font stands for a control that was given none. The drawing and measuring helpers below
// pass their font through here, so text is measured with the same font it is drawn with. A stock
// object needs no DeleteObject.
HFONT ctl_FontOr(HFONT font) { return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The parent is asked first, through the WM_CTLCOLOR message passed in, and its handler may also
// set the text colour in dc. Without a parent, or when it answers null, DefWindowProcW supplies
// the brush.
HBRUSH ctl_ParentBrush(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent != nullptr) brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                       reinterpret_cast<LPARAM>(control)));
  if (brush == nullptr) brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc),
                                                                        reinterpret_cast<LPARAM>(control)));
  return brush;
}

// Selects the font and background mode, draws, then puts both back, so the caller's dc leaves as
// it came. The length is passed explicitly because a view need not end in a zero.
void ctl_DrawText(HWND control, HDC dc, HFONT font, std::u16string_view text, RECT rect, UINT format, bool disabled) {
  (void)control;
  HGDIOBJ old = SelectObject(dc, ctl_FontOr(font));
  // Transparent mode keeps the background the caller has already filled visible between the
  // glyphs.
  const int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF colour = 0;
  // Only a disabled control overrides the text colour; otherwise the one already in dc, perhaps
  // set by the parent, is used.
  if (disabled) colour = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
  if (disabled) SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

// Works from the font's LOGFONTW alone, so callers need no device context.
LONG ctl_FontHeight(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(ctl_FontOr(font), sizeof(logical), &logical);
  return gdc_Metric(logical).height;
}

LONG ctl_FontAdvance(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(ctl_FontOr(font), sizeof(logical), &logical);
  return gdc_BaseUnits(logical).cx;
}

// Adds up single character advances, so the width of a prefix gives the x offset of the character
// after it; the edit control places its selection mark this way. An empty text gives 0.
LONG ctl_TextWidth(HFONT font, std::u16string_view text) {
  LOGFONTW logical{};
  GetObjectW(ctl_FontOr(font), sizeof(logical), &logical);
  const GdcMetric m = gdc_Metric(logical);
  LONG width = 0;
  for (char16_t c : text) width += gdc_CharAdvance(m, c);
  return width;
}

void ctl_Edge(HDC dc, RECT rect, bool sunken) { DrawEdge(dc, &rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT); }

// Draws the triangle as one-pixel lines from base to tip. The base is half the smaller of the
// extent across the arrow and twice the extent along it. In a 16 by 16 rect pointing down, that is
// 8, made odd to 9, with a depth of 5: the rows are 9, 7, 5, 3 and 1 pixels wide.
void ctl_Arrow(HDC dc, RECT rect, CtlArrow direction, bool disabled) {
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  const bool vertical = direction == CTL_ARROW_UP || direction == CTL_ARROW_DOWN;
  // The base of the triangle is odd, so its tip is one pixel.
  LONG base = std::min(vertical ? width : height, 2 * (vertical ? height : width)) / 2;
  // Setting the low bit turns an even base into the next odd number, and the lower bound of 1
  // still leaves a dot in an empty rect.
  base = std::max<LONG>(1, base | 1);
  const LONG depth = (base + 1) / 2;
  const LONG cx = rect.left + width / 2, cy = rect.top + height / 2;
  HBRUSH brush = GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  for (LONG step = 0; step < depth; ++step) {
    const LONG half = (base - 1) / 2 - step;
    RECT line{};
    // Down and right start at the low coordinate and step forwards; up and left start at the far
    // side and step back. The + 1 is there because FillRect leaves out the right and bottom edges.
    switch (direction) {
      case CTL_ARROW_DOWN: line = RECT{cx - half, cy - depth / 2 + step, cx + half + 1, cy - depth / 2 + step + 1}; break;
      case CTL_ARROW_UP: line = RECT{cx - half, cy + depth / 2 - step, cx + half + 1, cy + depth / 2 - step + 1}; break;
      case CTL_ARROW_RIGHT: line = RECT{cx - depth / 2 + step, cy - half, cx - depth / 2 + step + 1, cy + half + 1}; break;
      case CTL_ARROW_LEFT: line = RECT{cx + depth / 2 - step, cy - half, cx + depth / 2 - step + 1, cy + half + 1}; break;
    }
    FillRect(dc, &line, brush);
  }
}

// Three-way comparison by upper-cased code unit, not by locale rules. When one text is a prefix of
// the other the shorter comes first, so "ab" sorts before "ABC".
int ctl_Compare(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const WCHAR x = kern_WUpper(a[i]), y = kern_WUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The size test comes first so that the cut has the full length of prefix. An empty prefix matches
// every text.
bool ctl_StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && ctl_Compare(text.substr(0, prefix.size()), prefix) == 0;
}

// Returns the index the new item got. Only a sorted list with strings picks a place by text;
// otherwise the item goes to the end.
LRESULT CtlItems::Add(LPARAM value, LRESULT err) {
  CtlItem item;
  if (hasStrings) {
    item.text = usr_Copy(reinterpret_cast<LPCWSTR>(value));
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  size_t at = items.size();
  if (sorted && hasStrings) {
    // upper_bound relies on the items already being in ctl_Compare order and places an equal text
    // behind the existing ones: adding "b" to "a", "B" gives index 2.
    at = static_cast<size_t>(std::upper_bound(items.begin(), items.end(), item,
                                              [](const CtlItem& a, const CtlItem& b) {
                                                return ctl_Compare(a.text, b.text) < 0;
                                              }) -
                             items.begin());
  }
  (void)err;
  items.insert(items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
  return static_cast<LRESULT>(at);
}

// Puts the item exactly where asked, without regard to sorted.
LRESULT CtlItems::Insert(WPARAM index, LPARAM value, LRESULT err) {
  const intptr_t at = static_cast<intptr_t>(index);
  // The index is read as signed so that -1 can mean the end. With 3 items, -1 and 0 to 3 are
  // accepted, while 4 and -2 return err.
  if (at < -1 || (at >= 0 && static_cast<size_t>(at) > items.size())) return err;
  CtlItem item;
  if (hasStrings) {
    item.text = usr_Copy(reinterpret_cast<LPCWSTR>(value));
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  const size_t place = at == -1 ? items.size() : static_cast<size_t>(at);
  items.insert(items.begin() + static_cast<ptrdiff_t>(place), std::move(item));
  return static_cast<LRESULT>(place);
}

LRESULT CtlItems::Find(WPARAM start, LPCWSTR text, bool exact, LRESULT err) const {
  if (items.empty() || text == nullptr) return err;
  const std::u16string_view wanted = kern_WView(text);
  // The search starts behind start (-1: at the first item) and wraps.
  const size_t count = items.size();
  const intptr_t from = static_cast<intptr_t>(start);
  // The item at start is looked at last. With 3 items and start 0 the order is 1, 2, 0; with start
  // 2, first becomes 3 and the modulo brings it back to 0.
  const size_t first = from < 0 || static_cast<size_t>(from) >= count ? 0 : static_cast<size_t>(from) + 1;
  for (size_t step = 0; step < count; ++step) {
    const size_t i = (first + step) % count;
    const CtlItem& item = items[i];
    if (!hasStrings) {
      if (item.data == reinterpret_cast<ULONG_PTR>(text)) return static_cast<LRESULT>(i);
      continue;
    }
    if (exact ? ctl_Compare(item.text, wanted) == 0 : ctl_StartsWith(item.text, wanted)) return static_cast<LRESULT>(i);
  }
  return err;
}

// No buffer size is passed, so the caller must provide room for TextLength characters plus the
// closing zero.
LRESULT CtlItems::Text(WPARAM index, LPWSTR buffer, LRESULT err) const {
  if (!Valid(index) || buffer == nullptr) return err;
  const CtlItem& item = items[index];
  if (!hasStrings) {
    // An owner-drawn list without strings gives the item's data.
    std::memcpy(buffer, &item.data, sizeof(item.data));
    return static_cast<LRESULT>(sizeof(item.data));
  }
  std::copy(item.text.begin(), item.text.end(), buffer);
  buffer[item.text.size()] = 0;
  return static_cast<LRESULT>(item.text.size());
}

// Counts characters without the closing zero, or bytes when the items hold only data, matching
// what Text returns.
LRESULT CtlItems::TextLength(WPARAM index, LRESULT err) const {
  if (!Valid(index)) return err;
  return hasStrings ? static_cast<LRESULT>(items[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

bool ctl_TakesFocus(HWND window) {
  LPCWSTR name = plat_WindowClassName(window);
  if (name == nullptr) return false;
  const std::u16string_view cls = kern_WView(name);
  if (kern_WEqualNoCase(cls, u"Static") || kern_WEqualNoCase(cls, u"tooltips_class32") ||
      kern_WEqualNoCase(cls, u"msctls_updown32"))
    return false;
  // Button types are values within the BS_TYPEMASK bits, not separate flags, so the field is
  // masked and compared as a whole.
  if (kern_WEqualNoCase(cls, u"Button")) return (usr_Style(window) & BS_TYPEMASK) != BS_GROUPBOX;
  return true;
}

// Fills in the header and returns the parent's answer. The parent gets the header's address, so
// header may be the first member of a larger notification structure.
LRESULT ctl_SendNotify(HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  return usr_SendToParent(control, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

bool ctl_IsClass(HWND window, std::u16string_view name) {
  LPCWSTR cls = plat_WindowClassName(window);
  return cls != nullptr && kern_WEqualNoCase(kern_WView(cls), name);
}

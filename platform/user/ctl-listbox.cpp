// The "ListBox" control: items with texts and data, sorted lists,
// owner-drawn rows (WM_MEASUREITEM while it is made, WM_DRAWITEM per row),
// tab stops in dialog units, the keyboard (WM_VKEYTOITEM to the parent
// first: -2 handled, -1 the default, n >= 0 the default from row n) and
// the mouse. LB_SETCURSEL notifies nothing; a person's choice sends
// LBN_SELCHANGE, a double click LBN_DBLCLK (LBS_NOTIFY).
#include <algorithm>

#include "ctl-private.h"
#include "platform/gdi-draw.h"

namespace {

// State of one list window, fetched by local_Proc on each message. The message cases change items,
// current and top and invalidate the window; local_Paint later draws from the same fields, so
// nothing is drawn at the moment of a change. The code keeps current at -1 or on an existing row,
// which is why adding and deleting rows shifts it. Person-made choices by key and mouse go through
// local_UserSelect, while the LB_ messages set the fields directly and so send no LBN_SELCHANGE.
struct List {
  HFONT font = nullptr;
  CtlItems items;
  int current = -1;  // the selection (the caret of multiple-selection lists)
  // Index of the first row drawn. Row r is painted at y = (r - top) * itemHeight, and the mouse
  // code inverts the same formula.
  int top = 0;
  // One height for all rows. Each place that sets it keeps it at 1 or more, since it is used as a
  // divisor.
  int itemHeight = 16;
  std::vector<int> tabStops;  // dialog units
};

bool local_OwnerDrawn(HWND window) { return (usr_Style(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool local_Multiple(HWND window) { return (usr_Style(window) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void local_Notify(HWND window, UINT code) {
  if ((usr_Style(window) & LBS_NOTIFY) != 0) usr_NotifyParent(window, code);
}

// Counts whole rows only: a client height of 40 with rows of 16 gives 2, though local_Paint also
// draws the cut third row. The result is at least 1, so the scrolling and paging sums work in a
// tiny window too.
int local_Visible(HWND window, const List* list) {
  const SIZE size = usr_ClientSize(window);
  return std::max(1, static_cast<int>(size.cy) / std::max(1, list->itemHeight));
}

// Moves top by the least that shows the row. With top 0 and 5 visible rows, row 7 gives top 3, so
// that row 7 becomes the last whole row; a row above top becomes the first. Row -1 (no selection)
// leaves the view alone. The caller invalidates the window.
void local_ShowRow(HWND window, List* list, int row) {
  if (row < 0) return;
  const int visible = local_Visible(window, list);
  if (row < list->top) list->top = row;
  if (row >= list->top + visible) list->top = row - visible + 1;
}

// A person's choice of row: selects it, scrolls it in and notifies.
void local_UserSelect(HWND window, List* list, int row) {
  // Callers pass unchecked rows, such as a click below the last item or a parent's answer. A
  // negative row becomes a huge WPARAM, so this one test rejects both ends.
  if (!list->items.Valid(static_cast<WPARAM>(row))) return;
  if (local_Multiple(window)) {
    list->items.items[static_cast<size_t>(row)].selected = !list->items.items[static_cast<size_t>(row)].selected;
  }
  list->current = row;
  local_ShowRow(window, list, row);
  InvalidateRect(window, nullptr, TRUE);
  // Notified last, when the selection, scroll position and repaint are already settled: a parent
  // that asks LB_GETCURSEL from its handler gets the new row. The handler may also destroy the
  // window, so list must not be used after this call.
  local_Notify(window, LBN_SELCHANGE);
}

// Runs once, from WM_CREATE. The font's height is the starting value; for LBS_OWNERDRAWFIXED lists
// the parent may replace it through WM_MEASUREITEM. A parent that leaves the structure alone thus
// keeps the font's height.
void local_Measure(HWND window, List* list) {
  list->itemHeight = std::max<LONG>(1, ctl_FontHeight(list->font));
  if ((usr_Style(window) & LBS_OWNERDRAWFIXED) == 0) return;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
  measure.itemID = 0;
  measure.itemWidth = static_cast<UINT>(usr_ClientSize(window).cx);
  measure.itemHeight = static_cast<UINT>(list->itemHeight);
  usr_SendToParent(window, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  // A height of 0 is ignored and larger ones are capped: an answer of 300 gives 255, the same
  // limit LB_SETITEMHEIGHT has.
  if (measure.itemHeight > 0) list->itemHeight = static_cast<int>(std::min<UINT>(measure.itemHeight, 255));
}

// The default action of a key from row (the current row when -1).
void local_KeyAction(HWND window, List* list, WPARAM key, int from) {
  const int count = list->items.Count();
  if (count == 0) return;
  const int at = from >= 0 ? from : list->current;
  // A page is one row less than the view, so a row of the old page stays visible: 10 visible rows
  // move by 9.
  const int page = std::max(1, local_Visible(window, list) - 1);
  int next = at;
  switch (key) {
    // With no selection (-1), the up and down arrows both begin at row 0.
    case VK_UP: next = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: next = at < 0 ? 0 : at + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    case VK_PRIOR: next = at - page; break;
    case VK_NEXT: next = at + page; break;
    case VK_SPACE: next = at; break;
    default: return;
  }
  // Steps past either end stop at the end: VK_UP on row 0 gives -1, then 0. The empty list has
  // already returned, so the upper bound is never below the lower one.
  next = std::clamp(next, 0, count - 1);
  // An arrow pressed at the end of the list moves nothing and sends no LBN_SELCHANGE. Space is
  // exempt, because it must be able to flip the current row of a multiple-selection list, and so
  // is a row named by the parent, which is chosen even when it is already current.
  if (next == list->current && from < 0 && key != VK_SPACE) return;
  local_UserSelect(window, list, next);
}

void local_DrawRow(HWND window, List* list, HDC dc, int row, const RECT& rect, bool focused) {
  const CtlItem& item = list->items.items[static_cast<size_t>(row)];
  // Multiple-selection lists keep a flag per item; in single-selection lists the flags are not
  // consulted and the selection is current alone.
  const bool selected = local_Multiple(window) ? item.selected : row == list->current;
  const bool disabled = (usr_Style(window) & WS_DISABLED) != 0;
  if (local_OwnerDrawn(window)) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    draw.itemID = static_cast<UINT>(row);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (selected ? ODS_SELECTED : 0) | (disabled ? ODS_DISABLED : 0) |
                     (focused && row == list->current ? ODS_FOCUS : 0);
    draw.hwndItem = window;
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = item.data;
    // The owner draws in the list's font, as the list's own rows are.
    HGDIOBJ old = SelectObject(dc, ctl_FontOr(list->font));
    // The parent draws synchronously into the same dc during this call. Our font is put back
    // afterwards, so that the next row and EndPaint find the dc with its earlier font.
    usr_SendToParent(window, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    SelectObject(dc, old);
    return;
  }
  // Only selected rows need a background here, as local_Paint has already filled the client area
  // with the parent's brush.
  if (selected) FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, ctl_FontOr(list->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // Tab stops are dialog units of the font's average width.
  const LONG advance = ctl_FontAdvance(list->font);
  LONG x = rect.left + 2;
  size_t stop = 0;
  size_t start = 0;
  const std::u16string& text = item.text;
  // The text is drawn in runs between tabs. i goes one past the last character so that the final
  // run is drawn too: for "ab", a tab and "c", the runs are 0 to 2 and 3 to 4, the second one when
  // i is 4. Without LBS_USETABSTOPS the tab is dropped and the runs touch.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\t') continue;
    TextOutW(dc, x, rect.top, text.c_str() + start, static_cast<int>(i - start));
    x += ctl_TextWidth(list->font, std::u16string_view(text).substr(start, i - start));
    if (i < text.size() && (usr_Style(window) & LBS_USETABSTOPS) != 0) {
      LONG next = 0;
      while (stop < list->tabStops.size() && (next = rect.left + 2 + list->tabStops[stop] * advance / 4) <= x) ++stop;
      // The next stop is the first one right of the text so far. With stops 32 and 64, advance 6
      // and rect.left 0, they lie at 2 + 32 * 6 / 4 = 50 and at 98; text ending at 60 skips the
      // first and continues at 98. When the stops run out, x goes to the next multiple of 8
      // advances: 100 becomes (100 / 48 + 1) * 48 = 144.
      x = stop < list->tabStops.size() ? next : (x / (8 * advance) + 1) * 8 * advance;
    }
    start = i + 1;
  }
  SelectObject(dc, old);
}

void local_Paint(HWND window, List* list) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  // The whole background is filled here, which is why WM_ERASEBKGND only answers 1; erasing there
  // as well would paint it twice.
  FillRect(dc, &client, ctl_ParentBrush(window, dc, WM_CTLCOLORLISTBOX));
  const bool focused = GetFocus() == window;
  for (int row = list->top; row < list->items.Count(); ++row) {
    const RECT rect{client.left, (row - list->top) * list->itemHeight, client.right,
                    (row - list->top + 1) * list->itemHeight};
    // Stops at the first row that begins below the client area, so a partly visible last row is
    // still drawn.
    if (rect.top >= client.bottom) break;
    local_DrawRow(window, list, dc, row, rect, focused);
  }
  // The frame comes after the rows, which span the full client width and would otherwise paint
  // over it.
  if ((usr_Style(window) & WS_BORDER) != 0 || (usr_ExStyle(window) & WS_EX_CLIENTEDGE) != 0)
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(window, &paint);
}

// Removes one row and keeps current and top in step. The caller must have checked the row, and
// invalidates afterwards. Owner-drawn lists tell the parent first, with WM_DELETEITEM, while the
// item and its data still exist, so that the parent can free what the data refers to.
void local_Delete(HWND window, List* list, size_t row) {
  if (local_OwnerDrawn(window)) {
    DELETEITEMSTRUCT gone{};
    gone.CtlType = ODT_LISTBOX;
    gone.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    gone.itemID = static_cast<UINT>(row);
    gone.hwndItem = window;
    gone.itemData = list->items.items[row].data;
    usr_SendToParent(window, WM_DELETEITEM, gone.CtlID, reinterpret_cast<LPARAM>(&gone));
  }
  list->items.items.erase(list->items.items.begin() + static_cast<ptrdiff_t>(row));
  // Deleting the current row clears the selection; deleting one before it shifts the index so that
  // it stays on the same item. With current 5, deleting row 2 gives 4 and deleting row 5 gives -1.
  if (list->current == static_cast<int>(row)) list->current = -1;
  else if (list->current > static_cast<int>(row)) --list->current;
  // Keeps top on an existing row: with 10 rows and top 9, deleting one gives top 8. The inner max
  // makes the bounds 0 and 0 for an emptied list, as std::clamp needs its upper bound not to be
  // below its lower one.
  list->top = std::clamp(list->top, 0, std::max(0, list->items.Count() - 1));
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = usr_ControlState<List>(window, message);
  if (list == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      const DWORD style = reinterpret_cast<const CREATESTRUCTW*>(lParam)->style;
      // Sorting and string storage are read from the creation style and kept; a later style change
      // does not alter them here. Both must be set before the first item arrives, because they
      // decide how its lParam is taken.
      list->items.sorted = (style & LBS_SORT) != 0;
      list->items.hasStrings =
          (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (style & LBS_HASSTRINGS) != 0;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
      local_Measure(window, list);
      return 0;
    case WM_SETFONT:
      list->font = reinterpret_cast<HFONT>(wParam);
      // A fixed owner-drawn list keeps the height agreed with its parent; other lists follow the
      // new font.
      if ((usr_Style(window) & LBS_OWNERDRAWFIXED) == 0) list->itemHeight = std::max<LONG>(1, ctl_FontHeight(list->font));
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(list->font);
    case WM_GETDLGCODE:
      // Asks the dialog's keyboard handling to leave arrow keys and characters to the list instead
      // of moving the focus with them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      const LRESULT at = list->items.Add(lParam, LB_ERR);
      // An item placed at or before the current row pushes it down, so the index moves along. The
      // test of at matters on failure: LB_ERR is -1, as is current with no selection, and the
      // comparison alone would then turn -1 into 0.
      if (list->current >= at && at >= 0) ++list->current;
      InvalidateRect(window, nullptr, TRUE);
      return at;
    }
    case LB_INSERTSTRING: {
      const LRESULT at = list->items.Insert(wParam, lParam, LB_ERR);
      if (at >= 0 && list->current >= at) ++list->current;
      InvalidateRect(window, nullptr, TRUE);
      return at;
    }
    case LB_DELETESTRING:
      if (!list->items.Valid(wParam)) return LB_ERR;
      local_Delete(window, list, wParam);
      InvalidateRect(window, nullptr, TRUE);
      return list->items.Count();
    // Rows go from the last to the first, so each index sent in WM_DELETEITEM is right at that
    // moment and no remaining item has to move.
    case LB_RESETCONTENT:
      while (!list->items.items.empty()) local_Delete(window, list, list->items.items.size() - 1);
      list->current = -1;
      list->top = 0;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT:
      return list->items.Count();
    case LB_GETTEXT:
      return list->items.Text(wParam, reinterpret_cast<LPWSTR>(lParam), LB_ERR);
    case LB_GETTEXTLEN:
      return list->items.TextLength(wParam, LB_ERR);
    case LB_SETITEMDATA:
      if (!list->items.Valid(wParam)) return LB_ERR;
      list->items.items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    case LB_GETITEMDATA:
      return list->items.Valid(wParam) ? static_cast<LRESULT>(list->items.items[wParam].data) : LB_ERR;
    case LB_SETCURSEL: {
      const intptr_t row = static_cast<intptr_t>(wParam);
      // Row -1 is a valid request to clear the selection, yet it returns LB_ERR just as a bad
      // index does. A bad index clears the selection too.
      if (row != -1 && !list->items.Valid(wParam)) {
        list->current = -1;
        InvalidateRect(window, nullptr, TRUE);
        return LB_ERR;
      }
      list->current = static_cast<int>(row);
      local_ShowRow(window, list, list->current);
      InvalidateRect(window, nullptr, TRUE);
      return row == -1 ? LB_ERR : row;
    }
    case LB_GETCURSEL:
      return list->current;
    case LB_SETSEL:
      if (static_cast<intptr_t>(lParam) == -1) {
        for (CtlItem& item : list->items.items) item.selected = wParam != 0;
      } else if (list->items.Valid(static_cast<WPARAM>(lParam))) {
        list->items.items[static_cast<size_t>(lParam)].selected = wParam != 0;
      } else {
        return LB_ERR;
      }
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_GETSEL:
      if (!list->items.Valid(wParam)) return LB_ERR;
      return local_Multiple(window) ? (list->items.items[wParam].selected ? 1 : 0)
                                    : (static_cast<int>(wParam) == list->current ? 1 : 0);
    case LB_GETSELCOUNT:
      if (!local_Multiple(window)) return LB_ERR;
      return static_cast<LRESULT>(std::count_if(list->items.items.begin(), list->items.items.end(),
                                                [](const CtlItem& i) { return i.selected; }));
    // Selects the first match by prefix. When nothing matches, the old selection and scroll
    // position stay.
    case LB_SELECTSTRING: {
      const LRESULT found = list->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), false, LB_ERR);
      if (found != LB_ERR) {
        list->current = static_cast<int>(found);
        local_ShowRow(window, list, list->current);
        InvalidateRect(window, nullptr, TRUE);
      }
      return found;
    }
    case LB_FINDSTRING:
      return list->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), false, LB_ERR);
    case LB_FINDSTRINGEXACT:
      return list->items.Find(wParam, reinterpret_cast<LPCWSTR>(lParam), true, LB_ERR);
    case LB_SETTOPINDEX:
      if (!list->items.Valid(wParam)) return LB_ERR;
      list->top = static_cast<int>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_GETTOPINDEX:
      return list->top;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      list->itemHeight = LOWORD(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      return list->itemHeight;
    case LB_SETTABSTOPS: {
      list->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // A single value is a spacing, not a position: 20 gives stops at 20, 40 and so on up to 640.
      // Several values are taken as they are, and a count of 0 restores a stop every 32 units.
      if (wParam == 1 && stops != nullptr) {
        for (int n = 1; n <= 32; ++n) list->tabStops.push_back(stops[0] * n);
      } else {
        for (WPARAM i = 0; stops != nullptr && i < wParam; ++i) list->tabStops.push_back(stops[i]);
      }
      if (wParam == 0) list->tabStops = {32, 64, 96, 128, 160, 192, 224, 256};
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case LB_GETITEMRECT: {
      if (!list->items.Valid(wParam) || lParam == 0) return LB_ERR;
      // Rows scrolled out above the view get negative coordinates: with top 3 and height 16, row 1
      // spans -32 to -16.
      const LONG y = (static_cast<int>(wParam) - list->top) * list->itemHeight;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, y, usr_ClientSize(window).cx, y + list->itemHeight};
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      const int row = list->top + GET_Y_LPARAM(lParam) / std::max(1, list->itemHeight);
      // The sign of y is tested separately because integer division rounds toward zero: y = -5
      // would otherwise count as the top row. The high word of the result is 1 for a point outside
      // the rows, and the low word is then still clamped to an existing row, or 0 in an empty
      // list.
      const bool outside = row >= list->items.Count() || GET_Y_LPARAM(lParam) < 0;
      return MAKELRESULT(std::clamp(row, 0, std::max(0, list->items.Count() - 1)), outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
      if (!list->items.Valid(wParam)) return LB_ERR;
      list->current = static_cast<int>(wParam);
      return 0;
    case LB_GETCARETINDEX:
      return list->current;
    case WM_LBUTTONDOWN: {
      const DWORD serial = usr_ModalSerial();
      SetFocus(window);
      // SetFocus runs focus handlers, the parent's included, before it returns. If one of them
      // moved the focus elsewhere, or usr_ModalSerial changed meanwhile, the click is dropped and
      // selects nothing.
      if (GetFocus() != window || usr_ModalSerial() != serial) return 0;
      const int row = list->top + GET_Y_LPARAM(lParam) / std::max(1, list->itemHeight);
      local_UserSelect(window, list, row);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // The row was already chosen by the first press of the double click, so only the
      // notification is left to send.
      local_Notify(window, LBN_DBLCLK);
      return 0;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      const int top = message == WM_VSCROLL ? usr_ScrollTarget(window, SB_VERT, wParam)
                                            : usr_WheelTarget(window, SB_VERT, wParam);
      // A target that is no existing row is ignored, so an empty list never scrolls.
      if (top != list->top && list->items.Valid(static_cast<WPARAM>(top))) {
        list->top = top;
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int from = -1;
      if ((usr_Style(window) & LBS_WANTKEYBOARDINPUT) != 0) {
        // The parent gets the key with the current row in the high word, where no selection is
        // sent as 0. Answers below 0 other than -2 leave from at -1, the default action.
        const LRESULT answer = usr_SendToParent(window, WM_VKEYTOITEM, MAKEWPARAM(wParam, std::max(0, list->current)),
                                                reinterpret_cast<LPARAM>(window));
        if (answer == -2) return 0;
        if (answer >= 0) from = static_cast<int>(answer);
      }
      local_KeyAction(window, list, wParam, from);
      return 0;
    }
    case WM_CHAR: {
      if ((usr_Style(window) & LBS_WANTKEYBOARDINPUT) != 0) {
        const LRESULT answer = usr_SendToParent(window, WM_CHARTOITEM, MAKEWPARAM(wParam, std::max(0, list->current)),
                                                reinterpret_cast<LPARAM>(window));
        if (answer == -2) return 0;
        if (answer >= 0) {
          local_UserSelect(window, list, static_cast<int>(answer));
          return 0;
        }
      }
      const WCHAR prefix[2] = {static_cast<WCHAR>(wParam), 0};
      // The search begins after the current row, so typing the same letter again walks through the
      // items that start with it. The two-element array above supplies the terminating null.
      const LRESULT found = list->items.Find(static_cast<WPARAM>(list->current), prefix, false, LB_ERR);
      if (found != LB_ERR) local_UserSelect(window, list, static_cast<int>(found));
      return 0;
    }
    case WM_SETFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      usr_NotifyParent(window, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      usr_NotifyParent(window, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, list);
      return 0;
    case WM_DESTROY:
      // Owner-drawn data is handed back before the list goes.
      while (!list->items.items.empty()) local_Delete(window, list, list->items.items.size() - 1);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The bar follows the rows after every message (WS_VSCROLL lists).
LRESULT CALLBACK local_ProcWithBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is handled first, so the bar is set from the row count, top and height it leaves
  // behind. The state is then looked up anew and tested, since a handler run by the message may
  // have destroyed the window.
  const LRESULT result = local_Proc(window, message, wParam, lParam);
  if (message != WM_NCDESTROY && message != WM_NCCREATE)
    if (auto* list = usr_StateOf<List>(window); list != nullptr && (usr_Style(window) & WS_VSCROLL) != 0)
      usr_SetRowsBar(window, SB_VERT, list->items.Count(), static_cast<int>(usr_ClientSize(window).cy) / std::max(1, list->itemHeight),
                     list->top, (usr_Style(window) & LBS_DISABLENOSCROLL) != 0);
  return result;
}

// The initializer registers the class at program start; the variable exists only to run it.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, as without it the second press would arrive as
// another WM_LBUTTONDOWN.
[[maybe_unused]] const bool g_registered =
    usr_AddBuiltinClass(UsrBuiltinClass{u"ListBox", local_ProcWithBar, CS_DBLCLKS, 0});

}  // namespace

// Plays a choice through the real mouse messages, so focus, selection and notifications take the
// same path as a person's click. The class name is checked before the state is fetched as a List.
// Returns false for another class or a row that does not exist.
bool ctl_ListChoose(HWND window, int index, bool doubleClick) {
  LPCWSTR name = plat_WindowClassName(window);
  if (name == nullptr || !kern_WEqualNoCase(kern_WView(name), u"ListBox")) return false;
  auto* list = usr_StateOf<List>(window);
  if (list == nullptr || !list->items.Valid(static_cast<WPARAM>(index))) return false;
  // The row is brought into view, then clicked where it shows.
  local_ShowRow(window, list, index);
  // The middle of the row, which WM_LBUTTONDOWN turns back into the index: index 5 with top 3 and
  // height 16 gives y = 40, and 3 + 40 / 16 is 5. It is worked out before any message is sent,
  // because handlers may scroll or destroy the list.
  const LPARAM point = MAKELPARAM(2, (index - list->top) * list->itemHeight + list->itemHeight / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
  // The parent may have moved the focus while handling the first click, for instance by opening
  // another window; the second click is then not sent.
  if (doubleClick && GetFocus() == window) {
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(window, WM_LBUTTONUP, 0, point);
  }
  return true;
}

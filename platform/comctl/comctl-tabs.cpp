// The tab control: tabs with texts and data, one current tab.
#include <algorithm>
#include <vector>

#include "../user/ctl-private.h"
#include "platform/comctl.h"
#include "platform/gdi-draw.h"

namespace {

// Keeps a row of tabs and the index of the current one in state tied to the window, and draws them
// along the top of the client area. Positions are not stored: local_TabRect adds up text widths
// afresh for painting, hit testing and rectangle queries, so a new font or text needs no layout
// step. Clicks and arrow keys go through local_UserSelect, which notifies before and after the
// change, while TCM_SETCURSEL sets the index without a notification. ctl_TabChoose selects a tab
// from other code by sending the control a click.
struct Tab {
  std::u16string text;
  int image = -1;
  LPARAM lParam = 0;
  DWORD state = 0;
};

// Both current and focus are indexes into tabs, with -1 for none. Selecting a tab sets the two
// together; TCM_SETCURFOCUS moves focus alone.
struct Tabs {
  HFONT font = nullptr;
  std::vector<Tab> tabs;
  int current = -1;
  int focus = -1;
};

LONG local_TabHeight(const Tabs* t) { return ctl_FontHeight(t->font) + 6; }

// The 12 extra pixels leave 6 on each side, because the text is drawn centred.
LONG local_TabWidth(const Tabs* t, const Tab& tab) {
  return ctl_TextWidth(t->font, tab.text) + 12;
}

// The index must be valid, as callers check beforehand. With tabs 40 and 50 pixels wide, index 1
// starts at 2 + 40 = 42 and ends at 92.
RECT local_TabRect(const Tabs* t, int index) {
  LONG x = 2;
  for (int i = 0; i < index; ++i) x += local_TabWidth(t, t->tabs[static_cast<size_t>(i)]);
  return RECT{x, 0, x + local_TabWidth(t, t->tabs[static_cast<size_t>(index)]), local_TabHeight(t)};
}

// A person's change of tab: TCN_SELCHANGING may refuse it.
bool local_UserSelect(HWND window, Tabs* t, int index) {
  // The arrow keys rely on this test: left from tab 0 asks for -1 and right from the last tab asks
  // for the count, and both end here before any notification.
  if (index < 0 || index >= static_cast<int>(t->tabs.size()) || index == t->current) return false;
  NMHDR header{};
  if (ctl_SendNotify(window, TCN_SELCHANGING, &header) != 0) return false;
  // The index changes before TCN_SELCHANGE goes out, so a handler that sends TCM_GETCURSEL gets
  // the new tab.
  t->current = t->focus = index;
  InvalidateRect(window, nullptr, TRUE);
  NMHDR done{};
  ctl_SendNotify(window, TCN_SELCHANGE, &done);
  return true;
}

// Fields outside the mask keep their values, which serves both a new tab with its defaults and an
// edit of an existing one.
void local_SetFields(Tab* tab, const TCITEMW& item) {
  if ((item.mask & TCIF_TEXT) != 0) tab->text = usr_Copy(item.pszText);
  if ((item.mask & TCIF_IMAGE) != 0) tab->image = item.iImage;
  if ((item.mask & TCIF_PARAM) != 0) tab->lParam = item.lParam;
  // Bits outside dwStateMask survive: state 5 with mask 3 and new bits 2 gives 4 | 2 = 6.
  if ((item.mask & TCIF_STATE) != 0) tab->state = (tab->state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

void local_Paint(HWND window, Tabs* t) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  // The whole client area is filled here because WM_ERASEBKGND reports success without drawing.
  FillRect(dc, &client, ctl_ParentBrush(window, dc, WM_CTLCOLORSTATIC));
  // The page overlaps the tabs by one pixel row. The tabs are painted after it and have no bottom
  // edge, so they join the page.
  RECT page{client.left, local_TabHeight(t) - 1, client.right, client.bottom};
  ctl_Edge(dc, page, false);
  for (int i = 0; i < static_cast<int>(t->tabs.size()); ++i) {
    RECT rect = local_TabRect(t, i);
    if (i != t->current) rect.top += 2;
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rect, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    ctl_DrawText(window, dc, t->font, t->tabs[static_cast<size_t>(i)].text, rect,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE, (usr_Style(window) & WS_DISABLED) != 0);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK local_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* t = usr_ControlState<Tabs>(window, message);
  if (t == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    // Without this answer a dialog would use the arrow keys to move the focus, and WM_KEYDOWN
    // would not see them.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr) return -1;
      // An index past the end appends: with 3 tabs, 10 becomes 3.
      const size_t at = std::min(static_cast<size_t>(wParam), t->tabs.size());
      Tab tab;
      local_SetFields(&tab, *item);
      t->tabs.insert(t->tabs.begin() + static_cast<ptrdiff_t>(at), std::move(tab));
      // With no current tab, index 0 becomes current wherever the new tab went. Otherwise an
      // insertion at or before the current tab moves its index up, so the same tab stays current:
      // current 2 with an insertion at 1 becomes 3.
      if (t->current < 0) t->current = t->focus = 0;
      else if (t->current >= static_cast<int>(at) && t->tabs.size() > 1) ++t->current;
      InvalidateRect(window, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case TCM_DELETEITEM:
      if (wParam >= t->tabs.size()) return FALSE;
      t->tabs.erase(t->tabs.begin() + static_cast<ptrdiff_t>(wParam));
      // Deleting the current tab leaves none current. Deleting an earlier one lowers the index:
      // current 3 becomes 2 after tab 1 goes.
      if (t->current == static_cast<int>(wParam)) t->current = -1;
      else if (t->current > static_cast<int>(wParam)) --t->current;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t->tabs.clear();
      t->current = t->focus = -1;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(t->tabs.size());
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (item == nullptr || wParam >= t->tabs.size()) return FALSE;
      const Tab& tab = t->tabs[wParam];
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) usr_CopyOut(tab.text, item->pszText, item->cchTextMax);
      if ((item->mask & TCIF_IMAGE) != 0) item->iImage = tab.image;
      if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.lParam;
      if ((item->mask & TCIF_STATE) != 0) item->dwState = tab.state & item->dwStateMask;
      return TRUE;
    }
    case TCM_SETITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr || wParam >= t->tabs.size()) return FALSE;
      local_SetFields(&t->tabs[wParam], *item);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL:
      return t->current;
    case TCM_SETCURSEL: {
      const int previous = t->current;
      if (static_cast<intptr_t>(wParam) < 0 || wParam >= t->tabs.size()) return -1;
      t->current = t->focus = static_cast<int>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return previous;
    }
    case TCM_GETCURFOCUS:
      return t->focus;
    case TCM_SETCURFOCUS:
      if (wParam < t->tabs.size()) t->focus = static_cast<int>(wParam);
      return 0;
    case TCM_GETROWCOUNT:
      return 1;
    case TCM_GETITEMRECT:
      if (lParam == 0 || wParam >= t->tabs.size()) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = local_TabRect(t, static_cast<int>(wParam));
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return 0;
      const LONG h = local_TabHeight(t);
      // A nonzero wParam turns a page area into the whole control's rectangle; zero does the
      // reverse. With a tab height of 19, (0, 0, 200, 100) becomes the page (2, 21, 198, 98), and
      // the other branch restores it.
      if (wParam != 0) {
        rect->top -= h;
        InflateRect(rect, 2, 2);
      } else {
        rect->top += h;
        InflateRect(rect, -2, -2);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const DWORD serial = usr_ModalSerial();
      if ((usr_Style(window) & TCS_FOCUSNEVER) == 0) SetFocus(window);
      // SetFocus can run handlers of other windows. If the modal serial moved meanwhile, the click
      // is dropped.
      if (usr_ModalSerial() != serial) return 0;
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (int i = 0; i < static_cast<int>(t->tabs.size()); ++i) {
        const RECT rect = local_TabRect(t, i);
        if (PtInRect(&rect, point)) {
          local_UserSelect(window, t, i);
          // The loop stops right after the selection, since a notification handler may have
          // changed the tabs.
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT) local_UserSelect(window, t, t->current - 1);
      if (wParam == VK_RIGHT) local_UserSelect(window, t, t->current + 1);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      local_Paint(window, t);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

[[maybe_unused]] const bool g_registered = usr_AddBuiltinClass(UsrBuiltinClass{WC_TABCONTROLW, local_Proc, CS_DBLCLKS, 0});

}  // namespace

// True means the click was sent, not that the tab changed: the TCN_SELCHANGING handler can still
// refuse it.
bool ctl_TabChoose(HWND window, int index) {
  if (!ctl_IsClass(window, WC_TABCONTROLW)) return false;
  auto* t = usr_StateOf<Tabs>(window);
  if (t == nullptr || index < 0 || index >= static_cast<int>(t->tabs.size())) return false;
  const RECT rect = local_TabRect(t, index);
  const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
  return true;
}

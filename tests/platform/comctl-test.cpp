// The common controls by their sequences of notifications and the state
// they keep: up-down, trackbar, tooltips, tree view and tab control.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

// Drives common controls as children of one parent window and checks what the parent is told as
// well as the state the controls keep. Each test creates its control, acts on it through window
// messages or the plat_ input helpers, and compares the outcome with expected codes and positions.
// The recorder keeps the messages, which Events reduces to scroll messages, while a hook on it
// catches WM_NOTIFY and can answer it. Clearing the recorder before a step limits the comparison
// to that step.
class ComctlTest : public ParentWindowTest {
 protected:
  // For a child window the menu parameter carries the control id. The rectangle gives edges, while
  // CreateWindowExW wants a width and height.
  HWND Make(const char16_t* cls, DWORD style, int id, RECT rect = RECT{10, 10, 110, 40}) {
    return CreateWindowExW(0, cls, nullptr, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                           nullptr);
  }
  // The scroll messages the parent got, as (message, code, high word).
 public:
  // Public because the stream operator outside the class needs the type.
  struct Event {
    UINT message;
    int code;
    int value;
    bool operator==(const Event& o) const { return message == o.message && code == o.code && value == o.value; }
  };
 protected:
  std::vector<Event> Events() const {
    std::vector<Event> out;
    for (const RecordedMessage& m : recorder_.Of(0)) {
      if (m.window != parent_) continue;
      if (m.message == WM_VSCROLL || m.message == WM_HSCROLL) {
        // Through SHORT, so that a negative position in the high word keeps its sign.
        out.push_back({m.message, LOWORD(m.wParam), static_cast<SHORT>(HIWORD(m.wParam))});
      }
    }
    return out;
  }
};

// Lets a failed comparison of event lists print readable values.
std::ostream& operator<<(std::ostream& out, const ComctlTest::Event& e) {
  return out << "{" << e.message << "," << e.code << "," << e.value << "}";
}

TEST_F(ComctlTest, UpDownSendsDeltaThenThumbPositionThenEndScroll) {
  InitCommonControlsEx(nullptr);
  // The edit has to be created just before the up-down: UDS_AUTOBUDDY picks the previous window in
  // the z-order.
  HWND buddy = Make(u"Edit", 0, 1, RECT{10, 10, 60, 30});
  HWND updown = Make(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 2, RECT{60, 10, 75, 30});
  ASSERT_TRUE(buddy && updown);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), buddy);
  // UDM_SETRANGE: the upper limit in the low word.
  SendMessageW(updown, UDM_SETRANGE, 0, MAKELPARAM(10, 2));
  int low = 0, high = 0;
  SendMessageW(updown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 10);
  // The answer is the position before the call: 2, the lower limit, as none had been set.
  EXPECT_EQ(SendMessageW(updown, UDM_SETPOS32, 0, 9), 2);
  int cancel = 0;
  std::vector<std::pair<int, int>> deltas;  // (iPos, iDelta)
  // Looks only at UDN_DELTAPOS and answers it with the row's cancel value; a nonzero answer stops
  // the change. The variable is captured by reference, so each row can set its own.
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY) return false;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (change->hdr.code != UDN_DELTAPOS) return false;
    deltas.emplace_back(change->iPos, change->iDelta);
    *result = cancel;
    return true;
  };
  struct Row {
    const char* name;
    int steps;
    int cancel;
    int position;
    std::vector<Event> events;
  };
  // The rows build on each other and must stay in this order: 9 goes up to 10, stays at 10, goes
  // down to 9, and remains there when the delta is cancelled.
  const Row rows[] = {
      {"up", 1, 0, 10, {{WM_VSCROLL, SB_THUMBPOSITION, 10}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"up at the upper limit stays", 1, 0, 10, {{WM_VSCROLL, SB_THUMBPOSITION, 10}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"down", -1, 0, 9, {{WM_VSCROLL, SB_THUMBPOSITION, 9}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"a cancelled delta", -1, 1, 9, {{WM_VSCROLL, SB_ENDSCROLL, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    recorder_.Clear();
    deltas.clear();
    cancel = row.cancel;
    ASSERT_TRUE(plat_Spin(updown, row.steps));
    ASSERT_EQ(deltas.size(), 1u);
    // The delta is the step asked for, even at the upper limit where the position cannot move.
    EXPECT_EQ(deltas[0].second, row.steps);
    EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), row.position);
    // A cancelled delta sends no SB_THUMBPOSITION, but SB_ENDSCROLL still arrives.
    EXPECT_EQ(Events(), row.events);
    // UDS_SETBUDDYINT writes the position into the edit, so its text must match in each row,
    // including those that do not move.
    WCHAR text[8];
    GetWindowTextW(buddy, text, 8);
    EXPECT_EQ(std::u16string(text), test_W(std::to_string(row.position).c_str()));
  }
  // The buddy's text is the position the up-down reads back.
  SetWindowTextW(buddy, u"4");
  // Only the low word is the position; the high word of UDM_GETPOS reports an error.
  EXPECT_EQ(LOWORD(SendMessageW(updown, UDM_GETPOS, 0, 0)), 4);
}

TEST_F(ComctlTest, TrackbarDragsAndKeysSendTheirCodes) {
  HWND track = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS, 3, RECT{10, 10, 226, 40});
  ASSERT_NE(track, nullptr);
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
  SendMessageW(track, TBM_SETTICFREQ, 5, 0);
  // The answer is the page size before the call, 20 / 5 = 4, which happens to equal the new one.
  EXPECT_EQ(SendMessageW(track, TBM_SETPAGESIZE, 0, 4), 4);  // the default is a fifth of the range
  SendMessageW(track, TBM_SETPOS, TRUE, 2);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 2);
  // A frequency of 5 over 0 to 20 gives ticks at 0, 5, 10, 15 and 20, both ends included.
  EXPECT_EQ(SendMessageW(track, TBM_GETNUMTICS, 0, 0), 5);
  recorder_.Clear();
  ASSERT_TRUE(plat_Track(track, 5));
  // The drag from 2 to 5 reports each position it passes, then the final one, then the end of
  // tracking.
  std::vector<Event> expected = {{WM_HSCROLL, TB_THUMBTRACK, 3},
                                 {WM_HSCROLL, TB_THUMBTRACK, 4},
                                 {WM_HSCROLL, TB_THUMBTRACK, 5},
                                 {WM_HSCROLL, TB_THUMBPOSITION, 5},
                                 {WM_HSCROLL, TB_ENDTRACK, 0}};
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 5);
  struct Row {
    UINT key;
    int code;
    int position;
  };
  // Each key starts from where the last one left the thumb: 5, 6, 5, then a page of 4 up to 9 and
  // back to 5, and at last the end at 20.
  for (const Row& row : {Row{VK_RIGHT, TB_LINEDOWN, 6}, Row{VK_LEFT, TB_LINEUP, 5}, Row{VK_NEXT, TB_PAGEDOWN, 9},
                         Row{VK_PRIOR, TB_PAGEUP, 5}, Row{VK_END, TB_BOTTOM, 20}}) {
    SCOPED_TRACE(row.key);
    recorder_.Clear();
    ASSERT_TRUE(plat_Key(row.key, 0));
    // Unlike the thumb codes, these carry no position, so it has to be read with TBM_GETPOS.
    EXPECT_EQ(Events(), (std::vector<Event>{{WM_HSCROLL, row.code, 0}, {WM_HSCROLL, TB_ENDTRACK, 0}}));
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), row.position);
  }
  PlatControlState state{};
  plat_ReadControl(track, &state);
  EXPECT_EQ(state.position, 20);
  EXPECT_EQ(state.rangeMax, 20);
}

TEST_F(ComctlTest, TooltipsKeepToolsByWindowAndId) {
  HWND tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_, nullptr,
                              nullptr, nullptr);
  HWND control = Make(u"Static", 0, 4, RECT{20, 20, 70, 40});
  ASSERT_TRUE(tips && control);
  // The record as the driver passes it: 64 bytes, the version with lParam.
  TOOLINFOW info{};
  // With 8-byte pointers the fields up to and including lParam take 4 + 4 + 8 + 8 + 16 + 8 + 8 + 8
  // = 64 bytes.
  info.cbSize = sizeof(void*) == 8 ? 64 : TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = parent_;
  info.uId = 7;
  info.rect = RECT{1, 2, 3, 4};
  WCHAR first[] = u"first tip";
  info.lpszText = first;
  info.lParam = 99;
  EXPECT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  TOOLINFOW byWindow{};
  byWindow.cbSize = TTTOOLINFOW_V1_SIZE;
  // TTF_IDISHWND makes uId a window handle instead of a plain number. This record has the older
  // size, which ends before lParam.
  byWindow.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  byWindow.hwnd = parent_;
  byWindow.uId = reinterpret_cast<UINT_PTR>(control);
  WCHAR second[] = u"on the control";
  byWindow.lpszText = second;
  EXPECT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&byWindow)));
  TOOLINFOW tooSmall = byWindow;
  // Four bytes below the oldest size, so the tool is refused and the count stays at two.
  tooSmall.cbSize = TTTOOLINFOW_V1_SIZE - 4;
  EXPECT_FALSE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tooSmall)));
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);

  WCHAR updated[] = u"updated";
  info.lpszText = updated;
  // The tool is found by its hwnd and uId. Of the changed record, this message takes the text and
  // the next one the rectangle.
  SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  info.rect = RECT{10, 20, 30, 40};
  SendMessageW(tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
  // The answer is the former width; -1 means that none was set.
  EXPECT_EQ(SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, 300), -1);
  EXPECT_EQ(SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0), 300);

  WCHAR buffer[80] = {};
  TOOLINFOW read{};
  read.cbSize = info.cbSize;
  // Window and id select the tool; the flags, rectangle and lParam are filled in by the call. The
  // text goes into the caller's buffer, which must be large enough because this message carries no
  // length.
  read.hwnd = parent_;
  read.uId = 7;
  read.lpszText = buffer;
  ASSERT_TRUE(SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(buffer), u"updated");
  EXPECT_EQ(read.rect, (RECT{10, 20, 30, 40}));
  EXPECT_EQ(read.uFlags, static_cast<UINT>(TTF_SUBCLASS));
  EXPECT_EQ(read.lParam, 99);
  read.uId = reinterpret_cast<UINT_PTR>(control);
  buffer[0] = 0;
  // The buffer size travels in wParam, and the answer counts the characters without the NUL.
  EXPECT_EQ(SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&read)), 14);
  EXPECT_EQ(std::u16string(buffer), u"on the control");
  ASSERT_TRUE(SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.rect, (RECT{0, 0, 50, 20}));  // a window tool covers the window
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&read)));
}

TEST_F(ComctlTest, TreeInsertsExpandsSelectsAndDeletesAll) {
  HWND tree = Make(WC_TREEVIEWW, 0, 5, RECT{10, 10, 210, 210});
  ASSERT_NE(tree, nullptr);
  auto insert = [&](HTREEITEM parent, HTREEITEM after, const char16_t* text) {
    TVINSERTSTRUCTW item{};
    item.hParent = parent;
    item.hInsertAfter = after;
    item.item.mask = TVIF_TEXT | TVIF_PARAM;
    item.item.pszText = const_cast<LPWSTR>(text);
    // Stores the first letter as item data, so that reading back c below can prove the value was
    // kept.
    item.item.lParam = static_cast<LPARAM>(text[0]);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  };
  // Inserted as b, a, c, but TVI_FIRST puts a in front, so the roots read a, b, c.
  HTREEITEM b = insert(TVI_ROOT, TVI_LAST, u"b");
  HTREEITEM a = insert(TVI_ROOT, TVI_FIRST, u"a");
  HTREEITEM c = insert(TVI_ROOT, TVI_LAST, u"c");
  HTREEITEM a1 = insert(a, TVI_LAST, u"a1");
  HTREEITEM a2 = insert(a, TVI_LAST, u"a2");
  ASSERT_TRUE(a && b && c && a1 && a2);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
  auto next = [&](HTREEITEM from, UINT relation) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
  };
  EXPECT_EQ(next(nullptr, TVGN_ROOT), a);
  EXPECT_EQ(next(a, TVGN_NEXT), b);
  EXPECT_EQ(next(a, TVGN_CHILD), a1);
  EXPECT_EQ(next(a2, TVGN_PARENT), a);
  // The children show only once their parent is expanded.
  EXPECT_EQ(next(a, TVGN_NEXTVISIBLE), b);
  EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(next(a, TVGN_NEXTVISIBLE), a1);
  EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), TVIS_EXPANDED);
  // First visible and the caret.
  EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(a2)));
  EXPECT_EQ(next(nullptr, TVGN_FIRSTVISIBLE), a2);
  std::vector<UINT> codes;
  // Returning false only listens and leaves the answer alone. The hook is set after the inserts,
  // so the list starts with the selection change.
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    if (message == WM_NOTIFY) codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    return false;
  };
  EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c)));
  EXPECT_EQ(codes, (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
  EXPECT_EQ(next(nullptr, TVGN_CARET), c);
  WCHAR text[8];
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  item.hItem = c;
  item.pszText = text;
  item.cchTextMax = 8;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"c");
  EXPECT_EQ(item.lParam, u'c');
  EXPECT_NE(item.state & TVIS_SELECTED, 0u);
  // Deleting with TVI_ROOT removes every item, each reported.
  codes.clear();
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
  // Counts only the delete codes, so other notifications in between would not matter. Five are the
  // three roots and the two children of a.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_DELETEITEMW), 5);
  EXPECT_EQ(next(nullptr, TVGN_ROOT), nullptr);
}

TEST_F(ComctlTest, TabChangeRefusedBySelChanging) {
  HWND tabs = Make(WC_TABCONTROLW, 0, 6, RECT{10, 10, 310, 110});
  ASSERT_NE(tabs, nullptr);
  for (const char16_t* text : {u"Paper", u"Layout", u"Colour"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    // The current count as the index appends each tab after the last.
    SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  // Answers with the former selection, tab 0, and moves to tab 1, from where the refused change
  // starts.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
  LRESULT refuse = 1;
  std::vector<UINT> codes;
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY) return false;
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    codes.push_back(code);
    *result = code == TCN_SELCHANGING ? refuse : 0;
    return true;
  };
  // Accepts either answer from the helper as long as tab 2 was not selected; the checks that
  // follow fix the codes sent and the tab that stays.
  EXPECT_FALSE(plat_ChooseIndex(tabs, 2, FALSE) && SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 2);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  refuse = 0;
  codes.clear();
  EXPECT_TRUE(plat_ChooseIndex(tabs, 2, FALSE));
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
  WCHAR text[16];
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"Colour");
}

}  // namespace

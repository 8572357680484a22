// A tree view's plus and minus boxes and dotted lines as drawn, a click
// on a box expanding and collapsing its row with the notifications of the
// real control, and the bar of a tree whose rows do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

class TreeButtonsTest : public ParentWindowTest {
 protected:
  HWND Tree(DWORD style, int height) {
    return CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, height, parent_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(5)), nullptr, nullptr);
  }
  static HTREEITEM Insert(HWND tree, HTREEITEM parent, const char16_t* text) {
    TVINSERTSTRUCTW item{};
    item.hParent = parent;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT;
    item.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  }
  static RECT Row(HWND tree, HTREEITEM item) {
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
};

TEST_F(TreeButtonsTest, BoxesShowAndAClickOnOneExpandsAndCollapsesItsRow) {
  HWND tree = Tree(WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 200);
  ASSERT_NE(tree, nullptr);
  HTREEITEM paper = Insert(tree, TVI_ROOT, u"Paper Size");
  Insert(tree, paper, u"A4");
  HTREEITEM plain = Insert(tree, TVI_ROOT, u"Copies");
  plat_PaintTree(parent_);
  const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
  // Lines at the root put every text one column in.
  const RECT paperRow = Row(tree, paper);
  const RECT plainRow = Row(tree, plain);
  EXPECT_EQ(paperRow.left, 2 + indent);
  const int cx = 2 + indent - indent / 2;
  const int cy = (paperRow.top + paperRow.bottom) / 2;
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // A plus: its bar across and its bar down, in a frame.
  EXPECT_EQ(test_WindowPixel(tree, cx, cy), ink);
  EXPECT_EQ(test_WindowPixel(tree, cx + 2, cy), ink);
  EXPECT_EQ(test_WindowPixel(tree, cx, cy - 2), ink);
  EXPECT_EQ(test_WindowPixel(tree, cx - 4, cy), shadow);
  EXPECT_EQ(test_WindowPixel(tree, cx + 4, cy), shadow);
  // The row without children has no box: the dotted line runs through.
  const int plainY = (plainRow.top + plainRow.bottom) / 2;
  EXPECT_NE(test_WindowPixel(tree, cx - 4, plainY), shadow);
  EXPECT_EQ(test_WindowPixel(tree, cx, plainY), GetSysColor(COLOR_GRAYTEXT));

  std::vector<UINT> codes;
  std::vector<UINT> actions;
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMTREEVIEWW*>(lParam);
      codes.push_back(header->hdr.code);
      if (header->hdr.code == TVN_ITEMEXPANDINGW || header->hdr.code == TVN_ITEMEXPANDEDW)
        actions.push_back(header->action);
    }
    return false;
  };
  ASSERT_TRUE(plat_ClickAt(tree, cx, cy));
  EXPECT_EQ(codes, (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(actions, (std::vector<UINT>{TVE_EXPAND, TVE_EXPAND}));
  EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(paper), TVIS_EXPANDED), TVIS_EXPANDED);
  plat_PaintTree(parent_);
  // A minus now: the bar across without the bar down.
  EXPECT_EQ(test_WindowPixel(tree, cx, cy), ink);
  EXPECT_NE(test_WindowPixel(tree, cx, cy - 2), ink);
  // The box answers a second click by collapsing; the text selects.
  codes.clear();
  actions.clear();
  ASSERT_TRUE(plat_ClickAt(tree, cx, cy));
  EXPECT_EQ(actions, (std::vector<UINT>{TVE_COLLAPSE, TVE_COLLAPSE}));
  EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(paper), TVIS_EXPANDED), 0);
  codes.clear();
  ASSERT_TRUE(plat_ClickAt(tree, paperRow.left + 8, cy));
  EXPECT_EQ(codes, (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
  // A parent that refuses the expansion keeps the row shut.
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != TVN_ITEMEXPANDINGW) return false;
    *result = TRUE;
    return true;
  };
  ASSERT_TRUE(plat_ClickAt(tree, cx, cy));
  EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(paper), TVIS_EXPANDED), 0);
  recorder_.hook = nullptr;
  DestroyWindow(tree);
}

TEST_F(TreeButtonsTest, TreeOfMoreRowsThanFitHasABarThatScrollsIt) {
  HWND tree = Tree(WS_BORDER | TVS_HASBUTTONS, 60);
  ASSERT_NE(tree, nullptr);
  std::vector<HTREEITEM> rows;
  for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight"})
    rows.push_back(Insert(tree, TVI_ROOT, text));
  plat_PaintTree(parent_);
  RECT client{};
  GetClientRect(tree, &client);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 7);
  EXPECT_EQ(info.nPage, static_cast<UINT>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0)));
  // The down arrow shows the second row first.
  ASSERT_TRUE(plat_ClickAt(tree, client.right + 8, 55));
  EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), reinterpret_cast<LRESULT>(rows[1]));
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), 1);
  // A tree of TVS_NOSCROLL has none.
  HWND fixed = Tree(TVS_NOSCROLL, 60);
  for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five", u"six"}) Insert(fixed, TVI_ROOT, text);
  GetClientRect(fixed, &client);
  EXPECT_EQ(client.right, 200);
  DestroyWindow(fixed);
  DestroyWindow(tree);
}

}  // namespace

// The scroll bars of windows as a person sees and uses them: a list box's
// bar beside its rows (the client narrower by the bar), its thumb's size
// and place, clicks on the arrows and the track, the wheel, a list whose
// rows fit, and the bar at the left of a mirrored list.
#include <gtest/gtest.h>

#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 100;
constexpr int kRow = 20;  // five rows show

class WindowScrollBarsTest : public ParentWindowTest {
 protected:
  HWND List(DWORD style, DWORD exStyle, int rows) {
    HWND list = CreateWindowExW(exStyle, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, kWidth, kHeight,
                                parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
    EXPECT_NE(list, nullptr);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, kRow);
    for (int i = 0; i < rows; ++i) {
      const std::u16string text = u"Tray " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    plat_PaintTree(parent_);
    return list;
  }
  // Whether the bar's middle column is the plain face at y (the thumb,
  // not the checker of the track, whose neighbours differ).
  static bool Solid(HWND window, int column, int y) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return test_WindowPixel(window, column, y) == face && test_WindowPixel(window, column + 1, y) == face &&
           test_WindowPixel(window, column, y + 1) == face;
  }
};

TEST_F(WindowScrollBarsTest, ListOfMoreRowsThanFitShowsItsBarAndScrolls) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  HWND list = List(WS_VSCROLL | LBS_NOTIFY, 0, 12);
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client, (RECT{0, 0, kWidth - bar, kHeight}));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 11);
  EXPECT_EQ(info.nPage, 5u);
  EXPECT_EQ(info.nPos, 0);
  // The thumb is five twelfths of the track between the arrows, at its top.
  const int track = kHeight - 2 * bar;
  const int thumb = track * 5 / 12;
  const int column = kWidth - bar / 2 - 1;
  EXPECT_TRUE(Solid(list, column, bar + thumb / 2));
  EXPECT_FALSE(Solid(list, column, bar + thumb + 4));
  EXPECT_FALSE(Solid(list, column, kHeight - bar - 4));

  struct Step {
    const char* what;
    int x, y;  // client coordinates: past the right edge lies the bar
    int top;
  };
  for (const Step& step : {Step{"down arrow", kWidth - bar + 8, kHeight - 5, 1},
                           Step{"up arrow", kWidth - bar + 8, 5, 0},
                           Step{"track below the thumb", kWidth - bar + 8, kHeight - bar - 4, 5},
                           Step{"track again, to the last page", kWidth - bar + 8, kHeight - bar - 2, 7},
                           Step{"track above the thumb", kWidth - bar + 8, bar + 2, 2}}) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(plat_ClickAt(list, step.x, step.y));
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), step.top);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), step.top);
  }
  // The last page puts the thumb at the end of the track.
  SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 7);
  plat_PaintTree(parent_);
  EXPECT_TRUE(Solid(list, column, kHeight - bar - thumb / 2));
  EXPECT_FALSE(Solid(list, column, bar + 4));
  // The wheel turned a notch away from the user goes three rows up.
  SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 4);
  SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 7);
  // The keys move the selection, and the rows follow it.
  SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
  SendMessageW(list, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 7);
  DestroyWindow(list);
}

TEST_F(WindowScrollBarsTest, ListWhoseRowsFitShowsNoBarOrAGreyedOne) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    const char* what;
    DWORD style;
    int clientWidth;
  };
  for (const Case& c : {Case{"no bar", WS_VSCROLL, kWidth}, Case{"greyed bar", WS_VSCROLL | LBS_DISABLENOSCROLL, kWidth - bar},
                        Case{"no style, no bar even when rows overflow", 0, kWidth}}) {
    SCOPED_TRACE(c.what);
    HWND list = List(c.style, 0, c.style == 0 ? 12 : 3);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, c.clientWidth);
    if (c.clientWidth < kWidth) {
      // Arrows but no thumb: the checker runs the whole track.
      const int column = kWidth - bar / 2 - 1;
      for (int y = bar + 2; y < kHeight - bar - 2; y += 5) EXPECT_FALSE(Solid(list, column, y)) << y;
      EXPECT_EQ(test_WindowPixel(list, column, bar / 2 + 4), GetSysColor(COLOR_BTNFACE));
      // A click on the greyed bar scrolls nothing.
      ASSERT_TRUE(plat_ClickAt(list, kWidth - bar + 8, kHeight - 5));
      EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    }
    DestroyWindow(list);
  }
}

TEST_F(WindowScrollBarsTest, MirroredListHasItsBarAtTheLeft) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  HWND list = List(WS_VSCROLL, WS_EX_LAYOUTRTL, 12);
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, kWidth - bar);
  const int track = kHeight - 2 * bar;
  const int thumb = track * 5 / 12;
  EXPECT_TRUE(Solid(list, bar / 2 - 1, bar + thumb / 2));
  EXPECT_FALSE(Solid(list, kWidth - bar / 2 - 1, bar + thumb / 2));
  // The window's left strip answers the hit test.
  RECT placed{};
  GetWindowRect(list, &placed);
  EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(placed.left + 4, placed.top + 50)), HTVSCROLL);
  EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(placed.right - 4, placed.top + 50)), HTCLIENT);
  // Past the mirrored client's far edge (its left) lies the bar.
  ASSERT_TRUE(plat_ClickAt(list, kWidth - bar + 8, kHeight - 5));
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  DestroyWindow(list);
}

}  // namespace

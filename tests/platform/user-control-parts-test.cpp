// The parts of the standard controls a person reads them by: the combo
// box's arrow, the up-down control's two arrows, the scroll bar's thumb at
// its position, the focus rectangle round a label's text only, and the
// owner-drawn combo item in the dialog's font. Each control is also written
// as a picture in each of its states.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "pngw.h"
#include "user-test-support.h"

namespace {

class ControlPartsTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    parent_ = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{0, 0, 320, 200});
    ASSERT_NE(parent_, nullptr);
    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  }
  void TearDown() override {
    DestroyWindow(parent_);
    DeleteObject(font_);
    WindowSystemTest::TearDown();
  }
  HWND make(const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id) {
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                   nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  }
  // A pixel of a control's client area, 0x00bbggrr.
  COLORREF at(HWND control, LONG x, LONG y) {
    PlatSurfaceInfo info{};
    EXPECT_TRUE(plat_WindowSurface(control, &info));
    const BYTE* p = info.bits + (info.window.top + y) * info.rowBytes + (info.window.left + x) * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // The pixels of colour inside r of a control, per row (counts).
  std::vector<int> rows(HWND control, RECT r, COLORREF colour) {
    std::vector<int> out;
    for (LONG y = r.top; y < r.bottom; ++y) {
      int n = 0;
      for (LONG x = r.left; x < r.right; ++x) n += at(control, x, y) == colour ? 1 : 0;
      out.push_back(n);
    }
    return out;
  }
  void picture(const std::string& name) {
    const std::string folder = test_PictureFolder("controls");
    std::string why;
    EXPECT_TRUE(pngw_WriteWindow(parent_, folder + "/" + name + ".png", &why)) << why;
  }

  MessageRecorder recorder_;
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
};

// The rows of an arrow: the widths of the inked rows, in order.
std::vector<int> local_Inked(const std::vector<int>& counts) {
  std::vector<int> out;
  for (int n : counts)
    if (n > 0) out.push_back(n);
  return out;
}

TEST_F(ControlPartsTest, TheComboBoxDrawsItsDropButtonWithADownArrow) {
  HWND combo = make(u"ComboBox", u"", CBS_DROPDOWNLIST, RECT{10, 10, 130, 110}, 41);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  ASSERT_TRUE(plat_PaintTree(parent_));
  const LONG button = GetSystemMetrics(SM_CXVSCROLL);
  const LONG field = static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
  const RECT box{120 - button + 2, 3, 120 - 3, field - 3};
  const std::vector<int> arrow = local_Inked(rows(combo, box, GetSysColor(COLOR_BTNTEXT)));
  ASSERT_GE(arrow.size(), 3u) << "an arrow in the drop button";
  for (size_t i = 1; i < arrow.size(); ++i) EXPECT_LT(arrow[i], arrow[i - 1]) << "narrowing downward";
  EXPECT_EQ(arrow.back(), 1) << "to one pixel";
  // Disabled, the arrow is grey.
  EnableWindow(combo, FALSE);
  ASSERT_TRUE(plat_PaintTree(parent_));
  EXPECT_TRUE(local_Inked(rows(combo, box, GetSysColor(COLOR_BTNTEXT))).empty());
  EXPECT_EQ(local_Inked(rows(combo, box, GetSysColor(COLOR_GRAYTEXT))), arrow);
}

TEST_F(ControlPartsTest, TheUpDownControlDrawsAnArrowOnEachButton) {
  HWND updown = make(UPDOWN_CLASSW, u"", 0, RECT{10, 10, 27, 40}, 42);
  ASSERT_TRUE(plat_PaintTree(parent_));
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  const std::vector<int> up = local_Inked(rows(updown, RECT{2, 2, 15, 13}, ink));
  const std::vector<int> down = local_Inked(rows(updown, RECT{2, 17, 15, 28}, ink));
  ASSERT_GE(up.size(), 2u);
  ASSERT_GE(down.size(), 2u);
  EXPECT_EQ(up.front(), 1) << "the upper arrow points up";
  EXPECT_GT(up.back(), up.front());
  EXPECT_EQ(down.back(), 1) << "the lower arrow points down";
  EXPECT_GT(down.front(), down.back());
}

// The thumb is the one stretch of the track that is plain button face
// (the track is a checker); its middle moves with the position.
TEST_F(ControlPartsTest, TheScrollBarsThumbMovesWithItsPosition) {
  HWND bar = make(u"ScrollBar", u"", SBS_HORZ, RECT{10, 10, 210, 27}, 43);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  LONG previous = -1;
  for (int pos : {0, 45, 90}) {
    SCOPED_TRACE(pos);
    info.nPos = pos;
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    ASSERT_TRUE(plat_PaintTree(parent_));
    LONG first = -1, last = -1;
    for (LONG x = 17; x < 200 - 17; ++x) {
      if (at(bar, x, 8) == face && at(bar, x + 1, 8) == face && at(bar, x, 9) == face) {
        if (first < 0) first = x;
        last = x + 1;
      }
    }
    ASSERT_GE(first, 0) << "a thumb";
    const LONG middle = (first + last) / 2;
    EXPECT_GT(middle, previous);
    previous = middle;
    if (pos == 0) {
      EXPECT_LE(first, 19);
    }
    if (pos == 90) {
      EXPECT_GE(last, 200 - 20);
    }
  }
  // Both arrows are drawn, pointing out.
  const std::vector<int> left = local_Inked(rows(bar, RECT{3, 3, 14, 14}, ink));
  const std::vector<int> right = local_Inked(rows(bar, RECT{186, 3, 197, 14}, ink));
  EXPECT_GE(left.size(), 3u);
  EXPECT_EQ(left.size(), right.size());
}

// A focused check box or radio button has its focus rectangle round the
// text of its label: every pixel of the text is as it was without the
// focus, and the rectangle lies outside the text's ink.
TEST_F(ControlPartsTest, TheFocusRectangleGoesRoundTheLabelsText) {
  for (DWORD type : {static_cast<DWORD>(BS_AUTOCHECKBOX), static_cast<DWORD>(BS_AUTORADIOBUTTON)}) {
    SCOPED_TRACE(type);
    HWND button = make(u"Button", u"Duplex", type | WS_TABSTOP, RECT{10, 10, 150, 30}, 44);
    SetFocus(parent_);
    ASSERT_TRUE(plat_PaintTree(parent_));
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    std::vector<COLORREF> before;
    RECT text{140, 20, -1, -1};
    for (LONG y = 0; y < 20; ++y)
      for (LONG x = 0; x < 140; ++x) {
        const COLORREF c = at(button, x, y);
        before.push_back(c);
        if (x > 16 && c == ink) {
          text = RECT{std::min(text.left, x), std::min(text.top, y), std::max(text.right, x + 1),
                      std::max(text.bottom, y + 1)};
        }
      }
    ASSERT_LT(text.left, text.right) << "the label is drawn";
    SetFocus(button);
    ASSERT_EQ(GetFocus(), button);
    ASSERT_TRUE(plat_PaintTree(parent_));
    int changed = 0;
    for (LONG y = 0; y < 20; ++y)
      for (LONG x = 0; x < 140; ++x) {
        if (at(button, x, y) == before[static_cast<size_t>(y * 140 + x)]) continue;
        ++changed;
        const bool inside = x >= text.left && x < text.right && y >= text.top && y < text.bottom;
        EXPECT_FALSE(inside) << "the focus rectangle crosses the text at " << x << "," << y;
        EXPECT_GE(x, text.left - 3);
        EXPECT_LE(x, text.right + 2);
      }
    EXPECT_GT(changed, 2 * (text.right - text.left) / 3) << "the focus rectangle is drawn";
    DestroyWindow(button);
  }
}

// A checked check box and radio button draw their box or circle and the
// mark in it in black while enabled and only in the gray of disabled text
// when disabled, so a read-only page does not look as if it took clicks.
TEST_F(ControlPartsTest, ADisabledBoxAndItsMarkAreGray) {
  for (DWORD type : {static_cast<DWORD>(BS_AUTOCHECKBOX), static_cast<DWORD>(BS_AUTORADIOBUTTON)}) {
    SCOPED_TRACE(type);
    HWND button = make(u"Button", u"", type, RECT{10, 10, 60, 30}, 45);
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    const RECT mark{0, 0, 14, 20};
    for (bool enabled : {true, false}) {
      SCOPED_TRACE(enabled ? "enabled" : "disabled");
      EnableWindow(button, enabled);
      ASSERT_TRUE(plat_PaintTree(parent_));
      int black = 0;
      int gray = 0;
      for (int n : rows(button, mark, RGB(0, 0, 0))) black += n;
      for (int n : rows(button, mark, GetSysColor(COLOR_GRAYTEXT))) gray += n;
      if (enabled) {
        EXPECT_GT(black, 20) << "the box and its mark are black";
      } else {
        EXPECT_EQ(black, 0) << "nothing of a disabled box is black";
        EXPECT_GT(gray, 20) << "the box and its mark are gray";
      }
    }
    DestroyWindow(button);
  }
}

// The owner of an owner-drawn combo box or list box draws its items in the
// control's font: the text it measures there is as high as the dialog
// font's (measured[0] the combo's, measured[1] the list's).
INT_PTR CALLBACK local_OwnerProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  static LONG* measured = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      measured = reinterpret_cast<LONG*>(lParam);
      SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
      SendDlgItemMessageW(dialog, 41, CB_SETCURSEL, 0, 0);
      SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
      return TRUE;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      SIZE size{};
      GetTextExtentPoint32W(draw->hDC, u"Letter", 6, &size);
      if (measured != nullptr) measured[draw->CtlType == ODT_COMBOBOX ? 0 : 1] = size.cy;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

TEST_F(ControlPartsTest, OwnerDrawnItemsGetTheDialogsFont) {
  LONG measured[2] = {-1, -1};
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, local_OwnerProc,
                                   reinterpret_cast<LPARAM>(measured));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(plat_PaintTree(dialog));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metric{};
  GetTextMetricsW(dc, &metric);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(measured[0], metric.tmHeight);
  EXPECT_EQ(measured[1], metric.tmHeight);
  DestroyWindow(dialog);
}

// A picture of each control in each state, for a person to look at.
TEST_F(ControlPartsTest, EveryControlIsPicturedInEachState) {
  HWND push = make(u"Button", u"&Apply", BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 85, 33}, 50);
  HWND check = make(u"Button", u"&Collate", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 40, 110, 56}, 51);
  HWND radio = make(u"Button", u"&Portrait", BS_AUTORADIOBUTTON | WS_TABSTOP, RECT{10, 60, 110, 76}, 52);
  HWND group = make(u"Button", u"Orientation", BS_GROUPBOX, RECT{120, 6, 310, 80}, 53);
  HWND combo = make(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_TABSTOP, RECT{130, 24, 250, 120}, 54);
  HWND updown = make(UPDOWN_CLASSW, u"", 0, RECT{260, 24, 277, 46}, 55);
  HWND bar = make(u"ScrollBar", u"", SBS_HORZ, RECT{10, 90, 200, 107}, 56);
  HWND list = make(u"ListBox", u"", WS_BORDER | WS_TABSTOP, RECT{10, 115, 150, 190}, 57);
  HWND text = make(u"Static", u"Copies:", SS_LEFT, RECT{160, 130, 250, 146}, 58);
  HWND track = make(TRACKBAR_CLASSW, u"", TBS_AUTOTICKS, RECT{160, 150, 310, 180}, 59);
  for (const char16_t* name : {u"A4", u"Letter", u"Legal"}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendMessageW(track, TBM_SETPOS, TRUE, 4);
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 10, 30, 0};
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  const std::vector<HWND> all = {push, check, radio, group, combo, updown, bar, list, text, track};
  const struct {
    const char* name;
    HWND focus;
    bool disabled;
    bool checked;
    bool dropped;
  } states[] = {{"normal", nullptr, false, false, false},
                {"focused", check, false, false, false},
                {"disabled", nullptr, true, false, false},
                {"checked", nullptr, false, true, false},
                {"dropped", combo, false, false, true}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.name);
    for (HWND w : all) EnableWindow(w, s.disabled ? FALSE : TRUE);
    CheckDlgButton(parent_, 51, s.checked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(parent_, 52, s.checked ? BST_CHECKED : BST_UNCHECKED);
    SetFocus(s.focus != nullptr ? s.focus : parent_);
    SendMessageW(combo, CB_SHOWDROPDOWN, s.dropped ? TRUE : FALSE, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, s.dropped);
    ASSERT_TRUE(plat_PaintTree(parent_));
    picture(std::string("controls-") + s.name);
    // Disabled controls draw their text grey.
    bool grey = false, black = false;
    for (DWORD i = 0; i < plat_DrawCount(text); ++i) {
      PlatDrawItem item{};
      if (!plat_DrawGet(text, i, &item) || item.kind != PLAT_DRAW_TEXT) continue;
      (item.colour == GetSysColor(COLOR_GRAYTEXT) ? grey : black) = true;
    }
    EXPECT_EQ(grey, s.disabled);
    plat_DrawClear(text);
  }
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace

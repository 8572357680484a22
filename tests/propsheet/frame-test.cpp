// The sheet frame: notification order, page changes and their refusals,
// the buttons, the messages to the frame, and the frame's window.
#include <gtest/gtest.h>

#include <ostream>

#include "propsheet-fixture.h"

// Rectangles compared and printed by the assertions.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

using Lines = std::vector<std::string>;

class FrameTest : public SheetTest {
 protected:
  // Three pages of the test module; the third is never visited.
  PROPSHEETHEADERW ThreePages(DWORD flags = 0, UINT start = 0) {
    return Header({tpg_Record(module_, 1001, &pages_[0]), tpg_Record(module_, 1002, &pages_[1]),
                   tpg_Record(module_, 1003, &pages_[2])},
                  flags, start);
  }
  TpgPage pages_[3];
};

TEST_F(FrameTest, NotificationOrderOfOpenTabAndOk) {
  PROPSHEETHEADERW header = ThreePages();
  const INT_PTR answer = RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(TakeLog(), (Lines{"0 INIT", "0 SETACTIVE 0 0"}));
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0", "1 INIT", "1 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    ASSERT_TRUE(plat_Click(test_Button(frame, IDOK)));
  });
  EXPECT_EQ(answer, 1);
  // The unvisited third page is neither made nor applied.
  EXPECT_EQ(TakeLog(), (Lines{"1 KILLACTIVE 0 0", "0 APPLY 1 0", "1 APPLY 1 0"}));
  EXPECT_EQ(pages_[2].initRecord, nullptr);
  EXPECT_TRUE(pages_[2].codes.empty());
}

TEST_F(FrameTest, ApplyActivatesTheCurrentPageAgainAndCancelResets) {
  PROPSHEETHEADERW header = ThreePages();
  const INT_PTR answer = RunSheet(header, [&](HWND frame) {
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    HWND apply = test_Button(frame, PSH_APPLY_ID);
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(IsWindowEnabled(apply));
    // A change on the page enables Apply.
    ASSERT_TRUE(plat_Click(GetDlgItem(plat_PropSheetPageWindow(frame, 1), 1202)));
    EXPECT_TRUE(IsWindowEnabled(apply));
    TakeLog();
    ASSERT_TRUE(plat_Click(apply));
    EXPECT_EQ(TakeLog(), (Lines{"1 KILLACTIVE 0 0", "0 APPLY 0 0", "1 APPLY 0 0", "1 SETACTIVE 0 0"}));
    EXPECT_FALSE(IsWindowEnabled(apply));
    ASSERT_TRUE(plat_Click(test_Button(frame, IDCANCEL)));
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(TakeLog(), (Lines{"1 QUERYCANCEL 0 0", "0 RESET 0 0", "1 RESET 0 0"}));
}

TEST_F(FrameTest, KillActiveRefusalKeepsTheTab) {
  tpg_Answer(&pages_[0], PSN_KILLACTIVE, 1, 1);
  PROPSHEETHEADERW header = ThreePages();
  RunSheet(header, [&](HWND frame) {
    TakeLog();
    test_ChooseTab(frame, 1);
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 1"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 0);
    EXPECT_EQ(SendMessageW(GetDlgItem(frame, PSH_TABCONTROL_ID), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(plat_PropSheetPageWindow(frame, 1), nullptr);
    // The refusal was used up: the second try goes.
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    plat_Click(test_Button(frame, IDCANCEL));
  });
}

TEST_F(FrameTest, InvalidApplyMakesThePageCurrentAndKeepsTheSheet) {
  tpg_Answer(&pages_[1], PSN_APPLY, PSNRET_INVALID, 1);
  PROPSHEETHEADERW header = ThreePages();
  const INT_PTR answer = RunSheet(header, [&](HWND frame) {
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    ASSERT_TRUE(test_ChooseTab(frame, 0));
    TakeLog();
    ASSERT_TRUE(plat_Click(test_Button(frame, IDOK)));
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0", "0 APPLY 1 0", "1 APPLY 1 1", "1 SETACTIVE 0 0"}));
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    // Stopping without a change of page.
    tpg_Answer(&pages_[0], PSN_APPLY, PSNRET_INVALID_NOCHANGEPAGE, 1);
    ASSERT_TRUE(plat_Click(test_Button(frame, IDOK)));
    EXPECT_EQ(TakeLog(), (Lines{"1 KILLACTIVE 0 0", "0 APPLY 1 2"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    ASSERT_TRUE(plat_Click(test_Button(frame, IDOK)));
  });
  EXPECT_EQ(answer, 1);
}

TEST_F(FrameTest, HelpGoesToTheCurrentPageOnly) {
  PROPSHEETHEADERW header = Header({tpg_Record(module_, 1001, &pages_[0], PSP_HASHELP),
                                    tpg_Record(module_, 1002, &pages_[1])});
  RunSheet(header, [&](HWND frame) {
    HWND help = test_Button(frame, IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowEnabled(help));
    TakeLog();
    ASSERT_TRUE(plat_Click(help));
    EXPECT_EQ(TakeLog(), (Lines{"0 HELP 0 0"}));
    ASSERT_TRUE(test_ChooseTab(frame, 1));
    EXPECT_FALSE(IsWindowEnabled(help));
    plat_Click(test_Button(frame, IDCANCEL));
  });
  EXPECT_EQ(std::count(pages_[1].codes.begin(), pages_[1].codes.end(), PSN_HELP), 0);
}

TEST_F(FrameTest, SetActiveRefusalGoesBackAndATemplateIdRedirects) {
  tpg_Answer(&pages_[1], PSN_SETACTIVE, -1, 1);
  tpg_Answer(&pages_[2], PSN_SETACTIVE, 1002, 1);
  PROPSHEETHEADERW header = ThreePages();
  RunSheet(header, [&](HWND frame) {
    TakeLog();
    test_ChooseTab(frame, 1);
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0", "1 INIT", "1 SETACTIVE 0 -1", "0 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 0);
    EXPECT_EQ(SendMessageW(GetDlgItem(frame, PSH_TABCONTROL_ID), TCM_GETCURSEL, 0, 0), 0);
    // The third page sends the frame to the page of template 1002.
    test_ChooseTab(frame, 2);
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0", "2 INIT", "2 SETACTIVE 0 1002", "1 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    EXPECT_EQ(SendMessageW(GetDlgItem(frame, PSH_TABCONTROL_ID), TCM_GETCURSEL, 0, 0), 1);
    plat_Click(test_Button(frame, IDCANCEL));
  });
}

TEST_F(FrameTest, FrameWindowAndButtons) {
  PROPSHEETHEADERW header = ThreePages(PSH_NOAPPLYNOW | PSH_USEICONID);
  header.pszIcon = MAKEINTRESOURCEW(100);
  HWND owner = test_OwnerWindow(u"Owner");
  ASSERT_NE(owner, nullptr);
  header.hwndParent = owner;
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)), WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    WCHAR name[32];
    GetClassNameW(frame, name, 32);
    EXPECT_EQ(std::u16string(name), u"#32770");
    EXPECT_EQ(GetParent(frame), owner);
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(test_Button(frame, PSH_APPLY_ID), nullptr);
    EXPECT_NE(test_Button(frame, IDOK), nullptr);
    EXPECT_NE(test_Button(frame, IDCANCEL), nullptr);
    EXPECT_EQ(test_Button(frame, IDHELP), nullptr);
    HWND tab = GetDlgItem(frame, PSH_TABCONTROL_ID);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_NE(SendMessageW(frame, WM_GETICON, 0, 0), 0);
    // The page is a child dialog of the frame, inside the tab's page area.
    HWND page = plat_PropSheetPageWindow(frame, 0);
    EXPECT_EQ(GetParent(page), frame);
    EXPECT_TRUE(IsWindowVisible(page));
    RECT pageRect{}, tabRect{};
    GetWindowRect(page, &pageRect);
    GetWindowRect(tab, &tabRect);
    EXPECT_GT(pageRect.top, tabRect.top);
    EXPECT_GE(pageRect.left, tabRect.left);
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"Test Sheet");
    plat_Click(test_Button(frame, IDCANCEL));
  });
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

// Where the frame's buttons, its tab control, the pages and their controls
// lie within the frame's window, keyed by a name.
std::vector<std::pair<std::string, RECT>> test_FramePlaces(HWND frame) {
  RECT outer{};
  GetWindowRect(frame, &outer);
  std::vector<std::pair<std::string, RECT>> places;
  auto add = [&](const std::string& name, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    OffsetRect(&r, -outer.left, -outer.top);
    places.emplace_back(name, r);
  };
  add("ok", test_Button(frame, IDOK));
  add("cancel", test_Button(frame, IDCANCEL));
  add("tabs", GetDlgItem(frame, PSH_TABCONTROL_ID));
  HWND first = plat_PropSheetPageWindow(frame, 0);
  add("page 1001", first);
  add("edit 1101", GetDlgItem(first, 1101));
  add("combo 1102", GetDlgItem(first, 1102));
  EXPECT_TRUE(test_ChooseTab(frame, 1));
  HWND second = plat_PropSheetPageWindow(frame, 1);
  add("page 1002", second);
  add("list 1201", GetDlgItem(second, 1201));
  add("check 1202", GetDlgItem(second, 1202));
  return places;
}

// A page that turns its frame right to left at its initialisation, as a
// right-to-left driver does: the frame's buttons, its tabs, that page and
// the pages made after it lie where the left-to-right sheet has them,
// reflected in the frame; the pages and their controls lay out right to
// left, and a click's point finds the reflected button.
TEST_F(FrameTest, APageThatMirrorsTheFrameMirrorsTheWholeSheet) {
  std::vector<std::pair<std::string, RECT>> plain, mirrored;
  LONG width = 0;
  RunSheet(ThreePages(PSH_NOAPPLYNOW), [&](HWND frame) {
    EXPECT_EQ(GetWindowLongW(plat_PropSheetPageWindow(frame, 0), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    plain = test_FramePlaces(frame);
    EXPECT_EQ(GetWindowLongW(plat_PropSheetPageWindow(frame, 1), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    RECT outer{};
    GetWindowRect(frame, &outer);
    width = outer.right - outer.left;
    plat_Click(test_Button(frame, IDCANCEL));
  });
  pages_[0].onMessage = [](TpgPage*, HWND page, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return;
    constexpr LONG kMirrored = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
    HWND frame = GetParent(page);
    SetWindowLongW(frame, GWL_EXSTYLE, GetWindowLongW(frame, GWL_EXSTYLE) | kMirrored);
    HWND tabs = GetDlgItem(frame, PSH_TABCONTROL_ID);
    SetWindowLongW(tabs, GWL_EXSTYLE, GetWindowLongW(tabs, GWL_EXSTYLE) | kMirrored);
  };
  RunSheet(ThreePages(PSH_NOAPPLYNOW), [&](HWND frame) {
    RECT outer{};
    GetWindowRect(frame, &outer);
    EXPECT_EQ(outer.right - outer.left, width);
    mirrored = test_FramePlaces(frame);
    for (int index : {0, 1}) {
      HWND page = plat_PropSheetPageWindow(frame, index);
      EXPECT_NE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << index;
      for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        EXPECT_NE(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << GetDlgCtrlID(child);
    }
    HWND cancel = test_Button(frame, IDCANCEL);
    RECT r{};
    GetWindowRect(cancel, &r);
    EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), cancel);
    plat_Click(cancel);
  });
  ASSERT_EQ(mirrored.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i].first);
    const RECT& p = plain[i].second;
    EXPECT_EQ(mirrored[i].second, (RECT{width - p.right, p.top, width - p.left, p.bottom}));
  }
  // Not the frame's own places reflected onto themselves.
  EXPECT_NE(plain[0].second, mirrored[0].second);
}

TEST_F(FrameTest, MessagesToTheFrame) {
  PROPSHEETHEADERW header = ThreePages();
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0)),
              plat_PropSheetPageWindow(frame, 0));
    TakeLog();
    EXPECT_EQ(SendMessageW(frame, PSM_SETCURSEL, 2, 0), TRUE);
    EXPECT_EQ(TakeLog(), (Lines{"0 KILLACTIVE 0 0", "2 INIT", "2 SETACTIVE 0 0"}));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0)),
              plat_PropSheetPageWindow(frame, 2));
    // PSM_CHANGED and PSM_UNCHANGED of a page switch Apply.
    HWND apply = test_Button(frame, PSH_APPLY_ID);
    HWND page = plat_PropSheetPageWindow(frame, 2);
    SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
    SendMessageW(frame, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    EXPECT_FALSE(IsWindowEnabled(apply));
    // The title: a text or a string id, with " Properties" for PSH_PROPTITLE.
    SendMessageW(frame, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Printer"));
    WCHAR caption[64];
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"Printer Properties");
    SendMessageW(frame, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(202)));
    GetWindowTextW(frame, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"Second title");
    // PSM_PRESSBUTTON posts the press.
    PostMessageW(frame, PSM_PRESSBUTTON, PSBTN_OK, 0);
    plat_Pump();
  });
  EXPECT_EQ(TakeLog(), (Lines{"2 KILLACTIVE 0 0", "0 APPLY 1 0", "2 APPLY 1 0"}));
}

TEST_F(FrameTest, EscapeAndTheCloseBoxCancel) {
  PROPSHEETHEADERW header = ThreePages();
  EXPECT_EQ(RunSheet(header, [&](HWND) { plat_Key(VK_ESCAPE, 0); }), 0);
  EXPECT_EQ(TakeLog().back(), "0 RESET 0 0");
  header = ThreePages();
  EXPECT_EQ(RunSheet(header, [&](HWND frame) { SendMessageW(frame, WM_CLOSE, 0, 0); }), 0);
  EXPECT_EQ(TakeLog(), (Lines{"0 INIT", "0 SETACTIVE 0 0", "0 QUERYCANCEL 0 0", "0 RESET 1 0"}));
  // A page that refuses the cancel keeps the sheet.
  tpg_Answer(&pages_[0], PSN_QUERYCANCEL, 1, 1);
  header = ThreePages();
  EXPECT_EQ(RunSheet(header, [&](HWND frame) {
              plat_Click(test_Button(frame, IDCANCEL));
              EXPECT_TRUE(IsWindow(frame));
              plat_Click(test_Button(frame, IDCANCEL));
            }),
            0);
}

TEST_F(FrameTest, EnterPressesOk) {
  PROPSHEETHEADERW header = ThreePages();
  EXPECT_EQ(RunSheet(header, [&](HWND) { plat_Key(VK_RETURN, 0); }), 1);
}

}  // namespace

namespace {

// Whether a button's text, in the button's font, fits inside its raised
// edge with a pixel to spare on each side.
bool test_TextFits(HWND button) {
  WCHAR text[64] = {};
  GetWindowTextW(button, text, 64);
  RECT client{};
  GetClientRect(button, &client);
  HDC dc = GetDC(button);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  RECT need{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  return need.right + 2 * 3 <= client.right && need.bottom + 2 * 2 <= client.bottom;
}

}  // namespace

// The frame's OK, Cancel, Apply and Help speak the language of the first
// page's template: one of devconfig's page templates in each of its
// languages, taken from its module as a copy and by its place in the
// module; a template of no language (the test module's) gets the user's,
// English.
TEST_F(FrameTest, ButtonTextsInTheLanguageOfTheFirstPage) {
  HMODULE devconfig = LoadLibraryW(u"devconfig.dll");
  ASSERT_NE(devconfig, nullptr);
  struct Case {
    WORD language;
    const char16_t* ok;
    const char16_t* cancel;
    const char16_t* apply;
    const char16_t* help;
  } cases[] = {
      {1033, u"OK", u"Cancel", u"&Apply", u"Help"},
      {1041, u"OK", u"キャンセル", u"適用(&A)", u"ヘルプ"},
      {1042, u"확인", u"취소", u"적용(&A)", u"도움말"},
      {2052, u"确定", u"取消", u"应用(&A)", u"帮助"},
      {1028, u"確定", u"取消", u"套用(&A)", u"說明"},
      {0, u"OK", u"Cancel", u"&Apply", u"Help"},
  };
  auto expectTexts = [](HWND frame, const Case& c, bool copied) {
    const char16_t* expected[] = {c.ok, c.cancel, c.apply, c.help};
    const int ids[] = {IDOK, IDCANCEL, PSH_APPLY_ID, IDHELP};
    for (size_t i = 0; i < std::size(ids); ++i) {
      HWND button = test_Button(frame, ids[i]);
      ASSERT_NE(button, nullptr) << ids[i];
      WCHAR text[64] = {};
      GetWindowTextW(button, text, 64);
      EXPECT_EQ(std::u16string(text), expected[i]) << c.language << (copied ? " copied" : " in place");
      EXPECT_TRUE(test_TextFits(button)) << c.language << " " << ids[i];
    }
  };
  for (const Case& c : cases) {
    for (bool copied : {true, false}) {
      PROPSHEETPAGEW first = tpg_Record(module_, 1001, &pages_[0], PSP_HASHELP);
      std::vector<BYTE> copy;
      if (c.language != 0) {
        HRSRC found = FindResourceExW(devconfig, RT_DIALOG, MAKEINTRESOURCEW(3002), c.language);
        ASSERT_NE(found, nullptr) << c.language;
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(devconfig, found)));
        copy.assign(bytes, bytes + SizeofResource(devconfig, found));
        first.dwFlags |= PSP_DLGINDIRECT;
        first.hInstance = devconfig;
        first.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(copied ? copy.data() : bytes);
      }
      PROPSHEETHEADERW header = Header({first, tpg_Record(module_, 1002, &pages_[1])});
      RunSheet(header, [&](HWND frame) {
        expectTexts(frame, c, copied);
        plat_Click(test_Button(frame, IDCANCEL));
      });
    }
  }
  FreeLibrary(devconfig);
}

// A template of no language takes the user's: the Chinese of Hong Kong and
// Macao in its traditional forms, of Singapore in its simplified ones; a
// language the system has no texts for (Hebrew), English.
TEST_F(FrameTest, ButtonTextsOfTheUsersLanguageByTheWayItIsWritten) {
  struct Case {
    LANGID user;
    const char16_t* cancel;
    const char16_t* apply;
    const char16_t* help;
  } cases[] = {
      {3076, u"取消", u"套用(&A)", u"說明"}, {5124, u"取消", u"套用(&A)", u"說明"},
      {4100, u"取消", u"应用(&A)", u"帮助"}, {2052, u"取消", u"应用(&A)", u"帮助"},
      {2057, u"Cancel", u"&Apply", u"Help"}, {1037, u"Cancel", u"&Apply", u"Help"},
      {0x0811, u"キャンセル", u"適用(&A)", u"ヘルプ"},
  };
  for (const Case& c : cases) {
    plat_SetLocale(1, 1, c.user);
    PROPSHEETHEADERW header = Header({tpg_Record(module_, 1001, &pages_[0], PSP_HASHELP), tpg_Record(module_, 1002, &pages_[1])});
    RunSheet(header, [&](HWND frame) {
      const std::pair<int, const char16_t*> wanted[] = {{IDCANCEL, c.cancel}, {PSH_APPLY_ID, c.apply}, {IDHELP, c.help}};
      for (const auto& [id, text] : wanted) {
        WCHAR shown[64] = {};
        GetWindowTextW(test_Button(frame, id), shown, 64);
        EXPECT_EQ(std::u16string(shown), text) << c.user;
      }
      plat_Click(test_Button(frame, IDCANCEL));
    });
  }
  plat_SetLocale(1, 1, 0x0409);
}

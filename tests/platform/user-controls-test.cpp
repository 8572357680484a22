// The standard controls, by the notifications they send and the state they
// keep, driven as a person drives them (the input driver), in a dialog of
// one control of every class and on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

// What the dialog procedure of these tests heard: (message, control id, code or item).
struct Heard {
  UINT message;
  int id;
  // What it holds depends on the message: the notification code for WM_COMMAND, the item for
  // WM_MEASUREITEM, the state flags for WM_DRAWITEM and the whole wParam for scrolling.
  int detail;
  bool operator==(const Heard& o) const { return message == o.message && id == o.id && detail == o.detail; }
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard for
// failures to print the triples.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << "{" << h.message << "," << h.id << "," << h.detail << "}";
}

// Global because the dialog procedure is a plain function and cannot reach the fixture. Tests
// clear it just before the step they look at.
std::vector<Heard> g_heard;
// Runs after the recording, and its result becomes the answer of the dialog procedure.
// WM_MEASUREITEM does not reach it, because that case returns first.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_hook;

INT_PTR CALLBACK test_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      g_heard.push_back({message, LOWORD(wParam), HIWORD(wParam)});
      break;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The item is an unsigned field, so the cast turns the combo's field, sent as the largest
      // UINT, into -1.
      g_heard.push_back({message, static_cast<int>(measure->CtlID), static_cast<int>(measure->itemID)});
      // The pixel height that the template test reads back with LB_GETITEMHEIGHT and
      // CB_GETITEMHEIGHT; TRUE tells the sender that the structure was filled in.
      measure->itemHeight = 18;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Keeps the state flags and not the row, since the combo test looks for ODS_COMBOBOXEDIT in
      // them.
      g_heard.push_back({message, static_cast<int>(draw->CtlID), static_cast<int>(draw->itemState)});
      break;
    }
    case WM_INITDIALOG:
      g_heard.push_back({message, 0, 0});
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The sender is identified through the bar's handle in lParam. The wParam is kept whole, so
      // the action is in the low word and a thumb position in the high word.
      g_heard.push_back({message, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), static_cast<int>(wParam)});
      break;
    default:
      break;
  }
  // Without a hook the answer is FALSE, which leaves the message to the dialog manager's default
  // handling.
  return g_hook ? g_hook(dialog, message, wParam, lParam) : FALSE;
}

class UserControlsTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // The globals outlive a fixture object, so what an earlier test left is dropped before a
    // window exists that could add to it.
    g_heard.clear();
    g_hook = nullptr;
    plat_BeepClear();
  }
  void TearDown() override {
    // The dialog goes while the hook is still installed and before the base class tears down. A
    // hook that refers to locals of a test therefore has to be removed by the test itself.
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    g_hook = nullptr;
    WindowSystemTest::TearDown();
  }
  // Creates the dialog from template 100 without an owner and stores it for Item and TearDown. It
  // returns a value, so it can only use EXPECT; callers assert on the result to stop early.
  // Messages sent during creation are already in g_heard when it returns.
  HWND Every() {
    dialog_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, test_Proc, 0);
    EXPECT_NE(dialog_, nullptr) << GetLastError();
    return dialog_;
  }
  HWND Item(int id) { return GetDlgItem(dialog_, id); }
  // The WM_COMMAND codes of one control heard since the last clear.
  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const Heard& h : g_heard)
      if (h.message == WM_COMMAND && h.id == id) out.push_back(h.detail);
    return out;
  }
  // Owned by the fixture and destroyed in TearDown. It stays null in tests that do not call Every,
  // such as those of ListTest.
  HWND dialog_ = nullptr;
};

// Dialog units to pixels as the dialog manager maps them (rounded half away from zero).
LONG test_Units(int value, LONG base, int divisor) {
  // Widened to 64 bits before multiplying, so that a large coordinate cannot overflow the product.
  const int64_t product = static_cast<int64_t>(value) * base;
  // Integer division cuts toward zero, so half the divisor is first added in the direction of the
  // sign. A height position of 52 gives 676, then 680 / 8 = 85 for the exact 84.5; -1 across gives
  // -6, then -8 / 4 = -2.
  return static_cast<LONG>((product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor);
}

TEST_F(UserControlsTest, EveryClassTemplateGivesIdsStylesAndPixelRectangles) {
  ASSERT_NE(Every(), nullptr);
  struct Row {
    int id;
    const char16_t* cls;
    // In dialog units, as the template has them; the loop converts them to pixels before
    // comparing.
    int x, y, cx, cy;
    DWORD style;
    // 0 where the control has no help id.
    DWORD helpId;
  };
  const Row rows[] = {
      {1, u"Button", 240, 180, 50, 14, 0x50010001, 5001},      {2, u"Button", 180, 180, 50, 14, 0x50010000, 5002},
      {10, u"Button", 10, 10, 80, 10, 0x50010003, 5010},       {11, u"Button", 10, 24, 80, 10, 0x50030009, 5011},
      {12, u"Button", 10, 36, 80, 10, 0x50000009, 5012},       {13, u"Button", 100, 10, 90, 40, 0x50000007, 0},
      {20, u"Static", 10, 52, 80, 8, 0x50020000, 0},           {23, u"Static", 160, 52, 30, 20, 0x50000007, 0},
      {30, u"Edit", 10, 70, 80, 12, 0x50810080, 5030},         {40, u"ListBox", 10, 86, 80, 40, 0x50A10051, 5040},
      {41, u"ComboBox", 100, 86, 80, 60, 0x50010213, 5041},    {42, u"ComboBox", 190, 86, 80, 60, 0x50010002, 5042},
      {50, u"ScrollBar", 10, 130, 80, 10, 0x50000000, 0},      {60, u"msctls_updown32", 100, 130, 10, 14, 0x50000000, 0},
      {61, u"msctls_trackbar32", 120, 130, 80, 20, 0x50010000, 0}, {62, u"SysTreeView32", 210, 10, 80, 60, 0x50810000, 0},
      {63, u"SysTabControl32", 210, 130, 80, 40, 0x50010000, 0},
  };
  // MS Shell Dlg at 8 points and 96 dots per inch: base units 6 × 13.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    HWND control = Item(row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(std::u16string(plat_WindowClassName(control)), row.cls);
    // WS_TABSTOP is masked out on both sides because radio buttons can switch that bit themselves
    // when the check moves. The remaining style bits must match exactly.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & ~WS_TABSTOP, row.style & ~WS_TABSTOP);
    EXPECT_EQ(GetWindowContextHelpId(control), row.helpId);
    RECT rect{};
    GetWindowRect(control, &rect);
    // The window rectangle comes in screen coordinates, while the template counts from the
    // dialog's client area. The RECT is passed as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    const LONG left = test_Units(row.x, 6, 4), top = test_Units(row.y, 13, 8);
    // Position and size are rounded separately and then added. For control 10 the top is 16
    // (16.25) and the height 16, so the bottom is 32, whereas rounding the sum of 20 units would
    // give 33.
    EXPECT_EQ(rect, (RECT{left, top, left + test_Units(row.cx, 6, 4), top + test_Units(row.cy, 13, 8)}));
  }
  // An icon and a bitmap named by the text take their picture's size.
  RECT icon{}, bitmap{};
  GetClientRect(Item(21), &icon);
  GetClientRect(Item(22), &bitmap);
  EXPECT_EQ(icon, (RECT{0, 0, 32, 32}));
  EXPECT_EQ(bitmap, (RECT{0, 0, 3, 2}));
  EXPECT_NE(SendMessageW(Item(21), STM_GETICON, 0, 0), 0);
  EXPECT_NE(SendMessageW(Item(22), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(GetWindowContextHelpId(dialog_), 5000u);
  // The owner-drawn list and combo were measured before WM_INITDIALOG, the
  // combo for its field (-1) too.
  std::vector<Heard> order;
  // Other messages are left out, because only the order of measuring and initialising matters
  // here.
  for (const Heard& h : g_heard)
    if (h.message == WM_MEASUREITEM || h.message == WM_INITDIALOG) order.push_back(h);
  // The list box asks once, for item 0, as its rows share one height. The combo asks for its field
  // first and then for its rows.
  EXPECT_EQ(order, (std::vector<Heard>{{WM_MEASUREITEM, 40, 0}, {WM_MEASUREITEM, 41, -1}, {WM_MEASUREITEM, 41, 0},
                                       {WM_INITDIALOG, 0, 0}}));
  // These heights are the 18 that test_Proc wrote, so they prove that the answer was used.
  EXPECT_EQ(SendMessageW(Item(40), LB_GETITEMHEIGHT, 0, 0), 18);
  EXPECT_EQ(SendMessageW(Item(41), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
}

TEST_F(UserControlsTest, ButtonsCheckThemselvesAndReportClicks) {
  ASSERT_NE(Every(), nullptr);
  HWND check = Item(10), radioA = Item(11), radioB = Item(12), ok = Item(1);
  struct Row {
    const char* name;
    std::function<void()> act;
    // The expected check states after the step. The rows build on each other, so one that is moved
    // or removed changes what the later ones must expect.
    int checkBox, a, b;
    std::vector<std::pair<int, int>> commands;  // (id, code)
  };
  const Row rows[] = {
      {"BM_SETCHECK notifies nothing", [&] { SendMessageW(radioA, BM_SETCHECK, BST_CHECKED, 0); }, 0, 1, 0, {}},
      {"an automatic radio button clears its group",
       [&] { plat_Click(radioB); }, 0, 0, 1, {{12, BN_CLICKED}}},
      {"an automatic check box toggles", [&] { plat_Click(check); }, 1, 0, 1, {{10, BN_CLICKED}}},
      {"and back", [&] { plat_Click(check); }, 0, 0, 1, {{10, BN_CLICKED}}},
      {"the space bar clicks the focus", [&] {
         // plat_Key is given no window, so the focus has to be on the check box first.
         SetFocus(check);
         plat_Key(VK_SPACE, 0);
       }, 1, 0, 1, {{10, BN_CLICKED}}},
      {"a push button", [&] { plat_Click(ok); }, 1, 0, 1, {{1, BN_CLICKED}}},
      {"a disabled button takes no click", [&] {
         EnableWindow(ok, FALSE);
         EXPECT_FALSE(plat_Click(ok));
         // Enabled again because the Enter check after the table needs button 1 to take a click.
         EnableWindow(ok, TRUE);
       }, 1, 0, 1, {}},
      {"the arrows in the radio group check the button they reach", [&] {
         // The step before left radioB checked. Up moves from there to radioA, which gets the
         // check and reports the click as if it had been pressed.
         SetFocus(radioB);
         plat_Key(VK_UP, 0);
       }, 1, 1, 0, {{11, BN_CLICKED}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_heard.clear();
    row.act();
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), row.checkBox);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 11), static_cast<UINT>(row.a));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 12), static_cast<UINT>(row.b));
    std::vector<std::pair<int, int>> commands;
    // Other codes are skipped, so a change of focus does not count as a click.
    for (const Heard& h : g_heard)
      if (h.message == WM_COMMAND && h.detail == BN_CLICKED) commands.emplace_back(h.id, h.detail);
    EXPECT_EQ(commands, row.commands);
  }
  // Enter clicks the default button.
  g_heard.clear();
  // The focus is put in the edit, which is not a button, so Enter has to be passed on to the
  // dialog's default button.
  SetFocus(Item(30));
  plat_Key(VK_RETURN, 0);
  EXPECT_EQ(Codes(1), (std::vector<int>{BN_CLICKED}));
  PlatControlState state{};
  ASSERT_TRUE(plat_ReadControl(check, &state));
  EXPECT_EQ(std::u16string(state.className), u"Button");
  // The check box is still checked from the table; this reads it through the driver instead of
  // BM_GETCHECK.
  EXPECT_EQ(state.check, BST_CHECKED);
}

TEST_F(UserControlsTest, EditsReportEveryChangeAndKeepTheirRules) {
  ASSERT_NE(Every(), nullptr);
  HWND edit = Item(30);
  // Empties the edit so that the first row starts from a known text. Its notifications fall away
  // when the loop clears g_heard.
  plat_SetText(edit, u"");
  // The pair that one successful change sends, in this order.
  const std::vector<int> change = {EN_UPDATE, EN_CHANGE};
  struct Row {
    const char* name;
    std::function<void()> act;
    std::u16string text;
    std::vector<int> codes;
    DWORD beeps;
  };
  // Each row starts from the text the row before left, and the styles and limits set in one row
  // last until another undoes them.
  const Row rows[] = {
      {"typing: EN_UPDATE and EN_CHANGE for each character", [] { plat_Type(u"ab"); }, u"ab",
       {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}, 0},
      {"SetWindowTextW of a single-line edit", [&] { SetWindowTextW(edit, u"xyz"); }, u"xyz", change, 0},
      {"EN_MAXTEXT at the limit", [&] {
         // With the caret after \"xyz\" and a limit of 4, the \"1\" fits and sends the usual pair.
         // The \"2\" is refused and sends EN_MAXTEXT alone.
         SendMessageW(edit, EM_LIMITTEXT, 4, 0);
         SendMessageW(edit, EM_SETSEL, 3, 3);
         plat_Type(u"12");
       }, u"xyz1", {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}, 0},
      {"undo takes the run of typing back", [&] {
         // A limit of 0 lifts the restriction, which would otherwise still hold in the later rows
         // that grow the text.
         SendMessageW(edit, EM_LIMITTEXT, 0, 0);
         SendMessageW(edit, EM_UNDO, 0, 0);
       }, u"xyz", change, 0},
      {"ES_NUMBER refuses letters with a beep", [&] {
         // The style is changed on the live control and must act at once: \"a\" is refused with
         // the one beep, and \"5\" goes in with the one pair of notifications.
         SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_NUMBER);
         SendMessageW(edit, EM_SETSEL, 3, 3);
         plat_Type(u"a5");
       }, u"xyz5", change, 1},
      {"ES_UPPERCASE", [&] {
         // ES_NUMBER has to go in the same step, or the letter would be refused before it could be
         // turned into a capital.
         SetWindowLongPtrW(edit, GWL_STYLE, (GetWindowLongPtrW(edit, GWL_STYLE) & ~ES_NUMBER) | ES_UPPERCASE);
         plat_Type(u"q");
       }, u"xyz5Q", change, 0},
      {"backspace", [] { plat_Key(VK_BACK, 0); }, u"xyz5", change, 0},
      {"read-only takes no character", [&] {
         SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
         plat_Type(u"z");
         SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
       }, u"xyz5", {}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_heard.clear();
    plat_BeepClear();
    row.act();
    WCHAR text[32];
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), row.text);
    // The whole list is compared, so a stray notification such as a focus change would fail the
    // row too.
    EXPECT_EQ(Codes(30), row.codes);
    EXPECT_EQ(plat_BeepCount(), row.beeps);
  }
  // The password character hides the text (0 shows it again).
  SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
  PlatControlState state{};
  plat_ReadControl(edit, &state);
  EXPECT_EQ(state.passwordChar, u'*');
  // Setting the character also turns the ES_PASSWORD style on, and setting 0 turns it off.
  EXPECT_NE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_PASSWORD, 0);
  SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(GetWindowLongPtrW(edit, GWL_STYLE) & ES_PASSWORD, 0);
}

// The hook plays a dialog that rejects the edit's value by taking the focus back while the edit is
// losing it. The same click is then repeated without the hook, to show that the hook alone stopped
// it.
TEST_F(UserControlsTest, ARefusedEditTakesTheFocusBackAndTheClickOnOkIsDropped) {
  HWND focusInKill = nullptr;
  g_hook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == 30 && HIWORD(wParam) == EN_KILLFOCUS) {
      // By the time EN_KILLFOCUS arrives the focus has already moved, so this sees button 1 and
      // not the edit.
      focusInKill = GetFocus();
      SetFocus(GetDlgItem(dialog, 30));  // the value is refused: the edit keeps the focus
    }
    return FALSE;
  };
  ASSERT_NE(Every(), nullptr);
  SetFocus(Item(30));
  g_heard.clear();
  // The press moves the focus to the button, the hook takes it away again, and the button
  // therefore sends no BN_CLICKED.
  EXPECT_FALSE(plat_Click(Item(1)));
  EXPECT_EQ(focusInKill, Item(1));
  EXPECT_EQ(GetFocus(), Item(30));
  EXPECT_EQ(Codes(1), std::vector<int>{});
  // Once the edit lets go, the click goes through.
  g_hook = nullptr;
  EXPECT_TRUE(plat_Click(Item(1)));
  EXPECT_EQ(Codes(1), (std::vector<int>{BN_CLICKED}));
}

// A list box made on its own under a recording parent.
class ListTest : public UserControlsTest {
 protected:
  // The list is a child with id 7, and its messages go to recorder_ and not to g_heard. Those sent
  // during creation are recorded too, which the owner-drawn test relies on. Destroying the parent
  // destroys the list.
  HWND MakeList(DWORD style) {
    parent_ = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{0, 0, 200, 200});
    return CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 80, parent_,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  // Does for the recorder what Codes does for g_heard: the notification codes of child 7, in the
  // order they came.
  std::vector<int> ListCodes() const {
    std::vector<int> out;
    for (const RecordedMessage& m : recorder_.Of(WM_COMMAND))
      if (LOWORD(m.wParam) == 7) out.push_back(HIWORD(m.wParam));
    return out;
  }
  void TearDown() override {
    // The parent goes before the base class tears down, and while recorder_, which hears its
    // messages, still exists.
    if (parent_ != nullptr) DestroyWindow(parent_);
    UserControlsTest::TearDown();
  }
  MessageRecorder recorder_;
  HWND parent_ = nullptr;
};

TEST_F(ListTest, SortedInsertionPrefixSearchWithWrapAndSilentSelection) {
  // LBS_NOTIFY is needed for the selection and double-click codes checked below.
  HWND list = MakeList(LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS);
  for (const char16_t* text : {u"Cherry", u"banana", u"Apple", u"Blueberry"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  std::vector<std::u16string> rows;
  for (int i = 0; i < 4; ++i) {
    WCHAR text[16];
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  // The order ignores case: \"banana\" comes before \"Blueberry\" although a capital has the
  // smaller character code.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"Apple", u"banana", u"Blueberry", u"Cherry"}));
  struct Row {
    // The search begins at the row after this one, so -1 begins at the top.
    int start;
    const char16_t* prefix;
    LRESULT found;
  };
  // From row 1, \"B\" finds Blueberry at 2. From row 2, \"b\" passes Cherry, wraps round over
  // Apple and finds banana at 1. From row 3, \"ch\" goes all the way round and ends on row 3
  // itself.
  for (const Row& row : {Row{-1, u"b", 1}, Row{1, u"B", 2}, Row{2, u"b", 1}, Row{3, u"ch", 3}, Row{0, u"cherry", 3},
                         Row{-1, u"x", LB_ERR}}) {
    SCOPED_TRACE(std::to_string(row.start));
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(row.start), reinterpret_cast<LPARAM>(row.prefix)),
              row.found);
  }
  recorder_.Clear();
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(ListCodes(), std::vector<int>{});  // LB_SETCURSEL sends nothing
  ASSERT_TRUE(plat_ChooseIndex(list, 3, FALSE));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
  // The list did not have the focus yet, so LBN_SETFOCUS comes first; the second choice below no
  // longer sends it.
  EXPECT_EQ(ListCodes(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  recorder_.Clear();
  ASSERT_TRUE(plat_ChooseIndex(list, 0, TRUE));
  // The double click reports the new selection before LBN_DBLCLK.
  EXPECT_EQ(ListCodes(), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
  PlatControlState state{};
  plat_ReadControl(list, &state);
  EXPECT_EQ(state.selection, 0);
  EXPECT_EQ(state.count, 4);
  EXPECT_EQ(std::u16string(state.text), u"Apple");
}

TEST_F(ListTest, AnsiRowsGoInAndComeOutInTheAnsiCodePage) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  HWND list = MakeList(LBS_HASSTRINGS);
  // The second byte of the two-byte character is also the code of a plain \"A\", so a conversion
  // that went byte by byte would give a wrong text.
  const char row[] = "10.231.0.41\t\x83\x41\xB1";  // a full-width and a half-width katakana
  ASSERT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row)), 0);
  WCHAR wide[32] = {};
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(wide));
  EXPECT_EQ(std::u16string(wide), u"10.231.0.41\t\u30A2\uFF71");
  // Counted in UTF-16 units: 11 for the address, 1 for the tab and 2 for the katakana. In bytes it
  // is 15, as the first katakana takes two.
  EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 0, 0), 14);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), 15) << "bytes";
  char ansi[32];
  // Filled with a visible character so that EXPECT_STREQ would notice a missing terminator.
  std::memset(ansi, 'x', sizeof ansi);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(ansi)), 15);
  EXPECT_STREQ(ansi, row);
  // The list has row 0 alone, so index 3 must be refused.
  EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(ansi)), LB_ERR);
  // Sets 1252 again so that the test does not end with 932 in force.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}

TEST_F(ListTest, KeysGoToTheParentFirstAsVKeyToItem) {
  HWND list = MakeList(LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_HASSTRINGS);
  for (const char16_t* text : {u"zero", u"one", u"two", u"three", u"four"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // The hook refers to this variable, so each row of the table changes the parent's answer without
  // a new hook.
  LRESULT answer = -1;
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_VKEYTOITEM) return false;
    *result = answer;
    return true;
  };
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  // Done before the loop, so that the keys reach the list and the focus notification is cleared
  // with the rest.
  SetFocus(list);
  struct Row {
    const char* name;
    LRESULT answer;
    int selection;
    size_t changes;
  };
  // The rows follow on from selection 1. With -2 it stays at 1, with -1 Down moves it to 2, and
  // with 3 the key acts as if row 3 were current and moves it to 4.
  for (const Row& row : {Row{"-2: the parent handled it", -2, 1, 0}, Row{"-1: the default (down)", -1, 2, 1},
                         Row{"3: the default from row 3", 3, 4, 1}}) {
    SCOPED_TRACE(row.name);
    answer = row.answer;
    recorder_.Clear();
    plat_Key(VK_DOWN, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), row.selection);
    const auto keys = recorder_.Of(WM_VKEYTOITEM);
    ASSERT_EQ(keys.size(), 1u);
    // The key is in the low word; the high word carries the caret position, which is not checked.
    EXPECT_EQ(LOWORD(keys[0].wParam), VK_DOWN);
    const std::vector<int> codes = ListCodes();
    EXPECT_EQ(static_cast<size_t>(std::count(codes.begin(), codes.end(), LBN_SELCHANGE)), row.changes);
  }
}

TEST_F(ListTest, OwnerDrawnRowsAreDrawnByTheParent) {
  HWND list = MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  // Taken before a row is added, so the request must have come while the list was being created.
  const auto measured = recorder_.Of(WM_MEASUREITEM);
  ASSERT_EQ(measured.size(), 1u);
  for (const char16_t* text : {u"a", u"b", u"c"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  std::vector<std::pair<UINT, UINT>> drawn;  // (row, state)
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return false;
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    EXPECT_EQ(draw->CtlType, static_cast<UINT>(ODT_LISTBOX));
    // Other state bits, such as the focus, are masked off so that the result depends on selection
    // and disabling alone.
    drawn.emplace_back(draw->itemID, draw->itemState & (ODS_SELECTED | ODS_DISABLED));
    *result = TRUE;
    return true;
  };
  plat_PaintTree(parent_);
  EXPECT_EQ(drawn, (std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED}, {2, 0}}));
  drawn.clear();
  EnableWindow(list, FALSE);
  plat_PaintTree(parent_);
  // Disabling the list marks its three rows, and row 1 keeps its selected flag beside the new one.
  EXPECT_EQ(drawn, (std::vector<std::pair<UINT, UINT>>{{0, ODS_DISABLED}, {1, ODS_SELECTED | ODS_DISABLED}, {2, ODS_DISABLED}}));
}

TEST_F(UserControlsTest, CombosReportChoicesAndDismissals) {
  ASSERT_NE(Every(), nullptr);
  // Control 41 is an owner-drawn drop-down list without an edit part; control 42 is a drop-down
  // with one, which the typing steps need.
  HWND list = Item(41), drop = Item(42);
  for (const char16_t* text : {u"A4", u"Letter", u"Legal"}) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(drop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  struct Row {
    const char* name;
    std::function<void()> act;
    HWND combo;
    int selection;
    std::vector<int> codes;
  };
  // The rows run in sequence. The dismissal sends no CBN_SETFOCUS because the choice before it
  // already brought the focus, and the selection stays at 2. The last row types into the combo
  // that the row before it focused.
  const Row rows[] = {
      {"CB_SETCURSEL sends nothing", [&] { SendMessageW(list, CB_SETCURSEL, 1, 0); }, list, 1, {}},
      {"a choice", [&] { plat_ChooseIndex(list, 2, FALSE); }, list, 2,
       {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
      {"a dismissed list", [&] { plat_DismissCombo(list); }, list, 2, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"a choice by text in the drop-down", [&] { plat_ChooseText(drop, u"letter"); }, drop, 1,
       {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
      {"typing into the edit part", [] { plat_Type(u"x"); }, drop, 1, {CBN_EDITUPDATE, CBN_EDITCHANGE}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_heard.clear();
    row.act();
    EXPECT_EQ(SendMessageW(row.combo, CB_GETCURSEL, 0, 0), row.selection);
    std::vector<int> codes = Codes(GetDlgCtrlID(row.combo));
    // Focus moves between the controls are not what the rows look at past the first.
    codes.erase(std::remove(codes.begin(), codes.end(), CBN_KILLFOCUS), codes.end());
    EXPECT_EQ(codes, row.codes);
  }
  // The chosen row's text was selected in the edit part, so typing replaced it.
  WCHAR text[16];
  GetWindowTextW(drop, text, 16);
  EXPECT_EQ(std::u16string(text), u"x");
  // The edit part's limit.
  EXPECT_TRUE(SendMessageW(drop, CB_LIMITTEXT, 2, 0));
  plat_Type(u"yz");
  GetWindowTextW(drop, text, 16);
  // With \"x\" already there and a limit of 2, the \"y\" fits and the \"z\" is dropped.
  EXPECT_EQ(std::u16string(text), u"xy");
  EXPECT_EQ(SendMessageW(drop, CB_SETMINVISIBLE, 5, 0), TRUE);
  EXPECT_EQ(SendMessageW(drop, CB_GETMINVISIBLE, 0, 0), 5);
  // The owner-drawn field is drawn as the combo's edit part.
  g_heard.clear();
  plat_PaintTree(dialog_);
  bool field = false;
  // For WM_DRAWITEM the detail holds the state flags, and ODS_COMBOBOXEDIT tells the field from
  // rows of the list.
  for (const Heard& h : g_heard)
    if (h.message == WM_DRAWITEM && h.id == 41 && (h.detail & ODS_COMBOBOXEDIT) != 0) field = true;
  EXPECT_TRUE(field);
}

TEST_F(UserControlsTest, ScrollBarsReportActionsWithTheBarInLParam) {
  ASSERT_NE(Every(), nullptr);
  HWND bar = Item(50);
  EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 40, FALSE));
  // SetScrollPos returns the position before the call, hence 0 here and 25 for the next one.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 25, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 25);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 99, TRUE), 25);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 40);  // held to the range
  struct Row {
    int code;
    int position;
    std::vector<Heard> heard;
  };
  // An action is followed by SB_ENDSCROLL. The thumb's position travels in the high word, so the
  // recorded detail for 12 is 12 * 65536 + 5 = 786437.
  for (const Row& row : {Row{SB_LINEDOWN, 0, {{WM_HSCROLL, 50, SB_LINEDOWN}, {WM_HSCROLL, 50, SB_ENDSCROLL}}},
                         Row{SB_THUMBTRACK, 12, {{WM_HSCROLL, 50, MAKELONG(SB_THUMBTRACK, 12)}, {WM_HSCROLL, 50, SB_ENDSCROLL}}},
                         Row{SB_PAGEUP, 0, {{WM_HSCROLL, 50, SB_PAGEUP}, {WM_HSCROLL, 50, SB_ENDSCROLL}}}}) {
    SCOPED_TRACE(row.code);
    g_heard.clear();
    ASSERT_TRUE(plat_Scroll(bar, row.code, row.position));
    std::vector<Heard> scrolls;
    for (const Heard& h : g_heard)
      if (h.message == WM_HSCROLL) scrolls.push_back(h);
    EXPECT_EQ(scrolls, row.heard);
  }
  // The position stays for the parent to set.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
}

TEST_F(UserControlsTest, ABitmapStaticWithRealSizeControlKeepsItsSizeAndShowsTheWholeBitmapReduced) {
  // 60 x 20, white with one black column at x = 31: halved, that column and
  // its white neighbour make one middle gray at x = 15 (a nearest-pixel
  // reduction would keep x = 30, white, and lose the line).
  HDC screen = GetDC(nullptr);
  // Made from the screen DC, because a bitmap compatible with a fresh memory DC would be
  // monochrome and could not show the gray.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 20);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ before = SelectObject(memory, bitmap);
  const RECT all{0, 0, 60, 20};
  // The contents of a new bitmap are undefined, so the white has to be painted before the black
  // column.
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int y = 0; y < 20; ++y) SetPixel(memory, 31, y, RGB(0, 0, 0));
  // The bitmap is taken out of the memory DC before that is deleted, and because a bitmap can be
  // selected into only one DC at a time when the control comes to draw it.
  SelectObject(memory, before);
  DeleteDC(memory);

  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(parent, nullptr);
  struct Case {
    const char* what;
    DWORD style;
    int height;
    int top;  // the first row of the picture
  };
  // Both cases halve the picture to 30 x 10. The first control is 10 high and is filled from row
  // 0. The second is 20 high, so keeping the proportions leaves 10 rows free, and centring starts
  // the picture at (20 - 10) / 2 = 5.
  for (const Case& c : {Case{"filling the control", SS_BITMAP | SS_REALSIZECONTROL, 10, 0},
                        Case{"proportions kept, centred", SS_BITMAP | SS_REALSIZECONTROL | SS_CENTERIMAGE, 20, 5}}) {
    SCOPED_TRACE(c.what);
    HWND control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 30, c.height, parent,
                                   reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // The same bitmap serves both controls, so it stays owned by the test and is deleted after the
    // last control is gone.
    SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    ASSERT_TRUE(plat_PaintTree(parent));
    RECT client{};
    GetClientRect(control, &client);
    EXPECT_EQ(client, (RECT{0, 0, 30, c.height}));
    HDC dc = GetDC(control);
    for (int y = c.top; y < c.top + 10; ++y) {
      EXPECT_EQ(GetPixel(dc, 14, y), RGB(255, 255, 255)) << y;
      // Column 15 covers source columns 30 (white) and 31 (black), whose mean of 127.5 becomes
      // 128. Columns 14 and 16 cover 28 to 29 and 32 to 33, which are white.
      EXPECT_EQ(GetPixel(dc, 15, y), RGB(128, 128, 128)) << y;
      EXPECT_EQ(GetPixel(dc, 16, y), RGB(255, 255, 255)) << y;
    }
    // Applies to the centred case, where rows 0 and 19 lie outside the picture's rows 5 to 14 and
    // must not show the gray line.
    if (c.top > 0) {
      EXPECT_NE(GetPixel(dc, 15, 0), RGB(128, 128, 128));
      EXPECT_NE(GetPixel(dc, 15, c.height - 1), RGB(128, 128, 128));
    }
    ReleaseDC(control, dc);
    DestroyWindow(control);
  }
  DestroyWindow(parent);
  DeleteObject(bitmap);
}

}  // namespace

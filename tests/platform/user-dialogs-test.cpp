// The dialog manager: templates from a rescomp-built container (plain and
// extended), creation order, the result rule, modal loops and EndDialog,
// sends from other threads, the keyboard, and resources by language.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

// The dialog procedure of these tests hands every message to the hook.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_dialogHook;
// Holds each message that reached test_DialogProc with its wParam, in order of arrival and across
// all dialogs of one test. It has no lock: a send from another thread is still handled on the
// dialog's own thread.
std::vector<std::pair<UINT, WPARAM>> g_dialogSeen;

// The message is recorded before the hook runs, so a message sent from inside the hook is listed
// after the one that caused it. Without a hook the answer is 0, which leaves the message to the
// dialog manager's own handling.
INT_PTR CALLBACK test_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  g_dialogSeen.emplace_back(message, wParam);
  return g_dialogHook ? g_dialogHook(dialog, message, wParam, lParam) : 0;
}

// The controls of template 101 are windows the recorder hears, which is why tests can count their
// WM_CREATE and WM_SETFONT in recorder_, while the dialog's own messages land in g_dialogSeen.
class UserDialogsTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // The hook and the list are globals that outlive a test, so each test starts by clearing what
    // the one before it left.
    g_dialogHook = nullptr;
    g_dialogSeen.clear();
  }
  void TearDown() override {
    // Hooks capture locals of the test body by reference, and those are gone by now. The hook has
    // to be dropped before the base class tears down, as a dialog left open by a failed assertion
    // could still get messages.
    g_dialogHook = nullptr;
    WindowSystemTest::TearDown();
  }
  // Keeps the arrival order of g_dialogSeen, not the order of keep. With {WM_SETFONT,
  // WM_INITDIALOG} the result shows which of the two came first.
  std::vector<UINT> Seen(const std::vector<UINT>& keep) const {
    std::vector<UINT> out;
    for (const auto& m : g_dialogSeen)
      for (UINT k : keep)
        if (m.first == k) out.push_back(k);
    return out;
  }
  MessageRecorder recorder_;
};

RECT test_Rect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Gives the rectangle in the parent's client coordinates, the system in which a template places
// its controls.
RECT test_InParent(HWND control) {
  RECT rect = test_Rect(control);
  // A RECT is read as two points, left-top and right-bottom, and the null source means screen
  // coordinates. The count of 2 matters under a mirrored parent: the pair is then treated as a
  // rectangle and left stays smaller than right.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Shift goes down (or up) the way a key does: its message taken from the queue.
void test_Shift(HWND window, bool down) {
  // The key state follows the messages a thread takes from its queue, so posting alone would not
  // make Shift count as pressed.
  PostMessageW(window, down ? WM_KEYDOWN : WM_KEYUP, VK_SHIFT, 0);
  MSG msg;
  // The filter's lower and upper bounds are the same message, so other waiting messages stay
  // queued. The message is not dispatched: only the key state changes and the window procedure
  // does not see the key.
  PeekMessageW(&msg, window, down ? WM_KEYDOWN : WM_KEYUP, down ? WM_KEYDOWN : WM_KEYUP, PM_REMOVE);
}

TEST_F(UserDialogsTest, PlainTemplateGivesIdsStylesAndPixelRectangles) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EXPECT_EQ(std::u16string(plat_WindowClassName(dialog)), u"#32770");
  // 8 points at 96 dots per inch: the font's cell height 13 (11 pixels of
  // characters and their leading), its average width 6.
  RECT units{0, 0, 4, 8};
  // A horizontal unit is a quarter of the average width and a vertical unit an eighth of the cell
  // height: 4 * 6 / 4 = 6 and 8 * 13 / 8 = 13.
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units, (RECT{0, 0, 6, 13}));
  // The template's 10, 20, 200 × 100 units.
  EXPECT_EQ(test_Rect(dialog), (RECT{15, 33, 15 + 300, 33 + 163}));
  struct Row {
    int id;
    RECT rect;
  };
  // The rectangles are pixels in the dialog's client area. A width of 75 pixels is 50 units (50 *
  // 6 / 4), and a height of 23 is 14 units (14 * 13 / 8 = 22.75, rounded).
  for (const Row& row : {Row{1, {15, 114, 90, 137}}, Row{2, {105, 114, 180, 137}}, Row{3, {15, 16, 165, 36}}}) {
    SCOPED_TRACE(row.id);
    HWND control = GetDlgItem(dialog, row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(test_InParent(control), row.rect);
    // The value is WS_CHILD (0x40000000), WS_VISIBLE (0x10000000) and WS_TABSTOP (0x00010000)
    // together, so a style bit added or lost on the way from the template fails here.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)), 0x50010000u);
    EXPECT_EQ(GetDlgCtrlID(control), row.id);
  }
  WCHAR caption[16];
  GetWindowTextW(dialog, caption, 16);
  EXPECT_EQ(std::u16string(caption), u"Plain");
  // No ShowWindow call is made: creating the dialog is what shows it.
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_NE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  ASSERT_EQ(GetObjectW(font, sizeof(logical), &logical), static_cast<int>(sizeof(logical)));
  EXPECT_EQ(std::u16string(logical.lfFaceName), u"MS Shell Dlg");
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign says that
  // this is the height of the characters and not of the cell.
  EXPECT_EQ(logical.lfHeight, -11);
  // Every control heard of the font.
  EXPECT_EQ(recorder_.Of(WM_SETFONT).size(), 3u);
  EXPECT_TRUE(DestroyWindow(dialog));
}

// Template 103 is 101 laid out right to left: the controls keep the
// template's rectangles in the dialog's (mirrored) client coordinates and lie
// reflected on the screen, their children inherit the layout, the points
// map through the reflection and the hit tests find the reflected places.
TEST_F(UserDialogsTest, MirroredTemplateLaysItsControlsOutFromTheRight) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(103), nullptr, test_DialogProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EXPECT_NE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  // The dialog itself is placed as 101: (15, 33), 300 x 163 pixels.
  ASSERT_EQ(test_Rect(dialog), (RECT{15, 33, 315, 196}));
  struct Row {
    int id;
    RECT inDialog;  // as the template gives it (and as 101 shows it)
    RECT screen;    // 300 - right .. 300 - left, moved by the dialog's 15, 33
  };
  // For control 1 the left edge is 300 - 90 + 15 = 225, the right edge 300 - 15 + 15 = 300, and
  // the top 114 + 33 = 147. Only x is reflected; y is moved as in a plain dialog.
  for (const Row& row : {Row{1, {15, 114, 90, 137}, {225, 147, 300, 170}},
                         Row{2, {105, 114, 180, 137}, {135, 147, 210, 170}},
                         Row{3, {15, 16, 165, 36}, {150, 49, 300, 69}}}) {
    SCOPED_TRACE(row.id);
    HWND control = GetDlgItem(dialog, row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "inherited from the dialog";
    EXPECT_EQ(test_Rect(control), row.screen);
    EXPECT_EQ(test_InParent(control), row.inDialog) << "two points map as a rectangle, left below right";
    RECT own{0, 0, row.inDialog.right - row.inDialog.left, row.inDialog.bottom - row.inDialog.top};
    MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&own), 2);
    EXPECT_EQ(own, row.inDialog) << "between two mirrored windows a plain move";
    // A mirrored client's x runs from its right edge.
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(control, &origin));
    EXPECT_EQ(origin.x, row.screen.right);
    EXPECT_EQ(origin.y, row.screen.top);
    ASSERT_TRUE(ScreenToClient(control, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
  }
  // A child of a window with WS_EX_NOINHERITLAYOUT is left to right.
  HWND inner = recorder_.Create(GetDlgItem(dialog, 3), 9, WS_VISIBLE, RECT{0, 0, 20, 10});
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetWindowLongW(inner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  // The control spans 150 to 300 on the screen. The child's x 0 to 20 is counted leftwards from
  // 300, which gives 280 to 300, and its top stays at the control's 49.
  EXPECT_EQ(test_Rect(inner), (RECT{280, 49, 300, 59})) << "at its parent's mirrored x 0: the parent's right edge";
  // Hit tests at screen pixels: the edges of the reflected places, and
  // where 101 has its controls.
  struct Hit {
    POINT screen;
    int id;  // 0: the dialog itself
  };
  // Right and bottom edges are exclusive. OK covers 225 to 299, so 299,169 is its last pixel and
  // 224 already belongs to the dialog; control 2 ends the same way between 209 and 210. The point
  // 30,150 is where an unmirrored OK would be.
  for (const Hit& hit : {Hit{{225, 147}, 1}, Hit{{299, 169}, 1}, Hit{{224, 147}, 0}, Hit{{30, 150}, 0},
                         Hit{{135, 150}, 2}, Hit{{209, 150}, 2}, Hit{{210, 150}, 0}, Hit{{150, 60}, 3},
                         Hit{{285, 52}, 9}}) {
    SCOPED_TRACE(testing::Message() << hit.screen.x << "," << hit.screen.y);
    HWND found = WindowFromPoint(hit.screen);
    // The inner window needs a case of its own, since it is a child of control 3 and GetDlgItem
    // looks only at the dialog's direct children.
    HWND wanted = hit.id == 0 ? dialog : hit.id == 9 ? inner : GetDlgItem(dialog, hit.id);
    EXPECT_EQ(found, wanted);
    POINT inDialog = hit.screen;
    ASSERT_TRUE(ScreenToClient(dialog, &inDialog));
    // WindowFromPoint goes down to the innermost window, but ChildWindowFromPoint stops at direct
    // children. Over the inner window it therefore answers control 3, and where there is no child
    // it answers the dialog itself.
    EXPECT_EQ(ChildWindowFromPoint(dialog, inDialog), hit.id == 9 ? GetDlgItem(dialog, 3) : wanted);
  }
  // Drawing: x 0 to 10 of OK's context fills the right-most ten pixels of
  // its reflected place on the dialog's surface.
  HWND ok = GetDlgItem(dialog, 1);
  HDC dc = GetDC(ok);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT block{0, 0, 10, 23};
  FillRect(dc, &block, red);
  DeleteObject(red);
  ReleaseDC(ok, dc);
  PlatSurfaceInfo surface{};
  ASSERT_TRUE(plat_WindowSurface(ok, &surface));
  EXPECT_EQ(surface.window.right - surface.window.left, 75);
  // Here x counts from the physical left edge of OK's place on the surface, not in OK's mirrored
  // coordinates. A pixel is four bytes with blue first, then green and red, and the row tested is
  // the fifth below the top.
  auto redAt = [&](LONG x) {
    const BYTE* pixel = surface.bits + static_cast<ptrdiff_t>(surface.window.top + 5) * surface.rowBytes +
                        static_cast<ptrdiff_t>(surface.window.left + x) * 4;
    return pixel[2] == 255 && pixel[1] == 0 && pixel[0] == 0;
  };
  // OK is 75 pixels wide, so its x 0 is column 74 and its x 9 is column 65. Column 64 is the first
  // that the ten-pixel block must leave alone.
  EXPECT_TRUE(redAt(74));
  EXPECT_TRUE(redAt(65));
  EXPECT_FALSE(redAt(64));
  EXPECT_FALSE(redAt(0));
  // Painting: the dialog's update area over OK's first ten units (as the
  // template counts them) is OK's x 0 to 10, and its paint reaches only
  // those pixels of the surface.
  ValidateRect(dialog, nullptr);
  ValidateRect(ok, nullptr);
  // OK starts at 15,114 in the dialog's coordinates, so 15 to 25 becomes its x 0 to 10 and 114 to
  // 137 its y 0 to 23. Both windows are mirrored, which makes this a plain shift.
  RECT overOk{15, 114, 25, 137};
  ASSERT_TRUE(InvalidateRect(dialog, &overOk, FALSE));
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(ok, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 10, 23}));
  PAINTSTRUCT paint{};
  HDC painting = BeginPaint(ok, &paint);
  ASSERT_NE(painting, nullptr);
  EXPECT_EQ(paint.rcPaint, (RECT{0, 0, 10, 23}));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The fill covers all of OK on purpose. Only the clipping to the update area keeps it to columns
  // 65 to 74, which is what the checks at 64 and 0 show.
  RECT whole{0, 0, 75, 23};
  FillRect(painting, &whole, blue);
  DeleteObject(blue);
  EndPaint(ok, &paint);
  auto blueAt = [&](LONG x) {
    const BYTE* pixel = surface.bits + static_cast<ptrdiff_t>(surface.window.top + 5) * surface.rowBytes +
                        static_cast<ptrdiff_t>(surface.window.left + x) * 4;
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
  };
  EXPECT_TRUE(blueAt(74));
  EXPECT_TRUE(blueAt(65));
  EXPECT_FALSE(blueAt(64));
  EXPECT_FALSE(blueAt(0));
  // From a mirrored window to its left-to-right child the update area is
  // reflected: control 3's first five units are the right-most five pixels
  // of the child at its right edge.
  ValidateRect(GetDlgItem(dialog, 3), nullptr);
  ValidateRect(inner, nullptr);
  // Both right edges lie at 300, so the control's x 0 to 5 is 295 to 300 on the screen. The child
  // starts at 280 and counts from the left, hence 15 to 20.
  RECT start{0, 0, 5, 10};
  ASSERT_TRUE(InvalidateRect(GetDlgItem(dialog, 3), &start, FALSE));
  ASSERT_TRUE(GetUpdateRect(inner, &update, FALSE));
  EXPECT_EQ(update, (RECT{15, 0, 20, 10}));
  // A dialog it owns (101, at 10, 20 units: 15, 33 pixels) lies reflected
  // about its client area's right edge, and is left to right itself.
  HWND owned = CreateDialogParamW(module_, MAKEINTRESOURCEW(101), dialog, test_DialogProc, 0);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(GetWindowLongW(owned, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
  // The place of an owned dialog is counted from its owner's client area. The owner's right edge
  // is 315, so the left edge is 315 - 15 - 300 = 0 and the top 33 + 33 = 66.
  EXPECT_EQ(test_Rect(owned), (RECT{315 - 15 - 300, 33 + 33, 315 - 15, 33 + 33 + 163}));
  EXPECT_TRUE(DestroyWindow(owned));
  EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(UserDialogsTest, ExtendedTemplateCarriesFontWeightAndHelpIds) {
  // The display has to be set before the dialog is made, because the font height and the base
  // units are worked out during creation. The zero width and height leave the screen at 1024 ×
  // 768, which the centring below relies on.
  ASSERT_TRUE(plat_SetDisplay(120, 32, 0, 0));
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(102), nullptr, test_DialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  LOGFONTW logical{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(logical), &logical);
  EXPECT_EQ(logical.lfHeight, -15);  // 9 points at 120 dots per inch
  EXPECT_EQ(logical.lfWeight, 700);
  EXPECT_EQ(logical.lfItalic, 1);
  EXPECT_EQ(logical.lfCharSet, 128);
  EXPECT_EQ(GetWindowContextHelpId(dialog), 4000u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dialog, 1)), 4001u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dialog, 5)), 4005u);
  EXPECT_NE(GetWindowLongPtrW(GetDlgItem(dialog, 5), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  // DS_CENTER: the bold face's base units 9 × 18 make 360 × 135 pixels,
  // centred on 1024 × 768.
  EXPECT_EQ(test_Rect(dialog), (RECT{332, 316, 692, 451}));
  EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(UserDialogsTest, FontThenControlsThenInitDialogWithTheFirstTabStop) {
  HWND firstStop = nullptr;
  g_dialogHook = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // The wParam of WM_INITDIALOG names the control that will get the focus. It is kept here and
      // compared after creation, when GetDlgItem can be asked from outside the hook.
      firstStop = reinterpret_cast<HWND>(wParam);
      EXPECT_EQ(lParam, 99);
      // TRUE lets the dialog manager set the focus to the control it named. FALSE would mean that
      // the procedure had set the focus itself.
      return TRUE;
    }
    return FALSE;
  };
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 99);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Seen({WM_SETFONT, WM_INITDIALOG}), (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
  EXPECT_EQ(firstStop, GetDlgItem(dialog, 1));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
  // The controls were made between the two.
  const auto created = recorder_.Of(WM_CREATE);
  EXPECT_EQ(created.size(), 3u);
  EXPECT_TRUE(DestroyWindow(dialog));
}

// For most messages an answer of 0 means not handled, and a nonzero answer makes the value in
// DWLP_MSGRESULT the result. A few, such as WM_VKEYTOITEM and the WM_CTLCOLOR family, return the
// procedure's answer directly: -2 comes back as -2 although 7 is stored.
TEST_F(UserDialogsTest, ResultRuleTakesMsgResultOrTheProceduresAnswer) {
  struct Row {
    const char* name;
    UINT message;
    INT_PTR answer;
    LONG_PTR msgResult;
    LRESULT expected;
  };
  const Row rows[] = {
      {"WM_NOTIFY answered 0 with DWLP_MSGRESULT 1", WM_NOTIFY, 0, 1, 0},
      {"WM_NOTIFY answered 1 with DWLP_MSGRESULT 1", WM_NOTIFY, 1, 1, 1},
      {"WM_NOTIFY answered 1 with DWLP_MSGRESULT 5", WM_NOTIFY, 1, 5, 5},
      {"WM_VKEYTOITEM answers -2", WM_VKEYTOITEM, -2, 7, -2},
      {"WM_VKEYTOITEM answers 3", WM_VKEYTOITEM, 3, 7, 3},
      {"WM_CTLCOLORSTATIC answers its brush", WM_CTLCOLORSTATIC, 0x1234, 7, 0x1234},
      {"a user message answered 1", WM_USER + 9, 1, 42, 42},
  };
  const Row* current = nullptr;
  g_dialogHook = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // While the dialog is being created current is still null, so creation runs with the default
    // answers and only the row's own message is touched.
    if (current == nullptr || message != current->message) return FALSE;
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, current->msgResult);
    return current->answer;
  };
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    current = &row;
    // Each row passes this header as lParam, though only WM_NOTIFY uses it; its receiver expects a
    // valid NMHDR there.
    NMHDR header{dialog, 0, 0};
    EXPECT_EQ(SendMessageW(dialog, row.message, 0, reinterpret_cast<LPARAM>(&header)), row.expected);
  }
  current = nullptr;
  EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(UserDialogsTest, EndDialogEndsTheLoopAfterTheCurrentHandler) {
  bool handledAfterEnd = false;
  g_dialogHook = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // Posted and not sent, so that it is handled by the modal loop after creation is over. That
      // is the case under test: EndDialog called from inside a running loop.
      PostMessageW(dialog, WM_USER + 1, 0, 0);
      return TRUE;
    }
    if (message == WM_USER + 1) {
      EndDialog(dialog, 7);
      // The dialog still lives until the handler returns.
      handledAfterEnd = IsWindow(dialog) && SendMessageW(dialog, WM_USER + 2, 0, 0) == 0;
      return TRUE;
    }
    return FALSE;
  };
  HWND owner = recorder_.Create(nullptr, 0);
  bool ownerDisabledInside = false;
  // The first hook is copied before it is replaced. Calling g_dialogHook from inside the new hook
  // would make it call itself without end.
  auto outer = g_dialogHook;
  g_dialogHook = [&](HWND dialog, UINT message, WPARAM w, LPARAM l) -> INT_PTR {
    if (message == WM_INITDIALOG) ownerDisabledInside = !IsWindowEnabled(owner);
    return outer(dialog, message, w, l);
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), owner, test_DialogProc, 0), 7);
  EXPECT_TRUE(handledAfterEnd);
  EXPECT_TRUE(ownerDisabledInside);
  // The owner was disabled only for the time of the modal loop and must take input again once
  // DialogBoxParamW has returned.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The modal was recorded with its owner, template and answer.
  PlatModalRecord record{};
  ASSERT_EQ(plat_ModalCount(), 1u);
  ASSERT_TRUE(plat_ModalGet(0, &record));
  EXPECT_EQ(record.kind, static_cast<DWORD>(PLAT_MODAL_DIALOG));
  EXPECT_EQ(record.owner, owner);
  EXPECT_EQ(record.templateId, 101u);
  EXPECT_EQ(std::u16string(record.caption), u"Plain");
  EXPECT_EQ(record.answer, 7);
  EXPECT_TRUE(DestroyWindow(owner));
}

TEST_F(UserDialogsTest, CloseEscapeAndEnterArriveAsCommands) {
  struct Row {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR expected;
  };
  // Each act runs in WM_INITDIALOG and posts its message, so the modal loop picks it up later. The
  // keys go to control 3 and not to the dialog, since the loop has to catch them on their way to a
  // control.
  const Row rows[] = {
      {"WM_CLOSE", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
      {"Esc", [](HWND d) { PostMessageW(GetDlgItem(d, 3), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
      {"Enter without a default button", [](HWND d) { PostMessageW(GetDlgItem(d, 3), WM_KEYDOWN, VK_RETURN, 0); },
       IDOK},
      {"Enter with default id 2",
       [](HWND d) {
         // Sent and not posted, so the default id is in place before the loop takes the Enter key
         // from the queue.
         SendMessageW(d, DM_SETDEFID, 2, 0);
         PostMessageW(GetDlgItem(d, 3), WM_KEYDOWN, VK_RETURN, 0);
       },
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_dialogHook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) {
        row.act(dialog);
        return TRUE;
      }
      // Each row reaches the procedure as a click of a button, with the id in the low word. That
      // id becomes the dialog's result, so the expected values are IDCANCEL (2), IDOK (1) or the
      // default id.
      if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    };
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 0), row.expected);
  }
}

TEST_F(UserDialogsTest, TabAndShiftTabWalkTheTabStops) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND one = GetDlgItem(dialog, 1), two = GetDlgItem(dialog, 2), three = GetDlgItem(dialog, 3);
  SetFocus(one);
  auto press = [&](bool shift) {
    MSG msg{};
    // Shift is pressed through the queue because the dialog manager reads the key state, not the
    // message, to choose the direction. It is released again below so that the next press starts
    // clean.
    if (shift) test_Shift(dialog, true);
    msg.hwnd = GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
    if (shift) test_Shift(dialog, false);
    return GetFocus();
  };
  EXPECT_EQ(press(false), two);
  EXPECT_EQ(press(false), three);
  EXPECT_EQ(press(false), one);
  EXPECT_EQ(press(true), three);
  // With no starting control the search gives the first tab stop. Going back from the first one
  // wraps round to the last.
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), one);
  EXPECT_EQ(GetNextDlgTabItem(dialog, one, TRUE), three);
  // A message of another window is not the dialog's.
  HWND other = recorder_.Create(nullptr, 9);
  MSG msg{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &msg));
  EXPECT_TRUE(DestroyWindow(other));
  EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(UserDialogsTest, AWorkersSendIsHandledInsideTheModalLoop) {
  std::atomic<LRESULT> workerAnswer{0};
  std::thread worker;
  g_dialogHook = [&](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // The thread starts during WM_INITDIALOG, and its send blocks until the dialog's thread can
      // handle it. Nothing is posted to the dialog, so the send alone has to wake the modal loop.
      worker = std::thread([dialog, &workerAnswer] { workerAnswer = SendMessageA(dialog, 1025, 0, 33); });
      return TRUE;
    }
    if (message == 1025) {
      // Two results are in play: 33 from lParam becomes the answer of DialogBoxParamW, while the 5
      // in DWLP_MSGRESULT goes back to the worker as the result of its send.
      EndDialog(dialog, lParam);
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 5);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, test_DialogProc, 0), 33);
  // The join comes before the answer is read, as the dialog may be gone before the worker has
  // stored its result.
  worker.join();
  EXPECT_EQ(workerAnswer.load(), 5);
}

TEST_F(UserDialogsTest, MissingAndDamagedTemplatesMakeNoDialog) {
  SetLastError(0);
  // A modal call reports failure as -1, since 0 could be an answer given to EndDialog.
  // CreateDialogParamW reports it with a null handle.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(999), nullptr, test_DialogProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(999), nullptr, test_DialogProc, 0), nullptr);
  // A control of a class nobody registered: the dialog is not made.
  const unsigned char bytes[] = {
      0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0,  // WS_POPUP, no extended style
      0, 0, 0, 0, 50, 0, 20, 0,            // x, y, cx, cy
      0, 0,                                // points
      0, 0, 0, 0,                          // face, caption
      1, 0,                                // one control
      7, 0, 2, 0, 'N', 0, 'o', 0, 0, 0,    // id 7, class "No", no title
      0, 0, 0, 0, 10, 0, 10, 0,            // its rectangle
      0, 0, 0, 0x50, 0, 0, 0, 0,           // style, extended style
  };
  // The count is compared because the dialog's own window must not stay behind when one of its
  // controls cannot be made.
  const DWORD before = plat_WindowCount();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bytes, nullptr, test_DialogProc, 0), -1);
  EXPECT_EQ(plat_WindowCount(), before);
}

// A version-2 container written by hand: (kind, id, language, payload).
std::vector<unsigned char> test_Container(const std::vector<std::tuple<int, int, int, std::string>>& entries,
                                          bool badPad = false, bool pastEnd = false);

TEST_F(UserDialogsTest, ACutTemplateInAContainerIsRefused) {
  // The template's size is known from the container: the decoder stops there.
  const std::string cut("\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00", 10);
  const std::vector<unsigned char> bytes = test_Container({{4, 5, 0, cut}});
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/res/cut.rsb"), std::string(bytes.begin(), bytes.end())));
  HMODULE module = LoadLibraryExW(u"c:\\res\\cut.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(5), nullptr, test_DialogProc, 0), -1);
  // The error differs from that of a missing id: the entry with id 5 was found, but its contents
  // could not be decoded.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  FreeLibrary(module);
}

TEST_F(UserDialogsTest, LookupsFollowTheLanguageFallbackOrder) {
  struct Row {
    LANGID user;
    UINT id;
    const char* text;  // null: no string
  };
  // The user's language comes first, then its primary language: 2060 and 1036 both get the plain
  // French text. Language 1040 has no strings, so it gets en-US for 10 and the neutral text for
  // 11. For 12 it finds 1041 although 2052 has one too, and for 13 it finds 1036 before 3084, so
  // the lower id wins there.
  const Row rows[] = {
      {1041, 10, "ja ten"},          {1041, 11, "neutral only"},   {1041, 12, "ja twelve"},
      {1033, 10, "en-US ten"},       {1040, 10, "en-US ten"},       {1040, 11, "neutral only"},
      {1040, 12, "ja twelve"},       {1040, 13, "fr-FR thirteen"},  {3084, 13, "fr-CA thirteen"},
      {2060, 15, "fr fifteen"},      {1036, 15, "fr fifteen"},     {1033, 15, "en-US fifteen"},
      {2052, 12, "zh-CN twelve"},    {1040, 16, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.user) + " " + std::to_string(row.id));
    plat_SetLocale(1, 1, row.user);
    WCHAR buffer[64];
    // The fallback works per string and not per block. Strings 10 to 15 share one block, and 11 is
    // empty in the Japanese block, yet user language 1041 still gets the neutral text.
    const int length = LoadStringW(module_, row.id, buffer, 64);
    if (row.text == nullptr) {
      EXPECT_EQ(length, 0);
    } else {
      EXPECT_EQ(std::u16string(buffer), test_W(row.text));
    }
  }
  // The exact language only, through FindResourceExW.
  EXPECT_NE(FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(200), 1041), nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(200), 1040), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  // Dialogs take the lookup without a language.
  std::u16string caption;
  g_dialogHook = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    WCHAR text[32];
    GetWindowTextW(dialog, text, 32);
    caption = text;
    // The dialog is ended during WM_INITDIALOG, so the call returns 1 without waiting for input.
    // The caption has to be copied first.
    EndDialog(dialog, 1);
    return TRUE;
  };
  for (auto [user, expected] : {std::pair<LANGID, const char*>{1041, "日本語"}, {1040, "English"}}) {
    plat_SetLocale(1, 1, user);
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(200), nullptr, test_DialogProc, 0), 1);
    EXPECT_EQ(caption, test_W(expected));
  }
}

TEST_F(UserDialogsTest, StringBlocksHoldSixteenCountedStringsOfOneLanguage) {
  // A block covers sixteen ids, and block n starts at (n - 1) * 16, so block 1 holds strings 0 to
  // 15 and index 10 is string 10. A language without the block gives an empty list.
  auto block = [&](WORD language) {
    HRSRC found = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), language);
    std::vector<std::u16string> strings;
    if (found == nullptr) return strings;
    const auto* units = static_cast<const WCHAR*>(LockResource(LoadResource(module_, found)));
    const DWORD size = SizeofResource(module_, found);
    // SizeofResource counts bytes, and the loop walks 16-bit units, hence the division by 2.
    const WCHAR* end = units + size / 2;
    while (units < end) {
      // Each string is its length followed by that many characters, with no terminator. An unused
      // id is a length of 0, which still adds an empty string and keeps index and id in step.
      const WCHAR count = *units++;
      strings.emplace_back(units, units + count);
      units += count;
    }
    return strings;
  };
  const std::vector<std::u16string> japanese = block(1041);
  ASSERT_EQ(japanese.size(), 16u);
  EXPECT_EQ(japanese[10], u"ja ten");
  EXPECT_EQ(japanese[12], u"ja twelve");
  EXPECT_EQ(japanese[11], u"");  // the neutral string is of another language
  EXPECT_EQ(block(1040).size(), 0u);
  // The same block twice is the same kept handle.
  EXPECT_EQ(FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), 1041),
            FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), 1041));
}

// Lays out a 16-byte header, a table of 16-byte entries and then the payloads, with numbers stored
// low byte first. Entries are written in the order given, without sorting, so that callers can
// build damaged tables. The two flags spoil one field each.
std::vector<unsigned char> test_Container(const std::vector<std::tuple<int, int, int, std::string>>& entries,
                                          bool badPad, bool pastEnd) {
  std::vector<unsigned char> out = {'P', 'R', 'S', 'B', 2, 0, 0, 0};
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  put32(static_cast<uint32_t>(entries.size()));
  put32(16);
  size_t at = 16 + entries.size() * 16;
  std::vector<size_t> offsets;
  for (const auto& e : entries) {
    // Payloads start at multiples of 4. Two entries put the first at 16 + 2 * 16 = 48; a payload
    // of 10 bytes there ends at 58, and the next starts at 60.
    at = (at + 3) & ~size_t{3};
    offsets.push_back(at);
    at += std::get<3>(e).size();
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    put16(static_cast<uint32_t>(std::get<0>(entries[i])));
    put16(static_cast<uint32_t>(std::get<1>(entries[i])));
    put16(static_cast<uint32_t>(std::get<2>(entries[i])));
    put16(badPad && i == 0 ? 1 : 0);
    put32(static_cast<uint32_t>(offsets[i]));
    // Only the last entry's size is enlarged. In the test below the payload \"data\" lies at 52 in
    // a file of 56 bytes, and a size of 4 + 64 = 68 reaches to 120.
    put32(static_cast<uint32_t>(std::get<3>(entries[i]).size()) + (pastEnd && i + 1 == entries.size() ? 64 : 0));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Fills the gap before an aligned payload with zeros. The offsets were worked out in the same
    // order, so the resize only grows the buffer.
    out.resize(offsets[i], 0);
    out.insert(out.end(), std::get<3>(entries[i]).begin(), std::get<3>(entries[i]).end());
  }
  return out;
}

TEST_F(UserDialogsTest, DamagedVersionTwoContainersAreRefused) {
  const std::string hi("h\0i\0", 4);
  struct Row {
    const char* name;
    std::vector<unsigned char> bytes;
    bool sound;
  };
  // Entries must rise strictly by kind, then id, then language. 1041 before 1033 breaks the order,
  // and the same language twice breaks the strictness.
  const Row rows[] = {
      {"sorted by kind, id and language", test_Container({{1, 1, 1033, hi}, {1, 1, 1041, hi}, {1, 2, 0, hi}}), true},
      {"languages out of order", test_Container({{1, 1, 1041, hi}, {1, 1, 1033, hi}}), false},
      {"the same language twice", test_Container({{1, 1, 1033, hi}, {1, 1, 1033, hi}}), false},
      {"a pad that is not zero", test_Container({{1, 1, 1033, hi}}, true), false},
      {"an entry past the end", test_Container({{1, 1, 1033, hi}, {5, 9, 0, "data"}}, false, true), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/res/v2.rsb"), std::string(row.bytes.begin(), row.bytes.end())));
    HMODULE module = LoadLibraryExW(u"c:\\res\\v2.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(module != nullptr, row.sound);
    if (module != nullptr) {
      WCHAR text[8];
      plat_SetLocale(1, 1, 1041);
      // The payload is two 16-bit characters, so the length is 2. The user language is set to 1041
      // first, which has an entry of its own.
      EXPECT_EQ(LoadStringW(module, 1, text, 8), 2);
      EXPECT_NE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1), 1033), nullptr);
      // The module is released before the next row writes its bytes to the same path.
      FreeLibrary(module);
    }
  }
}

}  // namespace

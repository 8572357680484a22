// The window table: parent and owner chains, window and dialog slots, and
// what destroyed windows answer.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Checks the window table through bare windows made by plat_CreateTestWindow, which takes a
// parent, an owner, an instance and a class name. The tests build small trees, then compare what
// the lookup calls, the numbered slots and DestroyWindow answer for live, destroyed and foreign
// handles. Several take plat_WindowCount first and expect the same number at the end, so a window
// left behind by a cascade fails them. The last error is set to a known value before a call whose
// error code matters.
HINSTANCE test_Instance(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

class UserWindowsTest : public MachineTest {};

TEST_F(UserWindowsTest, DialogSlotOffsetsFollowTheWordSize) {
  EXPECT_EQ(DWLP_MSGRESULT, 0);
  EXPECT_EQ(DWLP_DLGPROC, static_cast<int>(sizeof(void*)));
  // Each dialog slot is one pointer wide: offsets 0, 8 and 16 with 8-byte pointers, 0, 4 and 8
  // with 4-byte ones.
  EXPECT_EQ(DWLP_USER, sizeof(void*) == 8 ? 16 : 8);
  EXPECT_EQ(DLGWINDOWEXTRA, sizeof(void*) == 8 ? 48 : 30);
}

TEST_F(UserWindowsTest, ParentOwnerAndRootChains) {
  const DWORD before = plat_WindowCount();
  HWND desktop = GetDesktopWindow();
  HWND a = plat_CreateTestWindow(nullptr, nullptr, test_Instance(0x10000), u"Main");
  ASSERT_NE(a, nullptr);
  HWND b = plat_CreateTestWindow(a, nullptr, nullptr, u"Page");
  HWND c = plat_CreateTestWindow(b, nullptr, nullptr, u"Button");
  // Owned by a child: the owner becomes the child's top-level window.
  HWND d = plat_CreateTestWindow(nullptr, c, nullptr, u"#32770");
  // The desktop given as parent counts as no parent, so this window is top-level and keeps d as
  // its owner.
  HWND e = plat_CreateTestWindow(desktop, d, nullptr, u"#32770");
  HWND f = plat_CreateTestWindow(desktop, nullptr, nullptr, u"Other");
  ASSERT_TRUE(b && c && d && e && f);
  EXPECT_EQ(plat_HandleKind(a), PLAT_HK_WINDOW);
  EXPECT_EQ(plat_WindowCount(), before + 6);

  struct Row {
    const char* name;
    HWND window, parent, gaParent, gaRoot, gaRootOwner;
  };
  // GetParent answers the parent of a child but the owner of an owned window, while GA_PARENT
  // ignores owners and gives the desktop. GA_ROOT stops at the top-level window; GA_ROOTOWNER goes
  // on through owners, so e leads to d and then to a.
  const Row rows[] = {
      {"top-level", a, nullptr, desktop, a, a},
      {"child", b, a, a, a, a},
      {"grandchild", c, b, b, a, a},
      {"owned by a child's root", d, a, desktop, d, a},
      {"owned twice", e, d, desktop, e, a},
      {"parent given as the desktop", f, nullptr, desktop, f, f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(IsWindow(row.window));
    EXPECT_EQ(GetParent(row.window), row.parent);
    EXPECT_EQ(GetAncestor(row.window, GA_PARENT), row.gaParent);
    EXPECT_EQ(GetAncestor(row.window, GA_ROOT), row.gaRoot);
    EXPECT_EQ(GetAncestor(row.window, GA_ROOTOWNER), row.gaRootOwner);
    // The valid flags run from GA_PARENT, 1, to GA_ROOTOWNER, 3, so 4 and 0 lie just outside on
    // either side.
    EXPECT_EQ(GetAncestor(row.window, 4), nullptr);
    EXPECT_EQ(GetAncestor(row.window, 0), nullptr);
  }
  // This slot follows GetParent: the owner for d, the parent for c.
  EXPECT_EQ(GetWindowLongPtrW(d, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(a));
  EXPECT_EQ(GetWindowLongPtrW(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(b));
  // No style is passed at creation; it follows from the relation. A parent gives WS_CHILD, an
  // owner gives WS_POPUP, and a window with neither has 0.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE)) & WS_CHILD, static_cast<DWORD>(WS_CHILD));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(d, GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
  EXPECT_EQ(GetWindowLongPtrW(a, GWL_STYLE), 0);
  EXPECT_EQ(GetWindowLongPtrW(a, GWLP_HINSTANCE), 0x10000);
  EXPECT_EQ(std::u16string(plat_WindowClassName(d)), u"#32770");

  // Destroying a takes five windows: b and c as descendants, d as owned by a, and e as owned by d.
  // Only f stands apart and needs its own call.
  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_TRUE(DestroyWindow(f));
  EXPECT_EQ(plat_WindowCount(), before);
}

TEST_F(UserWindowsTest, DesktopIsAWindowThatCannotBeDestroyed) {
  HWND desktop = GetDesktopWindow();
  EXPECT_TRUE(IsWindow(desktop));
  EXPECT_EQ(GetParent(desktop), nullptr);
  EXPECT_EQ(GetAncestor(desktop, GA_PARENT), nullptr);
  // The desktop is not its own root; it answers null here, unlike a top-level window.
  EXPECT_EQ(GetAncestor(desktop, GA_ROOT), nullptr);
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(desktop));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(desktop));
}

TEST_F(UserWindowsTest, SlotsKeepTheirValuesApart) {
  HWND window = plat_CreateTestWindow(nullptr, nullptr, test_Instance(0x20000), u"#32770");
  ASSERT_NE(window, nullptr);
  struct Row {
    const char* name;
    int index;
    LONG_PTR value;
  };
  // Negative indexes name fixed fields and the others are byte offsets into the extra bytes. The
  // last row is the highest offset where a whole value still fits, 48 - 8 = 40 with 8-byte
  // pointers.
  const Row rows[] = {
      {"GWLP_USERDATA", GWLP_USERDATA, static_cast<LONG_PTR>(0x1234567)},
      {"DWLP_USER", DWLP_USER, static_cast<LONG_PTR>(0x7654321)},
      {"DWLP_MSGRESULT", DWLP_MSGRESULT, -5},
      {"DWLP_DLGPROC", DWLP_DLGPROC, static_cast<LONG_PTR>(0x4000)},
      {"GWLP_ID", GWLP_ID, 1001},
      {"GWLP_HINSTANCE", GWLP_HINSTANCE, static_cast<LONG_PTR>(0x30000)},
      {"last extra slot", DLGWINDOWEXTRA - static_cast<int>(sizeof(LONG_PTR)), 77},
  };
  // The order must match rows. Only the instance starts with a value, the one given at creation.
  const LONG_PTR initial[] = {0, 0, 0, 0, 0, 0x20000, 0};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(GetWindowLongPtrW(window, rows[i].index), initial[i]);
    SetLastError(4321);
    EXPECT_EQ(SetWindowLongPtrW(window, rows[i].index, rows[i].value), initial[i]);
    // Success leaves the last error alone, so a previous value of 0 is told
    // from a failure only by clearing it first.
    EXPECT_EQ(GetLastError(), 4321u);
  }
  // Reading back in a second loop, after every slot is written, shows up a write that spilled into
  // a neighbour.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetWindowLongPtrW(window, row.index), row.value);
  }
  EXPECT_EQ(SetWindowLongPtrW(window, DWLP_USER, 9), static_cast<LONG_PTR>(0x7654321));
  EXPECT_EQ(GetWindowLongPtrW(window, DWLP_USER), 9);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserWindowsTest, IndexesOutsideTheWindowFail) {
  HWND window = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(std::u16string(plat_WindowClassName(window)), u"");
  // With 8-byte pointers the first index is 41: it starts inside the 48 extra bytes but would end
  // at 49. The next is the end itself, and the negative ones match no field.
  const int bad[] = {DLGWINDOWEXTRA - static_cast<int>(sizeof(LONG_PTR)) + 1, DLGWINDOWEXTRA, 1000, -100, -1};
  for (int index : bad) {
    SCOPED_TRACE(index);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(window, index), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(window, index, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  }
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserWindowsTest, DestroyingAParentDestroysChildrenAndOwnedWindows) {
  const DWORD before = plat_WindowCount();
  HWND top = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"Sheet");
  HWND page = plat_CreateTestWindow(top, nullptr, nullptr, u"Page");
  HWND control = plat_CreateTestWindow(page, nullptr, nullptr, u"Edit");
  HWND owned = plat_CreateTestWindow(nullptr, top, nullptr, u"#32770");
  HWND other = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"Other");
  HWND otherChild = plat_CreateTestWindow(other, nullptr, nullptr, u"Edit");
  ASSERT_TRUE(top && page && control && owned && other && otherChild);
  // A value other than 0 makes the later read telling: the 0 then comes from the refused handle,
  // not from a slot that was empty.
  SetWindowLongPtrW(page, DWLP_USER, 42);

  EXPECT_TRUE(DestroyWindow(top));
  // The list covers each way to go: destroyed directly, as a child, as a grandchild and as an
  // owned window.
  for (HWND stale : {top, page, control, owned}) {
    EXPECT_FALSE(IsWindow(stale));
    SetLastError(0);
    EXPECT_EQ(GetParent(stale), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetAncestor(stale, GA_ROOT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(stale, DWLP_USER), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(stale, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(stale));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }
  EXPECT_TRUE(IsWindow(other));
  EXPECT_EQ(GetParent(otherChild), other);

  // A stale parent makes no window.
  SetLastError(0);
  // The stale handle is tried as parent here and as owner below; both must be refused.
  EXPECT_EQ(plat_CreateTestWindow(page, nullptr, nullptr, u"Late"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0);
  EXPECT_EQ(plat_CreateTestWindow(nullptr, owned, nullptr, u"Late"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // Destruction runs downwards only, so the parent outlives its child.
  EXPECT_TRUE(DestroyWindow(otherChild));
  EXPECT_TRUE(IsWindow(other));
  EXPECT_TRUE(DestroyWindow(other));
  EXPECT_EQ(plat_WindowCount(), before);
}

TEST_F(UserWindowsTest, NonWindowsAreRefused) {
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(3))));
  // An event is a live handle of another kind, so being a valid handle is not enough to pass as a
  // window.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(IsWindow(static_cast<HWND>(event)));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(static_cast<HWND>(event)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(GetWindowLongPtrW(static_cast<HWND>(event), GWLP_USERDATA), 0);
  // The event still closes, which shows that the refused DestroyWindow left it alone.
  EXPECT_TRUE(CloseHandle(event));
}

}  // namespace

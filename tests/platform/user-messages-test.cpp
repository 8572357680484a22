// The window system: classes and window procedures, creation and
// destruction, text and geometry, the posted queue, sends across threads,
// timers, painting, focus and keys, and the desktop's facts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

// The recorder logs what its windows receive. A test can set its hook to watch a message and
// return false, or to answer it through the result pointer and return true.
class UserMessagesTest : public WindowSystemTest {
 protected:
  MessageRecorder recorder_;
};

// Refuses at the first step: an answer of FALSE to WM_NCCREATE ends the creation before WM_CREATE
// is sent.
LRESULT CALLBACK test_RefuseCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Lets WM_NCCREATE pass and refuses one step later, where -1 is the value that stops the creation.
LRESULT CALLBACK test_FailCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return -1;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(UserMessagesTest, ClassesAreRegisteredOnceAndFoundByNameOrAtom) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Once";
  const ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  SetLastError(0);
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpszClassName = u"#32770";  // a built-in name
  EXPECT_EQ(RegisterClassW(&wc), 0);
  WNDCLASSEXW bad{};
  // The size field tells which layout the caller was built for, so being one byte off is enough
  // for a refusal.
  bad.cbSize = sizeof(bad) - 1;
  bad.lpfnWndProc = DefWindowProcW;
  bad.lpszClassName = u"Bad";
  EXPECT_EQ(RegisterClassExW(&bad), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The atom travels in the low word of the name pointer, which is how the call tells it from a
  // string.
  HWND byAtom = CreateWindowExW(0, MAKEINTRESOURCEW(atom), u"a", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Class names are compared without regard to case. GetClassNameW below still gives the spelling
  // used at registration.
  HWND byName = CreateWindowExW(0, u"ONCE", u"b", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(byAtom && byName);
  WCHAR name[16];
  EXPECT_EQ(GetClassNameW(byName, name, 16), 4);
  EXPECT_EQ(std::u16string(name), u"Once");
  // A class cannot go while windows of it exist. The same call succeeds further down, once both
  // windows are destroyed.
  EXPECT_FALSE(UnregisterClassW(u"Once", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_TRUE(DestroyWindow(byAtom));
  EXPECT_TRUE(DestroyWindow(byName));
  EXPECT_TRUE(UnregisterClassW(u"Once", nullptr));
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"Once", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(UserMessagesTest, CreationSendsItsMessagesAndRefusalsMakeNoWindow) {
  LPVOID param = nullptr;
  recorder_.hook = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    // The creation parameter can be read only through the CREATESTRUCTW that lParam points to
    // during creation, so the hook copies it out and returns false to let normal handling go on.
    if (message == WM_CREATE) param = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
    return false;
  };
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, MessageRecorder::ClassName(), u"Title", WS_OVERLAPPED, CW_USEDEFAULT,
                                0, CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, reinterpret_cast<LPVOID>(77));
  ASSERT_NE(window, nullptr);
  // WM_SHOWWINDOW is in the list of messages to look for but not in the expected result: the
  // window was created without WS_VISIBLE.
  EXPECT_EQ(recorder_.Sequence({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(param, reinterpret_cast<LPVOID>(77));
  RECT rect{};
  EXPECT_TRUE(GetWindowRect(window, &rect));
  // CW_USEDEFAULT as the width lets the system choose both sizes, and the height of 0 is ignored.
  // The default here is 640 × 480.
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  // Width is in the low word and height in the high word. The client area is as large as the
  // window, so no frame is taken off.
  EXPECT_EQ(recorder_.Of(WM_SIZE)[0].lParam, MAKELPARAM(640, 480));
  WCHAR text[8];
  EXPECT_EQ(GetWindowTextW(window, text, 8), 5);
  EXPECT_EQ(std::u16string(text), u"Title");

  // Showing a hidden window sends WM_SHOWWINDOW and activates it.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_EQ(recorder_.Of(WM_SHOWWINDOW).size(), 1u);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(ShowWindow(window, SW_SHOW));
  EXPECT_EQ(recorder_.Of(WM_SHOWWINDOW).size(), 1u);

  for (WNDPROC proc : {test_RefuseCreate, test_FailCreate}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = proc == test_RefuseCreate ? u"Refuse" : u"Fail";
    RegisterClassW(&wc);
    // The count is taken before the attempt, because a refused creation must also remove the
    // window that existed while its messages were sent.
    const DWORD count = plat_WindowCount();
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, wc.lpszClassName, nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(plat_WindowCount(), count);
    UnregisterClassW(wc.lpszClassName, nullptr);
  }
  SetLastError(0);
  // WS_CHILD without a parent is refused because of its arguments, hence a different error from
  // that of a refusing procedure.
  EXPECT_EQ(CreateWindowExW(0, MessageRecorder::ClassName(), nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserMessagesTest, DestructionSendsDestroyParentsFirstAndNcDestroyChildrenFirst) {
  HWND top = recorder_.Create(nullptr, 0);
  HWND child = recorder_.Create(top, 1);
  HWND grandchild = recorder_.Create(child, 2);
  ASSERT_TRUE(top && child && grandchild);
  // Drops the messages of creation, so that only those of the destruction are compared.
  recorder_.Clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  // Asking for message 0 gives the whole log, which keeps the order between different windows and
  // messages.
  for (const RecordedMessage& m : recorder_.Of(0)) {
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.emplace_back(m.window, m.message);
  }
  // WM_DESTROY goes down the tree while the children still exist, and WM_NCDESTROY comes back up.
  // A parent's last message therefore arrives after its children are gone.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_DESTROY},          {child, WM_DESTROY},    {grandchild, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY},
  };
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(grandchild));
}

// A subclass procedure that counts WM_SETTEXT and hands everything on.
WNDPROC g_previous = nullptr;
int g_subclassed = 0;
// The earlier procedure is called through CallWindowProcW, because the stored value may be a
// handle rather than a plain function address.
LRESULT CALLBACK test_Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) ++g_subclassed;
  return CallWindowProcW(g_previous, window, message, wParam, lParam);
}

TEST_F(UserMessagesTest, StoredProceduresAreCalledAndTextGoesThroughMessages) {
  HWND window = recorder_.Create(nullptr, 0);
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(test_Subclass)));
  ASSERT_NE(g_previous, nullptr);
  g_subclassed = 0;
  EXPECT_TRUE(SetWindowTextW(window, u"Hello"));
  // The ANSI call ends in the same WM_SETTEXT, so the subclass counts two and the text is
  // afterwards read back as wide characters.
  EXPECT_TRUE(SetWindowTextA(window, "Hi there"));
  EXPECT_EQ(g_subclassed, 2);
  EXPECT_EQ(GetWindowTextLengthW(window), 8);
  struct Row {
    int count;
    std::u16string text;
    int length;
  };
  // The count includes the terminator: 9 holds all 8 characters, 3 leaves room for \"Hi\", and 1
  // has room only for the terminator.
  for (const Row& row : {Row{9, u"Hi there", 8}, Row{3, u"Hi", 2}, Row{1, u"", 0}}) {
    // The buffer starts with a letter, so the row with count 1 passes only if a terminator was
    // really written.
    WCHAR buffer[16] = {u'x'};
    EXPECT_EQ(GetWindowTextW(window, buffer, row.count), row.length);
    EXPECT_EQ(std::u16string(buffer), row.text);
  }
  char ansi[4];
  EXPECT_EQ(GetWindowTextA(window, ansi, 4), 3);
  EXPECT_STREQ(ansi, "Hi ");
  EXPECT_EQ(recorder_.Of(WM_SETTEXT).size(), 2u);  // the recorder saw both, behind the subclass
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserMessagesTest, GeometryMapsPointsAndFindsChildren) {
  HWND top = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{100, 50, 400, 250});
  HWND a = recorder_.Create(top, 10, WS_VISIBLE, RECT{10, 10, 110, 60});
  HWND hidden = recorder_.Create(top, 11, 0, RECT{120, 10, 220, 60});
  HWND disabled = recorder_.Create(top, 12, WS_VISIBLE | WS_DISABLED, RECT{10, 70, 110, 120});
  // Created directly because this child needs the extended style WS_EX_TRANSPARENT. It has the
  // same parent and class as the others.
  HWND clear = CreateWindowExW(WS_EX_TRANSPARENT, MessageRecorder::ClassName(), nullptr, WS_CHILD | WS_VISIBLE, 120,
                               70, 100, 50, top, reinterpret_cast<HMENU>(13), nullptr, nullptr);
  HWND inner = recorder_.Create(a, 20, WS_VISIBLE, RECT{5, 5, 25, 25});
  ASSERT_TRUE(top && a && hidden && disabled && clear && inner);

  RECT rect{};
  EXPECT_TRUE(GetWindowRect(inner, &rect));
  // The offsets add up through the parents: 100 + 10 + 5 = 115 across and 50 + 10 + 5 = 65 down.
  EXPECT_EQ(rect.left, 115);
  EXPECT_EQ(rect.top, 65);
  EXPECT_TRUE(GetClientRect(inner, &rect));
  EXPECT_EQ(rect.right, 20);
  POINT p{1, 2};
  // The result packs the shift that was applied, x in the low word and y in the high word. The
  // inner window lies at 10 + 5 = 15 in the top window, so 1,2 becomes 16,17.
  EXPECT_EQ(MapWindowPoints(inner, top, &p, 1), MAKELONG(15, 15));
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 17);
  POINT s{0, 0};
  EXPECT_TRUE(ClientToScreen(a, &s));
  EXPECT_EQ(s.x, 110);
  EXPECT_TRUE(ScreenToClient(top, &s));
  EXPECT_EQ(s.x, 10);

  struct Row {
    const char* name;
    POINT point;
    UINT flags;
    HWND found;
  };
  // The points are in the top window's client coordinates. A child that the flags skip counts as
  // not there, so the parent is found instead. Only a point outside the parent, whose width is
  // 300, gives null.
  const Row rows[] = {
      {"visible child", {20, 20}, CWP_ALL, a},
      {"hidden child, all", {130, 20}, CWP_ALL, hidden},
      {"hidden child skipped", {130, 20}, CWP_SKIPINVISIBLE, top},
      {"disabled child", {20, 80}, CWP_ALL, disabled},
      {"disabled child skipped", {20, 80}, CWP_SKIPDISABLED, top},
      {"transparent child", {130, 80}, CWP_ALL, clear},
      {"transparent child skipped", {130, 80}, CWP_SKIPTRANSPARENT, top},
      {"no child there", {250, 150}, CWP_ALL, top},
      {"outside the parent", {500, 10}, CWP_ALL, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ChildWindowFromPointEx(top, row.point, row.flags), row.found);
  }
  // The point is on the screen, and the inner window covers 115 to 135 by 65 to 85. The search
  // goes down through the first child to reach it.
  EXPECT_EQ(WindowFromPoint(POINT{120, 70}), inner);
  EXPECT_EQ(GetDlgItem(top, 12), disabled);
  EXPECT_EQ(GetDlgItem(top, 20), nullptr);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(inner), 20);
  // Children stand in the order in which they were made, so the first one created comes first and
  // the transparent one last.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), hidden);
  EXPECT_EQ(GetWindow(clear, GW_HWNDNEXT), nullptr);
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_FALSE(IsWindowEnabled(disabled));

  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND window, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // The enumeration visits a child's own children before its next sibling, which puts the inner
  // window second.
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, hidden, disabled, clear}));

  SetWindowTextW(top, u"Finder");
  // The title matches although its case differs.
  EXPECT_EQ(FindWindowW(MessageRecorder::ClassName(), u"finder"), top);
  EXPECT_EQ(FindWindowW(nullptr, u"nothing"), nullptr);

  recorder_.Clear();
  // SWP_NOZORDER makes the null second argument meaningless; without it null would mean the top of
  // the order. The new left edge on the screen is 100 + 30 = 130.
  EXPECT_TRUE(SetWindowPos(a, nullptr, 30, 40, 50, 60, SWP_NOZORDER));
  EXPECT_EQ(recorder_.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(recorder_.Of(WM_MOVE).size(), 1u);
  EXPECT_TRUE(GetWindowRect(a, &rect));
  EXPECT_EQ(rect.left, 130);
  EXPECT_EQ(rect.right - rect.left, 50);
  // Here the flags ignore the four zeros, and only the order changes: the former first child
  // becomes the last.
  EXPECT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(GetWindow(top, GW_CHILD), hidden);
  EXPECT_EQ(GetWindow(hidden, GW_HWNDLAST), a);
  EXPECT_TRUE(DestroyWindow(top));
}

TEST_F(UserMessagesTest, PostedMessagesComeInOrderAndQuitComesLast) {
  HWND window = recorder_.Create(nullptr, 0);
  // Posted before everything else, yet it must be received last: the quit is held back until the
  // posted messages have been taken.
  PostQuitMessage(3);
  EXPECT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
  EXPECT_TRUE(PostMessageW(window, WM_USER + 2, 2, 0));
  EXPECT_TRUE(PostMessageW(nullptr, WM_USER + 3, 3, 0));
  MSG msg{};
  // The filter looks past the first message, and PM_NOREMOVE leaves the queue as it was. The loop
  // below still finds all three in order.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  std::vector<UINT> order;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    // The window may be waiting for its first paint. WM_PAINT is not part of the order under test,
    // but it has to be dispatched, as it comes back until the window has been painted.
    if (msg.message == WM_PAINT) {
      DispatchMessageW(&msg);
      continue;
    }
    order.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(recorder_.Of(WM_USER + 1).size(), 1u);
  EXPECT_EQ(recorder_.Of(WM_USER + 3).size(), 0u);  // a thread message has no window
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_TRUE(DestroyWindow(window));
  SetLastError(0);
  // A destroyed window's handle is refused at once, and the message is not queued.
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(UserMessagesTest, SendsAcrossThreadsWaitForTheWindowsThread) {
  HWND window = recorder_.Create(nullptr, 0);
  // The hook runs on the thread that owns the window, whichever thread sends. Returning true makes
  // *result the answer the sender gets: 21 * 2 = 42.
  recorder_.hook = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_USER + 5) return false;
    *result = lParam * 2;
    return true;
  };
  std::atomic<LRESULT> answer{0};
  DWORD senderThread = 0;
  std::thread worker([&] {
    senderThread = GetCurrentThreadId();
    answer = SendMessageA(window, WM_USER + 5, 0, 21);
    // A posted message crosses threads too.
    PostMessageW(window, WM_USER + 6, 0, 0);
  });
  // The send is handled inside this thread's own message loop; the posted
  // message comes after it, so its arrival ends the loop.
  MSG msg{};
  // The worker posts only after its send has returned, so once the posted message is recorded the
  // answer is already stored.
  while (recorder_.Of(WM_USER + 6).empty()) {
    // Looking into the queue is also what lets sends from other threads run. They are handled
    // inside the call and do not come back in msg.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      WaitMessage();
    }
  }
  // senderThread is a plain variable, so it may be read only after the join.
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  const auto handled = recorder_.Of(WM_USER + 5);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_NE(senderThread, GetCurrentThreadId());
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserMessagesTest, TwoThreadsThatSendToEachOtherBothGetAnswers) {
  HWND mine = recorder_.Create(nullptr, 0);
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> release{false};
  std::atomic<LRESULT> fromMine{0};
  recorder_.hook = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
    // The chain runs worker to main, main back to worker, and then unwinds: the worker answers 10,
    // this handler adds 1, and the worker receives 11.
    if (message == WM_USER + 7 && window == mine) {
      // Handled on this thread while the worker waits; the worker answers
      // this thread's send while it waits for its own.
      *result = SendMessageW(theirs.load(), WM_USER + 8, 0, 0) + 1;
      return true;
    }
    if (message == WM_USER + 8) {
      *result = 10;
      return true;
    }
    return false;
  };
  std::thread worker([&] {
    // The handle is stored before the worker sends, because the hook on the main thread loads it
    // while handling that send.
    theirs = recorder_.Create(nullptr, 1);
    fromMine = SendMessageW(mine, WM_USER + 7, 0, 0);
    PostMessageW(mine, WM_NULL, 0, 0);  // wakes the main thread's wait
    // A window lives no longer than its thread. The worker keeps taking messages until it is
    // released, so that its window exists for the whole exchange.
    while (!release) {
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::yield();
    }
  });
  // Zero means no answer yet, which works because the expected answer is 11.
  while (fromMine.load() == 0) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      WaitMessage();
    }
  }
  EXPECT_EQ(fromMine.load(), 11);
  release = true;
  worker.join();
  // The worker's window went with its thread; a send to it answers 0.
  EXPECT_FALSE(IsWindow(theirs.load()));
  EXPECT_EQ(SendMessageW(theirs.load(), WM_USER + 8, 0, 0), 0);
  EXPECT_TRUE(DestroyWindow(mine));
}

TEST_F(UserMessagesTest, SendToTheWindowOfAnEndedThreadAnswersZero) {
  std::atomic<HWND> orphan{nullptr};
  std::thread maker([&] { orphan = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"Orphan"); });
  // The join makes sure that the thread has ended before the handle is used. Otherwise the send
  // could wait for a thread that no longer takes messages.
  maker.join();
  EXPECT_EQ(SendMessageW(orphan.load(), WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(orphan.load(), WM_USER, 0, 0));
  EXPECT_FALSE(plat_WindowThreadAlive(orphan.load()));
}

DWORD g_timerTicks = 0;
// Keeps the tick count passed to it, which lets the test see both that the procedure ran and what
// time it was given.
void CALLBACK test_TimerProc(HWND, UINT, UINT_PTR, DWORD ticks) { g_timerTicks = ticks; }

TEST_F(UserMessagesTest, TimersFireOnlyAfterTheTickCountPassesThePeriod) {
  // The test supplies the tick count itself and steps it by hand, so no real time has to pass.
  DWORD ticks = 5000;
  plat_SetTickCount(&ticks);
  HWND window = recorder_.Create(nullptr, 0);
  // Empties the queue of what creation left, so that the pumps below concern the timer.
  plat_Pump();
  ASSERT_EQ(SetTimer(window, 9, 100, nullptr), 9u);
  struct Step {
    DWORD at;
    size_t timers;
  };
  // Set at 5000 with a period of 100, the timer is first due at 5100: 5099 gives nothing, 5150
  // adds nothing, and 5200 gives the second message. The counts are totals, as the log is not
  // cleared between steps.
  for (const Step& step : {Step{5000, 0}, Step{5099, 0}, Step{5100, 1}, Step{5150, 1}, Step{5200, 2}}) {
    SCOPED_TRACE(step.at);
    ticks = step.at;
    plat_SetTickCount(&ticks);
    plat_Pump();
    EXPECT_EQ(recorder_.Of(WM_TIMER).size(), step.timers);
  }
  EXPECT_EQ(recorder_.Of(WM_TIMER)[0].wParam, 9u);
  // Posted messages come before a due timer.
  ticks = 5300;
  plat_SetTickCount(&ticks);
  PostMessageW(window, WM_USER, 0, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_TRUE(KillTimer(window, 9));
  // The second call fails because the first one removed the timer.
  EXPECT_FALSE(KillTimer(window, 9));
  ticks = 9000;
  plat_SetTickCount(&ticks);
  // 9000 is far beyond the period, so a timer still alive would give the pump something to handle.
  EXPECT_EQ(plat_Pump(), 0u);
  // A thread timer gets an id of its own and calls its procedure.
  const UINT_PTR id = SetTimer(nullptr, 0, 10, test_TimerProc);
  EXPECT_NE(id, 0u);
  ticks = 9010;
  plat_SetTickCount(&ticks);
  // Cleared just before the pump, so the value checked must come from this tick. The timer was set
  // at 9000 with a period of 10 and is due at 9010.
  g_timerTicks = 0;
  plat_Pump();
  EXPECT_EQ(g_timerTicks, 9010u);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserMessagesTest, PaintingErasesThenPaintsParentsBeforeChildren) {
  HWND top = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{0, 0, 60, 40});
  HWND child = recorder_.Create(top, 1, WS_VISIBLE, RECT{10, 10, 30, 30});
  // The first paint after creation is done here, so that the log below holds only what
  // InvalidateRect causes.
  plat_Pump();
  recorder_.Clear();
  ASSERT_TRUE(InvalidateRect(top, nullptr, TRUE));
  EXPECT_TRUE(plat_WindowNeedsPaint(child, FALSE));  // a parent without WS_CLIPCHILDREN takes its children along
  plat_Pump();
  std::vector<std::pair<HWND, UINT>> order;
  for (const RecordedMessage& m : recorder_.Of(0)) {
    if (m.message == WM_PAINT || m.message == WM_ERASEBKGND) order.emplace_back(m.window, m.message);
  }
  // WM_ERASEBKGND follows WM_PAINT because it is sent from inside the paint handling, when
  // BeginPaint runs. The child comes after its parent, whose erasing would otherwise cover it.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_PAINT}, {top, WM_ERASEBKGND}, {child, WM_PAINT}, {child, WM_ERASEBKGND}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(plat_WindowNeedsPaint(top, TRUE));

  // The class brush (the window colour) erased the surface.
  PlatSurfaceInfo surface{};
  ASSERT_TRUE(plat_WindowSurface(child, &surface));
  EXPECT_EQ(surface.window.left, 10);
  // The child shares the top window's surface, so the pixel is addressed in the surface's
  // coordinates. Column 20 and row 20 lie in the middle of the child's 10 to 30.
  const BYTE* pixel = surface.bits + 20 * surface.rowBytes + 20 * 4;
  EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), GetSysColor(COLOR_WINDOW));

  // Without erase: WM_PAINT alone; with redrawing off nothing waits.
  recorder_.Clear();
  InvalidateRect(child, nullptr, FALSE);
  // UpdateWindow is called for the parent, but the only area waiting is the child's, so the single
  // WM_PAINT is the child's.
  UpdateWindow(top);
  EXPECT_EQ(recorder_.Sequence({WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
  SendMessageW(child, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(child, nullptr, TRUE);
  // An invalidation made while redrawing is off is dropped, not kept for later. That is why the
  // area is invalidated again after redrawing is back on.
  EXPECT_FALSE(plat_WindowNeedsPaint(child, FALSE));
  SendMessageW(child, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(child, nullptr, TRUE);
  EXPECT_TRUE(ValidateRect(child, nullptr));
  EXPECT_FALSE(plat_WindowNeedsPaint(child, FALSE));
  EXPECT_TRUE(DestroyWindow(top));
}

TEST_F(UserMessagesTest, AChildInTheUnionOfTwoUpdateAreasIsPaintedToo) {
  // The parent's update area is one rectangle: a strip across its top and
  // a box at its bottom left make it the whole window, so the parent erases
  // the bottom right too and the child there must be painted again, though
  // neither area touches it (a wizard's Cancel button after its pages and
  // buttons changed).
  HWND top = recorder_.Create(nullptr, 0, WS_VISIBLE, RECT{0, 0, 100, 60});
  HWND corner = recorder_.Create(top, 1, WS_VISIBLE, RECT{70, 40, 95, 55});
  HWND elsewhere = recorder_.Create(top, 2, WS_VISIBLE, RECT{40, 20, 50, 30});
  plat_Pump();
  recorder_.Clear();
  // The smallest rectangle around the strip and the box runs from 0,0 to 100,55. It contains the
  // corner child at 70 to 95 by 40 to 55, and the other one at 40 to 50 by 20 to 30.
  const RECT strip{0, 0, 100, 10};
  const RECT box{0, 40, 30, 55};
  ASSERT_TRUE(InvalidateRect(top, &strip, TRUE));
  ASSERT_TRUE(InvalidateRect(top, &box, TRUE));
  EXPECT_TRUE(plat_WindowNeedsPaint(corner, FALSE));
  EXPECT_TRUE(plat_WindowNeedsPaint(elsewhere, FALSE));
  plat_Pump();
  std::vector<HWND> painted;
  for (const RecordedMessage& m : recorder_.Of(WM_PAINT)) painted.push_back(m.window);
  // The parent is painted once for both areas, and then the children in the order they were made.
  EXPECT_EQ(painted, (std::vector<HWND>{top, corner, elsewhere}));
  EXPECT_TRUE(DestroyWindow(top));
}

TEST_F(UserMessagesTest, FocusMovesBeforeKillFocusAndSetFocusAreSent) {
  HWND top = recorder_.Create(nullptr, 0);
  HWND first = recorder_.Create(top, 1);
  HWND second = recorder_.Create(top, 2);
  HWND third = recorder_.Create(top, 3);
  ASSERT_EQ(SetFocus(first), top);  // showing the window gave the focus to it
  HWND focusInKill = nullptr;
  recorder_.hook = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    // Asks for the focus while the old window is being told of its loss. The answer is already the
    // new window, so a handler may rely on GetFocus.
    if (message == WM_KILLFOCUS && window == first) focusInKill = GetFocus();
    return false;
  };
  recorder_.Clear();
  EXPECT_EQ(SetFocus(second), first);
  EXPECT_EQ(focusInKill, second);
  const auto kills = recorder_.Of(WM_KILLFOCUS);
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0].wParam, reinterpret_cast<WPARAM>(second));
  const auto sets = recorder_.Of(WM_SETFOCUS);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].window, second);

  // A WM_KILLFOCUS handler that takes the focus back: the window the first
  // call named hears nothing.
  recorder_.hook = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    // The check for the third window limits this to the one move under test. The nested SetFocus
    // sends WM_KILLFOCUS to the third window, which the hook ignores, so it does not repeat.
    if (message == WM_KILLFOCUS && window == second && GetFocus() == third) SetFocus(second);
    return false;
  };
  recorder_.Clear();
  SetFocus(third);
  EXPECT_EQ(GetFocus(), second);
  // The outer call finds that the focus has moved on during WM_KILLFOCUS and must not send
  // WM_SETFOCUS to the window it was asked for.
  for (const RecordedMessage& m : recorder_.Of(WM_SETFOCUS)) EXPECT_NE(m.window, third);

  // Disabled windows take no focus; disabling the focus window drops it.
  recorder_.hook = nullptr;
  EnableWindow(third, FALSE);
  // Null here means that the request was refused; the focus stays where it was.
  EXPECT_EQ(SetFocus(third), nullptr);
  EXPECT_EQ(GetFocus(), second);
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserMessagesTest, KeysBecomeCharactersAndKeyState) {
  HWND window = recorder_.Create(nullptr, 0);
  struct Row {
    std::vector<UINT> keys;
    std::u16string characters;
  };
  // Letter keys carry the code of the capital letter, and without Shift they give the small one.
  // The arrow key gives no character, so four keys yield three.
  const Row rows[] = {
      {{'A', 'B', '1'}, u"ab1"},
      {{VK_SHIFT, 'A'}, u"A"},
      {{VK_RETURN, VK_BACK, VK_SPACE, VK_LEFT}, u"\r\b "},
  };
  for (const Row& row : rows) {
    recorder_.Clear();
    for (UINT key : row.keys) PostMessageW(window, WM_KEYDOWN, key, 0);
    plat_Pump();
    std::u16string got;
    for (const RecordedMessage& m : recorder_.Of(WM_CHAR)) got.push_back(static_cast<char16_t>(m.wParam));
    EXPECT_EQ(got, row.characters);
    for (UINT key : row.keys) PostMessageW(window, WM_KEYUP, key, 0);
    if (row.keys[0] == VK_SHIFT) {
      // The key-up messages are posted but not yet taken from the queue, so Shift still counts as
      // down. After the next pump it is up. The high bit of the state means pressed.
      EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    }
    plat_Pump();
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  }
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserMessagesTest, TheDesktopAnswersFromItsTables) {
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  ASSERT_TRUE(plat_SetDisplay(120, 16, 800, 600));
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  // An index beyond the table gives 0 and not an error.
  EXPECT_EQ(GetSysColor(99), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(face, GetSysColorBrush(COLOR_BTNFACE));
  // The deletion reports success without removing anything. The GetObjectW call below shows that
  // the shared brush can still be read.
  EXPECT_TRUE(DeleteObject(face));  // a stock brush stays
  LOGBRUSH brush{};
  EXPECT_EQ(GetObjectW(face, sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
  EXPECT_EQ(brush.lbColor, RGB(212, 208, 200));

  NONCLIENTMETRICSW metrics{};
  // The structure's size must be filled in before the call; a wrong one is refused, as the value 4
  // shows further down.
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  EXPECT_EQ(std::u16string(metrics.lfMessageFont.lfFaceName), u"MS Shell Dlg");
  // 8 * 120 / 72 = 13.33, rounded to 13, and negative because it is the height of the characters.
  EXPECT_EQ(metrics.lfMessageFont.lfHeight, -13);  // 8 points at 120 dots per inch
  metrics.cbSize = 4;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0));

  // Starts the list of beeps afresh, so the count of 2 and the index 0 refer to the two calls
  // below.
  plat_BeepClear();
  EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
  EXPECT_TRUE(MessageBeep(MB_OK));
  ASSERT_EQ(plat_BeepCount(), 2u);
  EXPECT_EQ(plat_BeepGet(0), MB_ICONWARNING);

  // A thread that made no window has no active window (a print process).
  HWND active = reinterpret_cast<HWND>(1);
  std::thread([&] { active = GetActiveWindow(); }).join();
  EXPECT_EQ(active, nullptr);
}

}  // namespace

// Windows across the processes of a session (FindWindowW, PostMessageW to a
// window of test_xpeer and from it) and the window journal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "peer-process.h"
#include "user-test-support.h"

namespace {

// Runs window calls against a second process, test_xpeer, which is driven by lines of text, and
// checks that both processes agree on windows, messages and captions. SetUp starts a fresh peer
// for each test once the base fixture is up. Ask sends one command and returns only the first line
// of the answer, so a test has to read any further lines before it asks again. NextPosted collects
// what reached this thread's queue. The last test compares the lines of a log file instead of
// asking the peer.
class SessionWindows : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    ASSERT_TRUE(test_PeerStart(&peer_, "test_xpeer", {}));
  }
  void TearDown() override {
    // A test may have killed the peer already, as the first one does, so this call has to accept a
    // PeerProcess that is gone.
    test_PeerKill(&peer_);
    WindowSystemTest::TearDown();
  }
  // A failed write or read is recorded but does not end the test; the caller then compares
  // whatever the answer holds, at first an empty string. A space inside an argument is written
  // %20, since plain spaces part the arguments.
  std::string Ask(const std::string& command) {
    std::string answer;
    EXPECT_TRUE(test_PeerWriteLine(&peer_, command)) << command;
    EXPECT_TRUE(test_PeerReadLine(&peer_, &answer)) << command;
    return answer;
  }
  // The next posted message of this thread within a few seconds.
  bool NextPosted(MSG* msg) {
    // Polling with a limit of 10 seconds makes a lost message fail the test, where a blocking
    // GetMessageW would hang it.
    const ULONGLONG until = GetTickCount64() + 10000;
    while (GetTickCount64() < until) {
      // The range from WM_USER to 0xBFFF keeps system messages such as WM_PAINT from being taken
      // for a posted one.
      if (PeekMessageW(msg, nullptr, WM_USER, 0xBFFF, PM_REMOVE)) return true;
      Sleep(2);
    }
    return false;
  }

  PeerProcess peer_;
};

TEST_F(SessionWindows, PeerWindowIsFoundAndGetsPostedMessages) {
  const std::string made = Ask("window DrvPeerClass Drv%20Peer%20Title");
  // The answer is "window " and then the peer's own text for the window; substr(7) below drops
  // those 7 characters to get that text.
  ASSERT_EQ(made.rfind("window ", 0), 0u);
  HWND window = FindWindowW(u"drvpeerclass", u"DRV PEER TITLE");
  ASSERT_NE(window, nullptr) << "class and title without regard to case";
  EXPECT_EQ(FindWindowW(u"DrvPeerClass", u"Drv Peer Title"), window) << "one handle for one window";
  EXPECT_EQ(FindWindowW(u"DrvPeerClass", u"Other"), nullptr);
  EXPECT_TRUE(IsWindow(window));
  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(window, &process), 0u);
  EXPECT_EQ(process, static_cast<DWORD>(peer_.pid));
  // WM_USER is 1024, so the peer prints 1126 and 1127, and 0xC123 comes out as 49443. The -3 shows
  // that lParam keeps its sign on the way.
  ASSERT_TRUE(PostMessageW(window, WM_USER + 102, 0xC123, 0));
  ASSERT_TRUE(PostMessageW(window, WM_USER + 103, 7, -3));
  // One pump command gives three lines here: two messages and "pumped". Ask takes the first and
  // the two reads below take the others.
  EXPECT_EQ(Ask("pump 300"), "message 1126 49443 0 " + made.substr(7)) << "the four integers, the window its own";
  std::string line;
  ASSERT_TRUE(test_PeerReadLine(&peer_, &line));
  EXPECT_EQ(line, "message 1127 7 -3 " + made.substr(7));
  ASSERT_TRUE(test_PeerReadLine(&peer_, &line));
  EXPECT_EQ(line, "pumped");
  // Once the peer has gone its window is nobody's.
  test_PeerKill(&peer_);
  EXPECT_FALSE(IsWindow(window));
  // Clearing the last error first proves that the code checked below was set by this PostMessageW.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(FindWindowW(u"DrvPeerClass", nullptr), nullptr);
}

TEST_F(SessionWindows, MessagesFromThePeerComeInOrderWithOurOwn) {
  MessageRecorder recorder;
  HWND window = recorder.Create(nullptr, 0, 0);
  ASSERT_NE(window, nullptr);
  SetWindowTextW(window, u"Receiver Title");  // found by the caption it has now
  ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 1, 0));
  // 1026 is WM_USER + 2 and 1027 is WM_USER + 3. Each Ask waits for its answer, which fixes the
  // peer's posts between our own 1 and 4.
  const std::string first = Ask("find-post TestRecorder Receiver%20Title 1026 2 -2");
  EXPECT_EQ(first.rfind("posted ", 0), 0u) << first;
  EXPECT_EQ(Ask("find-post TestRecorder Receiver%20Title 1027 3 0"), first) << "the same window twice";
  MSG msg;
  ASSERT_TRUE(NextPosted(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(NextPosted(&msg));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_EQ(msg.lParam, -2);
  ASSERT_TRUE(NextPosted(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
  ASSERT_TRUE(PostMessageW(window, WM_USER + 4, 4, 0));
  ASSERT_TRUE(NextPosted(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
  DestroyWindow(window);
  EXPECT_EQ(Ask("find-post TestRecorder Receiver%20Title 1026 0 0"), "missing") << "a destroyed window is unlisted";
}

// A window's entry stays for the next window of the same handle: the peer
// finds the window there is now by its caption, never by the longer text
// of the window before it, and nothing once it is gone.
TEST_F(SessionWindows, AHandleUsedAgainIsListedOnlyForItsNewWindow) {
  // The recorder is needed for its constructor, which registers the class that make names.
  MessageRecorder recorder;
  auto make = [](const char16_t* caption) {
    return CreateWindowExW(0, u"TestRecorder", caption, 0, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  };
  const std::string longer = "A%20Receiver%20Title%20Much%20Longer%20Than%20The%20Next";
  HWND first = make(u"A Receiver Title Much Longer Than The Next");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Ask("find-post TestRecorder " + longer + " 1026 0 0").rfind("posted ", 0), 0u);
  DestroyWindow(first);
  EXPECT_EQ(Ask("find-post TestRecorder " + longer + " 1026 0 0"), "missing");
  // The new caption is shorter on purpose. If only its five letters were written over the old
  // text, the entry would read "Shorteiver Title" and so on, and this search would miss.
  HWND second = make(u"Short");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Ask("find-post TestRecorder Short 1026 0 0").rfind("posted ", 0), 0u);
  EXPECT_EQ(Ask("find-post TestRecorder " + longer + " 1026 0 0"), "missing");
  SetWindowTextW(second, u"Renamed");
  EXPECT_EQ(Ask("find-post TestRecorder Short 1026 0 0"), "missing");
  EXPECT_EQ(Ask("find-post TestRecorder Renamed 1026 0 0").rfind("posted ", 0), 0u);
  DestroyWindow(second);
  EXPECT_EQ(Ask("find-post TestRecorder Renamed 1026 0 0"), "missing");
  // An empty caption has to replace the old text too, so neither earlier name may find this
  // window.
  HWND third = make(u"");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Ask("find-post TestRecorder Renamed 1026 0 0"), "missing");
  EXPECT_EQ(Ask("find-post TestRecorder Short 1026 0 0"), "missing");
  DestroyWindow(third);
}

TEST_F(SessionWindows, JournalFollowsTopLevelWindows) {
  plat_SetWindowJournal(TRUE);
  MessageRecorder recorder;
  HWND window = recorder.Create(nullptr, 0, WS_VISIBLE);
  HWND child = recorder.Create(window, 5, WS_VISIBLE);
  // Changing the caption while the window is hidden writes no line of its own; the new text first
  // appears in the next "shown" line.
  ShowWindow(window, SW_HIDE);
  SetWindowTextW(window, u"Say \"hi\"");
  ShowWindow(window, SW_SHOW);
  DestroyWindow(window);
  (void)child;
  // A dialog of a template in a chosen language keeps its number and language.
  HRSRC found = FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(200), 1041);
  ASSERT_NE(found, nullptr);
  auto* bytes = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module_, found)));
  HWND dialog = CreateDialogIndirectParamW(module_, bytes, nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  DestroyWindow(dialog);
  plat_SetWindowJournal(FALSE);
  // Created with the journal off, so this window must add nothing to the expected lines.
  HWND unseen = recorder.Create(nullptr, 0, WS_VISIBLE);
  DestroyWindow(unseen);

  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string plain = " pid=" + pid + " template=0 language=0 class=\"TestRecorder\" caption=";
  // The child window has no line at all. The dialog is "shown" without a ShowWindow call here, and
  // destroying a visible window gives "destroyed" with no "hidden" before it.
  const std::vector<std::string> expected = {
      "created" + plain + "\"\"",
      "shown" + plain + "\"\"",
      "hidden" + plain + "\"\"",
      "shown" + plain + "\"Say \\\"hi\\\"\"",
      "destroyed" + plain + "\"Say \\\"hi\\\"\"",
      "created pid=" + pid + " template=200 language=1041 class=\"#32770\" caption=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"",
      "shown pid=" + pid + " template=200 language=1041 class=\"#32770\" caption=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"",
      "destroyed pid=" + pid + " template=200 language=1041 class=\"#32770\" caption=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"",
  };
  // The whole log is compared, so one extra line from anywhere fails the test.
  std::istringstream log(test_ReadHostFile(rootPath("log/windows.log")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

}  // namespace

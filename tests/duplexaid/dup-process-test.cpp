// The program as a process of its own, started by CreateProcessW as the
// user-interface module starts it and waited for through its process
// handle: single instance, the hand-over to the running instance, the
// lines that give no guide, and what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dup-fixture.h"

namespace {

// Runs duplexaid.exe as real child processes and judges them from outside, by exit code, window
// journal, atom file, mutex and window class. SetUp turns the journal on in the environment before
// a child starts, because children inherit it. Start launches a child and records it in started_,
// whose handles TearDown closes after ending what still runs. Tests wait on the journal or the
// process handle before they look at what is left, and end jobs by setting their named events.
class DupProcessTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("DRV_WINDOW_JOURNAL", "1", 1);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(plat_FromHostPath((test_ProgramFolder() + "/duplexaid.exe").c_str(), path, MAX_PATH));
    program_ = path;
  }
  void TearDown() override {
    for (PROCESS_INFORMATION& p : started_) {
      // A zero wait only asks whether the process has ended; one still running after a failed test
      // would keep the mutex and disturb the next test.
      if (WaitForSingleObject(p.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(p.hProcess, 99);
      // TerminateProcess does not wait for the end, so this wait does.
      WaitForSingleObject(p.hProcess, 10000);
      CloseHandle(p.hThread);
      CloseHandle(p.hProcess);
    }
    unsetenv("DRV_WINDOW_JOURNAL");
    MachineTest::TearDown();
  }
  // Starts the program with the argument text, as "<quoted path> <text>".
  PROCESS_INFORMATION Start(const std::string& text) {
    // CreateProcessW may write into the command line, so it has to be a local, writable string;
    // the quotes keep a path with spaces in one piece.
    std::u16string line = u"\"" + program_ + u"\"";
    if (!text.empty()) line += u" " + dup_W(text);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(program_.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // started_ owns the handles from here; callers get a copy and must not close them.
    started_.push_back(process);
    return process;
  }
  // The exit code once the process ended within milliseconds; -1 otherwise.
  int Ended(const PROCESS_INFORMATION& process, DWORD milliseconds) {
    if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
  }
  std::string Journal() const { return test_ReadHostFile(rootPath("log/windows.log")); }
  bool WaitJournal(const std::string& part, DWORD milliseconds = 10000) const {
    // The whole log is read anew on each look, and text from earlier counts too, so the part
    // searched for has to be specific, such as one with a process id.
    const ULONGLONG until = GetTickCount64() + milliseconds;
    while (GetTickCount64() < until) {
      if (Journal().find(part) != std::string::npos) return true;
      Sleep(10);
    }
    return false;
  }
  // The atoms the session's table holds.
  std::string Atoms() const { return test_ReadHostFile(rootPath("objects/Session1/atoms")); }
  void SetJobEvent(DWORD id) {
    const std::u16string name = u"Global\\DLJOB:" + dup_W(std::to_string(id));
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str());
    // ASSERT_NE leaves only this helper, not the calling test. The event is opened, not created,
    // so a job without one shows up here.
    ASSERT_NE(event, nullptr) << id;
    SetEvent(event);
    CloseHandle(event);
  }

  std::u16string program_;
  std::vector<PROCESS_INFORMATION> started_;
};

TEST_F(DupProcessTest, WithoutArgumentsItEndsAtOnceLeavingNothing) {
  PROCESS_INFORMATION process = Start("");
  EXPECT_EQ(Ended(process, 5000), 0);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, DUP_MUTEX_NAME), nullptr);
  EXPECT_EQ(Atoms(), "");
  EXPECT_EQ(Journal(), "") << "no window was made";
  EXPECT_EQ(FindWindowW(DUP_CLASS_NAME, nullptr), nullptr);
}

TEST_F(DupProcessTest, SecondStartHandsItsLineToTheFirst) {
  const std::string first = "/ID:1 /LOCALE:1033 /TRAY:4 /PNAME:DUMMY /DUPLEX:2";
  const std::string second = "/ID:2 /LOCALE:1041 /TRAY:1 /PNAME:DUMMY /DUPLEX:2";
  PROCESS_INFORMATION running = Start(first);
  // The first window must be up before the second start, or there would be nothing to take the
  // line. The process id ties the guide to the first instance.
  ASSERT_TRUE(WaitJournal("shown pid=" + std::to_string(running.dwProcessId) + " template=102 language=1033"));
  EXPECT_NE(FindWindowW(DUP_CLASS_NAME, DUP_WINDOW_TITLE), nullptr);
  const ULONGLONG handed = GetTickCount64();
  PROCESS_INFORMATION later = Start(second);
  EXPECT_EQ(Ended(later, 5000), 0);
  EXPECT_LT(GetTickCount64() - handed, 2000u) << "the second start ends promptly";
  ASSERT_TRUE(WaitJournal("shown pid=" + std::to_string(running.dwProcessId) + " template=103 language=1041"))
      << "the first instance shows the second line's guide";
  EXPECT_EQ(Journal().find("pid=" + std::to_string(later.dwProcessId)), std::string::npos);
  EXPECT_EQ(GlobalFindAtomW(dup_W(first).c_str()), 0);
  EXPECT_EQ(GlobalFindAtomW(dup_W(second).c_str()), 0);
  EXPECT_EQ(Atoms(), "") << "no atom is left";
  // Both jobs end from outside: the program follows a second later.
  SetJobEvent(1);
  SetJobEvent(2);
  EXPECT_EQ(Ended(running, 10000), 0);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, DUP_MUTEX_NAME), nullptr) << "the mutex went with it";
}

TEST_F(DupProcessTest, TooLongALineGivesNoGuide) {
  std::string text = "/ID:3 /DUPLEX:2 /PNAME:";
  // The prefix has 23 characters, so 233 letters are added; 256 is one more than an atom's name
  // can hold.
  text += std::string(256 - text.size(), 'p');
  ASSERT_EQ(text.size(), 256u);
  const ULONGLONG started = GetTickCount64();
  PROCESS_INFORMATION process = Start(text);
  EXPECT_EQ(Ended(process, 10000), 0);
  const ULONGLONG took = GetTickCount64() - started;
  EXPECT_GE(took, 900u) << "it waits the exit timer";
  EXPECT_LT(took, 5000u);
  EXPECT_EQ(Journal().find("#32770"), std::string::npos) << "no guide";
}

TEST_F(DupProcessTest, MutexWithoutWindowLosesTheLine) {
  // The test holds the mutex itself, so the child finds a running instance that has no window.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, DUP_MUTEX_NAME);
  ASSERT_NE(mutex, nullptr);
  const std::string text = "/ID:4 /DUPLEX:2";
  const ULONGLONG started = GetTickCount64();
  PROCESS_INFORMATION process = Start(text);
  EXPECT_EQ(Ended(process, 10000), 0);
  // Ten looks have nine pauses between them, hence at least 900 ms.
  EXPECT_GE(GetTickCount64() - started, 900u) << "ten looks, 100 ms apart";
  EXPECT_EQ(GlobalFindAtomW(dup_W(text).c_str()), 0) << "it deleted its atom";
  EXPECT_EQ(Journal(), "");
  CloseHandle(mutex);
}

}  // namespace

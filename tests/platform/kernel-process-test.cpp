// Processes: CreateProcessW over the host's spawn, the command line the
// child reads back, the record-only setting and the process log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Starts a real child program, or only records the start, and checks the handles, exit codes,
// error codes and log lines that result. The fixture names an output file in an environment
// variable; the child writes what it saw there, and the tests read it back from the host side.
// Text crosses from UTF-16 to UTF-8 through this helper, so that expected lines can be compared
// with the child's file and with the process log.
std::string test_Utf8(const std::u16string& text) {
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units, so this size is enough. A result of zero or less gives an empty string.
  std::string out(text.size() * 3 + 1, 0);
  const int n = plat_WideToUtf8(text.c_str(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Holds the child program's path in the platform's form and the host path of the file it writes.
// start() launches with default settings, childLine() polls for the child's output, and logLines()
// splits the process log into one entry per call.
class KernelProcess : public MachineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because rootPath is used below; tear-down runs in the opposite
    // order.
    MachineTest::SetUp();
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(plat_FromHostPath((test_ProgramFolder() + "/test_platform_child").c_str(), path, MAX_PATH));
    child_ = path;
    out_ = rootPath("child.txt");
    setenv("DRV_CHILD_OUT", out_.c_str(), 1);
  }
  void TearDown() override {
    // Record-only is a setting of the whole process; left on, it would stop later tests from
    // starting their child.
    plat_SetProcessRecordOnly(FALSE);
    unsetenv("DRV_CHILD_OUT");
    MachineTest::TearDown();
  }
  // What the child wrote, waiting at most five seconds for it.
  std::string childLine() const {
    for (int i = 0; i < 500; ++i) {
      std::string text = test_ReadHostFile(out_);
      // Returns at the first read that finds text. A test that expects several lines should
      // therefore wait for the child to end first.
      if (!text.empty()) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  // A final newline adds no empty entry: "a\nb\n" gives "a" and "b". A last line without a newline
  // is kept, since substr stops at the end of the text.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::string text = test_ReadHostFile(rootPath("log/process.log"));
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }
  // The line is taken by value because CreateProcessW wants a writable buffer. An empty line is
  // passed as null, which is how the tests ask for no command line.
  bool start(const char16_t* application, std::u16string line, PROCESS_INFORMATION* process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, process) != FALSE;
  }
  std::u16string child_;
  std::string out_;
};

}  // namespace

TEST_F(KernelProcess, ChildReadsItsCommandLineVerbatim) {
  PROCESS_INFORMATION process{};
  // The double blank and the inner quotes would be lost if the line were split into arguments and
  // joined again.
  const std::u16string line = u"\"" + child_ + u"\" /ID:12 /PNAME:A  B \"quoted\"";
  ASSERT_TRUE(start(child_.c_str(), line, &process));
  EXPECT_NE(process.hProcess, nullptr);
  EXPECT_NE(process.hThread, nullptr);
  EXPECT_NE(process.dwProcessId, 0u);
  EXPECT_EQ(childLine(), test_Utf8(line));
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  EXPECT_FALSE(CloseHandle(process.hProcess));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"CreateProcessW program=" + test_Utf8(child_) + " line=" +
                                                  test_Utf8(line) + " -> started"}));
}

TEST_F(KernelProcess, ProgramFromTheFirstTokenAndFailures) {
  PROCESS_INFORMATION process{};
  // Unquoted: up to the first blank.
  ASSERT_TRUE(start(nullptr, child_ + u" one two", &process));
  EXPECT_EQ(childLine(), test_Utf8(child_ + u" one two"));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Missing program, a name without a drive, no program at all.
  const struct {
    const char16_t* application;
    std::u16string line;
    DWORD error;
  } rows[] = {{nullptr, u"\"c:\\no where\\guide.exe\" /ID:1", ERROR_FILE_NOT_FOUND},
              {u"guide.exe", u"guide.exe", ERROR_FILE_NOT_FOUND},
              {nullptr, u"", ERROR_INVALID_PARAMETER}};
  for (const auto& row : rows) {
    // Filled with non-zero values, so the null process handle checked below shows that a failed
    // call clears the structure.
    PROCESS_INFORMATION none{reinterpret_cast<HANDLE>(1), reinterpret_cast<HANDLE>(1), 1, 1};
    EXPECT_FALSE(start(row.application, row.line, &none));
    EXPECT_EQ(GetLastError(), row.error);
    EXPECT_EQ(none.hProcess, nullptr);
  }
  const std::vector<std::string> log = logLines();
  // One start that worked and three that failed: failures are logged too, each with its error
  // number, such as 2 for a missing file and 87 for a missing program.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "CreateProcessW program=c:\\no where\\guide.exe line=\"c:\\no where\\guide.exe\" /ID:1 -> failed 2");
  EXPECT_EQ(log[3], "CreateProcessW program= line= -> failed 87");
  STARTUPINFOW startup{};
  EXPECT_FALSE(CreateProcessW(child_.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
}

TEST_F(KernelProcess, RecordOnlyStartsNothing) {
  plat_SetProcessRecordOnly(TRUE);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(start(child_.c_str(), u"x /ID:3", &process));
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  // Gives a child started by mistake some time to write its file before the file is checked for
  // being empty.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(test_ReadHostFile(out_).empty());
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"CreateProcessW program=" + test_Utf8(child_) + " line=x /ID:3 -> recorded"}));
  // This program was started by the host: its line is its arguments.
  EXPECT_NE(std::u16string(GetCommandLineW()).find(u"test_platform"), std::u16string::npos);
}

// The date order follows the language, not the country: country 1 with language 0x0411 still gives
// "2", year first. An explicit order overrides that until it is handed back to the language.
TEST_F(KernelProcess, DateOrderAndComputerNameSettings) {
  WCHAR text[8] = {};
  plat_SetLocale(1, 1, 0x0411);
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8), 0);
  EXPECT_EQ(std::u16string(text), u"2");
  plat_SetDateOrder(1);
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8), 0);
  EXPECT_EQ(std::u16string(text), u"1");
  plat_SetDateOrder(PLAT_DATE_ORDER_UNREADABLE);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  plat_SetDateOrder(PLAT_DATE_ORDER_OF_LANGUAGE);
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, text, 8), 0);
  EXPECT_EQ(std::u16string(text), u"2");
  WCHAR name[64] = {};
  DWORD size = 64;
  plat_SetComputerNameFails(TRUE);
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The reset clears the forced failure and brings back the default computer name.
  plat_ResetMachineFacts();
  size = 64;
  EXPECT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(std::u16string(name), u"PRINTHOST");
}

TEST_F(KernelProcess, HandleIsSignalledWithTheExitCode) {
  PROCESS_INFORMATION process{};
  // The child sleeps for 300 milliseconds so that the checks just below still find it running.
  ASSERT_TRUE(start(child_.c_str(), child_ + u" /SLEEP:300 /EXIT:7", &process));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_TIMEOUT);
  // A wait over the process and an event of this process: the process ends first.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[2] = {never, process.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0 + 1);
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_OBJECT_0) << "stays signalled";
  // A process that has ended cannot be terminated again, and its exit code stays 7.
  EXPECT_FALSE(TerminateProcess(process.hProcess, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(never);
  CloseHandle(process.hThread);
  EXPECT_TRUE(CloseHandle(process.hProcess));
  EXPECT_FALSE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ASSERT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

TEST_F(KernelProcess, ChildLivesOnTheSameMachineAndSession) {
  // The test's root is not in the environment the child would inherit.
  unsetenv("DRV_MACHINE_ROOT");
  plat_SetSessionId(4);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(start(nullptr, child_ + u" /MACHINE", &process));
  // Waiting for the child to end ensures that all three lines are in the file before childLine
  // reads it.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(childLine(), test_Utf8(child_) + " /MACHINE\nroot=" + root() + "\nsession=4");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The session number outlives this test unless it is set back.
  plat_SetSessionId(0);
}

TEST_F(KernelProcess, TerminatedChildAndRecordedStart) {
  PROCESS_INFORMATION process{};
  // The sleep of 20 seconds is longer than the 10-second wait below, so the wait can succeed only
  // because the child was terminated.
  ASSERT_TRUE(start(nullptr, child_ + u" /SLEEP:20000", &process));
  EXPECT_TRUE(TerminateProcess(process.hProcess, 42));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  plat_SetProcessRecordOnly(TRUE);
  // A child that really ran would end with 3; the exit code 0 below shows that the recorded start
  // ran nothing, though its handle is signalled at once.
  ASSERT_TRUE(start(child_.c_str(), u"x /EXIT:3", &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_OBJECT_0) << "nothing runs";
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

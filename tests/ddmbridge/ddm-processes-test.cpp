// Driver-data sessions in processes of their own (ddmdrive) beside the
// printer's property sheet (prnhost sheet), other sessions and a reinstall
// of the machine, all on one installed machine root: each session keeps its
// own settings until it saves, the last writer's settings are the ones a new
// session and the next print start from, and every save that says it was
// done was done.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "machine-fixture.h"

namespace {

namespace fs = std::filesystem;

// A command's exit code, -1 when it did not exit.
int local_Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A command run on a thread of its own, waited for by Join.
struct Background {
  std::thread thread;
  int status = -1;
  void Start(const std::string& command) {
    thread = std::thread([this, command] { status = local_Run(command); });
  }
  int Join() {
    if (thread.joinable()) thread.join();
    return status;
  }
};

// Waits (at most 60 s) until the file holds text.
bool local_WaitForText(const std::string& path, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (test_ReadHostFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class DdmProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (fs::temp_directory_path() / ("ddm-processes-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_, ec);
    root_ = folder_ + "/machine";
    ASSERT_EQ(Install(), 0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  int Install() { return local_Run(Program("prnhost") + " install --root " + root_ + " > /dev/null 2>&1"); }
  std::string Program(const std::string& name) const { return test_ProgramFolder() + "/" + name; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // ddmdrive with the steps, its output into File(output).
  std::string Session(const std::string& steps, const std::string& output) const {
    return Program("ddmdrive") + " --root " + root_ + " " + steps + " > " + File(output) + " 2>&1";
  }
  // prnhost sheet of the host with the step file, its output into File(output);
  // the window journal on, so a test can see the sheet shown.
  std::string Sheet(const std::string& host, const std::string& script, const std::string& output) const {
    EXPECT_TRUE(test_WriteHostFile(File(output + ".steps"), script));
    return "DRV_WINDOW_JOURNAL=1 " + Program("prnhost") + " sheet --root " + root_ + " --host " + host +
           " --script " + File(output + ".steps") + " > " + File(output) + " 2>&1";
  }
  // What a new session of the mode reads for the DMAID.
  std::string Fresh(const std::string& mode, int dmaid) const {
    const std::string out = "fresh.out";
    if (local_Run(Session("open " + mode + " get " + std::to_string(dmaid) + " close", out)) != 0) return "failed";
    return test_ReadHostFile(File(out));
  }
  std::string Output(const std::string& name) const { return test_ReadHostFile(File(name)); }

  std::string folder_, root_;
};

constexpr const char* kCopiesFive = "settext 1011 \"5\"\nleave\nok\n";

// The user's session and Printing Preferences in each order: the settings
// of whichever saved last are the user's.
TEST_F(DdmProcessesTest, TheUsersSessionAndPrintingPreferencesLastWriterWins) {
  // The session saves first; then the sheet opens on them, changes the
  // copies and closes with OK.
  ASSERT_EQ(local_Run(Session("open user set 12 7 saveuser close", "a.out")), 0);
  EXPECT_EQ(Output("a.out"), "open user -> ok\nset 12 7 -> 1\nsaveuser -> 1\nclose -> 1\n");
  ASSERT_EQ(local_Run(Sheet("prefs", kCopiesFive, "sheet1.out")), 0) << Output("sheet1.out");
  EXPECT_NE(Output("sheet1.out").find("  12 = 5 (was 7)\n"), std::string::npos) << Output("sheet1.out");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 5\nclose -> 1\n");

  // A session open across the sheet's OK keeps its own copies and saves
  // them after the sheet.
  Background session;
  session.Start(Session("open user get 12 set 12 9 touch " + File("opened") + " waitfor " + File("go") +
                            " get 12 saveuser close",
                        "b.out"));
  ASSERT_TRUE(local_WaitForText(File("opened"), "reached"));
  EXPECT_EQ(local_Run(Sheet("prefs", "settext 1011 \"3\"\nleave\nok\n", "sheet2.out")), 0) << Output("sheet2.out");
  ASSERT_TRUE(test_WriteHostFile(File("go"), "go\n"));
  EXPECT_EQ(session.Join(), 0);
  EXPECT_EQ(Output("b.out"), "open user -> ok\nget 12 -> 1 5\nset 12 9 -> 1\ntouch -> ok\nwaitfor -> ok\n"
                             "get 12 -> 1 9\nsaveuser -> 1\nclose -> 1\n");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 9\nclose -> 1\n");

  // The sheet open while a session saves: the sheet's OK comes last.
  std::error_code ec;
  fs::remove(root_ + "/log/windows.log", ec);
  Background sheet;
  sheet.Start(Sheet("prefs", std::string("wait 1500\n") + "settext 1011 \"4\"\nleave\nok\n", "sheet3.out"));
  ASSERT_TRUE(local_WaitForText(root_ + "/log/windows.log", "shown pid="));
  EXPECT_EQ(local_Run(Session("open user set 12 8 saveuser close", "c.out")), 0);
  EXPECT_EQ(Output("c.out"), "open user -> ok\nset 12 8 -> 1\nsaveuser -> 1\nclose -> 1\n");
  EXPECT_EQ(sheet.Join(), 0) << Output("sheet3.out");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 4\nclose -> 1\n");

  // Apply keeps what it applied when Cancel follows; Cancel alone keeps nothing.
  EXPECT_EQ(local_Run(Sheet("prefs", "settext 1011 \"6\"\nleave\napply\ncancel\n", "sheet4.out")), 0)
      << Output("sheet4.out");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 6\nclose -> 1\n");
  EXPECT_EQ(local_Run(Sheet("prefs", "settext 1011 \"8\"\nleave\ncancel\n", "sheet5.out")), 0)
      << Output("sheet5.out");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 6\nclose -> 1\n");
}

// Sessions that save at the same moment: every save is done, the store is
// one of theirs whole, and the printer still prints.
TEST_F(DdmProcessesTest, SessionsSavingAtOnceLeaveOneOfTheirSettings) {
  struct Case {
    const char* mode;
    const char* save;
  };
  for (const Case& c : {Case{"admin", "save"}, Case{"user", "saveuser"}}) {
    SCOPED_TRACE(c.mode);
    std::error_code ec;
    fs::remove(File("go"), ec);
    std::vector<Background> sessions(4);
    for (size_t i = 0; i < sessions.size(); ++i)
      sessions[i].Start(Session(std::string("open ") + c.mode + " set 12 " + std::to_string(20 + i) + " waitfor " +
                                    File("go") + " " + c.save + " close",
                                "s" + std::to_string(i) + ".out"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(test_WriteHostFile(File("go"), "go\n"));
    for (size_t i = 0; i < sessions.size(); ++i) {
      EXPECT_EQ(sessions[i].Join(), 0);
      EXPECT_NE(Output("s" + std::to_string(i) + ".out").find(std::string(c.save) + " -> 1\nclose -> 1\n"),
                std::string::npos)
          << Output("s" + std::to_string(i) + ".out");
    }
    const std::string fresh = Fresh(c.mode, 12);
    bool one = false;
    for (size_t i = 0; i < sessions.size(); ++i)
      one = one || fresh == std::string("open ") + c.mode + " -> ok\nget 12 -> 1 " + std::to_string(20 + i) +
                               "\nclose -> 1\n";
    EXPECT_TRUE(one) << fresh;
  }
  EXPECT_EQ(local_Run(Program("prnhost") + " print --root " + root_ + " " + DRV_DDMBRIDGE_TEST_DATA
                      "/../../../tools/prnhost/scripts/document.txt > " + File("print.out") + " 2>&1"),
            0)
      << Output("print.out");
}

// A reinstall of the machine while sessions are open: their saves after it
// land on the new printer, as any later writer's do.
TEST_F(DdmProcessesTest, ASessionOpenAcrossAReinstallSavesOnTheNewPrinter) {
  Background admin, user;
  admin.Start(Session("open admin set 12 33 touch " + File("a") + " waitfor " + File("go") + " save close", "a.out"));
  user.Start(Session("open user set 12 44 touch " + File("u") + " waitfor " + File("go") + " saveuser close",
                     "u.out"));
  ASSERT_TRUE(local_WaitForText(File("a"), "reached"));
  ASSERT_TRUE(local_WaitForText(File("u"), "reached"));
  ASSERT_EQ(Install(), 0);
  EXPECT_EQ(Fresh("admin", 12), "open admin -> ok\nget 12 -> 1 1\nclose -> 1\n");
  ASSERT_TRUE(test_WriteHostFile(File("go"), "go\n"));
  EXPECT_EQ(admin.Join(), 0);
  EXPECT_EQ(user.Join(), 0);
  EXPECT_NE(Output("a.out").find("save -> 1\nclose -> 1\n"), std::string::npos) << Output("a.out");
  EXPECT_NE(Output("u.out").find("saveuser -> 1\nclose -> 1\n"), std::string::npos) << Output("u.out");
  EXPECT_EQ(Fresh("admin", 12), "open admin -> ok\nget 12 -> 1 33\nclose -> 1\n");
  EXPECT_EQ(Fresh("user", 12), "open user -> ok\nget 12 -> 1 44\nclose -> 1\n");
}

}  // namespace

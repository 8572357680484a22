// The port-library stand-in: answers from its settings beside it, the call
// log with overlapping calls marked, the helper threads it leaves and joins,
// and the basic build without two of its entries.
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "machine-fixture.h"

namespace {

using PortCall = int (*)(const char*, char*);
using WaitCall = void (*)();

// Loads two builds of a port library and calls them through their exported entries, judging them
// by return values, buffers and the log file they write. Set-up puts both libraries and a settings
// file into one folder; a test may replace the settings before it loads a library, then calls it
// and reads the log back as lines. The loaded module is the fixture's shared state: a test that
// unloads it to see the effect of the detach must clear the handle, since the tear-down frees
// whatever is left there.
class PortlibTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (const char* file : {"portaddr.dll", "portaddr-basic.dll"}) {
      std::filesystem::create_directories(rootPath("c/drv"));
      std::filesystem::copy_file(test_ProgramFolder() + "/" + file, rootPath(std::string("c/drv/") + file));
    }
    // Each entry is the return value, a comma and the text for the buffer. The 60 digits of LONG
    // are more than a 48-byte buffer holds, so that case shows the cut to 47 characters and a
    // terminator.
    settings("[Ports]\nIP_10.231.0.2=0,10.231.0.2\nIPX_1=1,0000CAFE:00AA00BB00CC\nODD=3,somewhere\n"
             "LONG=2," + std::string(60, '7') + "\n");
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }
  // A failed ASSERT here leaves only this helper; the test itself runs on with the failure
  // recorded.
  void settings(const std::string& text) { ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/portlib.ini"), text)); }
  void load(const char16_t* path) {
    module_ = LoadLibraryW(path);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::istringstream in(test_ReadHostFile(rootPath("log/portlib.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  HMODULE module_ = nullptr;
};

TEST_F(PortlibTest, AnswersFromTheSettingsBesideIt) {
  load(u"c:\\drv\\portaddr.dll");
  auto address = test_Export<PortCall>(module_, "GetAddressFromPort");
  auto ipAddress = test_Export<PortCall>(module_, "GetIPAddressFromPort");
  ASSERT_TRUE(address && ipAddress);
  struct Case {
    PortCall call;
    const char* port;
    int answer;
    std::string text;
  } cases[] = {
      {address, "IP_10.231.0.2", 0, "10.231.0.2"},
      {ipAddress, "IP_10.231.0.2", 0, "10.231.0.2"},
      {address, "IPX_1", 1, "0000CAFE:00AA00BB00CC"},
      {address, "ODD", 3, "somewhere"},
      {address, "LONG", 2, std::string(47, '7')},
      {address, "LPT1:", 9, ""},
      {address, "", 9, ""},
  };
  for (const Case& c : cases) {
    char buffer[48];
    // Filled with x, so a call that leaves the buffer alone cannot pass for one that answers with
    // an empty text.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(c.call(c.port, buffer), c.answer) << c.port;
    EXPECT_EQ(std::string(buffer), c.text) << c.port;
  }
  // A null port and a null buffer get the same 9 as an unknown port, and the log shows null
  // without quotes, apart from the empty name.
  EXPECT_EQ(address(nullptr, nullptr), 9);
  const std::vector<std::string> lines = log();
  // Seven calls from the table and the one with null pointers.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "GetAddressFromPort port=\"IP_10.231.0.2\" -> 0 \"10.231.0.2\"");
  EXPECT_EQ(lines[1], "GetIPAddressFromPort port=\"IP_10.231.0.2\" -> 0 \"10.231.0.2\"");
  EXPECT_EQ(lines[5], "GetAddressFromPort port=\"LPT1:\" -> 9 \"\"");
  EXPECT_EQ(lines[7], "GetAddressFromPort port=null -> 9 \"\"");
}

TEST_F(PortlibTest, OverlappingCallsAreMarkedAndHelpersJoined) {
  settings("[Ports]\nP=0,10.231.0.9\n[Settings]\nDelayMs=150\n");
  load(u"c:\\drv\\portaddr.dll");
  auto address = test_Export<PortCall>(module_, "GetAddressFromPort");
  auto wait = test_Export<WaitCall>(module_, "WaitForRunningThreads");
  ASSERT_TRUE(address && wait);
  // The entry's address travels as the thread's parameter, because a lambda converts to a thread
  // function only if it captures nothing.
  HANDLE other = CreateThread(
      nullptr, 0,
      [](LPVOID call) -> DWORD {
        char buffer[48];
        return static_cast<DWORD>(reinterpret_cast<PortCall>(call)("P", buffer));
      },
      reinterpret_cast<LPVOID>(address), 0, nullptr);
  ASSERT_NE(other, nullptr);
  // Gives the other thread time to enter its call, which the setting holds for 150 ms, so the call
  // below arrives while the first is still inside.
  Sleep(30);
  char buffer[48];
  EXPECT_EQ(address("P", buffer), 0);
  EXPECT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
  CloseHandle(other);
  wait();
  const std::vector<std::string> lines = log();
  // One warning, one line for each of the two calls and one for the wait. The two call lines are
  // not checked by text.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "WARN overlap GetAddressFromPort");
  EXPECT_EQ(lines[3], "WaitForRunningThreads joined=2");
  // Nothing is left for the detach to join.
  FreeLibrary(module_);
  // Cleared so that the tear-down does not free the library a second time.
  module_ = nullptr;
  EXPECT_EQ(log().size(), 4u);
}

TEST_F(PortlibTest, BasicBuildLacksTwoEntriesAndJoinsAtDetach) {
  load(u"c:\\drv\\portaddr-basic.dll");
  EXPECT_EQ(GetProcAddress(module_, "GetIPAddressFromPort"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "WaitForRunningThreads"), nullptr);
  auto address = test_Export<PortCall>(module_, "GetAddressFromPort");
  ASSERT_NE(address, nullptr);
  char buffer[48];
  EXPECT_EQ(address("IPX_1", buffer), 1);
  // This build offers no wait entry, so the helper left by the call is joined while the library
  // unloads, and the log must be read after that.
  FreeLibrary(module_);
  module_ = nullptr;
  EXPECT_EQ(log(), (std::vector<std::string>{"GetAddressFromPort port=\"IPX_1\" -> 1 \"0000CAFE:00AA00BB00CC\"",
                                             "detach joined=1"}));
}

}  // namespace

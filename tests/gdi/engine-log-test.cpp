// The engine log: while devices live it is opened once by a new device's
// first line and kept open until the last device goes; without a device it
// is never left open. Every line is in the file for a reader who asks for
// the log's path, and a new machine root gets its own log.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "gdi-test-support.h"

namespace {

// How many of the process's open files are the given host file.
int local_OpenCount(const std::string& path) {
  char wanted[4096];
  if (!realpath(path.c_str(), wanted)) return 0;
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (std::string(target) == wanted) ++count;
  }
  closedir(fds);
  return count;
}

using EngineLogTest = EngineTest;

}  // namespace

TEST_F(EngineLogTest, WithoutADeviceTheLogIsNeverLeftOpen) {
  void* block = EngAllocMem(0, 8, 0x41424344);
  EXPECT_EQ(LastEngineLine(), "EngAllocMem(flags=0x0, size=8, tag=0x41424344) = ptr");
  EXPECT_EQ(local_OpenCount(rootPath("log/engine.log")), 0);
  EngFreeMem(block);
  EXPECT_EQ(LastEngineLine(), "EngFreeMem(ptr)");
  EXPECT_EQ(local_OpenCount(rootPath("log/engine.log")), 0);
}

// Lines gathered without a device reach the log they belong to when the
// machine root moves and when the process ends, without a reader asking;
// a root removed before its lines are written gets no folder back.
TEST_F(EngineLogTest, WithoutADeviceTheLinesReachTheirLogWhenTheRootMovesAndAtExit) {
  const std::string first = rootPath("log/engine.log");
  const std::string saved = plat_GetMachineRoot();
  char made[] = "/tmp/engine-log-test-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string other = made;
  EngFreeMem(EngAllocMem(0, 3, 9));
  ASSERT_TRUE(plat_SetMachineRoot(other.c_str()));
  EXPECT_EQ(test_Lines(test_ReadHostFile(first)),
            (std::vector<std::string>{"EngAllocMem(flags=0x0, size=3, tag=0x00000009) = ptr", "EngFreeMem(ptr)"}));
  EXPECT_EQ(local_OpenCount(first), 0);

  EngFreeMem(EngAllocMem(0, 4, 10));
  std::error_code ignored;
  std::filesystem::remove_all(other, ignored);
  ASSERT_TRUE(plat_SetMachineRoot(saved.c_str()));
  EXPECT_FALSE(std::filesystem::exists(other));

  // A child's own line is written as it exits.
  const pid_t child = fork();
  if (child == 0) {
    EngFreeMem(EngAllocMem(0, 5, 11));
    exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::vector<std::string> lines = test_Lines(test_ReadHostFile(first));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "EngAllocMem(flags=0x0, size=5, tag=0x0000000B) = ptr");
  EXPECT_EQ(lines[3], "EngFreeMem(ptr)");
}

TEST_F(EngineLogTest, ADeviceKeepsTheLogOpenAndEveryLineIsThereAtOnce) {
  HDEV device = plat_EngCreateDevice();
  ASSERT_NE(device, nullptr);
  const std::string log = rootPath("log/engine.log");
  EXPECT_EQ(local_OpenCount(log), 1);
  const size_t before = EngineLog().size();
  for (int i = 0; i < 5; ++i) {
    void* block = EngAllocMem(0, 4, static_cast<ULONG>(i));
    EXPECT_EQ(EngineLog().size(), before + 2 * i + 1);
    EngFreeMem(block);
    EXPECT_EQ(LastEngineLine(), "EngFreeMem(ptr)");
  }
  EXPECT_EQ(local_OpenCount(log), 1);
  // A second device opens it again, once.
  HDEV second = plat_EngCreateDevice();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(local_OpenCount(log), 1);
  EXPECT_TRUE(plat_EngDeleteDevice(second));
  EXPECT_EQ(local_OpenCount(log), 1);
  EXPECT_TRUE(plat_EngDeleteDevice(device));
  EXPECT_EQ(LastEngineLine().rfind("plat_EngDeleteDevice(", 0), 0u) << LastEngineLine();
  EXPECT_EQ(local_OpenCount(log), 0);
}

TEST_F(EngineLogTest, ANewMachineRootGetsItsOwnLogWhileADeviceLives) {
  HDEV device = plat_EngCreateDevice();
  ASSERT_NE(device, nullptr);
  const std::string first = rootPath("log/engine.log");
  char made[] = "/tmp/engine-log-test-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string other = made;
  const std::string saved = plat_GetMachineRoot();
  ASSERT_TRUE(plat_SetMachineRoot(other.c_str()));
  void* block = EngAllocMem(0, 2, 7);
  EngFreeMem(block);
  plat_EngLogPath();  // writes out the lines gathered while the device lives
  EXPECT_EQ(test_Lines(test_ReadHostFile(other + "/log/engine.log")),
            (std::vector<std::string>{"EngAllocMem(flags=0x0, size=2, tag=0x00000007) = ptr", "EngFreeMem(ptr)"}));
  EXPECT_EQ(local_OpenCount(first), 0);
  ASSERT_TRUE(plat_SetMachineRoot(saved.c_str()));
  EXPECT_TRUE(plat_EngDeleteDevice(device));
  EXPECT_EQ(LastEngineLine().rfind("plat_EngDeleteDevice(", 0), 0u);
  EXPECT_EQ(local_OpenCount(first), 0);
  std::error_code ignored;
  std::filesystem::remove_all(other, ignored);
}

// While a device lives the lines are gathered and written in call order at
// the end (here: the device's deletion); a run of one translation repeated
// is one line with its count, and a forked child never writes its parent's
// gathered lines. Two runs give the same log.
TEST_F(EngineLogTest, AFinishedRunsLogIsWholeAndInCallOrder) {
  const ULONG table[2] = {0x00ABCDEF, 0x00010203};
  auto run = [&table]() {
    HDEV device = plat_EngCreateDevice();
    XLATEOBJ* xo = plat_BuildXlate(PLAT_XLATE_TABLE, table, 2);
    for (int i = 0; i < 5; ++i) XLATEOBJ_iXlate(xo, 0);
    XLATEOBJ_iXlate(xo, 1);
    void* block = EngAllocMem(0, 16, 0x31323334);
    XLATEOBJ_iXlate(xo, 1);
    XLATEOBJ_iXlate(xo, 1);
    EngFreeMem(block);
    // A forked child ends at once: what the parent gathered is not its own.
    const pid_t child = fork();
    if (child == 0) {
      XLATEOBJ_iXlate(xo, 0);
      exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    plat_FreeXlate(xo);
    plat_EngDeleteDevice(device);
  };
  // The device lines carry handle values; the rest is compared whole.
  auto calls = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (line.rfind("plat_Eng", 0) != 0 && line.rfind("plat_BuildXlate", 0) != 0 &&
          line.rfind("plat_FreeXlate", 0) != 0)
        kept.push_back(line);
    }
    return kept;
  };
  run();
  const std::vector<std::string> first = EngineLog();
  const std::string xlate = "XLATEOBJ_iXlate(xlate{fl=0x2,src=1,dst=8,entries=2}, ";
  const std::vector<std::string> expected = {
      xlate + "0x00000000) = 0x00ABCDEF (x5)",
      xlate + "0x00000001) = 0x00010203",
      "EngAllocMem(flags=0x0, size=16, tag=0x31323334) = ptr",
      xlate + "0x00000001) = 0x00010203 (x2)",
      "EngFreeMem(ptr)",
      xlate + "0x00000000) = 0x00ABCDEF",
  };
  // The child's own line is in the file once (written at its exit, before
  // the parent's gathered lines); the parent's lines follow in call order.
  std::vector<std::string> parent = calls(first);
  auto childLine = std::find(parent.begin(), parent.end(), expected[5]);
  ASSERT_NE(childLine, parent.end());
  parent.erase(childLine);
  EXPECT_EQ(parent, std::vector<std::string>(expected.begin(), expected.begin() + 5));
  EXPECT_EQ(first.back().rfind("plat_EngDeleteDevice(", 0), 0u) << first.back();

  // A second run in a fresh log gives the same lines.
  std::filesystem::remove(rootPath("log/engine.log"));
  run();
  const std::vector<std::string> second = EngineLog();
  EXPECT_EQ(calls(second), calls(first));
  EXPECT_EQ(second.size(), first.size());
}

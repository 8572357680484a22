/*
 * Gives each test a machine root in a new temporary folder and resets the platform's machine facts
 * before and after it. The root also goes into the environment, so processes started by a test
 * work on the same machine. Tear-down turns the errors gathered by the platform's script runner
 * into test failures. The free functions cover host files, golden comparison, time-limited child
 * runs, folders and UTF-16 literals.
 */
#include "machine-fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void MachineTest::SetUp() {
  std::string base = fs::temp_directory_path().string() + "/drv-test-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so it needs a writable buffer; the result
  // points into that buffer and is copied to root_.
  std::string buffer = base;
  char* made = mkdtemp(buffer.data());
  ASSERT_NE(made, nullptr);
  root_ = made;
  plat_ResetMachineFacts();
  ASSERT_TRUE(plat_SetMachineRoot(root_.c_str()));
  // Helper processes started by the test find the same machine.
  setenv("DRV_MACHINE_ROOT", root_.c_str(), 1);
}

void MachineTest::TearDown() {
  // A test script's errors fail the test: an unexpected modal, one left
  // open, one stopped by the time limit, steps never taken.
  plat_ScriptEnd();
  for (DWORD i = 0; i < plat_ModalErrorCount(); ++i) {
    WCHAR text[512];
    plat_ModalErrorGet(i, text, 512);
    std::string narrow;
    for (const WCHAR* p = text; *p; ++p) narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    // ADD_FAILURE does not return, so each error is reported and the clean-up below still runs.
    ADD_FAILURE() << "test script: " << narrow;
  }
  plat_ResetMachineFacts();
  std::error_code ignored;
  // root_ is empty when the folder could not be made. DRV_KEEP_ROOT keeps the folder whatever its
  // value, even an empty one.
  if (!root_.empty() && !getenv("DRV_KEEP_ROOT")) fs::remove_all(root_, ignored);
}

bool test_WriteHostFile(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  // A folder that cannot be made shows up below as a stream that fails to open.
  fs::create_directories(fs::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string test_ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool test_RunsWithin(int seconds, const std::function<bool()>& step) {
  // Text still buffered would be copied into the child by fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  // _exit keeps the child from returning into the test framework and from running exit handlers or
  // the fixture's tear-down.
  if (child == 0) _exit(step() ? 0 : 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child, so it does not stay behind as a zombie.
      waitpid(child, &status, 0);
      return false;
    }
    usleep(10000);
  }
  // A step that answers false exits with 1 and a crash ends by signal; both give false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void test_CompareGolden(const std::string& actual, const std::string& golden) {
  const char* update = std::getenv("DRV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(test_WriteHostFile(golden, actual));
    return;
  }
  const std::string expected = test_ReadHostFile(golden);
  // The reader gives empty text for a missing file too, so an empty golden file counts as missing.
  ASSERT_FALSE(expected.empty()) << golden;
  EXPECT_EQ(actual, expected) << golden;
}

std::string test_ProgramFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path().string();
}

std::string test_PictureFolder(const std::string& subject) {
  const std::string folder = std::string(DRV_PICTURE_DIR) + "/" + subject;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::u16string test_W(const char* utf8) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  // Expects well-formed UTF-8: the lead byte alone decides how many bytes are taken.
  while (*p) {
    uint32_t cp;
    if (*p < 0x80) {
      cp = *p++;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = (*p++ & 0x1Fu) << 6;
      cp |= (*p++ & 0x3Fu);
    } else if ((*p & 0xF0) == 0xE0) {
      cp = (*p++ & 0x0Fu) << 12;
      cp |= (*p++ & 0x3Fu) << 6;
      cp |= (*p++ & 0x3Fu);
    } else {
      cp = (*p++ & 0x07u) << 18;
      cp |= (*p++ & 0x3Fu) << 12;
      cp |= (*p++ & 0x3Fu) << 6;
      cp |= (*p++ & 0x3Fu);
    }
    if (cp >= 0x10000) {
      // Above the basic plane a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits
      // 0x3D give D83D and lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

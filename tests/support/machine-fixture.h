// A fresh machine root for each test: every test starts on an empty machine
// with the default machine facts, and its folder is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The machine root of this test (UTF-8).
  const std::string& root() const { return root_; }
  // A path under the machine root.
  std::string rootPath(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

// Writes bytes to a host file (creating folders); returns true on success.
bool test_WriteHostFile(const std::string& path, const std::string& bytes);
// Reads a host file whole; empty when it is missing.
std::string test_ReadHostFile(const std::string& path);
// Expects actual to be the text of the checked-in golden file; with
// DRV_UPDATE_GOLDEN=1 in the environment writes the golden file instead (for
// a reviewed change of the output).
void test_CompareGolden(const std::string& actual, const std::string& golden);
// Runs step in a child process of its own and gives its answer, or false
// when it did not finish within seconds (the child is then killed): for
// calls that must not wait on something that is not a file.
bool test_RunsWithin(int seconds, const std::function<bool()>& step);
// The folder of the running test program (the module folder of the build).
std::string test_ProgramFolder();
// test_PictureFolder: where a test writes its pictures for a person to look
// at: <build>/pictures/<subject> (made when missing). The subjects: sheets
// (property-sheet pages), dialogs, previews, duplex-guide, devconfig,
// controls (the platform's own).
std::string test_PictureFolder(const std::string& subject);
// UTF-16 from UTF-8, for test literals.
std::u16string test_W(const char* utf8);
// test_Export: an export of a loaded module by name (or decorated member
// name, or MAKEINTRESOURCEA ordinal) as the function type T; null when missing.
template <typename T>
T test_Export(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

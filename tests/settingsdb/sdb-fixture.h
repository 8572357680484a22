// Fixture of the settings-database tests: a fresh machine whose driver
// folder c:\driver\ holds the compiled models and their companion files, and
// the common library's module paths pointing there.
#pragma once

#include <string>

#include "common/ddd.h"
#include "machine-fixture.h"

class SettingsDbTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // System path of c:\driver\<name> (broken fixtures: "broken\\NAME").
  std::u16string driverFile(const std::string& name) const;
  // Host path of c:\driver\<name>.
  std::string driverHost(const std::string& name) const { return rootPath("c/driver/" + name); }
  // Opens c:\driver\<name> into main_ and linked_; returns the status.
  int open(const std::string& name);

  DddFile main_{};
  DddFile linked_{};
};

// The compiled models folder of the build (host path).
std::string test_ModelsFolder();
// Runs a command line; its exit code, with stderr and stdout in *output.
int test_Run(const std::string& command, std::string* output);
// UTF-8 of a UTF-16 text (ASCII and the BMP), for messages.
std::string test_U8(const WCHAR* text);

// Fixture of the common library's tests: a fresh machine with the library's
// process-wide state forgotten, and a driver folder c:\drv\ under the
// machine root into which a test installs the modules it needs.
#pragma once

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

class CommonTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a file of the build's module folder into c:\drv\.
  bool install(const std::string& file);
  // Copies a file of the build's module folder into c:\drv\ under another name.
  bool installAs(const std::string& file, const std::string& name);
  // Installs and loads c:\drv\<file>; freed at teardown. Null on failure.
  HMODULE loadInstalled(const std::string& file);
  // Loads a module of the build's module folder by bare name; freed at teardown.
  HMODULE loadBuilt(const char16_t* file);
  // Host path of c:\drv\<file>.
  std::string driverPath(const std::string& file) const { return rootPath("c/drv/" + file); }

 private:
  std::vector<HMODULE> loaded_;
};

// The trace log of this build under the machine root (host path).
std::string test_TraceLogPath(const std::string& root);

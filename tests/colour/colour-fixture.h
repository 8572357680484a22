// The profile files of one test: written under the test's machine root and
// named by the system path the colour code opens.
#pragma once

#include <string>

#include "icc-writer.h"
#include "machine-fixture.h"

class ColourFileTest : public MachineTest {
 protected:
  // Writes bytes as c:\icc\<name> and returns that path.
  std::string WriteProfile(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(test_WriteHostFile(rootPath("c/icc/" + name), bytes));
    return "c:\\icc\\" + name;
  }
  std::string WriteProfile(const std::string& name, const IccwProfile& profile) {
    return WriteProfile(name, iccw_Build(profile));
  }
};

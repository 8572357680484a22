// Fixture of the devmode tests: a fresh machine with the common library's
// field-map client, module paths and kept version answers forgotten.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

class DevmodeTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the stand-in module of the build folder and the real field map
  // beside it through the field-map client. False when either fails.
  bool loadFieldMap();

 private:
  HMODULE module_ = nullptr;
};

// Bytes of a hex fixture file of the data folder ('#' lines are comments).
std::vector<std::byte> test_ReadHexFixture(const std::string& name);
// Lines of a text fixture file of the data folder, comments left out.
std::vector<std::string> test_ReadFixtureLines(const std::string& name);

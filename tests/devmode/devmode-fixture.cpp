/*
 * Gives each devmode test a clean start by clearing the common library's global state both before
 * and after it runs, and reads the test data files. The field map is loaded on request, and its
 * module stays held until teardown. Hex fixtures go through the line reader, so both kinds skip
 * blank and '#' lines.
 */
#include "devmode-fixture.h"

#include <fstream>

#include "common/devmode.h"
#include "common/fmap.h"
#include "common/module.h"

namespace {

void local_ForgetCommonState() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  dm_ResetVersionCacheForTests();
}

std::string local_DataPath(const std::string& name) {
  return std::string(DRV_DEVMODE_TEST_DATA) + "/" + name;
}

}  // namespace

void DevmodeTest::SetUp() {
  MachineTest::SetUp();
  local_ForgetCommonState();
}

void DevmodeTest::TearDown() {
  local_ForgetCommonState();
  // Freed only after the field map and module paths set up from this handle are forgotten.
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  MachineTest::TearDown();
}

bool DevmodeTest::loadFieldMap() {
  if (module_ == nullptr) module_ = LoadLibraryW(u"dmt_testmod.dll");
  if (module_ == nullptr) return false;
  mod_InitPaths(module_, nullptr);
  return fmap_Load(module_) != FALSE;
}

std::vector<std::string> test_ReadFixtureLines(const std::string& name) {
  std::ifstream in(local_DataPath(name));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::byte> test_ReadHexFixture(const std::string& name) {
  std::vector<std::byte> bytes;
  for (const std::string& line : test_ReadFixtureLines(name)) {
    // Two digits make one byte, so "0A1F" gives 0x0A and 0x1F; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      bytes.push_back(static_cast<std::byte>(std::stoul(line.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

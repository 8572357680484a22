/*
 * Keeps tests of the common library apart: the process-wide state is forgotten both before and
 * after each one, and the modules a test loads are recorded so that teardown can unload them. The
 * machine comes up first and goes down last, because the driver folder and its files live under
 * its root.
 */
#include "common-fixture.h"

#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"

namespace fs = std::filesystem;

namespace {

void local_ForgetCommonState() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  cmn_ResetLocaleDefaults();
  plat_DebugSinkClear();
}

}  // namespace

void CommonTest::SetUp() {
  MachineTest::SetUp();
  local_ForgetCommonState();
  std::error_code ignored;
  fs::create_directories(rootPath("c/drv"), ignored);
}

void CommonTest::TearDown() {
  local_ForgetCommonState();
  // Latest first, so a module goes before those loaded ahead of it.
  for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) FreeLibrary(*it);
  loaded_.clear();
  MachineTest::TearDown();
}

bool CommonTest::install(const std::string& file) {
  return installAs(file, file);
}

// A failed copy, such as a missing file, gives false instead of an exception; an earlier copy is
// overwritten.
bool CommonTest::installAs(const std::string& file, const std::string& name) {
  std::error_code error;
  fs::copy_file(test_ProgramFolder() + "/" + file, driverPath(name),
                fs::copy_options::overwrite_existing, error);
  return !error;
}

HMODULE CommonTest::loadInstalled(const std::string& file) {
  if (!install(file)) return nullptr;
  std::u16string path = u"c:\\drv\\" + test_W(file.c_str());
  HMODULE module = LoadLibraryW(path.c_str());
  if (module != nullptr) loaded_.push_back(module);
  return module;
}

HMODULE CommonTest::loadBuilt(const char16_t* file) {
  HMODULE module = LoadLibraryW(file);
  if (module != nullptr) loaded_.push_back(module);
  return module;
}

std::string test_TraceLogPath(const std::string& root) {
#if defined(DRV_MODULE_GFX)
  return root + "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
#else
  return root + "/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt";
#endif
}

/*
 * Brings up the driver with a substitute module and an open printer, then hands tests default
 * settings and ways to read them back. Set-up runs in a fixed order of files, driver module,
 * resource module and printer, and stops at the first fatal failure. The sets it returns belong to
 * the caller.
 */
#include "sheet-fixture.h"

#include <cstring>
#include <filesystem>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/values.h"

void SheetTest::SetUp() {
  DriverTest::SetUp();
  if (HasFatalFailure()) return;
  installDriverFiles({"models"});
  startDriverModule(DRV_RESET_LOCALE | DRV_RESET_TRACE);
  if (HasFatalFailure()) return;
  useModule(u"sheet-ltrmod.rsb");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openPrinter(kSheetPrinter, "ORIMC5.DDD"));
}

void SheetTest::TearDown() {
  DriverTest::TearDown();
  // The module is unloaded only after the base class has finished its own tear-down.
  if (standIn_) FreeLibrary(standIn_);
  standIn_ = nullptr;
}

void SheetTest::useModule(const char16_t* file) {
  // The module state is shut down and reset before the old library is freed, so a test can switch
  // modules midway.
  mod_Shutdown();
  mod_ResetForTests();
  if (standIn_) FreeLibrary(standIn_);
  standIn_ = LoadLibraryW(file);
  ASSERT_NE(standIn_, nullptr) << test_Ascii(file);
  mod_InitPaths(standIn_, nullptr);
  ASSERT_NE(mod_GetResourceModulePath(), nullptr);
}

SettingsSet SheetTest::defaultsSet() {
  SettingsSet set{};
  EXPECT_TRUE(ses_InitSettingsSet(&set));
  if (set.devmode) {
    EXPECT_TRUE(ddm_BuildDefaults(session_, set.devmode, set.printerData, kSheetPrinter));
  }
  return set;
}

std::vector<BYTE> SheetTest::bytesOf(const SettingsSet* set) {
  std::vector<BYTE> bytes;
  // An incomplete set gives an empty vector, so two such sets compare equal.
  if (!set || !set->devmode || !set->printerData) return bytes;
  const BYTE* d = reinterpret_cast<const BYTE*>(set->devmode);
  const BYTE* p = reinterpret_cast<const BYTE*>(set->printerData);
  bytes.assign(d, d + DDM_FULL_DEVMODE_BYTES);
  bytes.insert(bytes.end(), p, p + UI_PRINTERDATA_BYTES);
  return bytes;
}

long SheetTest::numberOf(const SettingsSet* set, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  BYTE holder[8] = {};
  if (!set || fmap_GetValue(id, set->devmode, set->printerData, &type, &size, holder) != 0) return -99999;
  return val_GetInt(type, holder);
}

void SheetTest::openModelVariant(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(rootPath("c/driver/" + name), ec);
  for (const char* file : {"/ORIMC5.DDD", "/ORIMC5L.DDD"}) installDriverFile("sheet-models/" + name + file, name + file);
  // The printer is reopened only once both model files are in place.
  closePrinter();
  ASSERT_TRUE(openPrinter(kSheetPrinter, name + "\\ORIMC5.DDD"));
}

/*
 * Builds the machine for each test, and in open the printer and the zeroed, default-filled buffers
 * that dm() and pd() view, so open must succeed before setNumber and setText have storage to write
 * to.
 */
#include "options-fixture.h"

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/units.h"
#include "common/values.h"
#include "fieldmap/fieldmap.h"

void OptionsTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models", "options-models"});
  startDriverModule(DRV_RESET_LOCALE);
  // A fatal failure inside a called function ends that function alone, so it has to be checked
  // here.
  if (HasFatalFailure()) return;
  resources_ = cmn_GetResourceModule();
  ASSERT_NE(resources_, nullptr);
}

bool OptionsTest::open(const char16_t* printerName, const std::string& db) {
  if (!openPrinter(printerName, db)) return false;
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
  ddm_BuildDefaults(session_, dm(), pd(), printerName);
  return true;
}

bool OptionsTest::setNumber(DDMID id, long value) { return test_SetTypedNumber(dm(), pd(), id, value); }

bool OptionsTest::setText(DDMID id, const char16_t* text) { return test_SetTypedText(dm(), pd(), id, text); }

std::string test_U8(const WCHAR* text) {
  return text ? test_Utf8(text) : "(null)";
}

// The fixture of the property-sheet engine tests: a fresh machine with the
// compiled models in c:\driver\, a stand-in driver module whose resource
// module holds the driver's texts and templates with the synthetic pages of
// the tests, the field map loaded by name, and a printer on the sample model.
#pragma once

#include <string>
#include <vector>

#include "driver-fixture.h"
#include "sheet.h"

constexpr const char16_t* kSheetPrinter = u"Orim Sheet";

class SheetTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Records the own strings of a driver module (sheet-ltrmod.rsb,
  // sheet-rtlmod.rsb, sheet-shortmod.rsb) as the driver module, so the
  // resource module they name is used.
  void useModule(const char16_t* file);
  // Opens the printer again on a variant of the sample model compiled
  // into bin/sheet-models/<name>/ (copied to c:\driver\<name>\).
  void openModelVariant(const std::string& name);
  // A set holding the sample model's defaults (ses_FreeSettingsSet).
  SettingsSet defaultsSet();
  // The bytes of a set's devmode and printer data, for comparisons.
  static std::vector<BYTE> bytesOf(const SettingsSet* set);
  // A number setting of a set (-99999 when unreadable).
  static long numberOf(const SettingsSet* set, DDMID id);

  HMODULE standIn_ = nullptr;
};

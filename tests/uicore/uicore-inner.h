// The fixture of the tests over the user-interface module's static build:
// the program is the driver module (its field map and resource module
// beside it), the compiled models in c:\driver\, a printer on the sample
// model with the model's defaults as its default devmode, and the lock of
// the job contexts made as the module's attach makes it.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "docev.h"
#include "driver-fixture.h"
#include "sheet.h"

constexpr const char16_t* kInnerPrinter = u"Orim Office";

class UiInnerTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The model's defaults (5,456 bytes) with the settings written in their
  // own types.
  std::vector<BYTE> defaults(std::initializer_list<std::pair<DDMID, long>> settings = {});
  // Makes the first 1,568 bytes of settings the printer's default devmode.
  void storeDefault(const std::vector<BYTE>& settings);
  // A setting of a buffer as a number (-99999 when unreadable).
  long number(std::vector<BYTE>& settings, DDMID id);

  DriverDevmode* dm(std::vector<BYTE>& bytes) { return reinterpret_cast<DriverDevmode*>(bytes.data()); }
};

// test_FaxSection: an RFAX001 section of count destinations; byte i of the
// entries is i & 0xFF.
std::vector<BYTE> test_FaxSection(WORD count);

// The entries of a value array as "id=value" (texts quoted, "(dropped)"
// for a text without its value), empty entries skipped.
std::vector<std::string> test_SettingEntries(const SettingValue* values, WORD count);
// A text value as UTF-8; "(none)" when there is none.
std::string test_SettingText(const SettingValue* value);

// Fixture of the option-list and device-capability tests: a fresh machine
// whose driver folder c:\driver\ holds the sample model and the small models
// of these tests, a printer of the spooler stand-in on a chosen model with
// its session, the field map loaded by this program's own strings, and
// default devmode and printer-data buffers of that model.
#pragma once

#include <string>
#include <vector>

#include "common/session.h"
#include "driver-fixture.h"

class OptionsTest : public DriverTest {
 protected:
  void SetUp() override;

  // Adds a printer on c:\driver\<db>, opens it and its session, and builds
  // the default buffers; false on failure.
  bool open(const char16_t* printerName, const std::string& db);

  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }

  // Writes a number or a text setting into the buffers; false on failure.
  bool setNumber(DDMID id, long value);
  bool setText(DDMID id, const char16_t* text);

  HMODULE resources_ = nullptr;
  std::vector<BYTE> devmode_;
  std::vector<BYTE> printerData_;
};

// UTF-8 of a UTF-16 text (null: "(null)"), for messages and comparisons.
std::string test_U8(const WCHAR* text);

// Fixture of the settings-engine tests: a fresh machine whose driver folder
// c:\driver\ holds the compiled models, a printer of the spooler stand-in
// on a chosen model, the field map loaded by this program's own strings, and
// full-size devmode and printer-data buffers.
#pragma once

#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/session.h"
#include "driver-fixture.h"

class SettingsTest : public DriverTest {
 protected:
  void SetUp() override;

  // Adds a printer on c:\driver\<db>, opens it into printer_ and its
  // session into session_; false on failure.
  bool open(const char16_t* printerName, const std::string& db);

  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }

  // Reads a setting of the buffers; false on a failed read.
  bool read(DDMID id, WORD* type, DdmValue* value, DriverDevmode* devmode = nullptr);
  // The setting as a number (-99999 on a failed read).
  long number(DDMID id, DriverDevmode* devmode = nullptr);
  // The setting as a text ("(unreadable)" on a failed read).
  std::u16string text(DDMID id, DriverDevmode* devmode = nullptr);
  // Writes a number of the setting's own type; false on failure.
  bool setNumber(DDMID id, long v, DriverDevmode* devmode = nullptr);

  std::vector<BYTE> devmode_;
  std::vector<BYTE> printerData_;
};

// UTF-8 of a UTF-16 text, for messages.
std::string test_U8(const std::u16string& text);

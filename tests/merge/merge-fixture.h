// Fixture of the merge and migration tests: a fresh machine whose driver
// folder c:\driver\ holds the compiled models, a printer of the spooler
// stand-in on a chosen model, the field map loaded by this program's own
// strings, and helpers that read and write settings of any buffers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/session.h"
#include "driver-fixture.h"

constexpr char16_t kSampleModel[] = u"Orim C5/500-PS Color";
constexpr char16_t kPrinterName[] = u"Orim Merge";

using Bytes = std::vector<std::byte>;

class MergeTest : public DriverTest {
 protected:
  void SetUp() override;

  // Adds kPrinterName (or name) on c:\driver\<db>, opens it into printer_
  // and its session into session_; false on failure.
  bool open(const std::string& db, const char16_t* name = kPrinterName);

  // A full default devmode (5456 bytes) and printer-data buffer.
  Bytes defaultDevmode(const char16_t* printerName = kPrinterName);
  Bytes defaultPrinterData();

  // Settings of buffers (either may be empty): a number (-99999 when it
  // cannot be read), a text ("(unreadable)"), a write in the field's type.
  long number(DDMID id, Bytes& devmode, Bytes* printerData = nullptr);
  std::u16string text(DDMID id, Bytes& devmode, Bytes* printerData = nullptr);
  bool setNumber(DDMID id, long value, Bytes& devmode, Bytes* printerData = nullptr);
  bool setText(DDMID id, const std::u16string& value, Bytes& devmode, Bytes* printerData = nullptr);
};

DriverDevmode* test_Dm(Bytes& b);
PrinterDataBuffer* test_Pd(Bytes& b);
void test_PutU16(Bytes& b, size_t offset, WORD value);
// Bytes of a hex fixture of the devmode tests' data folder.
Bytes test_ReadDevmodeFixture(const std::string& name);
// Lines "start DDMID kind value" of an expected-values fixture there.
std::vector<std::string> test_ReadDevmodeFixtureLines(const std::string& name);

// Fixture of the spooler tests: a fresh machine with one installed printer
// and a handle to it.
#pragma once

#include <string>
#include <vector>

#include "machine-fixture.h"

class SpoolerTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs a printer; the data file is c:\driver\<dataFile> when given.
  void addPrinter(const char16_t* name, const char16_t* dataFile = nullptr);
  // Opens a printer with the access (0: no defaults); null on failure.
  HANDLE open(const char16_t* name, ACCESS_MASK access = 0);

  // The printer-data dump of a printer.
  std::string dump(const char16_t* name = kPrinter);
  // A value's bytes through GetPrinterDataW; empty with *status on failure.
  std::vector<BYTE> value(const char16_t* name, DWORD* status = nullptr, DWORD* type = nullptr);

  static constexpr const char16_t* kPrinter = u"Orim Office";
  HANDLE printer_ = nullptr;
  std::vector<HANDLE> opened_;
};

// Bytes of a pattern: byte i = (i * mul + (i >> 8) * step + add) & 0xFF.
std::vector<BYTE> test_Pattern(size_t size, unsigned mul, unsigned step, unsigned add);
// The hex form of bytes.
std::string test_Hex(const std::vector<BYTE>& bytes);

// Fixture of the per-user store tests: a fresh machine with the sample
// model in c:\driver\, a printer "Orim Office" using it, an open settings
// session, the clock fixed at 2026-01-02 03:04:05 UTC, and the test program
// as the driver module (its resource module and field map beside it).
#pragma once

#include <string>
#include <vector>

#include "common/session.h"
#include "driver-fixture.h"
#include "platform/platform.h"

class UserStoreTest : public DriverTest {
 protected:
  void SetUp() override;

  // The per-user key of the printer (relative to HKEY_CURRENT_USER), once
  // the PRNID exists; "" before.
  std::u16string userKeyPath() const;
};

// The per-user prefix of the sample model.
extern const char16_t* const kUserPrefix;
// The machine-wide prefix of the sample model (HKEY_LOCAL_MACHINE).
extern const char16_t* const kMachinePrefix;

// A text dump of a registry tree: one line per key (its path relative to
// the root, "\" for the root itself) and per value ("  name type size hex",
// a run of 16 or more equal bytes as "XX*count" between blanks),
// keys and values in their enumeration order. "(missing)" when the key is
// not there.
std::string test_DumpRegistryTree(HKEY root, const std::u16string& path);
// The file of the test data folder, whole.
std::string test_ReadDataFile(const std::string& name);
// UTF-8 of UTF-16 (ASCII and the BMP).
std::string test_U8(const std::u16string& text);
// The hex digits of bytes, upper case.
std::string test_Hex(const void* bytes, size_t n);

// Fixture of the side-data tests: a fresh machine with the sample model in
// c:\driver\, a printer "Orim Office" using it, an open settings session,
// the clock fixed, the field map loaded, and the test program as the driver
// module (its resource module and field map beside it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/session.h"
#include "driver-fixture.h"
#include "platform/platform.h"

class SideDataTest : public DriverTest {
 protected:
  void SetUp() override;

  // A system path in the temp folder ("c:\temp\" + name).
  std::u16string tempPath(const std::u16string& name) const;
  // The host path of a system path ("" when it cannot be had).
  static std::string hostPath(const std::u16string& path);
  // Makes a file with the bytes through the platform; true on success.
  static bool makeFile(const std::u16string& path, const std::string& bytes);
  // The whole content of a file through the host ("" when missing).
  static std::string readFile(const std::u16string& path);
};

using Bytes = std::vector<BYTE>;

// A NonDevBlock whose bytes follow a pattern of the seed.
Bytes test_NonDevPattern(BYTE seed);
// Little-endian puts into a byte vector (growing it as needed).
void test_PutLe(Bytes* out, size_t at, size_t width, unsigned value);
// A 16-byte tag of UTF-16 text and NUL padding.
void test_PutTag(Bytes* out, size_t at, const char* tag);
// An RFAX001 section with count entries, bytes numbered from seed.
Bytes test_FaxSection(unsigned count, BYTE seed);
// The printer-data dump of a printer, lines with the given prefix only.
std::string test_DumpPrinterData(const char16_t* printer, const std::string& prefix);
// The hex digits of bytes, lower case.
std::string test_HexLower(const void* bytes, size_t n);
std::string test_AsString(const Bytes& bytes);
// UTF-8 of UTF-16 (ASCII only; others become '?'), for messages.
std::string test_U8(const std::u16string& text);

// Fixture of the back-end stand-in tests: a fresh machine with one printer,
// two handles on it each with an open job, and the stand-in loaded by name
// with its entry points bound as the binding binds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hb_api.h"
#include "machine-fixture.h"

// The entry points, one member per name.
struct HbEntries {
#define HB_TEST_SLOT(name) decltype(&::name) name = nullptr;
  HB_FOR_EACH_ENTRY(HB_TEST_SLOT)
#undef HB_TEST_SLOT
};

// Binds every entry of the module; the number found.
int test_BindEntries(HMODULE module, HbEntries* hb);

using Bytes = std::vector<uint8_t>;

// CRC-32 (bit by bit, as the check value is defined), as lowercase hex.
uint32_t test_Crc(const void* data, size_t size);
std::string test_CrcHex(const Bytes& bytes);

// Little-endian writers.
void test_Put16(Bytes& b, size_t at, uint16_t v);
void test_Put32(Bytes& b, size_t at, uint32_t v);
void test_PutText(Bytes& b, size_t at, const std::string& text);

// The back end's records, as the binding builds them.
Bytes test_RasterRecord();
Bytes test_PrinterRecord(uint32_t handle);
Bytes test_SettingsRecord();
Bytes test_ColourRecord();
Bytes test_DebugRecord();
Bytes test_ResourceRecord();
Bytes test_PageA(uint16_t paper, uint16_t tray, uint16_t media, uint16_t duplex);
Bytes test_PageB(uint16_t colour, uint16_t w, uint16_t h);
// A counted buffer: total, length, bytes.
Bytes test_Counted(const std::string& bytes);

class BandcodecTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A session on the records above with the printer record of handle a.
  HB_HANDLE initialize();
  // The job's bytes in the spooler.
  static std::string jobBytes(DWORD job);
  // The stand-in's log, one string a line.
  std::vector<std::string> logLines() const;
  // Writes the control file.
  void control(const std::string& text) const;

  static uint32_t low(HANDLE h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

  HMODULE module_ = nullptr;
  HbEntries hb_;
  HANDLE a_ = nullptr, b_ = nullptr;
  DWORD jobA_ = 0, jobB_ = 0;
  Bytes raster_, printerA_, printerB_, settings_, colour_, debug_, resource_;
  HB_HANDLE session_ = nullptr;
};

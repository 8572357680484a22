// The machine of the document-event tests: made by the print host's install
// step for each test, with a fixed clock and guide starts that are only
// recorded. The sample printer "Orim Office" has gfxcore as its graphics
// module and uicore as its configuration module; addRecPrinter adds one
// whose graphics module is the recording test driver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

constexpr const char16_t* kSamplePrinter = u"Orim Office";
constexpr const char16_t* kRecPrinter = u"Orim Recorder";

// One escape as the recording driver saw it.
struct EscapeRecord {
  unsigned code = 0;
  unsigned in = 0;
  unsigned out = 0;
  int result = 0;
  std::vector<BYTE> input;
};

class DocEventTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A printer on the recording driver, with uicore as its configuration
  // module, on the installed sample model.
  void addRecPrinter(const char16_t* name = kRecPrinter);
  // Makes devmode the printer's default devmode.
  void setDefaultDevmode(const char16_t* name, std::vector<BYTE> devmode);
  // Copies a model variant's databases (bin/<folder>) over the sample's.
  void useModel(const std::string& folder);
  // Replaces the recording driver's script (lines "CODE RESULT [skip=N]
  // [out=HEX]").
  void scriptEscapes(const std::string& lines);
  // The escapes the recording driver saw, in order; forgets them with clear.
  std::vector<EscapeRecord> escapes(bool clear = false) const;
  // The codes of the escapes, in order.
  std::vector<unsigned> escapeCodes() const;
  // The lines of a log under <root>/log.
  std::vector<std::string> logLines(const std::string& name) const;
  void removeLog(const std::string& name) const;
  // The printer's default devmode (dmSize + dmDriverExtra bytes).
  std::vector<BYTE> defaultDevmode(const char16_t* printer = kSamplePrinter) const;

  DWORD modulesBefore_ = 0;
};

// test_Word / test_Dword: little-endian numbers of a byte vector.
WORD test_Word(const std::vector<BYTE>& bytes, size_t at);
DWORD test_Dword(const std::vector<BYTE>& bytes, size_t at);
// test_WideAt: the terminated wide text at a byte offset (at most chars).
std::u16string test_WideAt(const std::vector<BYTE>& bytes, size_t at, size_t chars);

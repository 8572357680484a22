// The machine of the document-event tests: made by the print host's install
// step for each test, with a fixed clock and guide starts that are only
// recorded. The sample printer "Orim Office" has gfxcore as its graphics
// module and uicore as its configuration module; addRecPrinter adds one
// whose graphics module is the recording test driver.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/ddm-types.h"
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
  // The sample printer's default devmode (1,568 bytes) with settings written
  // in their own types through the field map (texts: texts).
  std::vector<BYTE> devmodeWith(std::initializer_list<std::pair<DDMID, long>> settings,
                                std::initializer_list<std::pair<DDMID, const char16_t*>> texts = {}) const;
  // A setting of a settings buffer (1,568 or 5,456 bytes) as a number;
  // -99999 when it cannot be read.
  long number(const std::vector<BYTE>& settings, DDMID id) const;
  // An open handle of a printer (closed at tear-down).
  HANDLE openPrinter(const char16_t* name);
  // The printer handle of a printer context.
  HANDLE printerOf(HDC dc) const;
  // A file of the machine (a system path under the root) written whole.
  void writeMachineFile(const std::string& relative, const std::string& bytes) const;

  bool traceOn_ = false;        // set before SetUp: the trace switch of the driver folder
  DWORD modulesBefore_ = 0;
  HMODULE settingsModule_ = nullptr;  // this program's settings core takes its paths from it
  std::vector<HANDLE> printers_;
};

// The sessions of printers for the settings core of the program.
struct DdmSession;
DdmSession* test_OpenSession(HANDLE printer);
void test_CloseSession(DdmSession* session);

// test_WideAt: the terminated wide text at a byte offset (at most chars).
std::u16string test_WideAt(const std::vector<BYTE>& bytes, size_t at, size_t chars);

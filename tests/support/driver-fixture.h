// Fixture base of the tests that run the driver's settings code inside the
// test program: the compiled models copied into c:\driver\ of a fresh
// machine, the program itself as the driver module (its field map and
// resource module beside it), and a spooler printer with its session.
#pragma once

#include <initializer_list>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/session.h"
#include "machine-fixture.h"
#include "platform/platform.h"

// Extra state a fixture resets around each test, besides the field map and
// the module paths.
enum : unsigned {
  DRV_RESET_LOCALE = 1u << 0,  // the locale defaults of the common code
  DRV_RESET_TRACE = 1u << 1,   // the trace switches
};

class DriverTest : public MachineTest {
 protected:
  void TearDown() override;

  // Copies every file of the program folder's subfolders (e.g. "models")
  // into c:\driver\ of the machine root.
  void installDriverFiles(std::initializer_list<const char*> folders);
  // Copies one file of the program folder ("sub/NAME") to c:\driver\<name>.
  void installDriverFile(const std::string& relative, const std::string& name);
  // Resets the module state (with the extra DRV_RESET_* bits, also done
  // again at tear-down), makes this program the driver module and, when
  // asked, loads its field map. Check HasFatalFailure() afterwards.
  void startDriverModule(unsigned resets, bool loadFieldMap = true);
  // Adds a printer on c:\driver\<db>, opens it into printer_ and its session
  // into session_; false on failure.
  bool openPrinter(const char16_t* name, const std::string& db);
  // Closes the session and the printer, if open.
  void closePrinter();
  // Replaces the session's rules by those of c:\driver\<cfg> for the model.
  bool useRules(const char16_t* model, const std::string& cfg);

  HANDLE printer_ = nullptr;
  DdmSession* session_ = nullptr;

 private:
  void resetModuleState();

  unsigned resets_ = 0;
};

// Writes a number in the setting's own type (read first) or a text into the
// buffers through the field map; false on failure.
bool test_SetTypedNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, long value);
bool test_SetTypedText(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, const char16_t* text);
// ASCII of UTF-16 text (others become '?'), for messages.
std::string test_Ascii(std::u16string_view text);
// UTF-8 of UTF-16 text of the basic plane, for messages and comparisons.
std::string test_Utf8(std::u16string_view text);
// The hex digits of bytes, upper or lower case.
std::string test_HexDigits(const void* bytes, size_t n, bool upper);

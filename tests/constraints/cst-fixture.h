// Fixture of the constraint-engine tests: a fresh machine whose driver folder
// c:\driver\ holds the compiled models, a printer of the spooler stand-in on
// the sample model, the field map loaded by this program's own strings, and
// a default devmode and printer-data buffer of the model.
#pragma once

#include <string>
#include <vector>

#include "common/cst.h"
#include "common/defaults.h"
#include "common/session.h"
#include "machine-fixture.h"

// The whole answer of one check of a setting: the result, the result
// record's status and lists, and the list of changed DDMIDs.
struct CheckAnswer {
  int rc;
  WORD status;
  std::vector<WORD> list7, list8, related, changed;
  bool operator==(const CheckAnswer&) const = default;
};

class CstTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Re-initialises the module paths from a stand-in module beside the
  // program (its string 32767 names the resource module); false on failure.
  bool useModule(const char16_t* file);
  // Replaces the printer by one on c:\driver\<db> with a default devmode and
  // printer data; false on failure.
  bool openModel(const char* db);

  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }
  ConstraintContext context() { return ConstraintContext{session_, dm(), pd()}; }

  // The setting as a number (-99999 on a failed read).
  long number(DDMID id);
  // The setting as a text ("(unreadable)" on a failed read).
  std::u16string text(DDMID id);
  // Writes a number of the setting's own type; false on failure.
  bool setNumber(DDMID id, long v);
  // Writes a text setting; false on failure.
  bool setText(DDMID id, const char16_t* v);
  // The setting's type (0 on a failed read).
  WORD typeOf(DDMID id);
  // cst_CheckItem in mode of the setting with value (of type) on the
  // fixture's settings; the result record and the changed list freed.
  CheckAnswer checkAnswer(int mode, DDMID id, WORD type, long value);

  HANDLE printer_ = nullptr;
  DdmSession* session_ = nullptr;
  std::vector<BYTE> devmode_;
  std::vector<BYTE> printerData_;
  HMODULE standIn_ = nullptr;
};

// A holder of a 16-bit value for the engine's value pointers.
struct Holder {
  DdmValue v{};
  explicit Holder(long n) { v.u32 = static_cast<DWORD>(n); }
  explicit Holder(const char16_t* t) { v.text = t; }
  const void* p() const { return &v; }
};

// The entries of a DDMID list as a vector (zero-terminated, or n entries).
std::vector<WORD> test_Ids(const WORD* list, int n = -1);
// UTF-8 of a UTF-16 text, for messages.
std::string test_U8(const std::u16string& text);

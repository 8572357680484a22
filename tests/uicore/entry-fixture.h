// The entry points of the user-interface module that answer without a
// sheet, called by name on the module the fixture loaded from the machine
// that the print host installed.
#pragma once

#include <string>
#include <vector>

#include "sht.h"
#include "uicore-fixture.h"

// One spooler form as the tests compare it.
struct FormRecord {
  std::u16string name;
  DWORD flags = 0;
  LONG cx = 0, cy = 0;
  LONG left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FormRecord&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FormRecord& form);

class UiEntryTest : public DocEventTest {
 protected:
  // An export of the loaded module as the function type T.
  template <typename T>
  T entry(const char* name) {
    T function = test_Export<T>(settingsModule_, name);
    EXPECT_NE(function, nullptr) << name;
    return function;
  }
  // The printer-data dump of a printer, and its value names in order.
  std::string printerData(const char16_t* printer = kSamplePrinter) const;
  std::vector<std::string> valueNames(const char16_t* printer = kSamplePrinter) const;
  // The user forms of the spooler, in the order they were added.
  std::vector<FormRecord> userForms() const;
  // The module's trace log, and its removal.
  std::string trace() const;
  void clearTrace() const;
  // The sample printer's sheet in host, run by script from devmodeIn (none:
  // the host's own); each failure of the run is a failure of the test.
  ShtResult runSheet(ShtHostKind host, const std::string& script, std::vector<BYTE> devmodeIn = {}) {
    ShtRequest request;
    request.host = host;
    request.printer = kSamplePrinter;
    request.devmodeIn = std::move(devmodeIn);
    std::string why;
    EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
    ShtResult result;
    sht_Run(request, &result);
    for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
    return result;
  }
};

// The exports of the module these tests call.
using DeviceCapabilitiesFn = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
using QueryColorProfileFn = BOOL (*)(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, ULONG*);
using ConvertDevModeFn = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using PrinterEventFn = BOOL (*)(LPWSTR, int, DWORD, LPARAM);
using UpgradePrinterFn = BOOL (*)(DWORD, LPBYTE);
using QueryPrintFn = BOOL (*)(PDEVQUERYPRINT_INFO);

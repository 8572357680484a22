// Fixture of the job-header tests: a fresh machine whose driver folder
// c:\driver\ holds the sample model and its variants, a spooler printer on
// one of them, a default devmode and printer data built from its settings
// database, the field map and the resource module of the test program, and
// the clock standing at 2026-03-05 14:07:09.
#pragma once

#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/pjl.h"
#include "common/session.h"
#include "driver-fixture.h"
#include "platform/platform.h"

class PjlTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a printer on c:\driver\<db> and builds its default settings.
  bool open(const std::string& db);
  // Sets a number setting (by its own type) or a text setting.
  bool set(DDMID id, long value);
  bool setText(DDMID id, const char16_t* text);
  long get(DDMID id);
  // A context over the devmode and printer data with the given name.
  PjlJobContext context(const char16_t* documentName = u"Report");
  // Builds a header with the bound as capacity; *result gets the return.
  std::string build(PjlJobContext* ctx, int* result = nullptr);
  int bound();
  // The stand-in's call log (host file), and its control file.
  std::string ownerLog();
  void ownerControl(const std::string& text);
  // Stops the clock at a local time.
  void setClock(int year, int month, int day, int hour, int minute, int second);

  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode_.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData_.data()); }
  DddFile* mainFile() { return &session_->main; }
  DddFile* linkedFile() { return &session_->linked; }

  std::vector<BYTE> devmode_;
  std::vector<BYTE> printerData_;
  std::u16string documentName_;
  int printers_ = 0;
};

// Bytes of a text literal with its embedded escape, for expectations.
std::string pjl_Bytes(const char* text);
// A UTF-16 text of UTF-8.
std::u16string pjl_W(const char* utf8);

// Fixture of the job settings tests: a device context of the sample model
// made by the module's own code, settings written through the field map,
// and the test settings databases swapped in for the tray and paper records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "doc.h"
#include "machine-fixture.h"

class JobSettingsTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new device context with the model's default settings.
  void renewContext();

  DriverDevmode* devmode() { return pdev_Devmode(context_); }
  PrinterDataBuffer* printerData() { return context_->printerData; }
  // Writes a number in the setting's own type; false when it cannot.
  bool set(DDMID id, long value);
  bool setText(DDMID id, const char16_t* text);
  // Makes the context read its records from c:\drv\<name>.DDD (JSTRAYS,
  // JSBIT4 or JS511); false when it does not open.
  bool useDatabase(const char* name);
  // A paper record (type 10) of the database in use, or null.
  DddRecord* paperRecord(WORD code);
  // A record of the database in use by type and key, or null.
  DddRecord* record(int type, WORD key);
  // Gives the logical or physical form a geometry (1/18432 inch) and a paper
  // record (owned by the fixture from then on).
  void setForm(FormGeometry* form, LONG width, LONG length, LONG left, LONG top, LONG right, LONG bottom,
               DddRecord* paper);
  // Points the context at the printer whose data file is c:\drv\JSTRAYS.DDD.
  void useTrayPrinter() { context_->printer = trayPrinter_; }

  HANDLE printer_ = nullptr;
  HANDLE trayPrinter_ = nullptr;
  HDEV device_ = nullptr;
  PdevContext* context_ = nullptr;

 private:
  void releaseContext();
  PdevContext* enable();

  DddFile main_{};
  DddFile linked_{};
  DddFile* savedMain_ = nullptr;
  DddFile* savedLinked_ = nullptr;
  bool swapped_ = false;
};

// The 32 bytes of a paper block, little-endian.
std::string js_PaperBytes(const PaperBlock& block);
// The 32 bytes of a paper block given field by field.
std::string js_ExpectedPaperBytes(const SHORT fields[14], DWORD flag);

// Fixture of the driver-data library tests: a machine made by prnhost
// install, the sample printer's stored settings as the user-interface
// module leaves them (default devmode, printer data, N_Dev and TMB blocks,
// PRNID, font table), the user-interface module double as its
// configuration module, and ddmbridge.dll loaded by path from c:\drv with
// its exports bound by name.
#pragma once

#include <string>
#include <vector>

#include "ddmbridge/ddmbridge.h"
#include "driver-fixture.h"

// The exports, bound by name.
struct DdmExports {
  PFN_DdmDLL_Initialize initialize = nullptr;
  PFN_DdmDLL_InitializeEx initializeEx = nullptr;
  PFN_DdmDLL_InitializeExSpecialOne initializeExSpecialOne = nullptr;
  PFN_DdmDLL_Handle termination = nullptr;
  PFN_DdmDLL_Handle saveData = nullptr;
  PFN_DdmDLL_Handle saveDataForUser = nullptr;
  PFN_DdmDLL_GetValue getValue = nullptr;
  PFN_DdmDLL_SetValue setValue = nullptr;
  PFN_DdmDLL_GetStringData getStringData = nullptr;
  PFN_DdmDLL_SetStringData setStringData = nullptr;
  PFN_DdmDLL_GetLogFontData getLogFontData = nullptr;
  PFN_DdmDLL_SetLogFontData setLogFontData = nullptr;
  PFN_DdmDLL_ExtractDevmode extractDevmode = nullptr;
  PFN_DdmDLL_ExtractDevmodeEx extractDevmodeEx = nullptr;
  PFN_DdmDLL_ReplaceDevmode replaceDevmode = nullptr;
  PFN_DdmDLL_ReplaceDevmodeEx replaceDevmodeEx = nullptr;
  PFN_DdmDLL_GetBlock extractData = nullptr;
  PFN_DdmDLL_SetBlock replaceData = nullptr;
  PFN_DdmDLL_GetBlock getTMBData = nullptr;
  PFN_DdmDLL_SetBlock setTMBData = nullptr;
  PFN_DdmDLL_GetFontTable getFontTable = nullptr;
  PFN_DdmDLL_SetFontTable setFontTable = nullptr;
  PFN_DdmDLL_GetSupportIDList getSupportIDList = nullptr;
  PFN_DdmDLL_GetSupportNameList getSupportNameList = nullptr;
  PFN_DdmDLL_Item accessibleData = nullptr;
  PFN_DdmDLL_Item applyData = nullptr;
  PFN_DdmDLL_Item deleteData = nullptr;
  PFN_DdmDLL_DeleteAllData deleteAllData = nullptr;
  PFN_DdmDLL_GetBlock getDDMSetting = nullptr;
  PFN_DdmDLL_SetBlock setDDMSetting = nullptr;
  PFN_DdmDLL_EncryptString encryptString = nullptr;
};

class DdmTest : public DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr const char16_t* kPrinter = u"Orim Office";
  static constexpr const char* kPrinterA = "Orim Office";

  // The sample printer's stored settings, written as the user-interface
  // module writes them; the TMB payload has tmbBytes bytes.
  void seedPrinter(const char16_t* name, DWORD tmbBytes = 10);
  // Another printer of the sample driver on the same files, seeded.
  void addSamplePrinter(const char16_t* name);
  // The table file names fmfull64.dll, which sits beside the field map in c:\drv\3.
  void useFullFieldMap();
  // Writes the user-interface module double's control file.
  void controlUiModule(const std::string& text);
  // The full field map's call log, and emptying it.
  std::string fieldMapLog();
  void clearFieldMapLog();
  // The printer's stored global (level 8) or user's (level 9) devmode.
  std::vector<BYTE> storedDevmode(const char16_t* name, DWORD level);
  // The sample's devmode version word.
  WORD sampleVersion() const { return version_; }
  // A host path under the installed machine.
  std::string machinePath(const std::string& relative) const { return machine_ + "/" + relative; }

  // Opens a session (null on failure) and closes it at tear-down.
  DDMHANDLE open(const char* name = kPrinterA, WORD mode = DDM_MODE_ADMINISTRATOR);
  void close(DDMHANDLE h);

  DdmExports ddm_;
  HMODULE library_ = nullptr;

 private:
  std::string machine_;
  HMODULE uiModule_ = nullptr;
  std::vector<DDMHANDLE> sessions_;
  DWORD modulesBefore_ = 0;
  WORD version_ = 0;
};

// A DdmTest with one administrator session on the sample printer, h_,
// opened before each test.
class DdmSessionTest : public DdmTest {
 protected:
  void SetUp() override {
    DdmTest::SetUp();
    if (HasFatalFailure()) return;
    h_ = open();
    ASSERT_NE(h_, nullptr);
  }
  DDMHANDLE h_ = nullptr;
};

// The HKEY_CURRENT_USER tree below path as text: one line per key
// ("[path]") and per value ("name TYPE size hex"), in creation order.
std::string test_DumpUserKeys(const char16_t* path);
// The printer-data dump of a printer (plat_SpoolerDumpPrinterData).
std::string test_DumpPrinterData(const char16_t* printer);
// Lowercase hex of bytes.
std::string test_HexOf(const std::vector<BYTE>& bytes);

#include "options-fixture.h"

#include <filesystem>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/units.h"
#include "common/values.h"
#include "fieldmap/fieldmap.h"

namespace fs = std::filesystem;

void OptionsTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  for (const char* folder : {"/models", "/options-models"}) {
    for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + folder)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
    }
  }
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  resources_ = cmn_GetResourceModule();
  ASSERT_NE(resources_, nullptr);
}

void OptionsTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  MachineTest::TearDown();
}

bool OptionsTest::open(const char16_t* printerName, const std::string& db) {
  std::u16string data = u"c:\\driver\\" + test_W(db.c_str());
  if (!plat_SpoolerAddPrinter(printerName, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", data.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer_, &defaults)) return false;
  session_ = ddm_OpenSession(printer_);
  if (!session_) return false;
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
  ddm_BuildDefaults(session_, dm(), pd(), printerName);
  return true;
}

bool OptionsTest::setNumber(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  if (fmap_GetValue(id, dm(), pd(), &type, &size, current) != 0) return false;
  return fmap_SetTyped(dm(), pd(), id, type, static_cast<int>(value)) == 0;
}

bool OptionsTest::setText(DDMID id, const char16_t* text) {
  return fmap_SetTyped(dm(), pd(), id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) == 0;
}

std::string test_U8(const WCHAR* text) {
  if (!text) return "(null)";
  std::string out;
  for (; *text; ++text) {
    char16_t c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

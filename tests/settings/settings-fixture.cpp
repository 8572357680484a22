#include "settings-fixture.h"

#include <cstring>
#include <filesystem>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"

namespace fs = std::filesystem;

void SettingsTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  for (const char* folder : {"/models", "/settings-models"}) {
    for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + folder)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
    }
  }
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  trc_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
}

void SettingsTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  trc_ResetForTests();
  MachineTest::TearDown();
}

bool SettingsTest::open(const char16_t* printerName, const std::string& db) {
  std::u16string path = u"c:\\driver\\";
  for (char c : db) path.push_back(static_cast<char16_t>(c));
  if (!plat_SpoolerAddPrinter(printerName, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", path.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer_, &defaults)) return false;
  session_ = ddm_OpenSession(printer_);
  return session_ != nullptr;
}

bool SettingsTest::useRules(const char16_t* model, const std::string& cfg) {
  std::u16string path = u"c:\\driver\\";
  for (char c : cfg) path.push_back(static_cast<char16_t>(c));
  cfg_FreeSpecialSettings(session_->rules);
  session_->rules = cfg_ReadSpecialSettings(model, path.c_str());
  return session_->rules != nullptr;
}

bool SettingsTest::read(DDMID id, WORD* type, DdmValue* value, DriverDevmode* devmode) {
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode ? devmode : dm(), pd(), type, &size, raw) != 0) return false;
  memcpy(value, raw, sizeof *value);
  return true;
}

long SettingsTest::number(DDMID id, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode)) return -99999;
  return val_GetInt(type, &v);
}

std::u16string SettingsTest::text(DDMID id, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode) || type != CMN_TYPE_WSTR || !v.text) return u"(unreadable)";
  return v.text;
}

bool SettingsTest::setNumber(DDMID id, long n, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode)) return false;
  LONG n32 = static_cast<LONG>(n);
  DdmValue holder{};
  if (!val_Copy(type, &holder, &n32)) return false;
  return ddm_SetValueChecked(id, devmode ? devmode : dm(), pd(), -1, type, &holder) != 0;
}

std::string test_U8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

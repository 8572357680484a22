/*
 * Runs the driver's settings code inside the test process: model files are copied into the machine
 * root, the program is made the driver module, and a spooler printer is opened with a settings
 * session. openPrinter and useRules build their paths in the folder that the install methods fill.
 * The reset bits given at the start are kept, so tear-down clears the same state again. The free
 * functions set values through the field map and turn text and bytes into printable strings.
 */
#include "driver-fixture.h"

#include <filesystem>

#include "common/units.h"
#include "common/cfg.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"

namespace fs = std::filesystem;

void DriverTest::TearDown() {
  // Undoes the set-up in reverse: session and printer first, then the module state, and the
  // machine root last.
  closePrinter();
  resetModuleState();
  MachineTest::TearDown();
}

void DriverTest::installDriverFiles(std::initializer_list<const char*> folders) {
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  for (const char* folder : folders) {
    for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + "/" + folder)) {
      // copy_file without options does not overwrite, so when two folders hold the same file name
      // the first one copied stays.
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
    }
  }
}

void DriverTest::installDriverFile(const std::string& relative, const std::string& name) {
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  fs::copy_file(test_ProgramFolder() + "/" + relative, rootPath("c/driver/" + name), ec);
}

void DriverTest::resetModuleState() {
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  if (resets_ & DRV_RESET_LOCALE) cmn_ResetLocaleDefaults();
  if (resets_ & DRV_RESET_TRACE) trc_ResetForTests();
}

void DriverTest::startDriverModule(unsigned resets, bool loadFieldMap) {
  // Stored before the reset, which reads these bits to decide on the locale and trace parts.
  resets_ = resets;
  resetModuleState();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  if (loadFieldMap) {
    // ASSERT_TRUE leaves only this method; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
  }
}

bool DriverTest::openPrinter(const char16_t* name, const std::string& db) {
  std::u16string path = u"c:\\driver\\" + test_W(db.c_str());
  if (!plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", path.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer_, &defaults)) return false;
  session_ = ddm_OpenSession(printer_);
  // When no session opens, printer_ stays set and tear-down closes it.
  return session_ != nullptr;
}

void DriverTest::closePrinter() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  // Cleared so that the call from tear-down does nothing after a test has closed the printer
  // itself.
  session_ = nullptr;
  printer_ = nullptr;
}

bool DriverTest::useRules(const char16_t* model, const std::string& cfg) {
  std::u16string path = u"c:\\driver\\" + test_W(cfg.c_str());
  // Needs an open session. The old rules are freed before the pointer is replaced; if the read
  // fails, the session is left with null rules and the answer is false.
  cfg_FreeSpecialSettings(session_->rules);
  session_->rules = cfg_ReadSpecialSettings(model, path.c_str());
  return session_->rules != nullptr;
}

bool test_SetTypedNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  // This read only finds the setting's type for the write below; the value and size it returns are
  // dropped.
  if (fmap_GetValue(id, devmode, printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(devmode, printerData, id, type, static_cast<int>(value)) == 0;
}

bool test_SetTypedText(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, const char16_t* text) {
  return fmap_SetTyped(devmode, printerData, id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) == 0;
}

std::string test_Ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string test_Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: U+00E0 gives 0xC0 | 3 = C3, then 0x80 | 0x20 = A0.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes: U+30C8 gives E3, 83, 88.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string test_HexDigits(const void* bytes, size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) {
    // High half first, so the byte 0x4F becomes "4F" or "4f".
    out += digits[p[i] >> 4];
    out += digits[p[i] & 0xF];
  }
  return out;
}

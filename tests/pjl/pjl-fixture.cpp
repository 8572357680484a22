#include "pjl-fixture.h"

#include <filesystem>

#include "common/fax.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/units.h"

namespace fs = std::filesystem;

void PjlTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  for (const char* folder : {"/models", "/pjl-models"}) {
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
  pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
  fax_SetTempFileKey(nullptr);
  setClock(2026, 3, 5, 14, 7, 9);
}

void PjlTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  session_ = nullptr;
  printer_ = nullptr;
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
  plat_SetFixedTime(nullptr, 0);
  MachineTest::TearDown();
}

void PjlTest::setClock(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  plat_SetFixedTime(&t, 0);
}

bool PjlTest::open(const std::string& db) {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  session_ = nullptr;
  printer_ = nullptr;
  std::u16string name = u"PJL Printer " + pjl_W(std::to_string(++printers_).c_str());
  std::u16string data = u"c:\\driver\\" + pjl_W(db.c_str());
  if (!plat_SpoolerAddPrinter(name.c_str(), u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", data.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, &defaults)) return false;
  session_ = ddm_OpenSession(printer_);
  if (!session_) return false;
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
  ddm_BuildDefaults(session_, dm(), pd(), name.c_str());
  return true;
}

bool PjlTest::set(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  if (fmap_GetValue(id, dm(), pd(), &type, &size, current) != 0) return false;
  return fmap_SetTyped(dm(), pd(), id, type, static_cast<int>(value)) == 0;
}

bool PjlTest::setText(DDMID id, const char16_t* text) {
  return fmap_SetTyped(dm(), pd(), id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) == 0;
}

long PjlTest::get(DDMID id) {
  PjlJobContext c = context();
  return pjl_GetNumber(&c, id);
}

PjlJobContext PjlTest::context(const char16_t* documentName) {
  PjlJobContext c{};
  c.devmode = dm();
  c.printerData = pd();
  documentName_ = documentName ? documentName : u"";
  c.documentName = documentName ? documentName_.c_str() : nullptr;
  c.printer = printer_;
  return c;
}

int PjlTest::bound() { return pjl_GetHeaderSize(mainFile(), linkedFile()); }

std::string PjlTest::build(PjlJobContext* ctx, int* result) {
  int s = bound();
  if (s <= 0) {
    if (result) *result = s;
    return {};
  }
  std::vector<BYTE> out(static_cast<size_t>(s), 0xEE);
  int n = pjl_BuildJobHeader(mainFile(), linkedFile(), ctx, out.data(), static_cast<DWORD>(s));
  if (result) *result = n;
  if (n < 0) return {};
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

std::string PjlTest::ownerLog() { return test_ReadHostFile(rootPath("c/jobowner/calls.log")); }

void PjlTest::ownerControl(const std::string& text) { test_WriteHostFile(rootPath("c/jobowner/control.txt"), text); }

std::string pjl_Bytes(const char* text) { return std::string(text); }

std::u16string pjl_W(const char* utf8) { return test_W(utf8); }

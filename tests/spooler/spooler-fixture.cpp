/*
 * Gives the spooler tests their printer, their open handles and the helpers that read stored data
 * back. SetUp installs and opens the printer only after the base fixture has run. Each handle
 * open() obtains goes into opened_, and TearDown closes them before the base fixture is taken
 * down. dump() and value() both ask for the size first and fetch second.
 */
#include "spooler-fixture.h"

void SpoolerTest::SetUp() {
  MachineTest::SetUp();
  addPrinter(kPrinter);
  printer_ = open(kPrinter);
  ASSERT_NE(printer_, nullptr);
}

void SpoolerTest::TearDown() {
  for (HANDLE h : opened_) ClosePrinter(h);
  opened_.clear();
  MachineTest::TearDown();
}

void SpoolerTest::addPrinter(const char16_t* name, const char16_t* dataFile) {
  std::u16string data = dataFile ? std::u16string(u"c:\\driver\\") + dataFile : std::u16string();
  ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", data.c_str()));
}

HANDLE SpoolerTest::open(const char16_t* name, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, access ? &defaults : nullptr)) return nullptr;
  opened_.push_back(h);
  return h;
}

std::string SpoolerTest::dump(const char16_t* name) {
  // The size counts a closing NUL, so 1 means a printer without data and gives an empty text,
  // while 0 means no such printer.
  DWORD size = plat_SpoolerDumpPrinterData(name, nullptr, 0);
  if (!size) return "(no printer)";
  std::string text(size, '\0');
  plat_SpoolerDumpPrinterData(name, text.data(), size);
  text.resize(size - 1);
  return text;
}

std::vector<BYTE> SpoolerTest::value(const char16_t* name, DWORD* status, DWORD* type) {
  DWORD needed = 0, t = 0;
  DWORD s = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &t, nullptr, 0, &needed);
  std::vector<BYTE> out;
  if (s == ERROR_MORE_DATA || s == ERROR_SUCCESS) {
    out.resize(needed);
    s = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &t, out.data(), needed, &needed);
    if (s != ERROR_SUCCESS) out.clear();
  }
  if (status) *status = s;
  if (type) *type = t;
  return out;
}

std::vector<BYTE> test_Pattern(size_t size, unsigned mul, unsigned step, unsigned add) {
  std::vector<BYTE> out(size);
  // With test_Pattern(900, 3, 1, 5), byte 300 is 900 + 1 + 5 = 906, cut to 138.
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<BYTE>((i * mul + (i >> 8) * step + add) & 0xFF);
  return out;
}

std::string test_Hex(const std::vector<BYTE>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (BYTE b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

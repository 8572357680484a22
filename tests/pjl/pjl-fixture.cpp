/*
 * Prepares the machine the job-header tests run on and gives them short calls to open a printer,
 * change settings and build a header. open() must succeed before the other helpers are used, since
 * it creates the session and buffers they work on. set() and setText() change those buffers in
 * place and context() points at them, so a build sees the settings as they last stood.
 */
#include "pjl-fixture.h"

#include "common/fax.h"
#include "common/fmap.h"
#include "common/units.h"

void PjlTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models", "pjl-models"});
  startDriverModule(DRV_RESET_LOCALE);
  // A fatal failure inside a called function only returns from that function, so it has to be
  // checked before going on.
  if (HasFatalFailure()) return;
  pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
  fax_SetTempFileKey(nullptr);
  setClock(2026, 3, 5, 14, 7, 9);
}

void PjlTest::TearDown() {
  closePrinter();
  // The encoding outlives a single build, so it is cleared on both sides of a test.
  pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
  plat_SetFixedTime(nullptr, 0);
  DriverTest::TearDown();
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
  closePrinter();
  // The number gives each open() a new printer name; the first is "PJL Printer 1", which the job
  // information tests expect.
  std::u16string name = u"PJL Printer " + pjl_W(std::to_string(++printers_).c_str());
  if (!openPrinter(name.c_str(), db)) return false;
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
  ddm_BuildDefaults(session_, dm(), pd(), name.c_str());
  return true;
}

bool PjlTest::set(DDMID id, long value) { return test_SetTypedNumber(dm(), pd(), id, value); }

bool PjlTest::setText(DDMID id, const char16_t* text) { return test_SetTypedText(dm(), pd(), id, text); }

long PjlTest::get(DDMID id) {
  PjlJobContext c = context();
  return pjl_GetNumber(&c, id);
}

PjlJobContext PjlTest::context(const char16_t* documentName) {
  PjlJobContext c{};
  c.devmode = dm();
  c.printerData = pd();
  // The context keeps a bare pointer, so the text lives in this member. A later context() call
  // replaces the name under an earlier context.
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
  // The 0xEE fill makes bytes the builder never wrote stand out from real zeros.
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

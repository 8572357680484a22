/*
 * Builds the state that each constraint test starts from and gives the tests short ways to read,
 * write and check settings. Set-up loads a module, fills the field map from it and opens a printer
 * with a session on a model. The helpers then all work on that one session and the same two byte
 * buffers, so a value written by one is seen by the next read or check.
 */
#include "cst-fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"

namespace fs = std::filesystem;

void CstTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  // Errors from creating and copying land in ec and are not tested here. A file name present in
  // both folders keeps the first copy, since copy_file does not overwrite by default.
  fs::create_directories(rootPath("c/driver"), ec);
  for (const char* folder : {"/models", "/cst-models"}) {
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
  plat_MessageBoxClear();
  ASSERT_TRUE(useModule(u"cst_mainmod.dll"));
  // Needs the standIn_ handle that useModule has just set.
  ASSERT_TRUE(fmap_Load(standIn_));
  // Both buffers get their full size before openModel, which only refills them and writes the
  // defaults through dm() and pd().
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
}

bool CstTest::openModel(const char* db) {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  // Cleared at once, so that a failed return below cannot make TearDown close the old handles a
  // second time.
  session_ = nullptr;
  printer_ = nullptr;
  std::u16string path = u"c:\\driver\\";
  // "ORIMC5.DDD" gives the path c:\driver\ORIMC5.DDD and the printer name "Printer ORIMC5.DDD".
  for (const char* p = db; *p; ++p) path.push_back(static_cast<char16_t>(*p));
  std::u16string name = u"Printer ";
  for (const char* p = db; *p; ++p) name.push_back(static_cast<char16_t>(*p));
  if (!plat_SpoolerAddPrinter(name.c_str(), u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", path.c_str()))
    return false;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &printer_, &defaults)) return false;
  session_ = ddm_OpenSession(printer_);
  if (!session_) return false;
  std::fill(devmode_.begin(), devmode_.end(), 0);
  std::fill(printerData_.begin(), printerData_.end(), 0);
  ddm_BuildDefaults(session_, dm(), pd(), name.c_str());
  return true;
}

void CstTest::TearDown() {
  if (session_) ddm_CloseSession(session_);
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  if (standIn_) FreeLibrary(standIn_);
  standIn_ = nullptr;
  cmn_ResetLocaleDefaults();
  trc_ResetForTests();
  plat_MessageBoxClear();
  MachineTest::TearDown();
}

bool CstTest::useModule(const char16_t* file) {
  mod_Shutdown();
  mod_ResetForTests();
  if (standIn_) FreeLibrary(standIn_);
  standIn_ = LoadLibraryW(file);
  if (!standIn_) return false;
  mod_InitPaths(standIn_, nullptr);
  return mod_GetResourceModulePath() != nullptr;
}

long CstTest::number(DDMID id) {
  CstSetting s{};
  ConstraintContext c = context();
  if (cst_ReadSetting(&c, id, &s) != 0) return -99999;
  return val_GetInt(s.type, &s.value);
}

std::u16string CstTest::text(DDMID id) {
  CstSetting s{};
  ConstraintContext c = context();
  if (cst_ReadSetting(&c, id, &s) != 0 || s.type != CMN_TYPE_WSTR || !s.value.text) return u"(unreadable)";
  return s.value.text;
}

WORD CstTest::typeOf(DDMID id) {
  CstSetting s{};
  ConstraintContext c = context();
  if (cst_ReadSetting(&c, id, &s) != 0) return 0;
  return s.type;
}

bool CstTest::setNumber(DDMID id, long n) {
  WORD type = typeOf(id);
  if (type == 0) return false;
  // val_Copy gets the address of a 32-bit integer, even where long is 64 bits wide.
  LONG n32 = static_cast<LONG>(n);
  DdmValue holder{};
  if (!val_Copy(type, &holder, &n32)) return false;
  return ddm_SetValueChecked(id, dm(), pd(), -1, type, &holder) != 0;
}

bool CstTest::setText(DDMID id, const char16_t* v) {
  DdmValue holder{};
  holder.text = v;
  return ddm_SetValueChecked(id, dm(), pd(), -1, CMN_TYPE_WSTR, &holder) != 0;
}

CheckAnswer CstTest::checkAnswer(int mode, DDMID id, WORD type, long value) {
  ConflictResult* r = cst_AllocResult();
  Holder h(value);
  WORD* changed = nullptr;
  // Braces evaluate their entries from left to right, so the check fills r and changed before the
  // later entries read them.
  CheckAnswer a{cst_CheckItem(mode, printer_, session_, dm(), pd(), nullptr, id, type, h.p(), r, &changed, 0),
                r->status,
                test_Ids(r->list7, r->count7),
                test_Ids(r->list8, r->count8),
                test_Ids(r->related, r->relatedCount),
                test_Ids(changed)};
  if (changed) GlobalFree(changed);
  cst_FreeResult(r);
  return a;
}

std::vector<WORD> test_Ids(const WORD* list, int n) {
  std::vector<WORD> out;
  if (!list) return out;
  // A negative n stops at the first zero, while a count keeps zeros: {7, 0, 4} gives {7} with -1
  // and all three entries with 3.
  for (int i = 0; n < 0 ? list[i] != 0 : i < n; ++i) out.push_back(list[i]);
  return out;
}

std::string test_U8(const std::u16string& text) {
  std::string out;
  // Each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives two.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

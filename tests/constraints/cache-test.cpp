// What the settings engine keeps between sessions: the images of unchanged
// database files, the rules of an unchanged configuration file, the trace
// switch of an unchanged switch file and the defaults a session builds. Each
// is kept only while the files it came from keep their stamps, and is built
// again when one of its inputs changes: a new database file, a changed
// configuration file, another printer, other machine facts. The clock runs a day ahead so that
// the files the test writes count as settled.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"
#include "cst-fixture.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct Built {
  std::vector<BYTE> devmode = std::vector<BYTE>(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DDM_PRINTERDATA_BYTES, 0);
  BOOL ok = FALSE;
  ULONGLONG mainImage = 0;
  ULONGLONG linkedImage = 0;
  ULONGLONG rulesRead = 0;
};

class CacheTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    if (HasFatalFailure()) return;
    // The settings engine runs from the driver folder, as installed.
    std::error_code ec;
    for (const char* file : {"cst_mainmod.dll", "fieldmap64.dll", "texbank.rsb"})
      fs::copy_file(test_ProgramFolder() + "/" + file, rootPath(std::string("c/driver/") + file), ec);
    fmap_ResetForTests();
    ASSERT_TRUE(useModule(u"c:\\driver\\cst_mainmod.dll"));
    ASSERT_TRUE(fmap_Load(standIn_));
    runAhead(true);
  }

  // The clock a day ahead (the files written count as settled), or real.
  void runAhead(bool ahead) {
    if (!ahead) {
      plat_SetFixedTime(nullptr, 0);
      return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32 | now.dwLowDateTime) + 864000000000ull;
    FILETIME later{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME local{};
    ASSERT_TRUE(FileTimeToSystemTime(&later, &local));
    plat_SetFixedTime(&local, 0);
  }

  // A session of the named printer on c:\driver\<db> and its defaults.
  Built build(const char16_t* printer, const char* db) {
    Built b;
    std::u16string path = u"c:\\driver\\";
    for (const char* p = db; *p; ++p) path.push_back(static_cast<char16_t>(*p));
    plat_SpoolerAddPrinter(printer, u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll", path.c_str());
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults)) return b;
    DdmSession* s = ddm_OpenSession(h);
    if (s) {
      b.ok = ddm_BuildDefaults(s, reinterpret_cast<DriverDevmode*>(b.devmode.data()),
                               reinterpret_cast<PrinterDataBuffer*>(b.printerData.data()), printer);
      b.mainImage = ddd_GetImageNumber(&s->main);
      b.linkedImage = ddd_GetImageNumber(&s->linked);
      b.rulesRead = s->rulesRead;
      ddm_CloseSession(s);
    }
    ClosePrinter(h);
    return b;
  }

  static bool readIn(Built& b, DDMID id, WORD* type, DdmValue* v) {
    DWORD size = 0;
    alignas(8) BYTE raw[8] = {};
    auto* dm = reinterpret_cast<DriverDevmode*>(b.devmode.data());
    auto* pd = reinterpret_cast<PrinterDataBuffer*>(b.printerData.data());
    if (fmap_GetValue(id, dm, pd, type, &size, raw) != 0) return false;
    memcpy(v, raw, sizeof *v);
    return true;
  }
  static long numberIn(Built& b, DDMID id) {
    WORD type = 0;
    DdmValue v{};
    return readIn(b, id, &type, &v) ? val_GetInt(type, &v) : -99999;
  }
  static std::u16string textIn(Built& b, DDMID id) {
    WORD type = 0;
    DdmValue v{};
    if (!readIn(b, id, &type, &v) || type != CMN_TYPE_WSTR || !v.text) return u"(unreadable)";
    return v.text;
  }

  // Writes a file of the driver folder and gives it a write time of its own
  // (a second after the one it had), so that the change shows even when
  // the size stays.
  void rewrite(const std::string& name, const std::string& bytes) {
    const std::string host = rootPath("c/driver/" + name);
    std::error_code ec;
    auto before = fs::last_write_time(host, ec);
    ASSERT_TRUE(test_WriteHostFile(host, bytes));
    if (!ec) fs::last_write_time(host, before + std::chrono::seconds(1), ec);
  }

  // The sample's source with one text replaced, compiled into the folder.
  void compileSample(const std::string& from, const std::string& to) {
    std::ifstream in(DRV_SAMPLE_SOURCE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const size_t at = source.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    source.replace(at, from.size(), to);
    const std::string src = rootPath("variant.dddsrc");
    ASSERT_TRUE(test_WriteHostFile(src, source));
    const std::string out = rootPath("c/driver/ORIMC5.DDD");
    std::error_code ec;
    auto before = fs::last_write_time(out, ec);
    ASSERT_EQ(system((test_ProgramFolder() + "/dddc -o " + out + " " + src + " 2>/dev/null").c_str()), 0);
    if (!ec) fs::last_write_time(out, before + std::chrono::seconds(1), ec);
  }
};

TEST_F(CacheTest, UnchangedFilesAreReadOnceAndTheirDefaultsKept) {
  // With the real clock the files just installed have not settled: each
  // session reads them afresh. These defaults are the reference.
  runAhead(false);
  Built fresh = build(u"Office", "ORIMC5.DDD");
  ASSERT_TRUE(fresh.ok);
  EXPECT_EQ(fresh.mainImage, 0u);
  runAhead(true);
  Built first = build(u"Office", "ORIMC5.DDD");
  Built second = build(u"Office", "ORIMC5.DDD");
  EXPECT_NE(first.mainImage, 0u);
  EXPECT_NE(first.linkedImage, 0u);
  EXPECT_NE(first.rulesRead, 0u);
  EXPECT_EQ(second.mainImage, first.mainImage);
  EXPECT_EQ(second.linkedImage, first.linkedImage);
  EXPECT_EQ(second.rulesRead, first.rulesRead);
  for (const Built* b : {&first, &second}) {
    EXPECT_TRUE(b->ok);
    EXPECT_EQ(b->devmode, fresh.devmode);
    EXPECT_EQ(b->printerData, fresh.printerData);
  }
}

TEST_F(CacheTest, ANewDatabaseFileBuildsThemAgain) {
  Built before = build(u"Office", "ORIMC5.DDD");
  ASSERT_EQ(numberIn(before, 16), 2);  // the configuration file enforces long-edge duplex
  ASSERT_EQ(numberIn(before, 7), 1);
  // The same model with landscape as the orientation's default.
  compileSample("  default 1\n  options [@o7_1, @o7_2]", "  default 2\n  options [@o7_1, @o7_2]");
  Built after = build(u"Office", "ORIMC5.DDD");
  EXPECT_NE(after.mainImage, before.mainImage);
  EXPECT_EQ(numberIn(after, 7), 2);
  runAhead(false);
  Built fresh = build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(after.devmode, fresh.devmode);
  EXPECT_EQ(after.printerData, fresh.printerData);
}

TEST_F(CacheTest, AChangedConfigurationFileBuildsThemAgain) {
  rewrite("ORIMC5.cfg", "[Orim_C5_500_PS_Color]\nduplex.default=1\n");
  Built one = build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(numberIn(one, 16), 2);
  Built again = build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(again.rulesRead, one.rulesRead);
  // The same size, another value: the file's new write time shows it.
  rewrite("ORIMC5.cfg", "[Orim_C5_500_PS_Color]\nduplex.default=2\n");
  Built two = build(u"Office", "ORIMC5.DDD");
  EXPECT_NE(two.rulesRead, one.rulesRead);
  EXPECT_EQ(numberIn(two, 16), 3);
  // Without the file there are no rules: the model's own default.
  fs::remove(rootPath("c/driver/ORIMC5.cfg"));
  Built none = build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(numberIn(none, 16), 1);
}

TEST_F(CacheTest, AnotherPrinterBuildsThemAgain) {
  Built office = build(u"Office", "ORIMC5.DDD");
  Built lab = build(u"Lab", "ORIMC5.DDD");
  EXPECT_EQ(lab.mainImage, office.mainImage);
  EXPECT_EQ(textIn(office, 1), u"Office");  // the device name
  EXPECT_EQ(textIn(lab, 1), u"Lab");
  Built officeAgain = build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(officeAgain.devmode, office.devmode);
}

TEST_F(CacheTest, AChangedTraceSwitchIsReadAgain) {
  rewrite("prnkit.cfg", "[DEFAULT]\nLog=0x1\n");
  build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(trc_IsOn(), 1);
  rewrite("prnkit.cfg", "[DEFAULT]\nLog=0x0\n");
  build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(trc_IsOn(), 0);
  rewrite("prnkit.cfg", "[DEFAULT]\nLog=0x1\n");
  build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(trc_IsOn(), 1);
  fs::remove(rootPath("c/driver/prnkit.cfg"));
  build(u"Office", "ORIMC5.DDD");
  EXPECT_EQ(trc_IsOn(), 0);
}

TEST_F(CacheTest, OtherMachineFactsBuildThemAgain) {
  // Each fact changed after a kept run (the measurement system and country,
  // the system's version): the next run answers as a session that reads
  // everything afresh under the same facts.
  const struct {
    const char* fact;
    void (*change)();
  } cases[] = {
      {"metric locale", [] { plat_SetLocale(49, 0, 0x0407); }},
      {"an older system", [] { plat_SetOsVersion(4, 0, 1381); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fact);
    plat_ResetMachineFacts();
    cmn_ResetLocaleDefaults();
    runAhead(true);
    Built kept = build(u"Office", "ORIMC5.DDD");
    ASSERT_TRUE(kept.ok);
    c.change();
    cmn_ResetLocaleDefaults();
    Built after = build(u"Office", "ORIMC5.DDD");
    runAhead(false);
    Built fresh = build(u"Office", "ORIMC5.DDD");
    // The fact shows in the defaults, so a kept run could not pass for them.
    EXPECT_TRUE(after.devmode != kept.devmode || after.printerData != kept.printerData);
    EXPECT_EQ(after.ok, fresh.ok);
    EXPECT_EQ(after.devmode, fresh.devmode);
    EXPECT_EQ(after.printerData, fresh.printerData);
  }
  plat_ResetMachineFacts();
  cmn_ResetLocaleDefaults();
}

}  // namespace

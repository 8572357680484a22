/*
 * Builds an installed test machine with a seeded sample printer, loads the driver-data library
 * from it and binds its exports into a table of function pointers that the tests call. Set-up runs
 * in a fixed order: the machine, the configuration module, the seeding, a count of loaded modules,
 * then the library. Sessions opened through the fixture are kept in a list, so tear-down can
 * terminate them before it compares the module count and unloads the library. The remaining
 * helpers change the machine's files or read stored registry data, printer data and devmodes back
 * in a form tests can compare.
 */
#include "ddm-fixture.h"

#include "ddm-seed.h"

#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "host-print.h"

namespace fs = std::filesystem;

namespace {

// A missing export is a non-fatal failure that prints its name, so one run reports all the missing
// ones and leaves their slots null.
template <typename Pfn>
void local_Bind(HMODULE module, const char* name, Pfn* slot) {
  *slot = reinterpret_cast<Pfn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  EXPECT_NE(*slot, nullptr) << name;
}

const char* local_TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return "REG_OTHER";
  }
}

// Appends one key and then its subkeys, depth first. A key that cannot be opened adds nothing, not
// even its heading line.
void local_DumpKey(HKEY parent, const std::u16string& path, std::string* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  *out += "[" + test_Utf8(path) + "]\n";
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD chars = 256, type = 0, size = 0;
    // With no data buffer this call only reports the type and byte count, which size the buffer
    // for the second call.
    if (RegEnumValueW(key, i, name, &chars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(size);
    // The query replaced chars with the name's length without its terminator. For "One" that
    // leaves 3, too small for the 4 characters the second call writes, so the full capacity is
    // restored.
    chars = 256;
    RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &size);
    *out += (chars ? test_Utf8(name) : std::string("@")) + " " + local_TypeName(type) + " " + std::to_string(size) +
            " " + test_HexOf(data) + "\n";
  }
  // The names are collected first so the key can be closed before the recursion; however deep the
  // tree, one key is open at a time.
  std::vector<std::u16string> children;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD chars = 256;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const std::u16string& child : children) local_DumpKey(parent, path + u"\\" + child, out);
}

}  // namespace

void DdmTest::SetUp() {
  DriverTest::SetUp();
  // A fatal assertion returns only from the function it is in, so the base set-up's outcome has to
  // be checked here.
  if (HasFatalFailure()) return;
  machine_ = rootPath("host");
  ASSERT_EQ(test_InstallDriver(machine_), 0);
  ASSERT_TRUE(plat_SetMachineRoot(machine_.c_str()));
  std::error_code ec;
  fs::copy_file(test_ProgramFolder() + "/fakes/uimodule.dll", machinePath("c/drv/uimodule.dll"), ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(plat_SpoolerSetConfigFile(kPrinter, u"c:\\drv\\uimodule.dll"));
  // The settings code that seeds the printer runs with the module double
  // as its driver module: its strings name the field map beside it.
  uiModule_ = LoadLibraryW(u"c:\\drv\\uimodule.dll");
  ASSERT_NE(uiModule_, nullptr);
  startDriverModule(0, false);
  mod_InitPaths(uiModule_, nullptr);
  ASSERT_TRUE(fmap_Load(uiModule_));
  seedPrinter(kPrinter);
  if (HasFatalFailure()) return;
  // Counted with the module double already loaded and the library not yet, which is the baseline
  // tear-down compares against.
  modulesBefore_ = plat_LoaderModuleCount();
  library_ = LoadLibraryW(u"c:\\drv\\ddmbridge.dll");
  ASSERT_NE(library_, nullptr);
  local_Bind(library_, "DdmDLL_Initialize", &ddm_.initialize);
  local_Bind(library_, "DdmDLL_InitializeEx", &ddm_.initializeEx);
  local_Bind(library_, "DdmDLL_InitializeExSpecialOne", &ddm_.initializeExSpecialOne);
  local_Bind(library_, "DdmDLL_Termination", &ddm_.termination);
  local_Bind(library_, "DdmDLL_SaveData", &ddm_.saveData);
  local_Bind(library_, "DdmDLL_SaveDataForUser", &ddm_.saveDataForUser);
  local_Bind(library_, "DdmDLL_GetValue", &ddm_.getValue);
  local_Bind(library_, "DdmDLL_SetValue", &ddm_.setValue);
  local_Bind(library_, "DdmDLL_GetStringData", &ddm_.getStringData);
  local_Bind(library_, "DdmDLL_SetStringData", &ddm_.setStringData);
  local_Bind(library_, "DdmDLL_GetLogFontData", &ddm_.getLogFontData);
  local_Bind(library_, "DdmDLL_SetLogFontData", &ddm_.setLogFontData);
  local_Bind(library_, "DdmDLL_ExtractDevmode", &ddm_.extractDevmode);
  local_Bind(library_, "DdmDLL_ExtractDevmodeEx", &ddm_.extractDevmodeEx);
  local_Bind(library_, "DdmDLL_ReplaceDevmode", &ddm_.replaceDevmode);
  local_Bind(library_, "DdmDLL_ReplaceDevmodeEx", &ddm_.replaceDevmodeEx);
  local_Bind(library_, "DdmDLL_ExtractData", &ddm_.extractData);
  local_Bind(library_, "DdmDLL_ReplaceData", &ddm_.replaceData);
  local_Bind(library_, "DdmDLL_GetTMBData", &ddm_.getTMBData);
  local_Bind(library_, "DdmDLL_SetTMBData", &ddm_.setTMBData);
  local_Bind(library_, "DdmDLL_GetFontTable", &ddm_.getFontTable);
  local_Bind(library_, "DdmDLL_SetFontTable", &ddm_.setFontTable);
  local_Bind(library_, "DdmDLL_GetSupportIDList", &ddm_.getSupportIDList);
  local_Bind(library_, "DdmDLL_GetSupportNameList", &ddm_.getSupportNameList);
  local_Bind(library_, "DdmDLL_AccessibleData", &ddm_.accessibleData);
  local_Bind(library_, "DdmDLL_ApplyData", &ddm_.applyData);
  local_Bind(library_, "DdmDLL_DeleteData", &ddm_.deleteData);
  local_Bind(library_, "DdmDLL_DeleteAllData", &ddm_.deleteAllData);
  local_Bind(library_, "DdmDLL_GetDDMSetting", &ddm_.getDDMSetting);
  local_Bind(library_, "DdmDLL_SetDDMSetting", &ddm_.setDDMSetting);
  local_Bind(library_, "DdmDLL_EncryptString", &ddm_.encryptString);
}

void DdmTest::TearDown() {
  // The termination export lives in the library, so the sessions must end before it is unloaded.
  for (DDMHANDLE h : sessions_) EXPECT_EQ(ddm_.termination(h), 1);
  sessions_.clear();
  // Null when set-up stopped early; there is then no baseline to compare.
  if (library_) {
    // Every session closed: the library holds no module of its own (the
    // driver modules the spooler keeps between calls go first).
    plat_SpoolerFreeDriverModules();
    // The one extra module is the library itself, still loaded at this point.
    EXPECT_EQ(plat_LoaderModuleCount(), modulesBefore_ + 1);
    FreeLibrary(library_);
  }
  DriverTest::TearDown();
  // Part of the baseline count, so it may be freed only after the comparison above.
  if (uiModule_) FreeLibrary(uiModule_);
}

// An empty string from the seeding means success; otherwise the text becomes the failure message.
// The assertion ends only this function, so a caller with more steps must check HasFatalFailure().
void DdmTest::seedPrinter(const char16_t* name, DWORD tmbBytes) {
  const std::string failed = ddmtest_SeedPrinter(name, tmbBytes, &version_);
  ASSERT_TRUE(failed.empty()) << failed;
}

void DdmTest::addSamplePrinter(const char16_t* name) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  ASSERT_TRUE(plat_SpoolerSetConfigFile(name, u"c:\\drv\\uimodule.dll"));
  // The list ends with two nulls: the written \0 after the last path and the literal's own
  // terminator.
  const char16_t files[] = u"c:\\drv\\fieldmap.tbl\0c:\\drv\\ORIMC5.DDD\0";
  ASSERT_TRUE(plat_SpoolerSetDriverInfo(name, 3, u"Windows x64", files));
  seedPrinter(name);
}

// Call once per test, since the copy fails if the target already exists.
void DdmTest::useFullFieldMap() {
  std::error_code ec;
  fs::copy_file(test_ProgramFolder() + "/fakes/fmfull64.dll", machinePath("c/drv/3/fmfull64.dll"), ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(test_WriteHostFile(machinePath("c/drv/fieldmap.tbl"), "[DMAccessDLL]\r\nOrim_C5_Driver=fmfull64.dll\r\n"));
}

void DdmTest::controlUiModule(const std::string& text) {
  ASSERT_TRUE(test_WriteHostFile(machinePath("log/uimodule.ctl"), text));
}

std::string DdmTest::fieldMapLog() { return test_ReadHostFile(machinePath("log/fmfull.log")); }

// The error code is ignored, so clearing a log that does not exist yet is no failure.
void DdmTest::clearFieldMapLog() {
  std::error_code ec;
  fs::remove(machinePath("log/fmfull.log"), ec);
}

// Levels 8 and 9 share one layout, a single devmode pointer, so one structure reads both. The
// result is empty when no devmode is stored.
std::vector<BYTE> DdmTest::storedDevmode(const char16_t* name, DWORD level) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr));
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  std::vector<BYTE> out;
  if (needed && GetPrinterW(printer, level, info.data(), needed, &needed)) {
    PRINTER_INFO_8W head;
    memcpy(&head, info.data(), sizeof head);
    if (head.pDevMode) {
      const BYTE* dm = reinterpret_cast<const BYTE*>(head.pDevMode);
      // The pointer leads into info, so the bytes are copied out before that buffer goes. The
      // length is the public part plus the private part: 220 and 1000 give 1220 bytes.
      out.assign(dm, dm + head.pDevMode->dmSize + head.pDevMode->dmDriverExtra);
    }
  }
  ClosePrinter(printer);
  return out;
}

// A null handle is returned but not recorded, so tear-down terminates only real sessions.
DDMHANDLE DdmTest::open(const char* name, WORD mode) {
  DDMHANDLE h = ddm_.initializeEx(name, mode);
  if (h) sessions_.push_back(h);
  return h;
}

void DdmTest::close(DDMHANDLE h) {
  for (size_t i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i] != h) continue;
    // Removed before the termination, so tear-down does not close the handle again even if this
    // call fails.
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(ddm_.termination(h), 1);
    return;
  }
  ADD_FAILURE() << "not an open session";
}

// A path that does not exist gives an empty string.
std::string test_DumpUserKeys(const char16_t* path) {
  std::string out;
  local_DumpKey(HKEY_CURRENT_USER, path, &out);
  return out;
}

std::string test_DumpPrinterData(const char16_t* printer) {
  DWORD size = plat_SpoolerDumpPrinterData(printer, nullptr, 0);
  std::string text(size, '\0');
  if (size) plat_SpoolerDumpPrinterData(printer, text.data(), size);
  // The reported size includes one trailing character, dropped here: 12 gives an 11-character
  // string. The check keeps a size of 0 from wrapping around.
  if (!text.empty()) text.resize(size - 1);
  return text;
}

std::string test_HexOf(const std::vector<BYTE>& bytes) { return test_HexDigits(bytes.data(), bytes.size(), false); }

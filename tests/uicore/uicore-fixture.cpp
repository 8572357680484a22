/*
 * Builds a simulated Windows machine for each test by running the installer in another process,
 * then loads the installed configuration module here so that the settings helpers can use its
 * field map. Tests make devmodes with those helpers and read the recording driver's view of a job
 * back from its text logs. Handles opened through the fixture are kept in one list and closed at
 * tear-down, which ends by comparing the number of loaded modules with the count from set-up.
 */
#include "uicore-fixture.h"

#include <filesystem>
#include <sstream>

#include "common/bytes.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "common/values.h"
#include "host-print.h"

namespace fs = std::filesystem;

void DocEventTest::SetUp() {
  MachineTest::SetUp();
  // A fatal assertion in the base only returns from the base's own SetUp, so it has to be looked
  // for here before the machine is used.
  if (HasFatalFailure()) return;
  ASSERT_EQ(test_RunHost(std::string("install --root ") + root() + (traceOn_ ? " --trace" : "")), 0);
  // The install ran in another process: this one reads the machine again.
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  // Counted before the configuration module is loaded below. TearDown frees that module first and
  // then expects exactly this number.
  modulesBefore_ = plat_LoaderModuleCount();
  // The program's settings core finds the field map beside the installed
  // user-interface module, as that module does.
  settingsModule_ = LoadLibraryW(u"c:\\drv\\uicore.dll");
  ASSERT_NE(settingsModule_, nullptr);
  // The paths are set before fmap_Load, which finds the field map beside this module.
  mod_InitPaths(settingsModule_, nullptr);
  ASSERT_TRUE(fmap_Load(settingsModule_));
  // The third field is the day of the week: Tuesday, 2 January 2024, 03:04:05.
  SYSTEMTIME now{2024, 1, 2, 2, 3, 4, 5, 0};
  plat_SetFixedTime(&now, 0);
  plat_SetProcessRecordOnly(TRUE);
}

// Undoes the set-up from the inside out: printer handles first, then the field map and module
// state, then the library they were taken from. The module count means something only after the
// spooler has let go of its driver modules as well, and the base takes the machine away last.
void DocEventTest::TearDown() {
  for (HANDLE printer : printers_) ClosePrinter(printer);
  printers_.clear();
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  if (settingsModule_) FreeLibrary(settingsModule_);
  settingsModule_ = nullptr;
  // The spooler keeps the user-interface module (and the field map it
  // loads) between calls until a machine reset; past that, every module the
  // job loaded went with its last device context.
  plat_SpoolerFreeDriverModules();
  EXPECT_EQ(plat_LoaderModuleCount(), modulesBefore_);
  plat_SetProcessRecordOnly(FALSE);
  MachineTest::TearDown();
}

std::vector<BYTE> DocEventTest::devmodeWith(std::initializer_list<std::pair<DDMID, long>> settings,
                                            std::initializer_list<std::pair<DDMID, const char16_t*>> texts) const {
  // The block is padded with zeros to the full 5,456 bytes while the field map works on it and cut
  // back to 1,568 at the end. A setting whose field lies beyond byte 1,568 is therefore not in the
  // result.
  std::vector<BYTE> full = defaultDevmode(kSamplePrinter);
  full.resize(5456, 0);
  auto* devmode = reinterpret_cast<DriverDevmode*>(full.data());
  for (const auto& [id, value] : settings) {
    WORD type = 0;
    DWORD size = 0;
    BYTE current[8] = {};
    // This read serves only to learn the field's type, so that the number is then written as that
    // type; the value read is not used.
    EXPECT_EQ(fmap_GetValue(id, devmode, nullptr, &type, &size, current), 0) << id;
    EXPECT_EQ(fmap_SetTyped(devmode, nullptr, id, type, static_cast<int>(value)), 0) << id;
  }
  for (const auto& [id, text] : texts)
    EXPECT_EQ(fmap_SetTyped(devmode, nullptr, id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)), 0) << id;
  full.resize(1568);
  return full;
}

long DocEventTest::number(const std::vector<BYTE>& settings, DDMID id) const {
  // Works on a padded copy, so the caller's buffer keeps its size and a 1,568-byte devmode can be
  // read like a full one, with zeros in the private part.
  std::vector<BYTE> full(settings);
  full.resize(5456, 0);
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (fmap_GetValue(id, reinterpret_cast<DriverDevmode*>(full.data()), nullptr, &type, &size, &value) != 0)
    return -99999;
  return val_GetInt(type, &value);
}

HANDLE DocEventTest::openPrinter(const char16_t* name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults));
  // Only a handle that was really opened joins the list. A test must not close it itself, because
  // TearDown closes every entry.
  if (printer) printers_.push_back(printer);
  return printer;
}

HANDLE DocEventTest::printerOf(HDC dc) const {
  PlatPrinterDcInfo info{};
  return plat_GdiPrinterDcInfo(dc, &info) ? info.printer : nullptr;
}

void DocEventTest::writeMachineFile(const std::string& relative, const std::string& bytes) const {
  ASSERT_TRUE(test_WriteHostFile(rootPath(relative), bytes));
}

DdmSession* test_OpenSession(HANDLE printer) { return ddm_OpenSession(printer); }
void test_CloseSession(DdmSession* session) {
  if (session) ddm_CloseSession(session);
}

// The new printer shares the sample's model database and configuration module and differs in its
// graphics module. Its default devmode is copied from the sample printer; if that cannot be read,
// the copy is empty and the size check in setDefaultDevmode fails the test.
void DocEventTest::addRecPrinter(const char16_t* name) {
  std::error_code ec;
  fs::copy_file(test_ProgramFolder() + "/recdriver.dll", rootPath("c/drv/recdriver.dll"),
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec);
  ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\recdriver.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  ASSERT_TRUE(plat_SpoolerSetConfigFile(name, u"c:\\drv\\uicore.dll"));
  setDefaultDevmode(name, defaultDevmode(kSamplePrinter));
}

// Level 2 replaces the whole printer record, so the current one is read first and only its devmode
// pointer is changed. The devmode is taken by value because the structure needs a pointer to
// writable bytes.
void DocEventTest::setDefaultDevmode(const char16_t* name, std::vector<BYTE> devmode) {
  ASSERT_GE(devmode.size(), sizeof(DEVMODEW));
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, &defaults));
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  EXPECT_TRUE(GetPrinterW(handle, 2, buffer.data(), needed, &needed));
  PRINTER_INFO_2W info;
  // The copy's string pointers still point into buffer, which therefore has to live until
  // SetPrinterW has returned.
  memcpy(&info, buffer.data(), sizeof info);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  EXPECT_TRUE(SetPrinterW(handle, 2, reinterpret_cast<LPBYTE>(&info), 0));
  ClosePrinter(handle);
}

void DocEventTest::useModel(const std::string& folder) {
  for (const char* file : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
    std::error_code ec;
    fs::copy_file(test_ProgramFolder() + "/" + folder + "/" + file, rootPath(std::string("c/drv/") + file),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << folder << "/" << file;
  }
}

void DocEventTest::scriptEscapes(const std::string& lines) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/recdriver.ctl"), lines));
}

// Each log line holds six fields parted by blanks: code, input size, output size, an arrow, the
// result and the input bytes in hex. A number that does not parse makes std::stoul throw, which
// fails the test.
std::vector<EscapeRecord> DocEventTest::escapes(bool clear) const {
  std::vector<EscapeRecord> out;
  for (const std::string& line : logLines("recdriver-escapes.log")) {
    std::istringstream in(line);
    std::string code, size, out2, arrow, hex;
    EscapeRecord r;
    in >> code >> size >> out2 >> arrow >> r.result >> hex;
    // Base 0 accepts decimal as well as 0x-prefixed codes.
    r.code = static_cast<unsigned>(std::stoul(code, nullptr, 0));
    // Skips the three-character label before the input size; the next line skips a four-character
    // one.
    r.in = static_cast<unsigned>(std::stoul(size.substr(3)));
    r.out = static_cast<unsigned>(std::stoul(out2.substr(4)));
    // Two digits make one byte, so "0a1f" gives 0x0A, 0x1F. A lone "-" stands for no input, and an
    // odd last digit is dropped.
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
      r.input.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    out.push_back(std::move(r));
  }
  // The log goes only after it has been parsed, so the next call returns just the escapes made
  // since.
  if (clear) removeLog("recdriver-escapes.log");
  return out;
}

std::vector<unsigned> DocEventTest::escapeCodes() const {
  std::vector<unsigned> codes;
  for (const EscapeRecord& r : escapes()) codes.push_back(r.code);
  return codes;
}

std::vector<std::string> DocEventTest::logLines(const std::string& name) const {
  std::vector<std::string> lines;
  std::istringstream in(test_ReadHostFile(rootPath("log/" + name)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void DocEventTest::removeLog(const std::string& name) const {
  std::error_code ec;
  // The error code is ignored: a log that was never written is no failure.
  fs::remove(rootPath("log/" + name), ec);
}

// Returns an empty vector when the printer cannot be opened, its record cannot be read or it has
// no devmode. The length comes from the devmode's own two size fields.
std::vector<BYTE> DocEventTest::defaultDevmode(const char16_t* printer) const {
  HANDLE handle = nullptr;
  std::vector<BYTE> out;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr)) return out;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
    PRINTER_INFO_2W info;
    memcpy(&info, buffer.data(), sizeof info);
    if (info.pDevMode) {
      const auto* bytes = reinterpret_cast<const BYTE*>(info.pDevMode);
      out.assign(bytes, bytes + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
    }
  }
  ClosePrinter(handle);
  return out;
}

// Characters are read as little-endian pairs, so at 10 with chars 3 the offsets are 10, 12 and 14.
// Without a terminator the text ends after chars characters.
std::u16string test_WideAt(const std::vector<BYTE>& bytes, size_t at, size_t chars) {
  std::u16string out;
  for (size_t i = 0; i < chars; ++i) {
    const WORD c = cmn_GetLE16(bytes, at + 2 * i);
    if (c == 0) break;
    out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

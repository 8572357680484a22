/*
 * Builds and takes down the surroundings of the job-settings tests: an installed sample model, two
 * printers, a device and an enabled context. A test can swap the context's database for one of its
 * own with useDatabase, which parks the context's file pointers until releaseContext puts them
 * back. Records and forms taken from a swapped database must be released before its files close,
 * and the context must go before the device, the lock and the printers it uses. The last two
 * functions turn paper blocks into byte strings for comparison.
 */
#include "jobsettings-fixture.h"

#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "sample-context.h"

namespace {

// Copies regular files and skips subfolders. A source folder that cannot be opened copies nothing
// and reports nothing.
void local_CopyFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
    if (entry.is_regular_file()) {
      std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
  }
}

// Returns null when the printer cannot be opened; otherwise the caller owes a ClosePrinter.
HANDLE local_Open(const char16_t* name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults) ? printer : nullptr;
}

}  // namespace

void JobSettingsTest::SetUp() {
  MachineTest::SetUp();
  test_ResetGfxModule();
  test_InstallSampleModel(root());
  // Comes after the sample model, so a test file of the same name replaces the installed one.
  local_CopyFolder(test_ProgramFolder() + "/jobsettings", rootPath("c/drv"));
  printer_ = test_OpenSamplePrinter();
  ASSERT_NE(printer_, nullptr);
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Tray Test", u"Tray Test Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\JSTRAYS.DDD"));
  trayPrinter_ = local_Open(u"Tray Test");
  ASSERT_NE(trayPrinter_, nullptr);
  // Has to exist before enable() builds the context; TearDown deletes it once the context is gone.
  InitializeCriticalSection(gfx_DriverDataLock());
  device_ = plat_EngCreateDevice();
  context_ = enable();
  ASSERT_NE(context_, nullptr);
}

PdevContext* JobSettingsTest::enable() { return test_EnableSampleContext(printer_, device_); }

void JobSettingsTest::releaseContext() {
  // Makes a second call harmless, as when a test releases the context itself and TearDown follows.
  if (!context_) return;
  if (swapped_) {
    // The fixture's records go with the fixture's files.
    pdev_FreeFormPaper(&context_->logicalForm);
    pdev_FreeFormPaper(&context_->physicalForm);
    // The context gets its own files back before it is disabled, so the fixture's main_ and
    // linked_ are closed here and not through the context.
    context_->mainFile = savedMain_;
    context_->linkedFile = savedLinked_;
    ddd_CloseFiles(&main_, &linked_);
    swapped_ = false;
  }
  // A test may have pointed the context at another printer.
  context_->printer = printer_;
  pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
  context_ = nullptr;
}

// The new context starts with its own database and the sample printer, so a swap made earlier has
// to be repeated.
void JobSettingsTest::renewContext() {
  releaseContext();
  context_ = enable();
  ASSERT_NE(context_, nullptr);
}

void JobSettingsTest::TearDown() {
  releaseContext();
  plat_EngDeleteDevice(device_);
  DeleteCriticalSection(gfx_DriverDataLock());
  if (trayPrinter_) ClosePrinter(trayPrinter_);
  if (printer_) ClosePrinter(printer_);
  test_ShutdownGfxModule();
  MachineTest::TearDown();
}

bool JobSettingsTest::set(DDMID id, long value) { return test_SetSetting(context_, id, value); }

bool JobSettingsTest::setText(DDMID id, const char16_t* text) {
  return fmap_SetTyped(devmode(), printerData(), id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) == 0;
}

bool JobSettingsTest::useDatabase(const char* name) {
  // The context's own files are saved on the first swap alone; saving again would store &main_ and
  // lose the originals. Later swaps close the fixture's previous files instead.
  if (swapped_) {
    pdev_FreeFormPaper(&context_->logicalForm);
    pdev_FreeFormPaper(&context_->physicalForm);
    ddd_CloseFiles(&main_, &linked_);
  } else {
    pdev_FreeFormPaper(&context_->logicalForm);
    pdev_FreeFormPaper(&context_->physicalForm);
    savedMain_ = context_->mainFile;
    savedLinked_ = context_->linkedFile;
  }
  // Set before the open, so that releaseContext restores the pointers even if the open fails.
  swapped_ = true;
  context_->mainFile = &main_;
  context_->linkedFile = &linked_;
  std::u16string path = u"c:\\drv\\";
  // Widens the name character by character, which suits plain ASCII: JSTRAYS gives
  // c:\drv\JSTRAYS.DDD.
  for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p);
  path += u".DDD";
  return ddd_OpenFile(path.c_str(), &main_, &linked_) == DDD_OK;
}

DddRecord* JobSettingsTest::record(int type, WORD key) {
  DddRecord* out = nullptr;
  if (ddd_GetRecordByKey(DDD_PARSE_SHORT, context_->mainFile, context_->linkedFile, type, key, 0, &out) != DDD_OK) {
    return nullptr;
  }
  return out;
}

DddRecord* JobSettingsTest::paperRecord(WORD code) { return record(10, code); }

void JobSettingsTest::setForm(FormGeometry* form, LONG width, LONG length, LONG left, LONG top, LONG right,
                              LONG bottom, DddRecord* paper) {
  // Releases the record the form already holds before paper replaces it below.
  pdev_FreeFormPaper(form);
  form->paperWidth = width;
  form->paperLength = length;
  form->imageLeft = left;
  form->imageTop = top;
  form->imageRight = right;
  form->imageBottom = bottom;
  form->landscape = 0;
  form->paper = paper;
}

// A string holds zero bytes too, so a test can compare the whole block at once.
std::string js_PaperBytes(const PaperBlock& block) {
  std::string out(sizeof block, '\0');
  memcpy(out.data(), &block, sizeof block);
  return out;
}

// Spells out 14 little-endian 16-bit fields and a 32-bit flag, 32 bytes in total. Going through
// WORD keeps negative fields right: -2 gives FE FF.
std::string js_ExpectedPaperBytes(const SHORT fields[14], DWORD flag) {
  std::string out;
  for (int i = 0; i < 14; ++i) {
    const auto v = static_cast<WORD>(fields[i]);
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  }
  for (int i = 0; i < 4; ++i) out += static_cast<char>((flag >> (8 * i)) & 0xFF);
  return out;
}

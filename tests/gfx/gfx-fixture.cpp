/*
 * Prepares a machine with the driver files and a printer, then plays the engine and the spooler
 * towards the loaded driver. A test goes from SetUp through load and enableDriver to enable, which
 * creates a device and a PDEV on it; TearDown undoes what is left. Document starts and ends pass
 * through static wrappers that open and close a spooler job around the driver's calls. Those
 * wrappers find the running fixture and the driver's own functions in file-level pointers, so only
 * one fixture can be active at a time.
 */
#include "gfx-fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The spooler starts a job before the driver's document starts and ends it
// after the driver's document ended: the entry points the tests call do
// the same around the driver's own.
GfxTest* g_current = nullptr;
// Both are filled by wrapDocument before the wrappers go into fn_, so a wrapper reached through
// fn_ finds them set.
BOOL(APIENTRY* g_startDoc)(SURFOBJ*, LPWSTR, DWORD) = nullptr;
BOOL(APIENTRY* g_endDoc)(SURFOBJ*, FLONG) = nullptr;

}  // namespace

void GfxTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/drv"), ec);
  const std::string bin = test_ProgramFolder();
  for (const char* file : {"gfxcore.dll", "fieldmap64.dll", "texbank.rsb", "bandcodec.dll", "jobowner.dll"}) {
    // Copy errors land in ec and are not checked; an absent gfxcore.dll shows up only when load()
    // fails.
    fs::copy_file(bin + "/" + file, rootPath(std::string("c/drv/") + file), fs::copy_options::overwrite_existing, ec);
  }
  for (const auto& entry : fs::directory_iterator(bin + "/models")) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing, ec);
    }
  }
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
}

// The order matters: the driver is disabled while its code is still loaded, and the engine's
// function table is dropped before FreeLibrary makes its pointers stale. Each step copes with a
// test that stopped early.
void GfxTest::TearDown() {
  g_current = nullptr;
  if (driverEnabled_ && fn_.disableDriver) fn_.disableDriver();
  plat_EngRegisterDriver(nullptr, 0);
  for (HDEV device : devices_) plat_EngDeleteDevice(device);
  if (module_) FreeLibrary(module_);
  if (printer_) ClosePrinter(printer_);
  MachineTest::TearDown();
}

void GfxTest::setTrace(DWORD mask) {
  char text[64];
  snprintf(text, sizeof text, "[DEFAULT]\r\nLog=0x%X\r\n", mask);
  test_WriteHostFile(rootPath("c/drv/prnkit.cfg"), text);
}


// The caller's job id is ignored in favour of the one StartDocPrinterW returns. If no job could be
// started, the driver still gets the call, with id 0.
BOOL APIENTRY GfxTest::startDocWithJob(SURFOBJ* surface, LPWSTR name, DWORD /*jobId*/) {
  DWORD job = 0;
  if (g_current && g_current->printer_) {
    DOC_INFO_1W info{name, nullptr, const_cast<LPWSTR>(u"RAW")};
    // A document started again without an end would leave the earlier job open, so that one is
    // closed first.
    if (g_current->jobOpen_) EndDocPrinter(g_current->printer_);
    job = StartDocPrinterW(g_current->printer_, 1, reinterpret_cast<LPBYTE>(&info));
    if (job) g_current->jobs_.push_back(job);
    g_current->jobOpen_ = job != 0;
  }
  return g_startDoc(surface, name, job);
}

BOOL APIENTRY GfxTest::endDocWithJob(SURFOBJ* surface, FLONG flags) {
  BOOL result = g_endDoc(surface, flags);
  // The driver's own error stays what the caller sees.
  DWORD error = GetLastError();
  if (g_current && g_current->printer_ && g_current->jobOpen_) EndDocPrinter(g_current->printer_);
  if (g_current) g_current->jobOpen_ = false;
  SetLastError(error);
  return result;
}

bool GfxTest::load() {
  module_ = LoadLibraryW(u"c:\\drv\\gfxcore.dll");
  if (!module_) return false;
  auto bind = [this](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(reinterpret_cast<void*>(proc(name)));
    return slot != nullptr;
  };
  // The chain stops at the first export not found. wrapDocument has to come last, as it saves the
  // startDoc and endDoc pointers bound just before it.
  return bind(fn_.enableDriver, "DrvEnableDriver") && bind(fn_.disableDriver, "DrvDisableDriver") &&
         bind(fn_.queryDriverInfo, "DrvQueryDriverInfo") && bind(fn_.enablePdev, "DrvEnablePDEV") &&
         bind(fn_.completePdev, "DrvCompletePDEV") && bind(fn_.resetPdev, "DrvResetPDEV") &&
         bind(fn_.disablePdev, "DrvDisablePDEV") && bind(fn_.enableSurface, "DrvEnableSurface") &&
         bind(fn_.disableSurface, "DrvDisableSurface") && bind(fn_.startDoc, "DrvStartDoc") &&
         bind(fn_.startPage, "DrvStartPage") && bind(fn_.sendPage, "DrvSendPage") && bind(fn_.endDoc, "DrvEndDoc") &&
         wrapDocument();
}

// Needs freshly bound slots: run twice without rebinding, it would save the wrappers as the
// driver's functions and they would call themselves endlessly. It returns true just to close the
// chain in load().
bool GfxTest::wrapDocument() {
  g_current = this;
  g_startDoc = fn_.startDoc;
  g_endDoc = fn_.endDoc;
  fn_.startDoc = &GfxTest::startDocWithJob;
  fn_.endDoc = &GfxTest::endDocWithJob;
  return true;
}

bool GfxTest::enableDriver() {
  if (!module_ && !load()) return false;
  DRVENABLEDATA data{};
  if (!fn_.enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data)) return false;
  driverEnabled_ = true;
  plat_EngRegisterDriver(data.pdrvfn, data.c);
  return true;
}

// The device is recorded before the driver is called, so TearDown deletes it even if no PDEV
// results. Without gdi or dev, the driver fills local records that are discarded. The PDEV is
// attached to the device before completePdev runs.
DHPDEV GfxTest::enable(DEVMODEW* devmode, GDIINFO* gdi, DEVINFO* dev) {
  GDIINFO localGdi{};
  DEVINFO localDev{};
  HDEV device = plat_EngCreateDevice();
  devices_.push_back(device);
  HSURF patterns[4] = {};
  DHPDEV pdev = fn_.enablePdev(devmode, nullptr, 4, patterns, sizeof(GDIINFO),
                               reinterpret_cast<ULONG*>(gdi ? gdi : &localGdi), sizeof(DEVINFO), dev ? dev : &localDev,
                               device, const_cast<LPWSTR>(u"Orim Office"), printer_);
  if (pdev) {
    plat_EngSetDevicePdev(device, pdev);
    fn_.completePdev(pdev, device);
  }
  return pdev;
}

// Ends the PDEV only; its engine device stays in devices_ until TearDown.
void GfxTest::disable(DHPDEV pdev) { fn_.disablePdev(pdev); }

std::string GfxTest::engineLog() const { return test_ReadHostFile(plat_EngLogPath()); }

std::string GfxTest::traceLog() const {
  return test_ReadHostFile(root() + "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt");
}

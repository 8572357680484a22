// The device context of the white-box document-flow tests.
#include "docflow-inner-fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "common/units.h"
#include "sample-context.h"

namespace fs = std::filesystem;

std::vector<std::string> docflow_Entries(const std::string& log) {
  std::vector<std::string> names;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string seq, name;
    words >> seq >> name;
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> docflow_Lines(const std::string& log, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string seq, entry;
    words >> seq >> entry;
    // The whole line is kept, not just the name, so that callers can search it for arguments and
    // results.
    if (entry == name) lines.push_back(line);
  }
  return lines;
}

std::string docflow_Crc(const BYTE* bytes, size_t size) {
  // The register starts with all bits set and is inverted at the end, so zero bytes give
  // "00000000" and the nine characters "123456789" give "cbf43926".
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(c ^ 0xFFFFFFFFu));
  return text;
}

void DocFlowInnerTest::SetUp() {
  MachineTest::SetUp();
  SYSTEMTIME clock{2024, 1, 2, 2, 3, 4, 5, 0};
  plat_SetFixedTime(&clock, 0);
  const DWORD ticks = 1000;
  plat_SetTickCount(&ticks);
}

void DocFlowInnerTest::open(const char16_t* port, const std::string& variant, SHORT paper) {
  test_ResetGfxModule();
  cmn_ResetLocaleDefaults();
  std::error_code ec;
  fs::remove(rootPath("log/bandcodec.log"), ec);  // each context's log starts empty
  test_InstallBandCodec(root());
  test_InstallSampleModel(root());
  if (!variant.empty()) test_InstallModelVariant(root(), variant);
  printer_ = test_OpenSamplePrinter(port);
  ASSERT_NE(printer_, nullptr);
  // opened_ is set right after the lock exists, so close() deletes the lock only if open() got
  // this far.
  InitializeCriticalSection(gfx_DriverDataLock());
  opened_ = true;
  GDIINFO gdi{};
  DEVINFO dev{};
  std::vector<BYTE> devmode;
  if (paper != 0) {
    // The model's own devmode with the paper field set.
    device_ = plat_EngCreateDevice();
    PdevContext* base = test_EnableSampleContext(printer_, device_);
    ASSERT_NE(base, nullptr);
    // The settings are copied out before the context that holds them is disabled; this first
    // context serves only as their source.
    devmode.assign(base->settings, base->settings + PDEV_DEVMODE_BYTES);
    pdev_DisablePdev(reinterpret_cast<DHPDEV>(base));
    plat_EngDeleteDevice(device_);
    DWORD fields = 0;
    std::memcpy(&fields, devmode.data() + DMO_FIELDS, 4);
    // The paper code decides, not the form name of the defaults.
    fields = (fields | DM_PAPERSIZE) & ~static_cast<DWORD>(DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH);
    std::memcpy(devmode.data() + DMO_FIELDS, &fields, 4);
    std::memcpy(devmode.data() + DMO_PAPER_SIZE, &paper, 2);
  }
  device_ = plat_EngCreateDevice();
  pdev_ = pdev_EnablePdev(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0,
                          nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device_, nullptr,
                          printer_);
  ASSERT_NE(pdev_, nullptr);
  // The page and document calls receive only the surface, so it must carry the context.
  surface_.dhpdev = pdev_;
}

void DocFlowInnerTest::close() {
  // Each handle and flag is cleared once handled, so a second close(), such as the one from
  // TearDown() after a test closed by itself, finds nothing left to end. The document ends before
  // its context, and the spooler job before its printer handle.
  if (pdev_) {
    if (started_) pdev_EndDoc(&surface_, 0);
    started_ = false;
    pdev_DisableSurface(pdev_);
    pdev_DisablePdev(pdev_);
    pdev_ = nullptr;
  }
  if (jobOpen_) EndDocPrinter(printer_);
  jobOpen_ = false;
  job_ = 0;
  if (device_) plat_EngDeleteDevice(device_);
  device_ = nullptr;
  if (opened_) DeleteCriticalSection(gfx_DriverDataLock());
  opened_ = false;
  if (printer_) ClosePrinter(printer_);
  printer_ = nullptr;
  test_ShutdownGfxModule();
  cmn_ResetLocaleDefaults();
}

void DocFlowInnerTest::TearDown() {
  close();
  plat_SetFixedTime(nullptr, 0);
  plat_SetTickCount(nullptr);
  MachineTest::TearDown();
}

bool DocFlowInnerTest::set(DDMID id, long value) { return test_SetSetting(ctx(), id, value); }

void DocFlowInnerTest::startDoc(const char16_t* name) {
  DOC_INFO_1W info{const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(u"RAW")};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job_, 0u);
  // Set before the driver's own start, so that close() still ends the spooler job if that start
  // fails.
  jobOpen_ = true;
  ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(name), job_));
  started_ = true;
}

bool DocFlowInnerTest::blankPage() { return pdev_StartPage(&surface_) && pdev_SendPage(&surface_); }

bool DocFlowInnerTest::endDoc(FLONG flags) {
  // Cleared before the call, so close() does not end the document again even when this end fails.
  // job_ keeps its value, which lets jobBytes() read the file afterwards.
  started_ = false;
  BOOL ok = pdev_EndDoc(&surface_, flags);
  if (jobOpen_) EndDocPrinter(printer_);
  jobOpen_ = false;
  return ok != FALSE;
}

std::string DocFlowInnerTest::log() const { return test_ReadHostFile(rootPath("log/bandcodec.log")); }

size_t DocFlowInnerTest::count(const std::string& entry) const {
  size_t n = 0;
  for (const std::string& name : docflow_Entries(log())) n += name == entry ? 1 : 0;
  return n;
}

std::string DocFlowInnerTest::jobBytes() const {
  char path[1024] = {};
  // The marker text keeps a missing job file apart from an empty one, which reads as "".
  if (!job_ || !plat_SpoolerGetJobFile(job_, FALSE, path, sizeof path)) return "<no job file>";
  return test_ReadHostFile(path);
}

// The device context of the escape tests.
#include "escape-fixture.h"

#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"
#include "doc.h"
#include "gfx-bodies.h"

void put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
uint32_t get16(const Bytes& b, size_t at) { return b.size() < at + 2 ? 0xDEAD : b[at] | (b[at + 1] << 8); }
uint32_t get32(const Bytes& b, size_t at) {
  if (b.size() < at + 4) return 0xDEADBEEF;
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
Bytes words(std::initializer_list<uint32_t> values, size_t size) {
  Bytes b;
  size_t at = 0;
  for (uint32_t v : values) put16(b, (at++) * 2, v);
  if (b.size() < size) b.resize(size);
  return b;
}
Bytes dwords(std::initializer_list<uint32_t> values, size_t size) {
  Bytes b;
  size_t at = 0;
  for (uint32_t v : values) put32(b, (at++) * 4, v);
  if (b.size() < size) b.resize(size);
  return b;
}

void EscapeTest::open(const std::string& variant) {
  MachineTest::SetUp();
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  cmn_ResetLocaleDefaults();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  std::error_code ec;
  std::filesystem::create_directories(rootPath("c/drv"), ec);
  std::filesystem::create_directories(rootPath("log"), ec);
  std::filesystem::copy_file(test_ProgramFolder() + "/bandcodec.dll", rootPath("c/drv/bandcodec.dll"), ec);
  for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models"))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()), ec);
  if (!variant.empty()) {
    for (const char* name : {"ORIMC5.DDD", "ORIMC5L.DDD"})
      std::filesystem::copy_file(test_ProgramFolder() + "/escape-models/" + variant + "/" + name,
                                 rootPath(std::string("c/drv/") + name),
                                 std::filesystem::copy_options::overwrite_existing, ec);
  }
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
  InitializeCriticalSection(gfx_DriverDataLock());
  device_ = plat_EngCreateDevice();
  GDIINFO gdi{};
  DEVINFO dev{};
  pdev_ = pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev,
                          &dev, device_, nullptr, printer_);
  ASSERT_NE(pdev_, nullptr);
  surface_.dhpdev = pdev_;
}

void EscapeTest::close() {
  if (pdev_) {
    if (started_) endDocument();
    esc_FreeKeptBlocks(ctx());
    pdev_DisablePdev(pdev_);
    pdev_ = nullptr;
  }
  if (device_) plat_EngDeleteDevice(device_);
  device_ = nullptr;
  DeleteCriticalSection(gfx_DriverDataLock());
  if (printer_) ClosePrinter(printer_);
  printer_ = nullptr;
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  MachineTest::TearDown();
}

void EscapeTest::TearDown() { close(); }

ULONG EscapeTest::esc(ULONG code, const Bytes& in, Bytes& out) {
  return esc_Escape(&surface_, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : const_cast<BYTE*>(in.data()),
                    static_cast<ULONG>(out.size()), out.empty() ? nullptr : out.data());
}

Bytes EscapeTest::settings() {
  Bytes out(PDEV_SETTINGS_BYTES);
  EXPECT_EQ(esc(PESC_GET_SETTINGS, {}, out), 1u);
  return out;
}

void EscapeTest::startDocument() {
  // The spooler's job first, as the engine opens it before the driver's.
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job_, 0u);
  ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(u"Doc"), job_));
  started_ = true;
}

BOOL EscapeTest::endDocument() {
  BOOL ended = pdev_EndDoc(&surface_, 0);
  EndDocPrinter(printer_);
  started_ = false;
  job_ = 0;
  return ended;
}

void EscapeTest::enableProtocol() { ASSERT_EQ(esc(PESC_QUERY, words({8, 0, 1, 0})), 1u); }

bool EscapeTest::set(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  if (fmap_GetValue(id, pdev_Devmode(ctx()), ctx()->printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(pdev_Devmode(ctx()), ctx()->printerData, id, type, static_cast<int>(value)) == 0;
}

bool EscapeTest::setText(DDMID id, const char16_t* text) {
  return fmap_SetTyped(pdev_Devmode(ctx()), ctx()->printerData, id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) ==
         0;
}

// The device context of the escape tests.
#include "escape-fixture.h"

#include "common/fmap.h"
#include "common/units.h"
#include "doc.h"
#include "gfx-bodies.h"
#include "sample-context.h"

// Builds little-endian byte buffers and a live device context, then passes the buffers to the
// escape entry point. open() resets the module, installs the sample model or a variant over it,
// and then makes the printer, device and context; close() takes them down in reverse. The context
// hangs on surface_.dhpdev, through which the escapes and document calls reach it. A test that
// wants another model must call close() before open(), since SetUp() has already opened the
// sample.
void put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
// A read past the end gives a marker value, so a short answer fails its comparison instead of
// reading out of bounds.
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
  test_ResetGfxModule();
  cmn_ResetLocaleDefaults();
  test_InstallBandCodec(root());
  test_InstallSampleModel(root());
  if (!variant.empty()) test_InstallModelVariant(root(), "escape-models/" + variant);
  printer_ = test_OpenSamplePrinter();
  ASSERT_NE(printer_, nullptr);
  // The lock exists before the context is enabled and is deleted only after the context is gone.
  InitializeCriticalSection(gfx_DriverDataLock());
  device_ = plat_EngCreateDevice();
  pdev_ = reinterpret_cast<DHPDEV>(test_EnableSampleContext(printer_, device_));
  ASSERT_NE(pdev_, nullptr);
  surface_.dhpdev = pdev_;
}

void EscapeTest::close() {
  if (pdev_) {
    // A test may leave its document open; it has to end while the context and printer still exist.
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
  test_ShutdownGfxModule();
  cmn_ResetLocaleDefaults();
  MachineTest::TearDown();
}

void EscapeTest::TearDown() { close(); }

ULONG EscapeTest::esc(ULONG code, const Bytes& in, Bytes& out) {
  // An empty vector goes in as a null pointer with size 0, which is how tests express a missing
  // input or output.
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
  // The driver's document ends before the spooler's job, the reverse of startDocument().
  BOOL ended = pdev_EndDoc(&surface_, 0);
  EndDocPrinter(printer_);
  started_ = false;
  job_ = 0;
  return ended;
}

void EscapeTest::enableProtocol() { ASSERT_EQ(esc(PESC_QUERY, words({8, 0, 1, 0})), 1u); }

bool EscapeTest::set(DDMID id, long value) { return test_SetSetting(ctx(), id, value); }

bool EscapeTest::setText(DDMID id, const char16_t* text) {
  return fmap_SetTyped(pdev_Devmode(ctx()), ctx()->printerData, id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)) ==
         0;
}

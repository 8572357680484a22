#include "backend-fixture.h"

#include <array>

#include "doc.h"
#include "sample-context.h"

// Table-driven, one byte at a time, with the table built on first use. For size 0 the data is
// never read, so a null pointer is allowed and the result is 0.
uint32_t backend_Crc(const void* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string backend_Block(const void* data, size_t size) {
  char hex[16];
  snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(backend_Crc(data, size)));
  return std::to_string(size) + ":" + hex;
}

void BackendTest::SetUp() {
  MachineTest::SetUp();
  test_InstallBandCodec(root());
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Band Office", u"Orim C5 Driver", u"LPT1:", u"c:\\drv\\gfxcore.dll", nullptr));
}

HANDLE BackendTest::openJob(DWORD* job) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Band Office"), &printer, nullptr)) return nullptr;
  // Stored before the job is started, so TearDown closes the handle even when StartDocPrinterW
  // fails and the caller gets null.
  printers_.push_back(printer);
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, const_cast<LPWSTR>(u"RAW")};
  *job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  return *job ? printer : nullptr;
}

std::string BackendTest::jobBytes(DWORD job) {
  // The first call, without a buffer, yields the size; the second fills a string of that size.
  DWORD size = plat_SpoolerGetJobBytes(job, nullptr, 0);
  std::string out(size, '\0');
  plat_SpoolerGetJobBytes(job, reinterpret_cast<BYTE*>(out.data()), size);
  return out;
}

void BackendTest::TearDown() {
  closeSession();
  for (HANDLE printer : printers_) ClosePrinter(printer);
  MachineTest::TearDown();
}

void BackendTest::openSession(HANDLE printer) {
  stream_.printer = printer;
  DWORD* counter = &stream_.liveAllocations;
  // Every block of the session is charged to stream_.liveAllocations, which lets tests compare the
  // count before and after a step.
  auto* block = static_cast<BackendJobBlock*>(CD_MALLOC(&stream_, counter, sizeof(BackendJobBlock)));
  ASSERT_NE(block, nullptr);
  stream_.backend = block;
  ASSERT_EQ(hbif_MakeWorkArea(&stream_, block), 0);
  HbifSettingSource none{nullptr, nullptr};
  block->settings = static_cast<BYTE*>(CD_MALLOC(&stream_, counter, HBIF_SETTINGS_BYTES));
  hbif_FillSettingsRecord(block->settings, none, 0);
  block->printerInfo = static_cast<BYTE*>(CD_MALLOC(&stream_, counter, HBIF_PRINTER_INFO_BYTES));
  ASSERT_EQ(hbif_FillPrinterInfo(block->printerInfo, printer, u"c:\\drv\\bandcodeI.dll"), 0);
  block->colour = static_cast<BYTE*>(CD_MALLOC(&stream_, counter, HBIF_COLOUR_BYTES));
  ASSERT_EQ(hbif_FillColourRecord(block->colour, none), 0);
  block->raster = static_cast<BYTE*>(CD_MALLOC(&stream_, counter, HBIF_RASTER_BYTES));
  ASSERT_EQ(hbif_FillRasterFormat(block->raster, none, u"c:\\temp\\VTP1.tmp"), 0);
  block->debug = static_cast<BYTE*>(CD_MALLOC(&stream_, counter, HBIF_DEBUG_BYTES));
  ASSERT_EQ(hbif_FillDebugRecord(block->debug, u"c:\\windows\\system32"), 0);
  block->pageRecordA[0] = 48;
  block->pageRecordB[0] = 20;
  std::u16string path = u"c:\\drv\\bandcodec.dll";
  ASSERT_EQ(hbif_LoadBackendFromPath(&stream_, counter, path.data(), &block->functions), 0);
  BYTE resource[HBIF_RESOURCE_BYTES] = {};
  ASSERT_EQ(hbif_FillResourceRecord(resource, u"c:\\drv\\bandinit.dat"), 0);
  block->handle = block->functions->pHB_Initialize(block->raster, block->printerInfo, block->settings, block->colour,
                                                   block->debug, resource);
  ASSERT_NE(block->handle, nullptr);
  // Drops the lines logged while the session was set up, so a test starts with an empty log.
  newLines();
}

void BackendTest::closeSession() {
  // A test that never opened a session has a null backend and nothing to end.
  if (stream_.backend) hbif_EndSession(&stream_);
}

std::vector<std::string> BackendTest::newLines() { return test_NewBandLogLines(root(), &logSeen_); }

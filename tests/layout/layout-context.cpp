#include "layout-context.h"

#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "ost.h"
#include "pws.h"
#include "wkf.h"

void LayoutContextTest::SetUp() {
  MachineTest::SetUp();
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  std::error_code ec;
  std::filesystem::create_directories(rootPath("c/drv"), ec);
  for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models", ec)) {
    if (entry.is_regular_file()) {
      std::filesystem::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
  }
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\ORIMC5.DDD"));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer_, &defaults));
  InitializeCriticalSection(gfx_DriverDataLock());
  device_ = plat_EngCreateDevice();
  GDIINFO gdi{};
  DEVINFO dev{};
  context_ = reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                            reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                                            device_, nullptr, printer_));
  ASSERT_NE(context_, nullptr);
}

void LayoutContextTest::TearDown() {
  if (context_) {
    if (context_->writer) pws_Destroy(context_->writer);
    context_->writer = nullptr;
    if (stream_) {
      ost_EndStore(stream_);
      ost_Free(stream_);
    }
    context_->output = nullptr;
    context_->printer = printer_;
    pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
  }
  plat_EngDeleteDevice(device_);
  DeleteCriticalSection(gfx_DriverDataLock());
  if (printer_) ClosePrinter(printer_);
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  MachineTest::TearDown();
}

bool LayoutContextTest::set(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  DriverDevmode* devmode = pdev_Devmode(context_);
  if (fmap_GetValue(id, devmode, context_->printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(devmode, context_->printerData, id, type, static_cast<int>(value)) == 0;
}

void LayoutContextTest::openWriter() {
  stream_ = ost_Create(nullptr);
  ASSERT_NE(stream_, nullptr);
  context_->output = stream_;
  ASSERT_EQ(ost_BeginStore(stream_, 1, PST_ENTRY_BYTES, 4), 0);
  context_->writer = pws_Create(context_, 1);
  ASSERT_NE(context_->writer, nullptr);
}

void LayoutContextTest::beginSide() { ASSERT_EQ(ost_BeginSideRecord(stream_, nextSide_), 0); }

std::string LayoutContextTest::endSide() {
  if (ost_EndSideRecord(stream_) != 0) return "<not recorded>";
  const WORD side = nextSide_++;
  if (ost_BeginSideRead(stream_, side) != 0) return "<not readable>";
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const int n = ost_ReadSideData(stream_, sizeof buffer, buffer);
    if (n < 0) return "<read failed>";
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // Reading up to the side's end lets the next side be recorded.
  RecordHeader header{};
  if (ost_ReadRecordHeader(stream_, &header) != OST_SIDE_END) return "<records after the commands>";
  return bytes;
}

std::string layout_U16(unsigned v) {
  return std::string{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string layout_U32(DWORD v) { return layout_U16(v >> 16) + layout_U16(v & 0xFFFF); }
std::string layout_F(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return layout_U32(w);
}
std::string layout_B(unsigned v) { return std::string(1, static_cast<char>(v)); }

#include "draw-fixture.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "drw.h"
#include "gcol.h"
#include "imq.h"
#include "ost.h"
#include "pws.h"

namespace {

constexpr const WCHAR* kOutputPath = u"C:\\drawing.bin";
constexpr DWORD kSideSetUp = 0x0004;

}  // namespace

void DrawingTest::SetUp() {
  MachineTest::SetUp();
  fmap_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  trc_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  std::error_code ec;
  std::filesystem::create_directories(rootPath("c/drv"), ec);
  for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models", ec)) {
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()),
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
  context_ = reinterpret_cast<PdevContext*>(pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                            reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device_,
                                                            nullptr, printer_));
  ASSERT_NE(context_, nullptr);
  const DRVFN table[] = {
      {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&ddi_RealizeBrush))}};
  plat_EngRegisterDriver(table, 1);

  OutputStream* stream = ost_Create(nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(ost_OpenOutputFile(stream, kOutputPath, nullptr, 1), 0);
  // The recorded hatch and mask patterns carry the session's background.
  backend_.backgroundTarget = 2;
  backend_.backgroundKind = 4;
  backend_.backgroundMode = 1;
  backend_.backgroundColour = 0xFFFFFF;
  stream->backend = &backend_;
  context_->output = stream;
  context_->writer = pws_Create(context_, 1);
  ASSERT_NE(context_->writer, nullptr);
  ColourSettingsSource settings{pdev_Devmode(context_), context_->printerData};
  ASSERT_EQ(gcol_CreateContext(&context_->colour, &settings, cmn_GetResourceModule(), printer_), 0);
  ASSERT_EQ(gcol_CreateResultCell(&context_->colourResult), 0);
  ASSERT_EQ(imq_Create(&context_->spillFile, &context_->imageQueue, nullptr, nullptr), 0);
  context_->pageState.pageFlags = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN | kSideSetUp | DOC_PAGE_BODY_BEGUN;
  drw_ResetClipCache(context_);
  surface_.dhpdev = reinterpret_cast<DHPDEV>(context_);
  surface_.iType = STYPE_DEVICE;
  surface_.iBitmapFormat = BMF_24BPP;
  surface_.sizlBitmap = SIZEL{5100, 6600};
  engineLines();
}

void DrawingTest::TearDown() {
  plat_EngRegisterDriver(nullptr, 0);
  if (context_) {
    imq_Destroy(context_->spillFile, context_->imageQueue);
    context_->spillFile = nullptr;
    context_->imageQueue = nullptr;
    gcol_FreeResultCell(&context_->colourResult);
    gcol_DestroyContext(context_->colour);
    context_->colour = nullptr;
    pws_Destroy(context_->writer);
    context_->writer = nullptr;
    if (context_->output) {
      context_->output->backend = nullptr;
      ost_Free(context_->output);
    }
    context_->output = nullptr;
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

bool DrawingTest::set(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  DriverDevmode* devmode = pdev_Devmode(context_);
  if (fmap_GetValue(id, devmode, context_->printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(devmode, context_->printerData, id, type, static_cast<int>(value)) == 0;
}

std::string DrawingTest::taken() {
  EXPECT_EQ(ost_Flush(context_->output), 0);
  char host[1024];
  if (!plat_ToHostPath(kOutputPath, host, sizeof host)) return "<no path>";
  const std::string all = test_ReadHostFile(host);
  std::string fresh = all.substr(seen_);
  seen_ = all.size();
  return fresh;
}

std::string DrawingTest::engineLines() {
  const std::string all = test_ReadHostFile(plat_EngLogPath());
  if (all.size() < logSeen_) logSeen_ = 0;
  std::string fresh = all.substr(logSeen_);
  logSeen_ = all.size();
  return fresh;
}

std::string draw_U16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string draw_U32(DWORD v) { return draw_U16(v >> 16) + draw_U16(v & 0xFFFF); }
std::string draw_F(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return draw_U32(w);
}
std::string draw_B(unsigned v) { return std::string(1, static_cast<char>(v)); }

std::string draw_Hex(const std::string& bytes) {
  std::string out;
  char piece[4];
  for (unsigned char c : bytes) {
    if (c >= 'A' && c <= 'z' && std::isalpha(c)) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(piece, sizeof piece, " %02X", c);
      out += piece;
    }
    out += ' ';
  }
  return out;
}

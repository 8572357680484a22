#include "image-fixture.h"

#include <algorithm>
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

constexpr const WCHAR* kOutputPath = u"C:\\images.bin";
constexpr DWORD kSideSetUp = 0x0004;

}  // namespace

BitmapPtr img_Bitmap(ULONG format, LONG width, LONG height, const std::vector<std::vector<BYTE>>& rows) {
  BitmapPtr bitmap(plat_BuildBitmap(format, width, height, PLAT_BITMAP_TOPDOWN, 0));
  if (!bitmap) return bitmap;
  for (size_t y = 0; y < rows.size() && static_cast<LONG>(y) < height; ++y) {
    BYTE* row = plat_BitmapRow(bitmap.get(), static_cast<LONG>(y));
    if (row && !rows[y].empty()) std::memcpy(row, rows[y].data(), rows[y].size());
  }
  return bitmap;
}

XlatePtr img_Table(std::initializer_list<ULONG> entries) {
  std::vector<ULONG> table(entries);
  return XlatePtr(plat_BuildXlate(PLAT_XLATE_TABLE, table.data(), static_cast<ULONG>(table.size())));
}

XlatePtr img_Xlate(ULONG kind) { return XlatePtr(plat_BuildXlate(kind, nullptr, 0)); }

void ImageTest::SetUp() {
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
                                                            reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                                            device_, nullptr, printer_));
  ASSERT_NE(context_, nullptr);
  OutputStream* stream = ost_Create(nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(ost_OpenOutputFile(stream, kOutputPath, nullptr, 1), 0);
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
}

void ImageTest::TearDown() {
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

bool ImageTest::set(DDMID id, long value) {
  WORD type = 0;
  DWORD size = 0;
  BYTE current[8] = {};
  DriverDevmode* devmode = pdev_Devmode(context_);
  if (fmap_GetValue(id, devmode, context_->printerData, &type, &size, current) != 0) return false;
  return fmap_SetTyped(devmode, context_->printerData, id, type, static_cast<int>(value)) == 0;
}

std::string ImageTest::taken() {
  EXPECT_EQ(ost_Flush(context_->output), 0);
  char host[1024];
  if (!plat_ToHostPath(kOutputPath, host, sizeof host)) return "<no path>";
  const std::string all = test_ReadHostFile(host);
  std::string fresh = all.substr(seen_);
  seen_ = all.size();
  return fresh;
}

BOOL ImageTest::copy(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, POINTL origin, CLIPOBJ* clip, DWORD operation) {
  const RECTL ordered{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                      std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)};
  const LONG width = ordered.right - ordered.left, height = ordered.bottom - ordered.top;
  return drw_TransferImage(context_, clip, source, nullptr, width, height, &origin, nullptr, &dest, &ordered, xlate,
                           nullptr, nullptr, 2, operation);
}

std::string img_U16(unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string img_U32(DWORD v) { return img_U16(v >> 16) + img_U16(v & 0xFFFF); }
std::string img_F(float f) {
  DWORD w = 0;
  std::memcpy(&w, &f, sizeof w);
  return img_U32(w);
}
std::string img_B(unsigned v) { return std::string(1, static_cast<char>(v)); }
std::string img_Bytes(std::initializer_list<unsigned> bytes) {
  std::string out;
  for (unsigned b : bytes) out += static_cast<char>(b);
  return out;
}
std::string img_Transform(float sx, float sy) {
  return img_F(sx) + img_F(0) + img_F(0) + img_F(sy) + img_F(0) + img_F(0);
}

std::string img_Cq(float x, float y, const std::string& transform, unsigned width, unsigned height,
                   unsigned format, const std::string& palette, unsigned entries, unsigned bits, DWORD imageBytes) {
  std::string out = "Cq" + img_F(x) + img_F(y) + transform + img_U16(width) + img_U16(height) + img_B(1) +
                    img_B(2) + img_B(format);
  if (format >= 8) out += img_B(8) + img_U16(entries) + img_U16(static_cast<unsigned>(palette.size())) + palette;
  return out + img_B(1) + img_B(bits) + img_B(1) + img_U32(imageBytes);
}

std::string img_Hex(const std::string& bytes) {
  std::string out;
  char piece[4];
  for (unsigned char c : bytes) {
    std::snprintf(piece, sizeof piece, "%02X ", c);
    out += piece;
  }
  return out;
}

/*
 * Sets up and takes down the device context that the image tests draw into, and builds both their
 * sources and the bytes they expect. SetUp opens the device, then the context, then the drawing
 * objects, and TearDown undoes this in reverse. A test draws through copy or an entry point,
 * collects the recorded bytes with taken, and compares them with strings put together by the img_
 * functions.
 */
#include "image-fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "drw.h"

namespace {

constexpr const WCHAR* kOutputPath = u"C:\\images.bin";

}  // namespace

// Rows past the height are ignored. A row is copied at its full length, so it must fit the scan
// line of the bitmap.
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
  ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  context_ = test_EnableSampleContext(printer_, device_);
  ASSERT_NE(context_, nullptr);
  ASSERT_TRUE(test_OpenDrawingObjects(context_, kOutputPath, &backend_));
}

void ImageTest::TearDown() {
  // TearDown also runs after a failed SetUp, when there may be no context to close.
  if (context_) {
    test_CloseDrawingObjects(context_);
    pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
  }
  test_CloseSampleDevice(printer_, device_);
  MachineTest::TearDown();
}

bool ImageTest::set(DDMID id, long value) { return test_SetSetting(context_, id, value); }

std::string ImageTest::taken() { return test_TakeOutput(context_, kOutputPath, &seen_); }

BOOL ImageTest::copy(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, POINTL origin, CLIPOBJ* clip, DWORD operation) {
  // Only the bounds and the size use sorted corners. dest keeps its order, which is how a mirrored
  // copy stays mirrored: {12, 22, 10, 20} gives bounds {10, 20, 12, 22} and a size of 2 by 2.
  const RECTL ordered{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                      std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)};
  const LONG width = ordered.right - ordered.left, height = ordered.bottom - ordered.top;
  return drw_TransferImage(context_, clip, source, nullptr, width, height, &origin, nullptr, &dest, &ordered, xlate,
                           nullptr, nullptr, 2, operation);
}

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
  // Formats 3 and 4 carry no palette. For 10 and 11 the entry count and the byte count both go
  // out: 3 entries of 3 bytes send 3 and 9.
  if (format >= 8) out += img_B(8) + img_U16(entries) + img_U16(static_cast<unsigned>(palette.size())) + palette;
  return out + img_B(1) + img_B(bits) + img_B(1) + img_U32(imageBytes);
}

std::string img_Hex(const std::string& bytes) {
  std::string out;
  char piece[4];
  // unsigned char keeps bytes from 0x80 up from being sign-extended, so each fills two digits and
  // piece has room.
  for (unsigned char c : bytes) {
    std::snprintf(piece, sizeof piece, "%02X ", c);
    out += piece;
  }
  return out;
}

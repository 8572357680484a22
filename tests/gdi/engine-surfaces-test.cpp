// Surfaces, palettes, erase, the recorded transfers, glyph sets, resources.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>

#include "gdi-test-support.h"

namespace {

// Writes a handle the way the engine log does: upper-case hexadecimal with at least eight digits.
// Wider handles simply print more digits, for which 32 characters are ample.
std::string Hex(const void* handle) {
  char text[32];
  snprintf(text, sizeof text, "0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(handle));
  return text;
}

class SurfaceTest : public EngineTest {};

// Follows a device surface through its life: create the device and give it its PDEV, create the
// surface, associate the two, lock, then delete.
TEST_F(SurfaceTest, DeviceSurfaceIsAssociatedWithItsHooksAndDevice) {
  // Its address serves as both driver handles, so the locked surface can be checked for the exact
  // pointers handed in.
  int pdevRecord = 0;
  HDEV device = plat_EngCreateDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(plat_EngSetDevicePdev(device, reinterpret_cast<DHPDEV>(&pdevRecord)));
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&pdevRecord), SIZEL{4960, 7016}, BMF_24BPP);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(LastEngineLine(), "EngCreateDeviceSurface(dhsurf=ptr, size=(4960,7016), format=5) = " + Hex(surface));
  ASSERT_TRUE(EngAssociateSurface(surface, device, 0x24EB));
  EXPECT_EQ(LastEngineLine(),
            "EngAssociateSurface(hsurf=" + Hex(surface) + ", hdev=" + Hex(device) + ", hooks=0x000024EB) = 1");
  EXPECT_EQ(plat_EngSurfaceHooks(surface), 0x24EBu);

  // Locking gives the SURFOBJ view of the handle. Its hdev and dhpdev come from the associated
  // device, so the association has to be made first; pvBits is null because the driver, not the
  // engine, holds the pixels.
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->hsurf, surface);
  EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(&pdevRecord));
  EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(&pdevRecord));
  EXPECT_EQ(so->hdev, device);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(so->sizlBitmap.cx, 4960);
  EXPECT_EQ(so->sizlBitmap.cy, 7016);
  EXPECT_EQ(so->pvBits, nullptr);
  EngUnlockSurface(so);

  EXPECT_TRUE(EngDeleteSurface(surface));
  EXPECT_EQ(LastEngineLine(), "EngDeleteSurface(" + Hex(surface) + ") = 1");
  // A deleted handle is no longer known, so deleting it again or associating it fails instead of
  // touching a dead surface. The device behaves the same way below.
  EXPECT_FALSE(EngDeleteSurface(surface));
  EXPECT_FALSE(EngAssociateSurface(surface, device, 1));
  EXPECT_TRUE(plat_EngDeleteDevice(device));
  EXPECT_FALSE(plat_EngDeleteDevice(device));
}

// Negative extents and the format numbers 0 and 11 are refused. The refusal is logged too, with
// its arguments and a null result.
TEST_F(SurfaceTest, DeviceSurfaceRefusesBadSizesAndFormats) {
  struct Case {
    LONG cx, cy;
    ULONG format;
  } cases[] = {{-1, 10, BMF_24BPP}, {10, -1, BMF_24BPP}, {10, 10, 0}, {10, 10, 11}};
  for (const Case& c : cases) {
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{c.cx, c.cy}, c.format), nullptr) << c.cx << " " << c.format;
  }
  EXPECT_EQ(LastEngineLine(), "EngCreateDeviceSurface(dhsurf=null, size=(10,10), format=11) = null");
}

// A BGR palette needs no colour table, whereas an indexed one without colours is refused. An
// unknown mode is refused as well and appears in the log as its number instead of a name.
TEST_F(SurfaceTest, PaletteOfBgrKindIsRecorded) {
  HPALETTE palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(LastEngineLine(),
            "EngCreatePalette(mode=PAL_BGR, colours=0, table=null, red=0x0, green=0x0, blue=0x0) = " + Hex(palette));
  EXPECT_TRUE(EngDeletePalette(palette));
  EXPECT_EQ(LastEngineLine(), "EngDeletePalette(" + Hex(palette) + ") = 1");
  EXPECT_FALSE(EngDeletePalette(palette));

  ULONG colours[2] = {0, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
  EXPECT_NE(indexed, nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(LastEngineLine(), "EngCreatePalette(mode=0x40, colours=0, table=null, red=0x0, green=0x0, blue=0x0) = null");
}

// Erasing (1,1)-(3,2) of a 4 × 3 bitmap with 0x00A1B2C3 touches pixels 1 and 2 of row 1.
struct EraseCase {
  ULONG format;
  DWORD flags;
  // 0 asks for the default step, which rounds a row up to a multiple of 4 bytes; another value is
  // taken as it stands, even an odd one.
  LONG rowBytes;
  std::vector<BYTE> row1;  // the bytes of row 1 after the erase (row 0 and 2 stay 0)
};

TEST_F(SurfaceTest, EraseFillsTheRectangleInEveryFormat) {
  // The colour is cut to the low bits of the format, not matched. One bit leaves 1 for pixels 1
  // and 2, which is 0x40 + 0x20 = 0x60; four bits leave 3, in the low half of byte 0 and the high
  // half of byte 1. Wider formats store the lowest byte first.
  const EraseCase cases[] = {
      {BMF_1BPP, 0, 0, {0x60, 0, 0, 0}},
      {BMF_1BPP, PLAT_BITMAP_TOPDOWN, 1, {0x60}},
      {BMF_4BPP, 0, 0, {0x03, 0x30, 0, 0}},
      {BMF_4BPP, PLAT_BITMAP_TOPDOWN, 3, {0x03, 0x30, 0}},
      {BMF_8BPP, 0, 0, {0, 0xC3, 0xC3, 0}},
      {BMF_8BPP, PLAT_BITMAP_TOPDOWN, 6, {0, 0xC3, 0xC3, 0, 0, 0}},
      {BMF_16BPP, 0, 0, {0, 0, 0xC3, 0xB2, 0xC3, 0xB2, 0, 0}},
      {BMF_24BPP, 0, 0, {0, 0, 0, 0xC3, 0xB2, 0xA1, 0xC3, 0xB2, 0xA1, 0, 0, 0}},
      {BMF_24BPP, PLAT_BITMAP_TOPDOWN, 13, {0, 0, 0, 0xC3, 0xB2, 0xA1, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0}},
      {BMF_32BPP, 0, 0, {0, 0, 0, 0, 0xC3, 0xB2, 0xA1, 0, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0}},
  };
  for (const EraseCase& c : cases) {
    SURFOBJ* so = plat_BuildBitmap(c.format, 4, 3, c.flags, c.rowBytes);
    ASSERT_NE(so, nullptr) << c.format;
    const LONG step = static_cast<LONG>(c.row1.size());
    // The step is negative for bottom-up bitmaps, so only its size is compared.
    EXPECT_EQ(std::abs(so->lDelta), step) << c.format;
    EXPECT_EQ(so->cjBits, static_cast<ULONG>(step * 3));
    // Ordered, this is (1,1)-(3,2) with the right and bottom edges excluded, which leaves two
    // pixels of a single row.
    RECTL rect{3, 2, 1, 1};  // unordered on purpose
    EXPECT_TRUE(EngEraseSurface(so, &rect, 0x00A1B2C3));
    for (LONG y = 0; y < 3; ++y) {
      // Rows are counted from the top whichever way the bitmap is stored, so the same expectation
      // serves both directions. The whole step is compared, so a write into the padding or a
      // neighbouring row would show.
      BYTE* row = plat_BitmapRow(so, y);
      ASSERT_NE(row, nullptr);
      std::vector<BYTE> bytes(row, row + step);
      EXPECT_EQ(bytes, y == 1 ? c.row1 : std::vector<BYTE>(static_cast<size_t>(step), 0))
          << "format " << c.format << " flags " << c.flags << " row " << y;
    }
    plat_FreeBitmap(so);
  }
}

// Five pixels at one byte each are padded to 8 bytes. In the bottom-up bitmap the top row lies
// last in memory, at 3 * 8 = 24 bytes into the bits, and the step to the next row down is -8.
TEST_F(SurfaceTest, BitmapsAreBottomUpUnlessAskedTopDown) {
  SURFOBJ* bottomUp = plat_BuildBitmap(BMF_8BPP, 5, 4, 0, 0);
  ASSERT_NE(bottomUp, nullptr);
  EXPECT_EQ(bottomUp->lDelta, -8);
  EXPECT_EQ(bottomUp->pvScan0, static_cast<BYTE*>(bottomUp->pvBits) + 24);
  EXPECT_EQ(bottomUp->fjBitmap & BMF_TOPDOWN, 0);
  EXPECT_EQ(bottomUp->iType, STYPE_BITMAP);
  SURFOBJ* topDown = plat_BuildBitmap(BMF_8BPP, 5, 4, PLAT_BITMAP_TOPDOWN, 7);
  ASSERT_NE(topDown, nullptr);
  EXPECT_EQ(topDown->lDelta, 7);
  EXPECT_EQ(topDown->pvScan0, topDown->pvBits);
  EXPECT_EQ(topDown->fjBitmap & BMF_TOPDOWN, BMF_TOPDOWN);
  // A bitmap can also be reached through its handle, and locking it returns the very same object.
  EXPECT_EQ(EngLockSurface(topDown->hsurf), topDown);
  // Rows run from 0 to 3, so row 4 has no address.
  EXPECT_EQ(plat_BitmapRow(topDown, 4), nullptr);
  plat_FreeBitmap(topDown);
  plat_FreeBitmap(bottomUp);
  // A step shorter than a row, and formats without a pixel size, are refused.
  EXPECT_EQ(plat_BuildBitmap(BMF_24BPP, 5, 4, 0, 14), nullptr);
  EXPECT_EQ(plat_BuildBitmap(BMF_JPEG, 5, 4, 0, 0), nullptr);
  const BYTE jpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};
  SURFOBJ* compressed = plat_BuildCompressedBitmap(BMF_JPEG, 5, 4, jpeg, sizeof jpeg);
  ASSERT_NE(compressed, nullptr);
  // The size is that of the data passed in, since a compressed image has no fixed number of bytes
  // per row.
  EXPECT_EQ(compressed->cjBits, 4u);
  EXPECT_EQ(memcmp(compressed->pvBits, jpeg, 4), 0);
  plat_FreeBitmap(compressed);
}

TEST_F(SurfaceTest, EraseOfDeviceSurfaceSucceedsAndNullArgumentsFail) {
  HSURF surface = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
  RECTL rect{0, 0, 10, 10};
  // A device surface has no bits here to fill, yet the call still reports success.
  EXPECT_TRUE(EngEraseSurface(EngLockSurface(surface), &rect, 0xFFFFFFFF));
  // Cleared first, so the error code read below can only come from the failing call.
  SetLastError(0);
  EXPECT_FALSE(EngEraseSurface(nullptr, &rect, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LastEngineLine(), "EngEraseSurface(null, (0,0,10,10), 0x00000000) = 0");
  EngDeleteSurface(surface);
}

// Checks that the transfer services log their arguments in full and report success, even when they
// are given nothing but null pointers.
TEST_F(SurfaceTest, FallbackTransfersRecordEveryArgument) {
  EXPECT_TRUE(EngBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        0x00FF));
  EXPECT_EQ(LastEngineLine(),
            "EngBitBlt(target=null, source=null, mask=null, clip=null, xlate=null, rect=null, sourcePoint=null, "
            "maskPoint=null, brush=null, brushOrigin=null, rop4=0x00FF) = 1");

  SURFOBJ* source = plat_BuildBitmap(BMF_1BPP, 32, 16, 0, 0);
  RECTL clipRect{0, 0, 50, 60};
  CLIPOBJ* clip = plat_BuildRectClip(&clipRect);
  const ULONG table[2] = {0, 0xFFFFFF};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table, 2);
  BRUSHOBJ* brush = plat_BuildSolidBrush(0x0000FF);
  COLORADJUSTMENT ca{};
  ca.caSize = sizeof ca;
  // The coordinates differ from one argument to the next, so two swapped arguments would change
  // the log line.
  RECTL target{1, 2, 33, 18}, sourceRect{0, 0, 32, 16};
  POINTL point{3, 4}, mask{5, 6}, halftone{7, 8};
  EXPECT_TRUE(EngStretchBltROP(source, source, nullptr, clip, xlate, &ca, &halftone, &target, &sourceRect, &mask, 4,
                               brush, 0xCCAA));
  // The delta of -4 follows from 32 one-bit pixels, which fill 4 bytes, in a bottom-up bitmap.
  const std::string surf = "surf{hsurf=" + Hex(source->hsurf) + ",type=0,fmt=1,size=32x16,delta=-4}";
  EXPECT_EQ(LastEngineLine(), "EngStretchBltROP(target=" + surf + ", source=" + surf +
                                  ", mask=null, clip=clip{dc=1,bounds=(0,0,50,60)}, "
                                  "xlate=xlate{fl=0x2,src=1,dst=8,entries=2}, adjustment=ca{size=24,flags=0x0,"
                                  "illuminant=0}, halftoneOrigin=(7,8), rect=(1,2,33,18), sourceRect=(0,0,32,16), "
                                  "maskPoint=(5,6), mode=4, brush=brush{solid=0x000000FF,hatch=6}, rop4=0xCCAA) = 1");
  // Only the end of this line is searched for, because the surface and clip descriptions were
  // already compared in full above.
  EXPECT_TRUE(EngBitBlt(source, nullptr, nullptr, clip, nullptr, &target, &point, nullptr, brush, nullptr, 0xB8B8));
  EXPECT_NE(LastEngineLine().find("sourcePoint=(3,4), maskPoint=null, brush=brush{solid=0x000000FF,hatch=6}, "
                                  "brushOrigin=null, rop4=0xB8B8) = 1"),
            std::string::npos);
  plat_FreeBrush(brush);
  plat_FreeXlate(xlate);
  plat_FreeClip(clip);
  plat_FreeBitmap(source);
}

// Asks for 256 characters starting at 0 and expects a single run whose handles count up from 0.
TEST_F(SurfaceTest, ComputedGlyphSetHasIdentityHandles) {
  FD_GLYPHSET* set = EngComputeGlyphSet(0, 0, 256);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(LastEngineLine(), "EngComputeGlyphSet(codePage=0, first=0, count=256) = ptr");
  EXPECT_EQ(set->cRuns, 1u);
  EXPECT_EQ(set->cGlyphsSupported, 256u);
  EXPECT_EQ(set->awcrun[0].wcLow, 0);
  EXPECT_EQ(set->awcrun[0].cGlyphs, 256);
  ASSERT_NE(set->awcrun[0].phg, nullptr);
  // The handles lie inside the block the set's size announces.
  const auto* start = reinterpret_cast<const BYTE*>(set);
  const auto* handles = reinterpret_cast<const BYTE*>(set->awcrun[0].phg);
  // The handle array sits behind the header in the same allocation, and cjThis covers both. One
  // EngFreeMem therefore releases everything.
  EXPECT_GE(handles, start + sizeof(FD_GLYPHSET));
  EXPECT_LE(handles + 256 * sizeof(HGLYPH), start + set->cjThis);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(set->awcrun[0].phg[i], static_cast<HGLYPH>(i));
  EngFreeMem(set);
  // A count must be at least 1 and fit the run's 16-bit field, which 65536 does not.
  for (int count : {0, -1, 65536}) EXPECT_EQ(EngComputeGlyphSet(0, 0, count), nullptr) << count;
  EXPECT_EQ(EngComputeGlyphSet(0, 65536, 1), nullptr);
  // The sum of first and count would overflow a signed 32-bit integer here, so the range check has
  // to hold without relying on that sum.
  EXPECT_EQ(EngComputeGlyphSet(0, 0x7FFFFFFF, 2), nullptr);
  // 0xFF00 + 0x101 is 0x10001, one character beyond the 16-bit range. With 0x100, tried next, the
  // run ends exactly at 0xFFFF and is accepted.
  EXPECT_EQ(EngComputeGlyphSet(0, 0xFF00, 0x101), nullptr);
  FD_GLYPHSET* last = EngComputeGlyphSet(1252, 0xFF00, 0x100);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->awcrun[0].wcLow, 0xFF00);
  // Handles are numbered from the start of the run, not by character: the character 0xFFFF has the
  // handle 0xFF.
  EXPECT_EQ(last->awcrun[0].phg[0xFF], 0xFFu);
  EngFreeMem(last);
}

TEST_F(SurfaceTest, FindResourceTakesRawDataByNumberAndType) {
  // The u prefix gives 16-bit characters whatever the size of wchar_t, and the cast only adapts
  // the pointer type.
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"gdi-test.rsb"));
  ASSERT_NE(module, nullptr);
  struct Case {
    int name, type;
    ULONG size;
    BYTE first;
  } cases[] = {// RT_STRING names blocks of 16 counted strings: string 6 is in
               // block 1 behind six counts (ids 0 to 5, empty); block 6 is empty.
               {1, 6, 2 * 16 + 24, 0}, {6, 6, 0, 0},
               {6, 260, 48, 0}, {6, 10, 48, 0}, {7, 260, 0, 0}, {7, 10, 0, 0}};
  for (const Case& c : cases) {
    // A value that no case expects, so the comparison also proves that the call writes the size,
    // including the 0 of an empty resource.
    ULONG size = 99;
    auto* bytes = static_cast<const BYTE*>(EngFindResource(module, c.name, c.type, &size));
    EXPECT_EQ(size, c.size) << c.name << "/" << c.type;
    if (c.size == 0) {
      EXPECT_EQ(bytes, nullptr);
    } else {
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(bytes[0], c.first);
      // The raw resources hold their own offsets as bytes, so a wrong starting position shows at
      // once. The string block instead has six 2-byte counts first, which puts the length of
      // string 6 at byte 12 and its first character at byte 14.
      if (c.type != 6) {
        for (ULONG i = 0; i < c.size; ++i) EXPECT_EQ(bytes[i], i);
      } else {
        EXPECT_EQ(bytes[12], 12);  // the count of "not the data"
        EXPECT_EQ(bytes[14], 'n');
      }
    }
  }
  EXPECT_NE(LastEngineLine().find(", name=7, type=10) = null size=0"), std::string::npos);
  // Without a module the result is null, and the size is set to 0 instead of keeping its earlier
  // value.
  ULONG size = 5;
  EXPECT_EQ(EngFindResource(nullptr, 6, 260, &size), nullptr);
  EXPECT_EQ(size, 0u);
  FreeLibrary(module);
}

// The flag asks for cleared memory, so all 64 bytes must read 0. A request for 0 bytes gives null,
// and freeing null is accepted.
TEST_F(SurfaceTest, EngineMemoryIsZeroFilled) {
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x70647270));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LastEngineLine(), "EngAllocMem(flags=0x1, size=64, tag=0x70647270) = ptr");
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  EngFreeMem(block);
  EXPECT_EQ(EngAllocMem(0, 0, 0), nullptr);
  EngFreeMem(nullptr);
}

}  // namespace

// Display contexts, palettes, icons, and object lifetimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Makes palettes, display contexts and icons through the Win32 calls, then looks inside them with
// the plat_ inspection calls to see what was stored. Palette tests pack a record into a byte
// vector and pass it on as a LOGPALETTE. Lifetimes are checked by taking a live count before the
// work and expecting it back after the delete, and by using handles again once they are dead.
// Tests of refused calls look for a null or false result, some also for the error code.
class GdiDcObjectsTest : public MachineTest {};

// A LOGPALETTE with room for its entries.
std::vector<BYTE> test_LogPalette(WORD version, const std::vector<PALETTEENTRY>& entries) {
  // Two WORDs of header, then 4 bytes an entry. LOGPALETTE declares one entry, so an empty list
  // still gets room for it: 3 entries take 16 bytes, none takes 8.
  std::vector<BYTE> bytes(4 + 4 * std::max<size_t>(entries.size(), 1));
  WORD count = static_cast<WORD>(entries.size());
  std::memcpy(bytes.data(), &version, 2);
  std::memcpy(bytes.data() + 2, &count, 2);
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (!entries.empty()) std::memcpy(bytes.data() + 4, entries.data(), 4 * entries.size());
  return bytes;
}

// The result points into the vector's own storage, so the vector must outlive every use of it and
// must not be resized meanwhile.
const LOGPALETTE* test_AsPalette(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<const LOGPALETTE*>(bytes.data());
}

TEST_F(GdiDcObjectsTest, PalettesKeepEntriesAndFlags) {
  std::vector<PALETTEENTRY> big(256);
  for (size_t i = 0; i < big.size(); ++i) {
    // Red rises while green falls and blue rises at half speed, so swapped channels or shifted
    // entries fail the comparison: entry 200 is {200, 55, 100, 0}.
    big[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  }
  struct Row {
    const char* name;
    std::vector<PALETTEENTRY> entries;
  };
  const Row rows[] = {
      {"one entry", {{1, 2, 3, 0}}},
      {"every flag",
       {{10, 20, 30, PC_RESERVED}, {40, 50, 60, PC_EXPLICIT}, {70, 80, 90, PC_NOCOLLAPSE}, {255, 255, 255, 0}}},
      {"256 entries", big},
  };
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_PALETTE);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<BYTE> record = test_LogPalette(0x300, row.entries);
    HPALETTE palette = CreatePalette(test_AsPalette(record));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(plat_HandleKind(palette), PLAT_HK_GDI);
    PlatPaletteInfo info{};
    ASSERT_TRUE(plat_GdiInspectPalette(palette, &info));
    EXPECT_EQ(info.version, 0x300);
    ASSERT_EQ(info.count, row.entries.size());
    EXPECT_FALSE(info.stock);
    // Four bytes an entry, so the flags byte is compared along with the colours.
    EXPECT_EQ(std::memcmp(info.entries, row.entries.data(), 4 * row.entries.size()), 0);
    WORD count = 0;
    // For a palette GetObjectW writes only the entry count, a WORD, hence the 2 bytes returned.
    EXPECT_EQ(GetObjectW(palette, sizeof(count), &count), 2);
    EXPECT_EQ(count, row.entries.size());
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_PALETTE), before + 1);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(plat_GdiInspectPalette(palette, &info));
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_PALETTE), before);
  }
}

TEST_F(GdiDcObjectsTest, BadPalettesAreRefused) {
  std::vector<BYTE> oldVersion = test_LogPalette(0x200, {{1, 2, 3, 0}});
  // The count field is 0 here, though the buffer has room for one zeroed entry.
  std::vector<BYTE> empty = test_LogPalette(0x300, {});
  // The cast gives all three items one type, without which the braced list could not be deduced.
  for (const LOGPALETTE* record : {test_AsPalette(oldVersion), test_AsPalette(empty), (const LOGPALETTE*)nullptr}) {
    SetLastError(0);
    EXPECT_EQ(CreatePalette(record), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(GdiDcObjectsTest, DisplayContextsSelectAndRealizePalettes) {
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_ALL);
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), before + 1);

  std::vector<BYTE> record = test_LogPalette(0x300, {{1, 2, 3, 0}, {4, 5, 6, PC_NOCOLLAPSE}, {7, 8, 9, 0}});
  HPALETTE palette = CreatePalette(test_AsPalette(record));
  ASSERT_NE(palette, nullptr);

  // The first selection gives back the stock palette of 20 colours.
  HPALETTE stock = SelectPalette(dc, palette, FALSE);
  ASSERT_NE(stock, nullptr);
  PlatPaletteInfo info{};
  ASSERT_TRUE(plat_GdiInspectPalette(stock, &info));
  EXPECT_TRUE(info.stock);
  ASSERT_EQ(info.count, 20);
  // Bytes add up to 0 only when each is 0, so the first entry is black. On the next line the AND
  // is 255 only when each is 255, so the last is white.
  EXPECT_EQ(info.entries[0].peRed + info.entries[0].peGreen + info.entries[0].peBlue, 0);
  EXPECT_EQ(info.entries[19].peRed & info.entries[19].peGreen & info.entries[19].peBlue, 255);
  EXPECT_EQ(plat_GdiSelectedPalette(dc), palette);
  EXPECT_EQ(RealizePalette(dc), 3u);

  // A selected palette is not deleted.
  EXPECT_FALSE(DeleteObject(palette));
  // Putting the stock palette back releases the new one, which must happen before the delete below
  // can succeed.
  EXPECT_EQ(SelectPalette(dc, stock, FALSE), palette);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_TRUE(DeleteObject(palette));

  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_TRUE(plat_GdiInspectPalette(stock, &info));

  EXPECT_TRUE(DeleteDC(dc));
  SetLastError(0);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RealizePalette(dc), GDI_ERROR);
  // The stock palette is still valid here, so the null comes from the dead context.
  EXPECT_EQ(SelectPalette(dc, stock, FALSE), nullptr);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), before);
}

TEST_F(GdiDcObjectsTest, OnlyTheDisplayIsKnown) {
  struct Row {
    const char16_t* driver;
    const char16_t* device;
    bool made;
  };
  // The driver name matches in any case but must match whole, so "DISPLAY2" fails. With a null
  // driver the device name decides.
  const Row rows[] = {
      {u"DISPLAY", nullptr, true},      {u"display", u"ignored", true}, {nullptr, u"DISPLAY", true},
      {u"WINSPOOL", u"Printer", false}, {u"DISPLAY2", nullptr, false},  {nullptr, nullptr, false},
  };
  for (const Row& row : rows) {
    HDC dc = CreateDCW(row.driver, row.device, nullptr, nullptr);
    EXPECT_EQ(dc != nullptr, row.made);
    if (dc != nullptr) {
      EXPECT_TRUE(DeleteDC(dc));
    }
  }
}

TEST_F(GdiDcObjectsTest, DeletingAContextLeavesItsPaletteAlive) {
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> record = test_LogPalette(0x300, {{1, 2, 3, 0}});
  HPALETTE palette = CreatePalette(test_AsPalette(record));
  ASSERT_TRUE(dc && palette);
  ASSERT_NE(SelectPalette(dc, palette, TRUE), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  PlatPaletteInfo info{};
  EXPECT_TRUE(plat_GdiInspectPalette(palette, &info));
  // A palette still selected would refuse this, so deleting the context also ended its selection.
  EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(GdiDcObjectsTest, IconsKeepMaskAndColourRows) {
  struct Row {
    const char* name;
    int width, height;
    BYTE bitsPixel;
    DWORD maskRowBytes, colourRowBytes;
  };
  // Rows are padded to 2 bytes, the mask at 1 bit a pixel. At 17 wide the mask needs 3 bytes and
  // takes 4, and 8-bit colour needs 17 and takes 18.
  const Row rows[] = {
      {"32 x 32 true colour", 32, 32, 32, 4, 128}, {"16 x 16 at 4 bits", 16, 16, 4, 2, 8},
      {"17 x 3 at 8 bits", 17, 3, 8, 4, 18},       {"24 x 24 at 24 bits", 24, 24, 24, 4, 72},
      {"20 x 2 monochrome", 20, 2, 1, 4, 4},
  };
  const DWORD before = plat_GdiLiveCount(PLAT_GDI_ICON);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<BYTE> mask(row.maskRowBytes * row.height);
    std::vector<BYTE> colour(row.colourRowBytes * row.height);
    // The two buffers get different patterns (1, 8, 15 and 5, 18, 31) because the monochrome row
    // gives both the same size, and only the bytes can then show a swap.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<BYTE>(i * 7 + 1);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<BYTE>(i * 13 + 5);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x40000));
    HICON icon = CreateIcon(instance, row.width, row.height, 1, row.bitsPixel, mask.data(), colour.data());
    ASSERT_NE(icon, nullptr);
    PlatIconInfo info{};
    ASSERT_TRUE(plat_GdiInspectIcon(icon, &info));
    EXPECT_EQ(info.instance, instance);
    EXPECT_EQ(info.width, row.width);
    EXPECT_EQ(info.height, row.height);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bitsPixel, row.bitsPixel);
    EXPECT_EQ(info.maskRowBytes, row.maskRowBytes);
    EXPECT_EQ(info.colourRowBytes, row.colourRowBytes);
    // The sizes are asserted first so that the memcmp calls below stay within both buffers.
    ASSERT_EQ(info.maskSize, mask.size());
    ASSERT_EQ(info.colourSize, colour.size());
    EXPECT_EQ(std::memcmp(info.mask, mask.data(), mask.size()), 0);
    EXPECT_EQ(std::memcmp(info.colour, colour.data(), colour.size()), 0);
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ICON), before + 1);
    // An icon is not a graphics object.
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_TRUE(DestroyIcon(icon));
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ICON), before);
  }
}

TEST_F(GdiDcObjectsTest, BadIconsAreRefused) {
  // Enough for 257 x 257 at 32 bits, so a bad size that got through would still read inside the
  // buffer.
  std::vector<BYTE> bits(4 * 257 * 257);
  struct Row {
    const char* name;
    int width, height;
    BYTE planes, bitsPixel;
    const BYTE* mask;
    const BYTE* colour;
  };
  // Each row spoils one argument and keeps the others usable.
  const Row rows[] = {
      {"no width", 0, 32, 1, 32, bits.data(), bits.data()},
      {"too wide", 257, 32, 1, 32, bits.data(), bits.data()},
      {"negative height", 32, -32, 1, 32, bits.data(), bits.data()},
      {"two planes", 32, 32, 2, 4, bits.data(), bits.data()},
      {"3 bits", 32, 32, 1, 3, bits.data(), bits.data()},
      {"no mask", 32, 32, 1, 32, nullptr, bits.data()},
      {"no colour", 32, 32, 1, 32, bits.data(), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLastError(0);
    EXPECT_EQ(CreateIcon(nullptr, row.width, row.height, row.planes, row.bitsPixel, row.mask, row.colour), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(GdiDcObjectsTest, ForeignHandlesAreNotObjects) {
  // A live handle of another kind, so the refusals below rest on its type and not on its being
  // stale.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  PlatPaletteInfo palette{};
  PlatBitmapInfo bitmap{};
  PlatIconInfo icon{};
  EXPECT_FALSE(DeleteObject(event));
  EXPECT_FALSE(DeleteDC(event));
  EXPECT_FALSE(DestroyIcon(static_cast<HICON>(event)));
  // With a null buffer GetObjectW gives the size needed for a real object, so 0 means refusal.
  EXPECT_EQ(GetObjectW(event, 0, nullptr), 0);
  EXPECT_FALSE(plat_GdiInspectPalette(static_cast<HPALETTE>(event), &palette));
  EXPECT_FALSE(plat_GdiInspectBitmap(static_cast<HBITMAP>(event), &bitmap));
  EXPECT_FALSE(plat_GdiInspectIcon(static_cast<HICON>(event), &icon));
  EXPECT_FALSE(DeleteObject(nullptr));
  // Closing succeeds only if none of the refused calls destroyed the event.
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(plat_GdiLiveCount(99), 0u);
}

}  // namespace

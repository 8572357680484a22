// Option pictures become icons: the sample's pictures and the patterned ones
// of the option-list model through the lists, and damaged pictures given as
// bytes of exactly their own length, so that any read outside them is an
// AddressSanitizer error.
#include <cstring>
#include <memory>
#include <vector>

#include "common/ddd.h"
#include "common/opt.h"
#include "common/session.h"
#include "options-fixture.h"

namespace {

struct ListFree {
  void operator()(OptionList* list) const { opt_FreeList(list); }
};
using ListPtr = std::unique_ptr<OptionList, ListFree>;

void local_Put32(std::vector<BYTE>& b, size_t at, DWORD v) { memcpy(b.data() + at, &v, 4); }
void local_Put16(std::vector<BYTE>& b, size_t at, WORD v) { memcpy(b.data() + at, &v, 2); }

// A picture of width x (2 x rows) with a 40-byte header, its colour table of
// `colours` entries, colour bits and mask; `cut` bytes short of its end.
std::vector<BYTE> local_Dib(LONG width, LONG rows, WORD bits, DWORD used, DWORD colours, size_t cut = 0) {
  DWORD rowBytes = ((static_cast<DWORD>(width) * bits + 31) / 32) * 4;
  size_t size = 40 + colours * 4 + rowBytes * static_cast<size_t>(rows) + 4 * static_cast<size_t>(rows);
  std::vector<BYTE> b(size, 0);
  local_Put32(b, 0, 40);
  local_Put32(b, 4, static_cast<DWORD>(width));
  local_Put32(b, 8, static_cast<DWORD>(rows * 2));
  local_Put16(b, 12, 1);
  local_Put16(b, 14, bits);
  local_Put32(b, 32, used);
  b.resize(size - cut);
  return b;
}

class OptIconTest : public OptionsTest {
 protected:
  // Makes the icon of the bytes; the GDI objects are counted before and after.
  BOOL make(const std::vector<BYTE>& bytes, HICON* icon, HPALETTE* palette) {
    std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) memcpy(exact.get(), bytes.data(), bytes.size());
    return opt_IconFromBytes(resources_, exact.get(), static_cast<DWORD>(bytes.size()), icon, palette);
  }
};

}  // namespace

TEST_F(OptIconTest, SamplePicturesBecome13By13Icons) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // The favourites' options carry the sample's 4-bit and 8-bit pictures.
  const struct {
    DWORD option;
    bool palette;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases) {
    DddOptionValueRecord* option = nullptr;
    SHORT status = 0;
    ASSERT_TRUE(ddm_GetOption(session_, 36888, c.option, &option, &status));
    const DddBlobRecord* picture = nullptr;
    ddm_GetOptionParts(option, nullptr, nullptr, nullptr, &picture);
    ASSERT_NE(picture, nullptr);
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_TRUE(opt_IconFromDib(resources_, picture, &icon, &palette)) << c.option;
    ddm_FreeRecord(&option);
    PlatIconInfo info{};
    ASSERT_TRUE(plat_GdiInspectIcon(icon, &info)) << c.option;
    // Inside a list's 15-pixel row: 13 x 13, each mask row two bytes.
    EXPECT_EQ(info.width, 13);
    EXPECT_EQ(info.height, 13);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bitsPixel, 32);
    EXPECT_EQ(info.maskRowBytes, 2u);
    EXPECT_EQ(info.instance, static_cast<HINSTANCE>(resources_));
    EXPECT_EQ(palette != nullptr, c.palette) << c.option;
    if (palette) {
      PlatPaletteInfo p{};
      ASSERT_TRUE(plat_GdiInspectPalette(palette, &p));
      EXPECT_EQ(p.version, 0x300);
      EXPECT_EQ(p.count, 256);
      EXPECT_TRUE(DeleteObject(palette));
    }
    EXPECT_TRUE(DestroyIcon(icon));
  }
  // The paper list's A4 choice shows the 4-bit picture as its icon.
  ListPtr list(opt_CreateList(printer_, session_, 8, resources_, 0, nullptr, dm(), pd(), nullptr));
  ASSERT_NE(list, nullptr);
  PlatIconInfo info{};
  ASSERT_TRUE(plat_GdiInspectIcon(opt_GetItemIcon(list.get(), 0), &info));
  EXPECT_EQ(info.height, 13);
  EXPECT_EQ(opt_GetItemIcon(list.get(), 1), nullptr);
}

TEST_F(OptIconTest, MaskRowsAreTurnedTopDownAndColoursKept) {
  ASSERT_TRUE(open(u"Lists", "OPTLIST.DDD"));
  ListPtr list(opt_CreateList(printer_, session_, 16, resources_, 0, nullptr, dm(), pd(), nullptr));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(opt_GetItemIcon(list.get(), 0), nullptr);

  // 4 bits: stored row k has mask bytes (k, 0x80 | k, 0, 0) and colour index
  // 1 (odd k: blue 0x10, green 0x20, red 0x30) or 2 (0x40, 0x50, 0x60).
  PlatIconInfo four{};
  ASSERT_TRUE(plat_GdiInspectIcon(opt_GetItemIcon(list.get(), 1), &four));
  ASSERT_EQ(four.maskSize, 32u * 4);
  for (int r = 0; r < 32; ++r) {
    int k = 31 - r;
    const BYTE expect[4] = {static_cast<BYTE>(k), static_cast<BYTE>(0x80 | k), 0, 0};
    EXPECT_EQ(memcmp(four.mask + r * 4, expect, 4), 0) << "mask row " << r;
    const BYTE* pixel = four.colour + static_cast<size_t>(r) * four.colourRowBytes;
    const BYTE colour[4] = {static_cast<BYTE>(k % 2 ? 0x10 : 0x40), static_cast<BYTE>(k % 2 ? 0x20 : 0x50),
                            static_cast<BYTE>(k % 2 ? 0x30 : 0x60), 0};
    EXPECT_EQ(memcmp(pixel, colour, 4), 0) << "colour row " << r;
    EXPECT_EQ(memcmp(pixel + 31 * 4, colour, 4), 0) << "colour row " << r;
  }
  EXPECT_EQ(opt_GetItemData(list.get(), 1), 0u);

  // 8 bits: table entry i is (blue i, green 255 - i, red i / 2); stored row k
  // uses entry k + 5 and has mask bytes (0xF0, k, 0, 0).
  PlatIconInfo eight{};
  ASSERT_TRUE(plat_GdiInspectIcon(opt_GetItemIcon(list.get(), 2), &eight));
  for (int r = 0; r < 32; ++r) {
    int k = 31 - r, e = k + 5;
    const BYTE expect[4] = {0xF0, static_cast<BYTE>(k), 0, 0};
    EXPECT_EQ(memcmp(eight.mask + r * 4, expect, 4), 0) << "mask row " << r;
    const BYTE colour[4] = {static_cast<BYTE>(e), static_cast<BYTE>(255 - e), static_cast<BYTE>(e / 2), 0};
    EXPECT_EQ(memcmp(eight.colour + static_cast<size_t>(r) * eight.colourRowBytes, colour, 4), 0) << r;
  }
  PlatPaletteInfo p{};
  ASSERT_TRUE(plat_GdiInspectPalette(reinterpret_cast<HPALETTE>(opt_GetItemData(list.get(), 2)), &p));
  ASSERT_EQ(p.count, 256);
  for (int i : {0, 5, 128, 255}) {
    EXPECT_EQ(p.entries[i].peRed, i / 2) << i;
    EXPECT_EQ(p.entries[i].peGreen, 255 - i) << i;
    EXPECT_EQ(p.entries[i].peBlue, i) << i;
    EXPECT_EQ(p.entries[i].peFlags, 0) << i;
  }
}

TEST_F(OptIconTest, DamagedPicturesGiveNoIcon) {
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"33 rows", local_Dib(32, 33, 4, 0, 16)},
      {"33 columns", local_Dib(33, 32, 4, 0, 16)},
      {"2^16 used colours", local_Dib(32, 32, 8, 65536, 65536)},
      {"17 colours of 4 bits", local_Dib(32, 32, 4, 17, 17)},
      {"truncated mask", local_Dib(32, 32, 4, 0, 16, 1)},
      {"truncated colour table", local_Dib(32, 32, 8, 0, 256, 128 + 1024 + 1)},
      {"16 bits per pixel", local_Dib(32, 32, 16, 0, 0)},
      {"no rows", local_Dib(32, 0, 4, 0, 16)},
      {"header only", local_Dib(32, 32, 4, 0, 16, 64 + 16 * 32 + 4 * 32)},
      {"three bytes", {40, 0, 0}},
  };
  DWORD before = plat_GdiLiveCount(PLAT_GDI_ALL);
  for (const auto& c : cases) {
    HICON icon = reinterpret_cast<HICON>(1);
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    EXPECT_FALSE(make(c.bytes, &icon, &palette)) << c.what;
    EXPECT_EQ(icon, nullptr) << c.what;
    EXPECT_EQ(palette, nullptr) << c.what;
  }
  // Header sizes other than 12 or 40 and up.
  std::vector<BYTE> odd = local_Dib(32, 32, 4, 0, 16);
  local_Put32(odd, 0, 20);
  HICON icon = nullptr;
  EXPECT_FALSE(make(odd, &icon, nullptr));
  local_Put32(odd, 0, 0x10000);
  EXPECT_FALSE(make(odd, &icon, nullptr));
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), before);
  EXPECT_FALSE(opt_IconFromDib(resources_, nullptr, &icon, nullptr));
  EXPECT_FALSE(opt_IconFromBytes(resources_, odd.data(), static_cast<DWORD>(odd.size()), nullptr, nullptr));
}

TEST_F(OptIconTest, SoundPicturesOfOtherForms) {
  // A 16 x 16 picture, a 24-bit one with a used-colour count, and a core header.
  std::vector<BYTE> small = local_Dib(16, 16, 1, 0, 2);
  std::vector<BYTE> deep = local_Dib(32, 32, 24, 2, 2);
  std::vector<BYTE> core(12 + 256 * 3 + 32 * 32 + 32 * 4, 0);
  local_Put32(core, 0, 12);
  local_Put16(core, 4, 32);
  local_Put16(core, 6, 64);
  local_Put16(core, 8, 1);
  local_Put16(core, 10, 8);
  const struct {
    const char* what;
    std::vector<BYTE>* bytes;
    int side;
    bool palette;
  } cases[] = {{"16 x 16", &small, 16, false}, {"24 bits", &deep, 32, false}, {"core", &core, 32, true}};
  for (const auto& c : cases) {
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_TRUE(make(*c.bytes, &icon, &palette)) << c.what;
    PlatIconInfo info{};
    ASSERT_TRUE(plat_GdiInspectIcon(icon, &info));
    EXPECT_EQ(info.width, c.side) << c.what;
    EXPECT_EQ(info.height, c.side) << c.what;
    EXPECT_EQ(palette != nullptr, c.palette) << c.what;
    DestroyIcon(icon);
    if (palette) DeleteObject(palette);
  }
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), 0u);
}

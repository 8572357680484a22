// The library's own reader and writer of chunked printer data (a size value
// and numbered 768-byte chunks) on a printer of the machine's spooler: the
// 99-chunk bound holds for every stored or given size, also those whose
// chunk count leaves 32 bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "tq-internal.h"

namespace {

constexpr const char16_t* kPrinter = u"Chunk Printer";
constexpr DWORD kLargest = 99 * 768;

class DdmChunkTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                       u"c:\\drv\\ORIMC5.DDD"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &defaults));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    MachineTest::TearDown();
  }
  // A value of the printer's data as bytes; empty when it is missing.
  std::vector<BYTE> value(const char16_t* name) const {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 ||
        GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
      return {};
    return bytes;
  }
  static std::vector<BYTE> pattern(DWORD size) {
    std::vector<BYTE> bytes(size);
    for (DWORD i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 13 + i / 768);
    return bytes;
  }

  HANDLE printer_ = nullptr;
};

}  // namespace

// Sizes up to 99 chunks are written and read back whole; one byte more, and
// every size whose chunk count wraps in 32 bits, is refused by the writer
// (nothing stored changes) and by the reader.
TEST_F(DdmChunkTest, TheNinetyNineChunkBoundHoldsForEverySize) {
  const std::vector<BYTE> kept = pattern(1000);
  ASSERT_TRUE(local_SetChunkedData(printer_, kept.data(), 1000, "Block", "BlockSize"));
  const std::vector<BYTE> sizeBefore = value(u"BlockSize");
  ASSERT_EQ(sizeBefore.size(), 4u);

  const struct {
    DWORD size;
    bool fits;
  } cases[] = {
      {1, true},           {768, true},         {769, true},         {kLargest, true},
      {kLargest + 1, false}, {0xFFFFFD00u, false}, {0xFFFFFD01u, false}, {0xFFFFFF00u, false},
      {0xFFFFFFFFu, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(local_ChunkedSizeFits(c.size), c.fits);
    if (c.fits) {
      const std::vector<BYTE> data = pattern(c.size);
      ASSERT_TRUE(local_SetChunkedData(printer_, data.data(), c.size, "Fits", "FitsSize"));
      std::vector<BYTE> back(c.size, 0);
      ASSERT_TRUE(local_GetPrinterDriverData(printer_, back.data(), "Fits", c.size));
      EXPECT_EQ(back, data);
      continue;
    }
    // The writer is given a small buffer: a refused size reads none of it.
    std::vector<BYTE> small(16, 0x5A);
    EXPECT_FALSE(local_SetChunkedData(printer_, small.data(), c.size, "Block", "BlockSize"));
    EXPECT_FALSE(local_SetPrinterDriverData(printer_, small.data(), "Block", c.size));
    EXPECT_EQ(value(u"BlockSize"), sizeBefore);
    EXPECT_FALSE(local_GetPrinterDriverData(printer_, small.data(), "Block", c.size));
    EXPECT_EQ(small, std::vector<BYTE>(16, 0x5A));
  }
  std::vector<BYTE> back(1000);
  ASSERT_TRUE(local_GetPrinterDriverData(printer_, back.data(), "Block", 1000));
  EXPECT_EQ(back, kept);
}

// A stored size whose chunk count leaves 32 bits is refused by the block
// reader before anything is allocated or read.
TEST_F(DdmChunkTest, AStoredSizeNearFourGigabytesIsRefused) {
  const std::vector<BYTE> kept = pattern(1000);
  ASSERT_TRUE(local_SetChunkedData(printer_, kept.data(), 1000, "Block", "BlockSize"));
  for (DWORD stored : {kLargest + 1, 0xFFFFFD01u, 0xFFFFFF00u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(stored);
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BlockSize"), REG_DWORD,
                              reinterpret_cast<BYTE*>(&stored), sizeof stored),
              ERROR_SUCCESS);
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(local_GetRegData(printer_, false, 2, "Block", "BlockSize", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  DWORD size = 1000;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BlockSize"), REG_DWORD, reinterpret_cast<BYTE*>(&size),
                            sizeof size),
            ERROR_SUCCESS);
  BYTE* data = nullptr;
  ASSERT_TRUE(local_GetRegData(printer_, false, 2, "Block", "BlockSize", &data, &size));
  EXPECT_EQ(std::vector<BYTE>(data, data + size), kept);
  ddm_Free(data);
}

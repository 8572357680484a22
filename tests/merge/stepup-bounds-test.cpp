// The step-up's private blob and the bounds of outside devmodes: the rebuilt
// NonDevBlock is what the printer's data keeps; a devmode without a private
// part never reaches the step-up; devmodes held in buffers of exactly
// dmSize + dmDriverExtra bytes are read within them (address sanitizer).
#include <cstring>
#include <memory>

#include "common/convert.h"
#include "common/devmode-old.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "merge-fixture.h"

namespace {

class StepUpBlob : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    ASSERT_TRUE(open("ORIMC5.DDD"));
    out_.assign(CMN_DEVMODE_SIZE, std::byte{0});
  }

  // An old-layout fixture made this model's, as an older driver wrote it.
  Bytes oldFixture(const std::string& name) {
    Bytes old = test_ReadDevmodeFixture(name);
    EXPECT_GT(old.size(), 1568u);
    test_PutU16(old, 64, 0x401);
    test_PutU16(old, 222, 0x2000);
    for (size_t i = 0; i < 32; ++i) {
      const WCHAR c = i < sizeof kSampleModel / 2 - 1 ? kSampleModel[i] : 0;
      test_PutU16(old, 224 + 2 * i, c);
    }
    return old;
  }

  // The devmode in a heap block of exactly dmSize + dmDriverExtra bytes.
  static std::unique_ptr<std::byte[]> exactCopy(const Bytes& devmode, size_t* bytes) {
    const size_t size = std::to_integer<size_t>(devmode[68]) | std::to_integer<size_t>(devmode[69]) << 8;
    const size_t extra = std::to_integer<size_t>(devmode[70]) | std::to_integer<size_t>(devmode[71]) << 8;
    *bytes = size + extra;
    auto block = std::make_unique<std::byte[]>(*bytes);
    std::memcpy(block.get(), devmode.data(), std::min(*bytes, devmode.size()));
    return block;
  }

  int convert(const void* in) {
    DWORD size = CMN_DEVMODE_SIZE;
    return dm_ConvertDevModeCore(kPrinterName, session_, static_cast<const DriverDevmode*>(in), test_Dm(out_), &size,
                                 DM_CONVERT_MIGRATE);
  }

  bool storedBlob(std::vector<BYTE>* block) {
    block->assign(NDEV_BLOCK_BYTES, 0xEE);
    return ndev_LoadSettings(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, block->data(), nullptr,
                             nullptr) != 0;
  }

  Bytes out_;
};

TEST_F(StepUpBlob, TheRebuiltNonDevBlockIsThePrintersPrivateBlob) {
  for (const char* fixture : {"layout-4005.hex", "layout-5002.hex"}) {
    SCOPED_TRACE(fixture);
    Bytes old = oldFixture(fixture);
    Bytes rebuilt(DM_OLD_DESTINATION_BYTES);
    ASSERT_TRUE(ddm_BuildDefaults(session_, test_Dm(rebuilt), nullptr, kPrinterName));
    ASSERT_TRUE(dm_ApplyOldLayoutTables(old, rebuilt));
    spl_DeleteChunkedDataNamed(printer_, NDEV_VALUE_NONDEV_SIZE, NDEV_VALUE_NONDEV);
    std::vector<BYTE> before;
    ASSERT_FALSE(storedBlob(&before));
    size_t bytes = 0;
    auto exact = exactCopy(old, &bytes);
    ASSERT_LE(bytes, old.size());
    EXPECT_EQ(convert(exact.get()), DM_CONVERTED);
    std::vector<BYTE> blob;
    ASSERT_TRUE(storedBlob(&blob));
    const auto* expected = reinterpret_cast<const BYTE*>(rebuilt.data()) + CMN_DEVMODE_SIZE;
    EXPECT_EQ(blob[0] | blob[1] << 8, 20789);
    EXPECT_EQ(0, std::memcmp(blob.data() + 2, expected + 2, NDEV_BLOCK_BYTES - 2));
    // The result is the upgrade of a 0x5003 devmode: today's stamps.
    Bytes out = out_;
    out.resize(DDM_FULL_DEVMODE_BYTES);
    EXPECT_EQ(number(257, out), 20789);
    EXPECT_EQ(number(258, out), 8546);
  }
}

TEST_F(StepUpBlob, NoPrivatePartTakesTheDefaultsWithoutAStepUp) {
  // An older driver and an old layout would step up, but dmDriverExtra 68
  // says there are no private bytes to read.
  for (long extra : {0L, 68L}) {
    SCOPED_TRACE(extra);
    spl_DeleteChunkedDataNamed(printer_, NDEV_VALUE_NONDEV_SIZE, NDEV_VALUE_NONDEV);
    Bytes old = oldFixture("layout-4005.hex");
    test_PutU16(old, 70, static_cast<WORD>(extra));
    size_t bytes = 0;
    auto exact = exactCopy(old, &bytes);
    EXPECT_EQ(convert(exact.get()), DM_CONVERT_DEFAULTS);
    Bytes defaults = defaultDevmode();
    EXPECT_EQ(0, std::memcmp(out_.data(), defaults.data(), CMN_DEVMODE_SIZE));
    std::vector<BYTE> blob;
    EXPECT_FALSE(storedBlob(&blob)) << "the step-up would have saved a blob";
  }
}

TEST_F(StepUpBlob, UpgradeReadsAnExactSizedDevmodeWithinItsBytes) {
  Bytes source = defaultDevmode();
  ASSERT_TRUE(setNumber(258, 8000, source));
  ASSERT_TRUE(setNumber(257, 0x5004, source));
  ASSERT_TRUE(setNumber(12, 7, source));
  size_t bytes = 0;
  auto exact = exactCopy(source, &bytes);
  ASSERT_EQ(bytes, CMN_DEVMODE_SIZE);
  EXPECT_EQ(convert(exact.get()), DM_CONVERTED);
  Bytes out = out_;
  out.resize(DDM_FULL_DEVMODE_BYTES);
  EXPECT_EQ(number(12, out), 7);
  EXPECT_EQ(number(258, out), 8546);
  // The copy case too.
  ASSERT_TRUE(setNumber(258, 8546, source));
  ASSERT_TRUE(setNumber(257, 20789, source));
  exact = exactCopy(source, &bytes);
  EXPECT_EQ(convert(exact.get()), DM_CONVERT_COPIED);
  EXPECT_EQ(0, std::memcmp(out_.data(), exact.get(), CMN_DEVMODE_SIZE));
}

// The upgrade of an older driver's devmode resets the colour kind (271) to
// its default only when the database's header version is of class 0x20.
class HeaderClassUpgrade : public MergeTest {};

TEST_F(HeaderClassUpgrade, ColourKindIsResetForClassTwenty) {
  const struct {
    const char* db;
    const char16_t* model;
    long after;
  } cases[] = {{"HDR20.DDD", u"Test Header Twenty", 5}, {"HDR10.DDD", u"Test Header Ten", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.db);
    ASSERT_TRUE(open(c.db, c.model));
    WORD type = 0;
    DWORD size = 0;
    DdmValue header{};
    ASSERT_EQ(ddm_GetDefaultById(session_, 5137, &type, &size, &header), 1);
    Bytes source = defaultDevmode(c.model);
    ASSERT_EQ(number(271, source), 5);
    ASSERT_TRUE(setNumber(271, 9, source));
    ASSERT_TRUE(setNumber(258, 8000, source));
    ASSERT_TRUE(setNumber(257, 0x5004, source));
    Bytes out(CMN_DEVMODE_SIZE);
    DWORD bytes = CMN_DEVMODE_SIZE;
    EXPECT_EQ(dm_ConvertDevModeCore(c.model, session_, test_Dm(source), test_Dm(out), &bytes, DM_CONVERT_MIGRATE),
              DM_CONVERTED);
    out.resize(DDM_FULL_DEVMODE_BYTES);
    EXPECT_EQ(number(271, out), c.after);
    EXPECT_EQ(number(258, out), 8546);
    ddm_CloseSession(session_);
    session_ = nullptr;
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

}  // namespace

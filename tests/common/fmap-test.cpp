// The field-map client against the real field map, loaded by name from the
// module directory, and against a stand-in that throws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common-fixture.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"

namespace {

constexpr size_t kDevmodeBytes = 1568 + 3888;  // devmode and the block behind it
constexpr size_t kPrinterDataBytes = 5312;

class FieldMapClient : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    devmodeBytes_.assign(kDevmodeBytes, 0);
    printerBytes_.assign(kPrinterDataBytes, 0);
  }
  // Initialises the module paths from the stand-in module of the build folder,
  // beside which the real field map lies.
  HMODULE initFromBuild() {
    HMODULE module = loadBuilt(u"cmn_testmod.dll");
    if (module != nullptr) mod_InitPaths(module, nullptr);
    return module;
  }
  DriverDevmode* devmode() { return reinterpret_cast<DriverDevmode*>(devmodeBytes_.data()); }
  PrinterDataBuffer* printerData() {
    return reinterpret_cast<PrinterDataBuffer*>(printerBytes_.data());
  }
  std::vector<BYTE> devmodeBytes_;
  std::vector<BYTE> printerBytes_;
};

TEST_F(FieldMapClient, ClientConstantNeedsNoFieldMap) {
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE value[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(fmap_GetValue(0x9030, nullptr, nullptr, &type, &size, value), 0);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(value[0], 4);
  EXPECT_EQ(value[1], 0);
  EXPECT_EQ(fmap_GetValue(0x9030, nullptr, nullptr, nullptr, &size, value), 16);
  EXPECT_EQ(fmap_GetValue(0x9030, nullptr, nullptr, &type, nullptr, value), 16);
  EXPECT_EQ(fmap_GetValue(0x9030, nullptr, nullptr, &type, &size, nullptr), 16);
  // Any other setting is unavailable without the field map.
  EXPECT_EQ(fmap_GetValue(0x0002, devmode(), printerData(), &type, &size, value), 16);
  WORD word = 1;
  EXPECT_EQ(fmap_SetValue(0x0002, devmode(), printerData(), 3, 2, &word), 16);
}

TEST_F(FieldMapClient, LoadsOnceAndFreesAtTheLastRelease) {
  EXPECT_FALSE(fmap_Load(nullptr));  // a first call needs a module
  fmap_ResetForTests();
  HMODULE module = initFromBuild();
  ASSERT_NE(module, nullptr);
  DWORD before = plat_LoaderModuleCount();
  ASSERT_TRUE(fmap_Load(module));
  EXPECT_TRUE(fmap_IsLoaded());
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  EXPECT_NE(GetModuleHandleW(u"fieldmap64.dll"), nullptr);
  EXPECT_TRUE(fmap_Load(module));
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  fmap_Release();
  EXPECT_TRUE(fmap_IsLoaded());
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  fmap_Release();
  EXPECT_FALSE(fmap_IsLoaded());
  EXPECT_EQ(plat_LoaderModuleCount(), before);
  fmap_Release();  // nothing held
  EXPECT_EQ(plat_LoaderModuleCount(), before);
}

TEST_F(FieldMapClient, AFailedFirstLoadKeepsItsReference) {
  HMODULE module = loadInstalled("cmn_testmod.dll");  // no field map in c:\drv
  ASSERT_NE(module, nullptr);
  mod_InitPaths(module, nullptr);
  EXPECT_FALSE(fmap_Load(module));
  EXPECT_TRUE(fmap_Load(module));
  EXPECT_FALSE(fmap_IsLoaded());
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE value[8] = {};
  EXPECT_EQ(fmap_GetValue(0x0002, devmode(), printerData(), &type, &size, value), 16);
}

TEST_F(FieldMapClient, TextsComeBackAsAddressesInTheirArea) {
  HMODULE module = initFromBuild();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(fmap_Load(module));
  struct Case {
    DDMID id;
    BYTE* expected;
  } cases[] = {
      {0x0131, devmodeBytes_.data() + 616},          // devmode
      {0x0705, devmodeBytes_.data() + 1568 + 264},   // block behind the devmode
      {0x1409, printerBytes_.data() + 1134},         // printer data
  };
  for (const Case& c : cases) {
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE value[8] = {};
    ASSERT_EQ(fmap_GetValue(c.id, devmode(), printerData(), &type, &size, value), 0) << c.id;
    EXPECT_EQ(type, 6);
    EXPECT_EQ(size, 2u);  // the empty text and its NUL
    BYTE* address = nullptr;
    std::memcpy(&address, value, sizeof address);
    EXPECT_EQ(address, c.expected) << c.id;
    EXPECT_EQ(fmap_GetTyped(devmode(), printerData(), c.id, 6),
              reinterpret_cast<ULONG_PTR>(c.expected));
  }
}

TEST_F(FieldMapClient, TypedWritesUseTheirTypesSize) {
  HMODULE module = initFromBuild();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(fmap_Load(module));
  // A whole-word type-1 setting takes four bytes.
  EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x1430, 1, 0x12345678), 0);
  const BYTE word[] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_TRUE(std::memcmp(printerBytes_.data() + 3980, word, 4) == 0);
  EXPECT_EQ(fmap_GetTyped(devmode(), printerData(), 0x1430, 1), 0x12345678u);
  // A WORD setting takes two bytes and leaves its neighbour.
  devmodeBytes_[66] = 0x5A;
  EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0002, 3, 0x1234), 0);
  EXPECT_EQ(devmodeBytes_[64], 0x34);
  EXPECT_EQ(devmodeBytes_[65], 0x12);
  EXPECT_EQ(devmodeBytes_[66], 0x5A);
  EXPECT_EQ(fmap_GetTyped(devmode(), printerData(), 0x0002, 3), 0x1234u);
  EXPECT_EQ(fmap_GetTyped(devmode(), printerData(), 0x0002, 4), 0u);  // size does not fit
  // A text of several characters is written whole, with its NUL.
  EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0131, 6, u"Hello"), 0);
  EXPECT_TRUE(std::memcmp(devmodeBytes_.data() + 616, u"Hello", 12) == 0);
  auto* text = reinterpret_cast<const WCHAR*>(fmap_GetTyped(devmode(), printerData(), 0x0131, 6));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Hello");
}

TEST_F(FieldMapClient, TypesWithoutAWriteWriteNothing) {
  HMODULE module = initFromBuild();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(fmap_Load(module));
  std::vector<BYTE> devmodeBefore = devmodeBytes_;
  std::vector<BYTE> printerBefore = printerBytes_;
  for (WORD type : {0, 7, 9, 11, 0xFFFF}) {
    EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0002, type, 7), 2) << type;
  }
  EXPECT_TRUE(devmodeBytes_ == devmodeBefore);
  EXPECT_TRUE(printerBytes_ == printerBefore);
  EXPECT_EQ(fmap_SetTyped(nullptr, printerData(), 0x0002, 3, 7), 0xFFFF);
  EXPECT_EQ(fmap_GetTyped(nullptr, printerData(), 0x0002, 3), 0u);
  EXPECT_EQ(fmap_GetTyped(devmode(), printerData(), 0x0002, 7), 0u);
  // The field map's own answers pass through.
  EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0002, 5, 7), 2);
  EXPECT_EQ(fmap_SetTyped(devmode(), printerData(), 0x8001, 3, 7), 1);
}

TEST_F(FieldMapClient, AnExceptionInTheFieldMapIsCaughtAndTraced) {
  HMODULE module = loadInstalled("cmn_throwmod.dll");
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(install("fmthrow.dll"));
  ASSERT_TRUE(test_WriteHostFile(driverPath("prnkit.cfg"), "[DEFAULT]\nLog=0x1\n"));
  mod_InitPaths(module, nullptr);
  ASSERT_TRUE(fmap_Load(module));
  WORD type = 0;
  DWORD size = 0;
  alignas(8) BYTE value[8] = {};
  EXPECT_EQ(fmap_GetValue(0x0101, devmode(), printerData(), &type, &size, value), 16);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(test_ReadHostFile(test_TraceLogPath(root())),
            "An exception occurred in dma_GetValue. wFuncID[0x0101]\n");
  WORD word = 1;
  EXPECT_EQ(fmap_SetValue(0x0101, devmode(), printerData(), 3, 2, &word), 0);
}

TEST(FieldMapIds, UserStrings) {
  struct Case {
    DDMID id;
    BOOL user;
  } cases[] = {{296, 0}, {297, 1}, {310, 1}, {320, 1}, {321, 0},
               {1285, 0}, {1286, 1}, {1288, 1}, {1289, 0}};
  for (const Case& c : cases) EXPECT_EQ(fmap_IsUserStringId(c.id), c.user) << c.id;
}

}  // namespace

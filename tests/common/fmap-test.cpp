// The field-map client against the real field map, loaded by name from the
// module directory, and against a stand-in that throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common-fixture.h"
#include "common/fmap.h"
#include "fieldmap/fieldmap.h"
#include "fieldmap/read-plan.h"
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

// The client reads number, flag and masked-byte settings straight from the
// buffers by the field map's read plans: every DDMID, over buffers of varied
// bytes and with either buffer missing, answers as the loaded field map's own
// dma_GetValue (bound here by name) answers, byte for byte; after the field
// map is released and loaded again too.
TEST_F(FieldMapClient, PlannedReadsAnswerAsTheFieldMap) {
  HMODULE module = initFromBuild();
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(fmap_Load(module));
  HMODULE fieldMap = GetModuleHandleW(u"fieldmap64.dll");
  ASSERT_NE(fieldMap, nullptr);
  auto getValue = reinterpret_cast<PFN_dma_GetValue>(
      reinterpret_cast<void (*)()>(GetProcAddress(fieldMap, "dma_GetValue")));
  auto getPlan = reinterpret_cast<PFN_dma_GetReadPlan>(
      reinterpret_cast<void (*)()>(GetProcAddress(fieldMap, "dma_GetReadPlan")));
  ASSERT_NE(getValue, nullptr);
  ASSERT_NE(getPlan, nullptr);
  int planned[6] = {};
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    DmaReadPlan plan{};
    ASSERT_EQ(getPlan(static_cast<WORD>(id), &plan), 0);
    ASSERT_LT(plan.kind, 6) << id;
    ++planned[plan.kind];
  }
  EXPECT_EQ(getPlan(2, nullptr), 16);
  EXPECT_GT(planned[DMA_READ_NUMBER], 100);
  EXPECT_GT(planned[DMA_READ_FLAG], 10);
  EXPECT_GT(planned[DMA_READ_MASKED], 0);
  EXPECT_GT(planned[DMA_READ_TEXT], 10);
  EXPECT_GT(planned[DMA_READ_FONT], 0);
  auto compareAll = [&](const char* label) {
    int failures = 0;
    for (unsigned id = 0; id <= 0x2200 && failures < 10; ++id) {
      for (int which = 0; which < 3; ++which) {
        DriverDevmode* dm = which == 1 ? nullptr : devmode();
        PrinterDataBuffer* pd = which == 2 ? nullptr : printerData();
        WORD typeA = 0xEEEE, typeB = 0xEEEE;
        DWORD sizeA = 0xEEEEEEEE, sizeB = 0xEEEEEEEE;
        alignas(8) BYTE valueA[8], valueB[8];
        std::memset(valueA, 0xCD, sizeof valueA);
        std::memset(valueB, 0xCD, sizeof valueB);
        WORD area = 0;
        const WORD rcA = fmap_GetValue(static_cast<DDMID>(id), dm, pd, &typeA, &sizeA, valueA);
        const WORD rcB = getValue(static_cast<WORD>(id), dm, pd, &typeB, &sizeB, valueB, &area);
        // Texts and fonts come back as addresses from the client, offsets in their area from the field map.
        if (rcB == 0 && (typeB == 6 || typeB == 9)) {
          uintptr_t offset = 0;
          std::memcpy(&offset, valueB, sizeof offset);
          BYTE* base = area == 0 ? devmodeBytes_.data() : area == 1 ? devmodeBytes_.data() + 1568 : printerBytes_.data();
          BYTE* expected = base + offset;
          std::memcpy(valueB, &expected, sizeof expected);
        }
        if (rcA != rcB || typeA != typeB || sizeA != sizeB || std::memcmp(valueA, valueB, sizeof valueA) != 0) {
          ADD_FAILURE() << label << ": DDMID 0x" << std::hex << id << std::dec << " buffers " << which << ": rc "
                        << rcA << "/" << rcB << " type " << typeA << "/" << typeB << " size " << sizeA << "/"
                        << sizeB;
          ++failures;
        }
      }
      // Without somewhere to answer: 16, planned or not.
      WORD type = 0;
      DWORD size = 0;
      alignas(8) BYTE value[8] = {};
      EXPECT_EQ(fmap_GetValue(static_cast<DDMID>(id), devmode(), printerData(), nullptr, &size, value), 16);
      EXPECT_EQ(fmap_GetValue(static_cast<DDMID>(id), devmode(), printerData(), &type, &size, nullptr), 16);
    }
  };
  for (BYTE fill : {BYTE{0x00}, BYTE{0xFF}}) {
    std::fill(devmodeBytes_.begin(), devmodeBytes_.end(), fill);
    std::fill(printerBytes_.begin(), printerBytes_.end(), fill);
    compareAll(fill ? "all ones" : "all zeros");
  }
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<BYTE>(seed >> 16);
  };
  for (int round = 0; round < 3; ++round) {
    for (BYTE& b : devmodeBytes_) b = next();
    for (BYTE& b : printerBytes_) b = next();
    compareAll("varied bytes");
    // Zero byte pairs at odd and even places, so texts end at many lengths.
    for (size_t i = round; i + 1 < devmodeBytes_.size(); i += 37) devmodeBytes_[i] = devmodeBytes_[i + 1] = 0;
    for (size_t i = round; i + 1 < printerBytes_.size(); i += 37) printerBytes_[i] = printerBytes_[i + 1] = 0;
    compareAll("varied bytes with zeros");
  }
  fmap_Release();
  EXPECT_FALSE(fmap_IsLoaded());
  ASSERT_TRUE(fmap_Load(module));
  getValue = reinterpret_cast<PFN_dma_GetValue>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(u"fieldmap64.dll"), "dma_GetValue")));
  ASSERT_NE(getValue, nullptr);
  compareAll("loaded again");
  fmap_Release();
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

// The library reads the field map's conversion tables in its own direction
// and must agree with the loaded field map: positions written through the
// field map come back from the edge codes it derives, and every external id
// names the setting the field map's own conversion reaches.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common-fixture.h"
#include "common/fmap.h"
#include "common/layout.h"
#include "common/module.h"
#include "common/units.h"
#include "fieldmap/fieldmap.h"

namespace {

// Compares the library's own tables with the loaded field map, so that a change to one side alone
// is noticed. Each test starts from zeroed devmode and printer data buffers, which both sides
// read. The first test writes positions through the field map, reads the edge code it derives and
// lets lay_TranslateEdgeToPos convert it back. The second resolves external ids with
// cmn_ExternalIdToDdmId and through the field map's DMA_GetValue, then compares the values
// reached.
class TablesAgreement : public CommonTest {
 protected:
  // The order matters: the base fixture comes first, then the module and its paths, then
  // fmap_Load, which takes that module.
  void SetUp() override {
    CommonTest::SetUp();
    devmodeBytes_.assign(1568 + 3888, 0);
    printerBytes_.assign(5312, 0);
    HMODULE module = loadBuilt(u"cmn_testmod.dll");
    ASSERT_NE(module, nullptr);
    mod_InitPaths(module, nullptr);
    ASSERT_TRUE(fmap_Load(module));
  }
  // The pointer looks straight into the vector's bytes, so it is valid only until the vector is
  // resized.
  DriverDevmode* devmode() { return reinterpret_cast<DriverDevmode*>(devmodeBytes_.data()); }
  PrinterDataBuffer* printerData() {
    return reinterpret_cast<PrinterDataBuffer*>(printerBytes_.data());
  }
  std::vector<BYTE> devmodeBytes_;
  std::vector<BYTE> printerBytes_;
};

TEST_F(TablesAgreement, EdgeCodesLeadBackToThePositions) {
  // Pairs the id a position is written to with the id its edge code is read from; lastPosition is
  // the highest position to try.
  struct Column {
    DDMID position;
    DDMID edge;
    WORD lastPosition;
  } columns[] = {{LAY_ID_STAPLE, 0x0146, 10}, {LAY_ID_PUNCH, 0x0158, 5}};
  int checked = 0;
  for (const Column& column : columns) {
    for (WORD orientation : {1, 2}) {
      for (WORD feedClass : {1, 2, 4, 8, 16, 32}) {
        for (WORD position = 0; position <= column.lastPosition; ++position) {
          ASSERT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0007, 2, orientation), 0);
          ASSERT_EQ(fmap_SetTyped(devmode(), printerData(), 0x0127, 3, feedClass), 0);
          ASSERT_EQ(fmap_SetTyped(devmode(), printerData(), column.position, 3, position), 0)
              << column.position << " " << position;
          // Read only after orientation, feed class and position are set, because the edge code
          // has to match all three.
          WORD edge =
              static_cast<WORD>(fmap_GetTyped(devmode(), printerData(), column.edge, 3));
          LayBindingRecord record{orientation, feedClass, 0, edge};
          WORD back = 0xFFFF;
          ASSERT_EQ(lay_TranslateEdgeToPos(column.position, &record, &back), 0)
              << column.position << " " << position << " " << orientation << " " << feedClass;
          EXPECT_EQ(back, position) << column.position << " " << orientation << " " << feedClass;
          ++checked;
        }
      }
    }
  }
  // Positions 0 to 10 and 0 to 5 make 11 + 6 = 17, times 2 orientations and 6 classes: 204 checks.
  // A loop that skips cases fails here.
  EXPECT_EQ(checked, 2 * 6 * (11 + 6));
}

TEST_F(TablesAgreement, ExternalIdsNameTheFieldMapsSettings) {
  // Odd multipliers make neighbouring bytes differ, and the two buffers use different patterns, so
  // a read at a wrong offset or from the wrong buffer is likely to show.
  for (size_t i = 0; i < devmodeBytes_.size(); ++i) devmodeBytes_[i] = BYTE(i * 37 + 11);
  for (size_t i = 0; i < printerBytes_.size(); ++i) printerBytes_[i] = BYTE(i * 53 + 7);
  // fmap_Load has already brought this module in; the call only looks up its handle.
  HMODULE fieldMap = GetModuleHandleW(u"fieldmap64.dll");
  ASSERT_NE(fieldMap, nullptr);
  auto getByExternalId = reinterpret_cast<PFN_DMA_GetValue>(
      reinterpret_cast<void (*)()>(GetProcAddress(fieldMap, "DMA_GetValue")));
  ASSERT_NE(getByExternalId, nullptr);
  DdmAccessRecord record{};
  record.devmode = devmodeBytes_.data();
  record.printerData = printerBytes_.data();

  int mapped = 0;
  std::vector<WORD> externalIds;
  // The ranges include ids that nobody maps, so agreement on unknown ids is tested too.
  for (WORD e = 1; e < 0x0700; ++e) externalIds.push_back(e);
  for (WORD e = 0x1001; e <= 0x1010; ++e) externalIds.push_back(e);
  for (WORD e : externalIds) {
    DDMID id = 0;
    BOOL known = cmn_ExternalIdToDdmId(e, &id, 0);
    LONG viaFieldMap = 0;
    LONG result = getByExternalId(&record, e, &viaFieldMap);
    if (!known) {
      EXPECT_EQ(result, DMA_ERR_NO_ID) << std::hex << e;
      continue;
    }
    ++mapped;
    EXPECT_NE(result, DMA_ERR_NO_ID) << std::hex << e;
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE value[8] = {};
    WORD code = fmap_GetValue(id, devmode(), printerData(), &type, &size, value);
    if (result == DMA_ERR_STRING || result == DMA_ERR_LOGFONT) {
      // Texts of the byte pattern have no end; ask about the kind on empty buffers.
      std::vector<BYTE> emptyDevmode(devmodeBytes_.size(), 0);
      std::vector<BYTE> emptyPrinter(printerBytes_.size(), 0);
      ASSERT_EQ(fmap_GetValue(id, reinterpret_cast<DriverDevmode*>(emptyDevmode.data()),
                              reinterpret_cast<PrinterDataBuffer*>(emptyPrinter.data()), &type,
                              &size, value),
                0)
          << std::hex << e;
      EXPECT_EQ(type, result == DMA_ERR_STRING ? 6 : 9) << std::hex << e;
    } else if (result == DMA_SUCCESS) {
      ASSERT_EQ(code, 0) << std::hex << e;
      // Cleared first because a value may be shorter than 4 bytes: a 2-byte 34 12 must compare as
      // 0x1234 with zeros above it.
      DWORD number = 0;
      std::memcpy(&number, value, size < 4 ? size : 4);
      EXPECT_EQ(static_cast<DWORD>(viaFieldMap), number) << std::hex << e;
    } else {
      // For other errors both sides only have to fail; their codes need not be equal.
      EXPECT_NE(code, 0) << std::hex << e;
    }
  }
  // Without this floor the test would also pass if both sides knew almost no ids.
  EXPECT_GT(mapped, 600);
}

}  // namespace

// The escape back end's settings block: the check, single values, the
// handle image and whole blocks, on a handle made in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddm-internal.h"
#include "machine-fixture.h"

namespace {

// One row of the block's table, stored in 12 bytes as 2 + 2 + 4 + 4. The offset counts from the
// start of the data area behind the rows, not from the start of the block.
struct Row {
  WORD dmaid;
  WORD kind;
  DWORD size;
  DWORD offset;
};

// A block of rows over a data area of dataSize bytes filled with fill.
std::vector<BYTE> local_Block(const std::vector<Row>& rows, DWORD dataSize, BYTE fill = 0) {
  // The layout is an 8-byte header with the row count and the data size, then the rows, then the
  // data. Four rows over 82 data bytes make 8 + 48 + 82 = 138. Nothing is checked here, so that
  // tests can build malformed blocks too.
  std::vector<BYTE> b(8 + 12 * rows.size() + dataSize, fill);
  ddm_Store32(b.data(), static_cast<DWORD>(rows.size()));
  ddm_Store32(b.data() + 4, dataSize);
  for (size_t i = 0; i < rows.size(); ++i) {
    BYTE* r = b.data() + 8 + 12 * i;
    ddm_Store16(r, rows[i].dmaid);
    ddm_Store16(r + 2, rows[i].kind);
    ddm_Store32(r + 4, rows[i].size);
    ddm_Store32(r + 8, rows[i].offset);
  }
  return b;
}

// Kind 1 is a value, 2 a string and 3 a font. The slots lie end to end: 0 + 4, 4 + 16 = 20, 20 +
// 60 = 80 and 80 + 2 = 82, the data size used with them. The IDs are deliberately not in rising
// order, which lets a test tell row order from sorted order.
const std::vector<Row> kRows = {{0x0101, 1, 4, 0}, {0x0203, 2, 16, 4}, {0x0130, 3, 60, 20}, {0x0102, 1, 2, 80}};

class DdmBlockTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const std::vector<BYTE> block = local_Block(kRows, 82);
    handle_.tag = DDM_LUMO_TAG;
    strcpy(handle_.printerName, "Other Printer");
    handle_.libraryVersion = DDM_LIBRARY_VERSION;
    handle_.devmodeSize = 1000;
    // The handle owns this copy, and TearDown frees whatever block the handle holds by then.
    handle_.block = ddm_Duplicate(block.data(), static_cast<DWORD>(block.size()));
    for (WORD& v : handle_.values) v = 46;
  }
  void TearDown() override {
    ddm_Free(handle_.block);
    MachineTest::TearDown();
  }
  DdmLumoHandle handle_{};
};

TEST_F(DdmBlockTest, TheCheckTakesOnlyWellFormedBlocks) {
  struct Case {
    const char* what;
    std::vector<BYTE> block;
    uint64_t size;
    bool ok;
  };
  const std::vector<BYTE> good = local_Block(kRows, 82);
  // The size is given apart from the bytes, so a good block can be announced wrongly. One row over
  // four data bytes makes 8 + 12 + 4 = 24. In the wrapping case 0xFFFFFFFC + 8 is 4 in 32 bits,
  // which would seem to fit the data area, so the sum has to be made wider or avoided.
  std::vector<Case> cases = {
      {"good", good, good.size(), true},
      {"no rows", local_Block({}, 5), 13, true},
      {"size one short", good, good.size() - 1, false},
      {"size one long", good, good.size() + 1, false},
      {"header only", good, 7, false},
      {"kind 0", local_Block({{1, 0, 4, 0}}, 4), 24, false},
      {"kind 4", local_Block({{1, 4, 4, 0}}, 4), 24, false},
      {"slot past the data", local_Block({{1, 1, 4, 1}}, 4), 24, false},
      {"slot wrapping", local_Block({{1, 1, 8, 0xFFFFFFFC}}, 4), 24, false},
      {"huge slot", local_Block({{1, 2, 0xFFFFFFFF, 0}}, 4), 24, false},
  };
  // A row count that would wrap a 32-bit size.
  std::vector<BYTE> wrap = local_Block({}, 0);
  // 12 * 0x15555556 is 2^32 + 8, so in 32 bits these rows would seem to take just 8 bytes.
  ddm_Store32(wrap.data(), 0x15555556);
  cases.push_back({"row count wrapping", wrap, 8, false});
  for (const Case& c : cases) {
    std::vector<BYTE> copy = c.block;
    // Grows the copy to the announced size, so that a check reading up to that size stays inside
    // the buffer. The 1 MiB cap keeps a huge announced size from becoming a huge allocation.
    copy.resize(std::max<size_t>(copy.size(), static_cast<size_t>(std::min<uint64_t>(c.size, 1u << 20))));
    EXPECT_EQ(local_CheckSettingsBlock(copy.data(), c.size), c.ok) << c.what;
  }
  EXPECT_FALSE(local_CheckSettingsBlock(nullptr, 8));
}

TEST_F(DdmBlockTest, ValuesComeFromTheirSlots) {
  DWORD value = 0;
  ASSERT_EQ(DdmLumo_SetValue(&handle_, 0x0101, 0x11223344), 1);
  ASSERT_EQ(DdmLumo_GetValue(&handle_, 0x0101, &value), 1);
  EXPECT_EQ(value, 0x11223344u);
  // A 2-byte slot takes no 4-byte value and answers with its size.
  EXPECT_EQ(DdmLumo_SetValue(&handle_, 0x0102, 1), DDM_ERR_TOO_LONG);
  EXPECT_EQ(DdmLumo_GetValue(&handle_, 0x0999, &value), DDM_ERR_NO_FIELD);
  EXPECT_EQ(DdmLumo_GetValue(&handle_, 0x0101, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(DdmLumo_GetValue(nullptr, 0x0101, &value), DDM_ERR_FAILED);
  // A field of another kind answers by the field's kind.
  EXPECT_EQ(DdmLumo_GetValue(&handle_, 0x0203, &value), DDM_ERR_STRING);
  EXPECT_EQ(DdmLumo_GetValue(&handle_, 0x0130, &value), DDM_ERR_LOGFONT);
  CHAR text[32] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(DdmLumo_GetStringData(&handle_, 0x0101, text, &size), DDM_ERR_VALUE);
}

TEST_F(DdmBlockTest, StringsFollowTheSizeRules) {
  DWORD size = 0;
  EXPECT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, nullptr, &size), DDM_ERR_MORE_DATA);
  // The slot's size, whatever the length of the text in it.
  EXPECT_EQ(size, 16u);
  size = 1;
  EXPECT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, nullptr, &size), DDM_ERR_FAILED);
  EXPECT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, nullptr, nullptr), DDM_ERR_FAILED);
  ASSERT_EQ(DdmLumo_SetStringData(&handle_, 0x0203, "hello", 6), 1);
  CHAR text[16];
  // The buffer is measured against the 16-byte slot and not the text: 15 bytes would hold "hello"
  // but are refused, and the size is left as the caller set it.
  size = 15;
  EXPECT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, text, &size), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, 15u);
  size = 16;
  ASSERT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, text, &size), 1);
  EXPECT_STREQ(text, "hello");
  // Longer than the slot: -6, the slot unchanged.
  const std::string longer(17, 'L');
  EXPECT_EQ(DdmLumo_SetStringData(&handle_, 0x0203, longer.c_str(), 17), DDM_ERR_TOO_LONG);
  ASSERT_EQ(DdmLumo_GetStringData(&handle_, 0x0203, text, &size), 1);
  EXPECT_STREQ(text, "hello");
}

TEST_F(DdmBlockTest, MarginValuesLiveInTheHandle) {
  DWORD value = 0;
  // None of these IDs has a row in kRows; the 46 comes from the handle's own values, set in SetUp.
  for (WORD id : {545, 546, 547, 548}) {
    ASSERT_EQ(DdmLumo_GetValue(&handle_, id, &value), 1) << id;
    EXPECT_EQ(value, 46u);
  }
  ASSERT_EQ(DdmLumo_SetValue(&handle_, 547, 0x12345), 1);
  // The values are 16 bits wide, so 0x12345 keeps its low half. The index does not follow the ID:
  // 547, the third ID, is values[1].
  EXPECT_EQ(handle_.values[1], 0x2345);
  // Asked as another kind, each of the four answers by the kind asked: -2
  // as a string, -7 as a font, reading and writing; the handle unchanged.
  for (WORD id : {545, 546, 547, 548}) {
    SCOPED_TRACE(id);
    CHAR text[8] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(DdmLumo_GetStringData(&handle_, id, text, &size), DDM_ERR_STRING);
    LOGFONTA font{};
    size = sizeof font;
    EXPECT_EQ(DdmLumo_GetLogFontData(&handle_, id, &font, &size), DDM_ERR_LOGFONT);
    EXPECT_EQ(DdmLumo_SetStringData(&handle_, id, "ab", 3), DDM_ERR_STRING);
    EXPECT_EQ(DdmLumo_SetLogFontData(&handle_, id, &font, sizeof font), DDM_ERR_LOGFONT);
  }
  EXPECT_EQ(handle_.values[0], 46);
  EXPECT_EQ(handle_.values[1], 0x2345);
  EXPECT_EQ(DdmLumo_GetValue(&handle_, 546, nullptr), DDM_ERR_FAILED);
}

TEST_F(DdmBlockTest, TheSupportListHasTheRowsInOrder) {
  DWORD size = 0;
  WORD count = 0;
  EXPECT_EQ(DdmLumo_GetSupportIDList(&handle_, 1, &size, &count, nullptr), DDM_ERR_MORE_DATA);
  // Four rows at two bytes an ID. The margin IDs can be read but are not counted here.
  EXPECT_EQ(size, 8u);
  WORD ids[4] = {};
  ASSERT_EQ(DdmLumo_GetSupportIDList(&handle_, 1, &size, &count, ids), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(ids[0], 0x0101);
  // The smaller 0x0102 comes last, as in kRows, so the list is not sorted.
  EXPECT_EQ(ids[3], 0x0102);
  EXPECT_EQ(DdmLumo_GetSupportIDList(&handle_, 2, &size, &count, ids), DDM_ERR_KIND);
  EXPECT_EQ(DdmLumo_GetSupportIDList(&handle_, 1, &size, nullptr, ids), DDM_ERR_FAILED);
}

TEST_F(DdmBlockTest, WholeBlocksMustKeepTheirShape) {
  const DWORD bytes = 8 + 12 * 4 + 82;
  DWORD size = 0;
  EXPECT_EQ(DdmLumo_GetDDMSetting(&handle_, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, bytes);
  std::vector<BYTE> copy(bytes);
  size = bytes - 1;
  // One byte short is a failure here and not "more data", unlike the string getter.
  EXPECT_EQ(DdmLumo_GetDDMSetting(&handle_, &size, copy.data()), DDM_ERR_FAILED);
  size = bytes;
  ASSERT_EQ(DdmLumo_GetDDMSetting(&handle_, &size, copy.data()), 1);
  // The first data byte, which belongs to the slot of 0x0101.
  copy[8 + 12 * 4] = 0x77;
  ASSERT_EQ(DdmLumo_SetDDMSetting(&handle_, bytes, copy.data()), 1);
  EXPECT_EQ(handle_.block[8 + 12 * 4], 0x77);
  // Another size, or a block that fails the check, leaves the block alone.
  EXPECT_EQ(DdmLumo_SetDDMSetting(&handle_, bytes - 1, copy.data()), DDM_ERR_FAILED);
  std::vector<BYTE> damaged = copy;
  // Sets the first row's kind to 9, outside the valid 1 to 3, while the size stays right. The data
  // byte is changed too, so that a copy made before the check would be noticed.
  ddm_Store16(damaged.data() + 8 + 2, 9);
  damaged[8 + 12 * 4] = 0x55;
  EXPECT_EQ(DdmLumo_SetDDMSetting(&handle_, bytes, damaged.data()), DDM_ERR_FAILED);
  EXPECT_EQ(handle_.block[8 + 12 * 4], 0x77);
}

// Only the four margin values of an image may differ from the live handle.
TEST_F(DdmBlockTest, HandleImagesMustBeTheSession) {
  DWORD size = 0;
  EXPECT_EQ(DdmLumo_ExtractData(&handle_, &size, nullptr), DDM_ERR_MORE_DATA);
  ASSERT_EQ(size, sizeof(DdmLumoHandle));
  DdmLumoHandle image{};
  ASSERT_EQ(DdmLumo_ExtractData(&handle_, &size, &image), 1);
  // A changed margin value alone is accepted and reaches the live handle.
  image.values[2] = 7;
  ASSERT_EQ(DdmLumo_ReplaceData(&handle_, size, &image), 1);
  EXPECT_EQ(handle_.values[2], 7);
  struct Case {
    const char* what;
    void (*change)(DdmLumoHandle*);
  };
  const Case cases[] = {
      {"tag", [](DdmLumoHandle* h) { h->tag = 0x1D9E; }},
      {"reserved", [](DdmLumoHandle* h) { h->reserved = 1; }},
      {"printer name", [](DdmLumoHandle* h) { h->printerName[3] ^= 1; }},
      {"version", [](DdmLumoHandle* h) { h->libraryVersion = 0x01010008; }},
      {"device context", [](DdmLumoHandle* h) { h->dc = reinterpret_cast<HDC>(uintptr_t{0x1234}); }},
      {"devmode size", [](DdmLumoHandle* h) { h->devmodeSize += 1; }},
      {"block", [](DdmLumoHandle* h) { h->block += 1; }},
  };
  for (const Case& c : cases) {
    DdmLumoHandle changed = image;
    c.change(&changed);
    // This change would be accepted by itself, so finding 46 afterwards proves that the whole
    // image is compared before a value is copied.
    changed.values[0] = 99;
    EXPECT_EQ(DdmLumo_ReplaceData(&handle_, sizeof changed, &changed), DDM_ERR_MISMATCH) << c.what;
    EXPECT_EQ(handle_.values[0], 46) << c.what;
  }
  EXPECT_EQ(DdmLumo_ReplaceData(&handle_, sizeof image - 1, &image), DDM_ERR_SIZE);
  EXPECT_EQ(DdmLumo_ReplaceData(&handle_, sizeof image, nullptr), DDM_ERR_FAILED);
}

}  // namespace

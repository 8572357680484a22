// The per-user settings record: built from printer data, written back, and
// version-1/2 records brought up to version 3 byte for byte.
#include <fstream>
#include <sstream>

#include "fm-test-support.h"

namespace {

// Reads a hex fixture: hex byte pairs, '#' starts a comment.
std::vector<BYTE> local_ReadHex(const std::string& name) {
  std::ifstream in(std::string(DRV_TEST_FIXTURE_DIR) + "/" + name);
  std::vector<BYTE> bytes;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<BYTE>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

class FmUser : public FieldMapTest {
 protected:
  void SetUp() override {
    FieldMapTest::SetUp();
    std::strcpy(record_.driverName, "VT QRN Driver");
    std::strcpy(record_.printerName, "Office printer");
    // Header items come from the printer data, never from a record.
    putLe(printerData_, 4, 2, 0x0005);     // 0x200B
    putLe(printerData_, 2, 2, 0x0003);     // 0x200C
    putLe(printerData_, 1188, 2, 0x0021);  // 0x1411
  }

  // Fills every document and printer item of the printer data with junk.
  void fillItems() {
    for (size_t at : {1134u, 1098u, 1246u, 3052u, 1536u, 1508u, 3120u, 3914u, 4004u, 4070u, 4104u,
                      4224u, 4308u, 4344u, 4394u}) {
      putWide(printerData_, at, u"junk");
    }
    putLe(printerData_, 1244, 2, 0xDEAD);  // 0x141A
    printerData_[3846] = 0x55;             // 0x142D
    putLe(printerData_, 3984, 4, 0x11111111);
    putLe(printerData_, 3992, 4, 0x22222222);
    putLe(printerData_, 4000, 4, 0x33333333);
    putLe(printerData_, 4172, 2, 0xBEEF);  // 0x143A
    printerData_[4342] = 0x66;             // 0x143F
  }

  std::vector<BYTE> getRecord(LONG expectRc = DMA_SUCCESS) {
    std::vector<BYTE> out(980, 0xCC);
    DWORD size = 980;
    EXPECT_EQ(fm_.getUser(&record_, out.data(), &size), expectRc);
    return out;
  }
};

TEST_F(FmUser, SizeQueryAndShortBuffers) {
  DWORD size = 0;
  EXPECT_EQ(fm_.getUser(&record_, nullptr, &size), DMA_ERR_MORE_DATA);
  EXPECT_EQ(size, 980u);
  size = 1;
  EXPECT_EQ(fm_.getUser(&record_, nullptr, &size), DMA_ERR_FAILED);
  std::vector<BYTE> out(980, 0xCC);
  size = 979;
  EXPECT_EQ(fm_.getUser(&record_, out.data(), &size), DMA_ERR_MORE_DATA);
  EXPECT_EQ(out[0], 0xCC);
  EXPECT_EQ(fm_.getUser(&record_, out.data(), nullptr), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setUser(&record_, nullptr, 980), DMA_ERR_FAILED);
  EXPECT_EQ(fm_.setUser(nullptr, out.data(), 980), DMA_ERR_FAILED);
  DdmAccessRecord noPrinterData = record_;
  noPrinterData.printerData = nullptr;
  size = 980;
  EXPECT_EQ(fm_.getUser(&noPrinterData, out.data(), &size), DMA_ERR_FAILED);
}

struct FixtureCase {
  const char* record;
  const char* expected;
};

TEST_F(FmUser, OlderVersionsConvertByteForByte) {
  for (const FixtureCase& c : {FixtureCase{"usersetting-v1.hex", "usersetting-v1-as-v3.hex"},
                               FixtureCase{"usersetting-v2.hex", "usersetting-v2-as-v3.hex"},
                               FixtureCase{"usersetting-v3.hex", "usersetting-v3-as-v3.hex"}}) {
    const std::vector<BYTE> in = local_ReadHex(c.record);
    const std::vector<BYTE> expected = local_ReadHex(c.expected);
    ASSERT_EQ(expected.size(), 980u) << c.expected;
    fillItems();
    ASSERT_EQ(fm_.setUser(&record_, in.data(), 0), DMA_SUCCESS) << c.record;
    const std::vector<BYTE> out = getRecord();
    for (size_t i = 0; i < 980; ++i) {
      if (out[i] != expected[i]) {
        ADD_FAILURE() << c.record << ": first difference at byte " << i;
        break;
      }
    }
    // Header items are not written back.
    EXPECT_EQ(le(printerData_, 4, 2), 0x0005u);
  }
}

TEST_F(FmUser, VersionOneClearsEveryOtherItem) {
  fillItems();
  const std::vector<BYTE> in = local_ReadHex("usersetting-v1.hex");
  ASSERT_EQ(fm_.setUser(&record_, in.data(), 484), DMA_SUCCESS);
  EXPECT_EQ(wideAt(printerData_, 1134, 25), u"Jane Doe");   // 0x1409
  EXPECT_EQ(wideAt(printerData_, 1098, 5), u"Dept");        // 0x140A
  EXPECT_EQ(le(printerData_, 1244, 2), 0x0102u);            // 0x141A
  EXPECT_EQ(wideAt(printerData_, 1246, 129), u"Project notes");
  EXPECT_EQ(wideAt(printerData_, 1508, 13), u"Acct-77");    // 0x141C
  EXPECT_EQ(wideAt(printerData_, 1536, 33), u"Relay Office");  // 0x141E
  EXPECT_EQ(wideAt(printerData_, 3052, 17), u"");           // 0x1427
  EXPECT_EQ(wideAt(printerData_, 4070, 17), u"");           // 0x1437
  EXPECT_EQ(printerData_[3846], 0);                         // 0x142D
  EXPECT_EQ(le(printerData_, 3984, 4), 0u);                 // 0x1431
  EXPECT_EQ(le(printerData_, 4172, 2), 0u);                 // 0x143A
  EXPECT_EQ(printerData_[4342], 0);                         // 0x143F
}

TEST_F(FmUser, UnknownVersionWritesNothing) {
  fillItems();
  std::vector<BYTE> in = local_ReadHex("usersetting-v3.hex");
  putLe(in, 0, 2, 4);
  const std::vector<BYTE> before = printerData_;
  EXPECT_EQ(fm_.setUser(&record_, in.data(), 980), DMA_ERR_FAILED);
  EXPECT_TRUE(printerData_ == before);
  putLe(in, 0, 2, 0);
  EXPECT_EQ(fm_.setUser(&record_, in.data(), 980), DMA_ERR_FAILED);
}

// A size that is given but shorter than the layout of the record's version is
// refused before anything is read or written; 0 still means "its layout".
TEST_F(FmUser, AGivenSizeShorterThanTheLayoutIsRefused) {
  fillItems();
  const std::vector<BYTE> v3 = local_ReadHex("usersetting-v3.hex");
  const std::vector<BYTE> v1 = local_ReadHex("usersetting-v1.hex");
  const std::vector<BYTE> before = printerData_;
  struct Case { const std::vector<BYTE>* record; DWORD size; LONG expected; };
  const Case cases[] = {{&v3, 979, DMA_ERR_FAILED}, {&v3, 1, DMA_ERR_FAILED},
                        {&v1, 483, DMA_ERR_FAILED}, {&v3, 556, DMA_ERR_FAILED}};
  for (const Case& c : cases) {
    // Hold the record in a buffer of exactly the size given, so a read past
    // it would be caught.
    std::vector<BYTE> held(c.record->begin(), c.record->begin() + c.size);
    EXPECT_EQ(fm_.setUser(&record_, held.data(), c.size), c.expected) << c.size;
    EXPECT_TRUE(printerData_ == before) << c.size;
  }
  EXPECT_EQ(fm_.setUser(&record_, v1.data(), 484), DMA_SUCCESS);
}

TEST_F(FmUser, FirstFailingWriteStopsTheRest) {
  fillItems();
  std::vector<BYTE> in = local_ReadHex("usersetting-v3.hex");
  // The fourth document item loses its terminator.
  putWide(in, 136, std::u16string(129, u'n'), false);
  EXPECT_EQ(fm_.setUser(&record_, in.data(), 980), DMA_ERR_FAILED);
  EXPECT_EQ(wideAt(printerData_, 1134, 25), u"Ann Example");  // written before it
  EXPECT_EQ(le(printerData_, 1244, 2), 0x0506u);
  EXPECT_EQ(wideAt(printerData_, 1246, 129), u"junk");        // refused
  EXPECT_EQ(wideAt(printerData_, 1536, 33), u"junk");         // never reached
}

TEST_F(FmUser, RecordFromPrinterData) {
  fillItems();
  const std::vector<BYTE> out = getRecord();
  EXPECT_EQ(le(out, 0, 2), 3u);
  EXPECT_EQ(le(out, 2, 2), 0x0005u);
  EXPECT_EQ(le(out, 4, 2), 0x0003u);
  EXPECT_EQ(le(out, 6, 2), 0x0021u);
  EXPECT_EQ(wideAt(out, 8, 32), u"VT QRN Driver");
  EXPECT_EQ(le(out, 72, 2), 0u);
  EXPECT_EQ(le(out, 428, 2), 0u);
  EXPECT_EQ(wideAt(out, 74, 25), u"junk");
  EXPECT_EQ(le(out, 134, 2), 0xDEADu);
  EXPECT_EQ(out[624], 0x55);
  EXPECT_EQ(le(out, 628, 4), 0x11111111u);
  EXPECT_EQ(le(out, 636, 4), 0x33333333u);
  EXPECT_EQ(le(out, 640, 2), 0xBEEFu);
  EXPECT_EQ(out[892], 0x66);
  EXPECT_EQ(wideAt(out, 944, 17), u"junk");
  EXPECT_EQ(out[625], 0);
  EXPECT_EQ(le(out, 978, 2), 0u);

  // A long driver name is cut to the 32-character field with its NUL.
  std::memset(record_.driverName, 'D', 100);
  record_.driverName[100] = 0;
  const std::vector<BYTE> cut = getRecord();
  EXPECT_EQ(wideAt(cut, 8, 32), std::u16string(31, u'D'));
  EXPECT_EQ(le(cut, 8 + 62, 2), 0u);

  // A text item without a terminator in the printer data cannot be read.
  putWide(printerData_, 1098, u"abcde", false);  // 0x140A, 5 characters
  getRecord(DMA_ERR_FAILED);
}

}  // namespace

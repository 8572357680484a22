// The rebuild of a devmode from older layouts, against hex fixtures of a
// layout-0x4005 and a layout-0x5002 devmode and the value each setting must
// read back with through the real field map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/devmode-old.h"
#include "common/fmap.h"
#include "devmode-fixture.h"

namespace {

struct ExpectedValue {
  WORD start;  // start version of the row's table
  DDMID id;
  char kind;   // 'n' number, 's' text bytes, 'f' font bytes
  std::string value;
};

std::vector<ExpectedValue> local_LoadExpected(const std::string& name) {
  std::vector<ExpectedValue> values;
  for (const std::string& line : test_ReadFixtureLines(name)) {
    char kind = 0;
    unsigned start = 0, id = 0;
    char value[2048] = {};
    if (std::sscanf(line.c_str(), "%x %x %c %2047s", &start, &id, &kind, value) < 3) continue;
    values.push_back({static_cast<WORD>(start), static_cast<DDMID>(id), kind, value});
  }
  return values;
}

std::string local_Hex(const BYTE* bytes, size_t n) {
  std::string hex;
  char cell[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
    hex += cell;
  }
  return hex;
}

void local_PutU16(std::vector<std::byte>& bytes, size_t offset, WORD value) {
  bytes[offset] = static_cast<std::byte>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::byte>(value >> 8);
}

class OldLayout : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    ASSERT_TRUE(loadFieldMap());
    destination_.assign(DM_OLD_DESTINATION_BYTES, std::byte{0});
    pristine_ = destination_;
  }

  // A setting of buf as the fixture writes it: a number in upper-case hex,
  // a text's bytes without its terminator, a font's 92 bytes. "?" when the
  // read fails.
  static std::string readBack(std::vector<std::byte>& buf, DDMID id, char kind) {
    auto* devmode = reinterpret_cast<DriverDevmode*>(buf.data());
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE value[8] = {};
    if (fmap_GetValue(id, devmode, nullptr, &type, &size, value) != 0) return "?";
    if (kind == 'n') {
      DWORD number = 0;
      for (DWORD i = 0; i < size && i < 4; ++i) number |= static_cast<DWORD>(value[i]) << (8 * i);
      char text[16];
      std::snprintf(text, sizeof text, "%X", number);
      return text;
    }
    const BYTE* address = nullptr;
    std::memcpy(&address, value, sizeof address);
    if (kind == 's') return size >= 2 ? local_Hex(address, size - 2) : "?";
    return local_Hex(address, 92);
  }

  std::vector<std::byte> destination_;
  std::vector<std::byte> pristine_;
};

struct FixtureCase {
  const char* source;
  const char* expected;
};

TEST_F(OldLayout, EveryRowReadsBackAtItsSetting) {
  const FixtureCase cases[] = {{"layout-4005.hex", "layout-4005-expected.txt"},
                               {"layout-5002.hex", "layout-5002-expected.txt"}};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.source);
    const std::vector<std::byte> source = test_ReadHexFixture(c.source);
    const std::vector<ExpectedValue> expected = local_LoadExpected(c.expected);
    ASSERT_FALSE(source.empty());
    ASSERT_GT(expected.size(), 180u);
    destination_ = pristine_;
    ASSERT_TRUE(dm_ApplyOldLayoutTables(source, destination_));
    for (const ExpectedValue& e : expected) {
      EXPECT_EQ(readBack(destination_, e.id, e.kind), e.value) << std::hex << "DDMID 0x" << e.id;
    }
  }
}

TEST_F(OldLayout, FamilyAndTablesFollowTheVersion) {
  struct Case {
    WORD version;
    WORD family;  // first version of the family, 0 for none
    std::vector<WORD> starts;
  };
  const Case cases[] = {
      {0x0100, 0x0100, {0x0100}},
      {0x2FFF, 0x0100, {0x0100, 0x2000}},
      {0x3001, 0x0100, {0x0100, 0x2000, 0x3000}},
      {0x4005, 0x0100,
       {0x0100, 0x2000, 0x3000, 0x3002, 0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005}},
      {0x4007, 0x0100,
       {0x0100, 0x2000, 0x3000, 0x3002, 0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006,
        0x4007}},
      {0x5000, 0x5000, {0x5000}},
      {0x5002, 0x5000, {0x5000, 0x5001, 0x5002}},
      {0x00FF, 0, {}},
      {0x4008, 0, {}},
      {0x4FFF, 0, {}},
      {0x5003, 0, {}},
  };
  for (const Case& c : cases) {
    const DmOldLayoutFamily* family = dm_FindOldLayoutFamily(c.version);
    if (c.family == 0) {
      EXPECT_EQ(family, nullptr) << std::hex << c.version;
      continue;
    }
    ASSERT_NE(family, nullptr) << std::hex << c.version;
    EXPECT_EQ(family->firstVersion, c.family);
    std::vector<WORD> starts;
    for (const DmOldItemTable& table : family->tables) {
      if (table.startVersion <= c.version) starts.push_back(table.startVersion);
    }
    EXPECT_EQ(starts, c.starts) << std::hex << c.version;
  }
}

// Rows of later tables leave the prepared destination as it was; the margin
// code of the first table sets its edge (7 gives 4) until a later table
// brings the edge itself.
TEST_F(OldLayout, OnlyTheTablesUpToTheVersionAreApplied) {
  const struct {
    FixtureCase fixture;
    std::vector<WORD> versions;
  } cases[] = {
      {{"layout-4005.hex", "layout-4005-expected.txt"},
       {0x0100, 0x2000, 0x2FFF, 0x3000, 0x3001, 0x3002, 0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005,
        0x4007}},
      {{"layout-5002.hex", "layout-5002-expected.txt"}, {0x5000, 0x5001, 0x5002}},
  };
  for (const auto& c : cases) {
    std::vector<std::byte> source = test_ReadHexFixture(c.fixture.source);
    const std::vector<ExpectedValue> expected = local_LoadExpected(c.fixture.expected);
    ASSERT_FALSE(expected.empty());
    for (WORD version : c.versions) {
      SCOPED_TRACE(testing::Message() << c.fixture.source << std::hex << " as 0x" << version);
      local_PutU16(source, 220, version);
      destination_ = pristine_;
      ASSERT_TRUE(dm_ApplyOldLayoutTables(source, destination_));
      size_t applied = 0;
      for (const ExpectedValue& e : expected) {
        const std::string got = readBack(destination_, e.id, e.kind);
        const std::string untouched = readBack(pristine_, e.id, e.kind);
        if (e.start <= version) {
          ++applied;
          if (e.id != 0x0101) {
            EXPECT_EQ(got, e.value) << "DDMID 0x" << e.id;
          }
        } else if (e.id == 0x0145) {
          EXPECT_EQ(got, "4");
        } else {
          EXPECT_NE(e.value, untouched) << "fixture value of 0x" << e.id << " cannot be told apart";
          EXPECT_EQ(got, untouched) << "DDMID 0x" << e.id;
        }
      }
      char versionText[8];
      std::snprintf(versionText, sizeof versionText, "%X", version);
      EXPECT_EQ(readBack(destination_, 0x0101, 'n'), versionText);
      EXPECT_GT(applied, 0u);
    }
  }
}

TEST_F(OldLayout, CurrentSizesAreWrittenLast) {
  std::vector<std::byte> source = test_ReadHexFixture("layout-5002.hex");
  ASSERT_TRUE(dm_ApplyOldLayoutTables(source, destination_));
  EXPECT_EQ(readBack(destination_, 0x0004, 'n'), "DC");   // 220
  EXPECT_EQ(readBack(destination_, 0x0005, 'n'), "544");  // 1348
}

// Every source below is held in a buffer of exactly its size, so a read past
// it is caught by the address sanitizer; none of them writes anything.
TEST_F(OldLayout, ShortSourcesFailWithoutReadingPastThem) {
  const struct {
    const char* source;
    WORD version;  // 0: as the fixture has it
  } fixtures[] = {{"layout-4005.hex", 0}, {"layout-5002.hex", 0}};
  for (const auto& f : fixtures) {
    std::vector<std::byte> full = test_ReadHexFixture(f.source);
    if (f.version != 0) local_PutU16(full, 220, f.version);
    const size_t length = full.size();
    SCOPED_TRACE(testing::Message() << f.source << " " << length);

    // The caller holds one byte less than the devmode claims.
    std::vector<std::byte> held(full.begin(), full.end() - 1);
    EXPECT_FALSE(dm_ApplyOldLayoutTables(held, destination_));
    // The devmode claims one byte less than the caller holds.
    std::vector<std::byte> claimed = full;
    local_PutU16(claimed, 70, static_cast<WORD>(length - 220 - 1));
    EXPECT_FALSE(dm_ApplyOldLayoutTables(claimed, destination_));
    // Too short for the version words.
    for (size_t n : {size_t{0}, size_t{70}, size_t{221}}) {
      std::vector<std::byte> stub(full.begin(), full.begin() + n);
      EXPECT_FALSE(dm_ApplyOldLayoutTables(stub, destination_)) << n;
    }
    EXPECT_EQ(destination_, pristine_);
  }
}

// Every cut of the fixtures, each in a buffer of exactly its length: all but
// the whole devmode fail, and none reads past its end.
TEST_F(OldLayout, EveryCutOfASourceFailsSafely) {
  for (const char* name : {"layout-4005.hex", "layout-5002.hex"}) {
    const std::vector<std::byte> full = test_ReadHexFixture(name);
    for (size_t n = 0; n < full.size(); ++n) {
      const std::vector<std::byte> cut(full.begin(), full.begin() + n);
      ASSERT_FALSE(dm_ApplyOldLayoutTables(cut, destination_)) << name << " cut at " << n;
    }
    EXPECT_EQ(destination_, pristine_);
  }
}

TEST_F(OldLayout, ASourceJustLongEnoughForItsTablesIsRead) {
  struct Case {
    WORD version;
    size_t length;  // the end of the last row of the tables up to the version
  } cases[] = {{0x0100, 1008}, {0x2000, 1336}, {0x3002, 1794}};
  const std::vector<std::byte> full = test_ReadHexFixture("layout-4005.hex");
  for (const Case& c : cases) {
    std::vector<std::byte> source(full.begin(), full.begin() + c.length);
    local_PutU16(source, 220, c.version);
    destination_ = pristine_;
    EXPECT_TRUE(dm_ApplyOldLayoutTables(source, destination_)) << std::hex << c.version;
    source.pop_back();
    EXPECT_FALSE(dm_ApplyOldLayoutTables(source, destination_)) << std::hex << c.version;
  }
}

TEST_F(OldLayout, AForgedLengthIsHeldToTheCallersBytes) {
  std::vector<std::byte> source = test_ReadHexFixture("layout-4005.hex");
  local_PutU16(source, 70, 0xFFFF);
  EXPECT_TRUE(dm_ApplyOldLayoutTables(source, destination_));
  source.pop_back();
  EXPECT_FALSE(dm_ApplyOldLayoutTables(source, destination_));
}

// The printer-data row of the 0x3000 table is in the table but writes
// nothing: the rebuild has no printer data and succeeds, and the row's old
// bytes change nothing in the result.
TEST_F(OldLayout, ThePrinterDataRowIsSkipped) {
  const DmOldLayoutFamily* family = dm_FindOldLayoutFamily(0x3000);
  ASSERT_NE(family, nullptr);
  bool listed = false;
  for (const DmOldItemTable& table : family->tables) {
    for (const DmOldItemRow& row : table.rows) {
      if (row.id == 0x1021) {
        listed = table.startVersion == 0x3000 && row.offset == 1436 && row.type == 1;
      }
    }
  }
  EXPECT_TRUE(listed);

  std::vector<std::byte> source = test_ReadHexFixture("layout-4005.hex");
  ASSERT_TRUE(dm_ApplyOldLayoutTables(source, destination_));
  std::vector<std::byte> other(DM_OLD_DESTINATION_BYTES, std::byte{0});
  for (size_t i = 1436; i < 1440; ++i) source[i] = ~source[i];
  ASSERT_TRUE(dm_ApplyOldLayoutTables(source, other));
  EXPECT_EQ(other, destination_);
}

TEST_F(OldLayout, BadSourcesAndDestinationsFail) {
  const std::vector<std::byte> good = test_ReadHexFixture("layout-4005.hex");
  // A version of no family.
  for (WORD version : {WORD{0x0000}, WORD{0x00FF}, WORD{0x4008}, WORD{0x5003}, WORD{0xFFFF}}) {
    std::vector<std::byte> source = good;
    local_PutU16(source, 220, version);
    EXPECT_FALSE(dm_ApplyOldLayoutTables(source, destination_)) << std::hex << version;
  }
  EXPECT_EQ(destination_, pristine_);
  // A text that fills its row without a terminator (dmDeviceName, 64 bytes).
  std::vector<std::byte> unterminated = good;
  for (size_t i = 0; i < 64; ++i) unterminated[i] = std::byte{0x41};
  EXPECT_FALSE(dm_ApplyOldLayoutTables(unterminated, destination_));
  // A destination one byte short of the devmode and its block.
  std::vector<std::byte> small(DM_OLD_DESTINATION_BYTES - 1, std::byte{0});
  EXPECT_FALSE(dm_ApplyOldLayoutTables(good, small));
  // Without the field map no setting can be written.
  fmap_ResetForTests();
  destination_ = pristine_;
  EXPECT_FALSE(dm_ApplyOldLayoutTables(good, destination_));
}

}  // namespace

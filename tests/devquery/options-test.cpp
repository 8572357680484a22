// The option keys over a printer read from the scripted SNMP core: every
// key with its getter and value, the getters of the other types, case and
// index rules, and what reads as cleared before a refresh.
#include "devquery-fixture.h"

namespace {

enum class Kind { kBoolean, kInteger, kString };

struct KeyCase {
  const char* key;
  Kind kind;
  bool perTray;
  std::vector<std::string> values;  // per tray, or one value
};

// What the sample printer's keys answer (texts in the OEM code page 437).
const KeyCase kKeys[] = {
    {"RamDisk", Kind::kBoolean, false, {"1"}},
    {"DuplexModule", Kind::kBoolean, false, {"1"}},
    {"InTrayMSI", Kind::kBoolean, false, {"1"}},
    {"MemorySizeInKByte", Kind::kInteger, false, {"130048"}},
    {"MemorySizeInMByte", Kind::kInteger, false, {"127"}},
    {"NumberOfInputTray", Kind::kInteger, false, {"3"}},
    {"InputTrayIndex", Kind::kInteger, true, {"1", "2", "3"}},
    {"InputTrayType", Kind::kInteger, true, {"4", "5", "4"}},
    {"InputTrayMaxCapacityInSheets", Kind::kInteger, true, {"500", "100", "-1"}},
    {"InputTrayCurrentLevelInPercent", Kind::kInteger, true, {"25", "-1", "-1"}},
    {"InputTrayMediaSize", Kind::kInteger, true, {"25", "10000", "25"}},
    {"InputTrayMediaDirection", Kind::kInteger, true, {"3", "1", "2"}},
    {"InputTrayMediaDimFeedDirChosen", Kind::kInteger, true, {"297000", "0", "210000"}},
    {"InputTrayMediaDimXFeedDirChosen", Kind::kInteger, true, {"210000", "0", "297000"}},
    {"PrinterRomVersion", Kind::kString, false, {"Printer Controller v1.2.3 - Processor"}},
    {"SysName", Kind::kString, false, {"Inkvale-A2"}},
    {"NetWareSAPUnitName", Kind::kString, false, {"INKVALE_NW"}},
    {"InputTrayName", Kind::kString, true, {"Tray 1", "MSI", "Tray 2"}},
    {"InputTrayModelName", Kind::kString, true, {"PF-1", "", "PF-2"}},
    {"InputTrayDescription", Kind::kString, true, {"Bac \x85 papier", "Manual", "???"}},
    {"InputTrayMediaType", Kind::kString, true, {"stationery", "", "plain"}},
};

class OptionsTest : public DevqueryTest {
 protected:
  // One key read through one getter: its code and the value as text.
  int read(DVQHandle* h, const char* key, Kind kind, WORD index, std::string* value) {
    int code;
    if (kind == Kind::kBoolean) {
      WORD flag = 9;
      code = dvq.GetBoolean(h, key, index, &flag);
      *value = std::to_string(flag);
    } else if (kind == Kind::kInteger) {
      LONG number = 12345;
      code = dvq.GetInteger(h, key, index, &number);
      *value = std::to_string(number);
    } else {
      char text[256] = "untouched";
      code = dvq.GetString(h, key, index, text);
      *value = text;
    }
    return code;
  }
};

TEST_F(OptionsTest, EveryKeyWithItsGetter) {
  DVQHandle* h = openPrinter(test_SamplePrinter());
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  for (const KeyCase& c : kKeys) {
    for (size_t i = 0; i < c.values.size(); ++i) {
      std::string value;
      EXPECT_EQ(read(h, c.key, c.kind, static_cast<WORD>(i), &value), 0) << c.key << i;
      EXPECT_EQ(value, c.values[i]) << c.key << i;
    }
    std::string value;
    if (c.perTray) {
      // Past the trays read, and a negative index, are out of range.
      EXPECT_EQ(read(h, c.key, c.kind, 3, &value), -11) << c.key;
      EXPECT_EQ(read(h, c.key, c.kind, 0xFFFF, &value), -11) << c.key;
    } else {
      // Keys of the printer ignore the index.
      EXPECT_EQ(read(h, c.key, c.kind, 7, &value), 0) << c.key;
      EXPECT_EQ(value, c.values[0]) << c.key;
    }
    // The getters of the other types do not know the key, nor any getter its lower-case form.
    for (Kind other : {Kind::kBoolean, Kind::kInteger, Kind::kString}) {
      if (other != c.kind) {
        EXPECT_EQ(read(h, c.key, other, 0, &value), -5) << c.key;
      }
    }
    std::string lower = c.key;
    for (char& ch : lower) ch = static_cast<char>(tolower(ch));
    EXPECT_EQ(read(h, lower.c_str(), c.kind, 0, &value), -5) << lower;
    EXPECT_EQ(read(h, (std::string(c.key) + " ").c_str(), c.kind, 0, &value), -5) << c.key;
    ULONG unsignedValue = 5;
    EXPECT_EQ(dvq.GetUInteger(h, c.key, 0, &unsignedValue), -5) << c.key;
    EXPECT_EQ(unsignedValue, 5u);
  }
}

TEST_F(OptionsTest, FailedReadsLeaveTheValueUntouched) {
  DVQHandle* h = openPrinter(test_SamplePrinter());
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  LONG number = 12345;
  EXPECT_EQ(dvq.GetInteger(h, "InputTrayType", 3, &number), -11);
  EXPECT_EQ(dvq.GetInteger(h, "RamDisk", 0, &number), -5);
  EXPECT_EQ(number, 12345);
  WORD flag = 9;
  EXPECT_EQ(dvq.GetBoolean(h, "ramdisk", 0, &flag), -5);
  EXPECT_EQ(flag, 9);
  char text[256] = "untouched";
  EXPECT_EQ(dvq.GetString(h, "InputTrayName", 3, text), -11);
  EXPECT_STREQ(text, "untouched");
}

TEST_F(OptionsTest, BeforeARefreshEveryValueIsCleared) {
  DVQHandle* h = openPrinter(test_SamplePrinter());
  for (const KeyCase& c : kKeys) {
    std::string value;
    if (c.perTray) {
      EXPECT_EQ(read(h, c.key, c.kind, 0, &value), -11) << c.key;
    } else {
      EXPECT_EQ(read(h, c.key, c.kind, 0, &value), 0) << c.key;
      EXPECT_EQ(value, c.kind == Kind::kString ? "" : "0") << c.key;
    }
  }
}

TEST_F(OptionsTest, MemoryInMegabytesDropsTheFraction) {
  for (auto [kilobytes, megabytes] : {std::pair<int, int>{130048, 127}, {1023, 0}, {1024, 1}, {2047, 1}}) {
    // A later line for the same object wins.
    DVQHandle* h = openPrinter(test_SamplePrinter() + "get 1.3.6.1.2.1.25.2.2 " + std::to_string(kilobytes) + "\n");
    ASSERT_EQ(dvq.RefreshOptions(h), 0);
    LONG value = 0;
    ASSERT_EQ(dvq.GetInteger(h, "MemorySizeInMByte", 0, &value), 0);
    EXPECT_EQ(value, megabytes) << kilobytes;
    close(h);
  }
}

TEST_F(OptionsTest, AFailedModelCheckLeavesAnObjectOfClearedValues) {
  script("get 1.3.6.1.2.1.1.2 \"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.31\"\n");
  DVQHandle* h = open();
  EXPECT_EQ(dvq.InitDevice(h, "10.231.0.4", 1, 100, 0), -2);
  LONG value = 5;
  EXPECT_EQ(dvq.GetInteger(h, "NumberOfInputTray", 0, &value), 0);
  EXPECT_EQ(value, 0);
  // The model check kept the value it read.
  EXPECT_EQ(dvq.IsSupportedOID(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.31"), 1);
  EXPECT_EQ(dvq.IsSupportedOID(h, kTestModelOid), 0);
}

}  // namespace

// The exported option classes through their decorated names, as a caller
// of the classes binds them: construction, copies member by member, the
// model check, the getters' own checks, the media and level conversions
// (the media table probed row by row from the test data), the version
// parser and the other protected members.
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "devquery-fixture.h"

namespace {

using Construct = void (*)(void* self);
using Copy = void (*)(void* self, const void* other);
using Assign = void* (*)(void* self, const void* other);
using MediaSize = void (*)(LONG unit, LONG feed, LONG crossFeed, LONG* size, LONG* direction);
using Level = void (*)(LONG unit, LONG maximum, LONG level, LONG* maximumOut, LONG* percentOut);
using Step = NPmcResult::ECode (*)(void* self);
using Clear = void (*)(void* self);
using ConstStep = NPmcResult::ECode (*)(const void* self);
using HasIndex = bool (*)(const void* self, int index);

// Binds the option classes by address instead of by linking: SetUp resolves the decorated names in
// the module the base fixture loaded, make() builds objects through them, and TearDown destroys
// those objects while the module is still there. The function types take the object as a plain
// first argument, which is how the C++ ABI passes this to these members.
class ClassesTest : public DevqueryTest {
 protected:
  void SetUp() override {
    DevqueryTest::SetUp();
    construct = test_Export<Construct>(module, "_ZN20CDVQPemmicOrimOptionC1Ev");
    copy = test_Export<Copy>(module, "_ZN20CDVQPemmicOrimOptionC1ERKS_");
    assign = test_Export<Assign>(module, "_ZN20CDVQPemmicOrimOptionaSERKS_");
    // The i and Pi in the decorated name stand for int and pointer to int, so LONG has to be a
    // 32-bit int for the type used here to fit.
    mediaSize = test_Export<MediaSize>(module, "_ZN17CDVQDevCommOption26MediaDimensionToMediumSizeEiiiPiS0_");
    level = test_Export<Level>(module, "_ZN17CDVQDevCommOption18ConvertMediumLevelEiiiPiS0_");
    parseVersion = test_Export<Step>(module, "_ZN17CDVQDevCommOption19parse_version_valueEv");
    initialize = test_Export<Clear>(module, "_ZN17CDVQDevCommOption15initialize_dataEv");
    paperSizeGroup = test_Export<Step>(module, "_ZN17CDVQDevCommOption32refresh_paper_size_group_settingEv");
    modelCheck = test_Export<ConstStep>(module, "_ZNK20CDVQPemmicOrimOption19is_supported_deviceEv");
    hasIndex = test_Export<HasIndex>(module, "_ZNK17CDVQDevCommOption16has_device_indexEi");
    ASSERT_TRUE(construct && copy && assign && mediaSize && level && parseVersion && initialize && paperSizeGroup &&
                modelCheck && hasIndex);
  }

  void TearDown() override {
    // The objects go first: the base TearDown counts live global blocks and unreleased SNMP
    // objects, then frees the library that holds their code.
    for (CDVQPemmicOrimOption* o : objects_) o->destroy();
    objects_.clear();
    DevqueryTest::TearDown();
  }

  // A new object made by the exported constructor (or copy constructor).
  CDVQPemmicOrimOption* make(const CDVQPemmicOrimOption* from = nullptr) {
    // The constructor is called by address, so it needs raw memory of the object's size. The
    // pointer is kept in objects_ and TearDown ends the object, so a test must not destroy it
    // itself.
    void* memory = ::operator new(sizeof(CDVQPemmicOrimOption));
    if (from) {
      copy(memory, from);
    } else {
      construct(memory);
    }
    auto* o = static_cast<CDVQPemmicOrimOption*>(memory);
    objects_.push_back(o);
    return o;
  }

  // Every key's value on an object, for comparing two objects.
  static std::string values(const CDVQPemmicOrimOption* o) {
    // Each entry joins the result code with the value, so a key that fails and a key that reads
    // zero give different text. Every out value starts afresh, so nothing carries over from the
    // entry before.
    std::string all;
    for (const char* key : {"RamDisk", "DuplexModule", "InTrayMSI"}) {
      bool flag = false;
      all += std::to_string(o->get_option(key, &flag, 0)) + (flag ? "T" : "F") + ";";
    }
    for (const char* key : {"MemorySizeInKByte", "NumberOfInputTray", "InputTrayIndex", "InputTrayType",
                            "InputTrayMaxCapacityInSheets", "InputTrayCurrentLevelInPercent", "InputTrayMediaSize",
                            "InputTrayMediaDirection", "InputTrayMediaDimFeedDirChosen",
                            "InputTrayMediaDimXFeedDirChosen"}) {
      for (int index = 0; index < 3; ++index) {
        LONG number = 0;
        all += std::to_string(o->get_option(key, &number, index)) + ":" + std::to_string(number) + ";";
      }
    }
    for (const char* key : {"PrinterRomVersion", "SysName", "NetWareSAPUnitName", "InputTrayName", "InputTrayModelName",
                            "InputTrayDescription", "InputTrayMediaType"}) {
      for (int index = 0; index < 3; ++index) {
        const char* text = "";
        all += std::to_string(o->get_option(key, &text, index)) + ":" + text + ";";
      }
    }
    return all;
  }

  Construct construct = nullptr;
  Copy copy = nullptr;
  Assign assign = nullptr;
  MediaSize mediaSize = nullptr;
  Level level = nullptr;
  Step parseVersion = nullptr;
  Clear initialize = nullptr;
  Step paperSizeGroup = nullptr;
  ConstStep modelCheck = nullptr;
  HasIndex hasIndex = nullptr;

 private:
  std::vector<CDVQPemmicOrimOption*> objects_;
};

TEST_F(ClassesTest, InitRunsTheModelCheck) {
  // The printer answers with the test model's OID plus .7, and the check still passes: a longer
  // OID under the model is accepted.
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + ".7\"\n");
  CDVQPemmicOrimOption* o = make();
  EXPECT_EQ(o->Init(IPmcNetworkAddress::eIPX, "0A0B0C0D:010203040506", 300, 4, 9), 0);
  EXPECT_NE(logOf({"getdata.init"}).at(0).find("protocol=2 port=36879 timeout=300 retries=4 spare=9"),
            std::string::npos);
  EXPECT_EQ(logOf({"getdata.add_oid_string"}).at(0), "getdata.add_oid_string id=1 oid=\"1.3.6.1.2.1.1.2\" scalar=1 -> 0");
  EXPECT_TRUE(o->is_supported_OID(nullptr));
  EXPECT_TRUE(o->is_supported_OID(kTestModelOid));
  EXPECT_FALSE(o->is_supported_OID("1.3.6.1.4.1.58818.2"));
  // The base checks: a protocol other than 1 or 2, a missing or long address.
  EXPECT_EQ(o->Init(static_cast<IPmcNetworkAddress::EProtocol>(3), "10.231.0.2", 1, 1, 0), -2);
  EXPECT_EQ(o->Init(IPmcNetworkAddress::eIP, nullptr, 1, 1, 0), -2);
  EXPECT_EQ(o->Init(IPmcNetworkAddress::eIP, std::string(64, '1').c_str(), 1, 1, 0), -2);
  // Still the one line from the first Init: the three refused calls never reached the SNMP core.
  EXPECT_EQ(logOf({"getdata.init"}).size(), 1u);
}

TEST_F(ClassesTest, TheModelCheckLogsItsFailures) {
  struct Case {
    const char* rule;
    const char* logText;
  };
  // Each rule makes one call of the chain answer 108, and Init must hand that code on unchanged.
  // The first three also leave a log line naming the call; a failed get_data leaves none.
  const Case cases[] = {{"fail pmc_create_get_data * 108", "pmc_create_get_data()"},
                        {"fail getdata.init * 108", "pGetData->init()"},
                        {"fail getdata.add_oid_string * 108", "pGetData->add_oid_string()"},
                        {"fail getdata.get_data * 108", nullptr}};
  for (const Case& c : cases) {
    script(std::string(c.rule) + "\n");
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    CDVQPemmicOrimOption* o = make();
    EXPECT_EQ(o->Init(IPmcNetworkAddress::eIP, "10.231.0.2", 1, 1, 0), 108) << c.rule;
    const auto lines = logOf({"pmc_log_write"});
    if (c.logText) {
      EXPECT_EQ(lines, std::vector<std::string>{"pmc_log_write tag=\"DVQ\" level=1 text=\"" + std::string(c.logText) +
                                                "\" code=108"});
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // A failed create gives no object to release, so the first case expects one release fewer than
    // creates; the others expect equal counts. The comparison is of pointers, not of text: c
    // refers into cases, so it is true for the first row alone and the bool subtracts 1.
    EXPECT_EQ(logOf({"getdata.release"}).size(), logOf({"pmc_create_get_data"}).size() - (c.logText == cases[0].logText));
  }
}

TEST_F(ClassesTest, CopiesTakeEveryMember) {
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + test_SamplePrinter());
  CDVQPemmicOrimOption* original = make();
  original->SetCommunityStr("private");
  ASSERT_EQ(original->Init(IPmcNetworkAddress::eIP, "10.231.0.2", 800, 1, 0), 0);
  ASSERT_EQ(original->refresh_options(), 0);
  const std::string read = values(original);
  CDVQPemmicOrimOption* copied = make(original);
  EXPECT_EQ(values(copied), read);
  EXPECT_TRUE(copied->is_supported_OID(kTestModelOid));
  CDVQPemmicOrimOption* assigned = make();
  // A fresh object must differ first, or the equality after the assignment would prove nothing.
  EXPECT_NE(values(assigned), read);
  // operator= returns a reference, which arrives through this binding as the target's address.
  EXPECT_EQ(assign(assigned, original), assigned);
  EXPECT_EQ(values(assigned), read);
  EXPECT_TRUE(assigned->is_supported_OID(kTestModelOid));
  // The copies query the same printer with the same community.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  ASSERT_EQ(copied->refresh_options(), 0);
  ASSERT_EQ(assigned->refresh_options(), 0);
  for (const std::string& line : logOf({"getdata.init"})) {
    EXPECT_NE(line.find("address=\"10.231.0.2\" protocol=1 port=161 timeout=800 retries=1"), std::string::npos);
  }
  EXPECT_EQ(logOf({"getdata.set_community"}).size(), 16u);
  EXPECT_EQ(values(copied), read);
}

TEST_F(ClassesTest, GettersCheckTheirPointers) {
  CDVQPemmicOrimOption* o = make();
  const char* text = nullptr;
  LONG number = 0;
  ULONG unsignedNumber = 0;
  bool flag = false;
  EXPECT_EQ(o->get_option(nullptr, &text, 0), -2);
  EXPECT_EQ(o->get_option("SysName", static_cast<const char**>(nullptr), 0), -2);
  EXPECT_EQ(o->get_option(nullptr, &number, 0), -2);
  EXPECT_EQ(o->get_option("MemorySizeInKByte", static_cast<LONG*>(nullptr), 0), -2);
  EXPECT_EQ(o->get_option(nullptr, &flag, 0), -2);
  EXPECT_EQ(o->get_option("RamDisk", static_cast<bool*>(nullptr), 0), -2);
  EXPECT_EQ(o->get_option(nullptr, &unsignedNumber, 0), -2);
  // The same key is read through the LONG getter elsewhere, yet the ULONG getter answers -5: the
  // type asked for matters as well as the name.
  EXPECT_EQ(o->get_option("MemorySizeInKByte", &unsignedNumber, 0), -5);
  // An index below zero is refused with -11 for a tray key, while SysName accepts -1 and gives its
  // empty text on an unread object.
  EXPECT_EQ(o->get_option("InputTrayType", &number, -1), -11);
  EXPECT_EQ(o->get_option("SysName", &text, -1), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(ClassesTest, VersionAndOtherMembers) {
  struct Case {
    const char* description;
    int result;
    int major, minor, patch;
  };
  const Case cases[] = {
      {"Printer Controller v1.2.3 - Processor", 0, 1, 2, 3},
      {"Printer Controller v10.20.30 - Processor and more", 0, 10, 20, 30},
      {"Printer Controller v4.5.6", 0, 4, 5, 6},  // what follows the third number is not checked
      {"Printer Controller v4.5 - Processor", -1, 0, 0, 0},
      {"printer controller v1.2.3 - Processor", -1, 0, 0, 0},
      {"", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + test_SamplePrinter() +
           "row 1.3.6.1.2.1.25.3.2.1.1 2 \"" + c.description + "\" 2\n");
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    CDVQPemmicOrimOption* o = make();
    ASSERT_EQ(o->Init(IPmcNetworkAddress::eIP, "10.231.0.2", 1, 1, 0), 0);
    ASSERT_EQ(o->refresh_options(), 0);
    // The refresh above succeeds for malformed descriptions too; the parser, called by itself
    // here, is what answers -1. The log was emptied before Init, so the line count covers all
    // three calls: one line for a bad version, none for a good one.
    EXPECT_EQ(parseVersion(o), c.result) << c.description;
    const auto lines = logOf({"pmc_log_write"});
    EXPECT_EQ(lines.size(), c.result ? 1u : 0u);
    if (c.result) {
      EXPECT_EQ(lines[0], "pmc_log_write tag=\"DVQ\" level=1 text=\"invalid PrinterROMVersion format\" code=-1");
    }
  }
  // The device rows: 50 kept, the rest read and dropped.
  std::string rows;
  for (int i = 1; i <= 60; ++i) rows += "row 1.3.6.1.2.1.25.3.2.1.1 " + std::to_string(1000 + i) + " \"d\" 2\n";
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + test_SamplePrinter() + rows);
  CDVQPemmicOrimOption* o = make();
  ASSERT_EQ(o->Init(IPmcNetworkAddress::eIP, "10.231.0.2", 1, 1, 0), 0);
  ASSERT_EQ(o->refresh_options(), 0);
  EXPECT_TRUE(hasIndex(o, 105));
  // 1046 is the last index kept: the added rows start at 1001, so 46 of them fit, and the sample
  // printer's rows take the other four of the 50 places.
  EXPECT_TRUE(hasIndex(o, 1046));
  EXPECT_FALSE(hasIndex(o, 1047));
  EXPECT_FALSE(hasIndex(o, 3));
  // Clearing drops the device rows and the tray count. trays starts at 5, so the 0 is written by
  // the getter, which still answers success on a cleared object.
  initialize(o);
  EXPECT_FALSE(hasIndex(o, 105));
  LONG trays = 5;
  EXPECT_EQ(o->get_option("NumberOfInputTray", &trays, 0), 0);
  EXPECT_EQ(trays, 0);

  // The paper-size group: two objects read into two values, nothing kept.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  script("get 1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.1 1\nget 1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.2 2\n");
  // The object was just cleared and the call still works, so the connection outlives
  // initialize_data. Both objects go into one request, seen as the single pair line.
  EXPECT_EQ(paperSizeGroup(o), 0);
  const auto adds = logOf({"getdata.add_oid_string"});
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_NE(adds[0].find("oid=\"1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.1\" scalar=0"), std::string::npos);
  EXPECT_NE(adds[1].find("oid=\"1.3.6.1.4.1.58817.8.53.13.2.1.6.1.1.2\" scalar=0"), std::string::npos);
  EXPECT_EQ(logOf({"getdata.get_data"}), std::vector<std::string>{"getdata.get_data id=1 pair -> 0"});
  // With an empty script the objects are not there to read, and the caller gets 104.
  script("");
  EXPECT_EQ(paperSizeGroup(o), 104);
  // The model check alone, on the object's connection.
  script("get 1.3.6.1.2.1.1.2 \"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.31\"\n");
  // This answer ends in 31 and is refused with -2. The object then no longer supports even the
  // test model's OID, so the check changes what later questions are answered from, although the
  // member is const.
  EXPECT_EQ(modelCheck(o), -2);
  EXPECT_FALSE(o->is_supported_OID(kTestModelOid));
}

TEST_F(ClassesTest, LevelConversion) {
  struct Case {
    LONG unit, maximum, levelIn, maximumOut, percent;
  };
  // (level x 100 + 50) / maximum, in whole numbers.
  const Case cases[] = {{8, 250, 125, 250, 50}, {8, 0, 10, 0, -1},    {8, 250, -2, 250, -1}, {8, 500, 125, 500, 25},
                        {8, 3, 1, 3, 50},       {8, 3, 2, 3, 83},     {8, 1, 0, 1, 50},      {7, 250, 125, 77, 77},
                        {19, 250, 125, 77, 77}, {8, 2147483647, 2147483647, 2147483647, 100}};
  // Worked through: 2 of 3 gives (200 + 50) / 3 = 83, and 125 of 250 gives 12550 / 250 = 50. The
  // last row's product needs more than 32 bits, or it would not come to 100. A maximum of 0 or a
  // negative level gives -1, so nothing is divided by zero.
  for (const Case& c : cases) {
    // 77 marks an untouched value: units 7 and 19 leave both as they were.
    LONG maximumOut = 77, percent = 77;
    level(c.unit, c.maximum, c.levelIn, &maximumOut, &percent);
    EXPECT_EQ(maximumOut, c.maximumOut) << c.unit << " " << c.maximum << " " << c.levelIn;
    EXPECT_EQ(percent, c.percent) << c.unit << " " << c.maximum << " " << c.levelIn;
  }
}

struct MediaRow {
  LONG shortSide, longSide, code;
};

std::vector<MediaRow> local_MediaRows() {
  std::vector<MediaRow> rows;
  // A file that cannot be opened gives no rows, which the test's check for 81 rows catches. The
  // file's order is kept, because the first near row wins.
  std::ifstream in(DRV_DEVQUERY_DATA "/media-sizes.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    MediaRow row{};
    words >> row.shortSide >> row.longSide >> row.code;
    rows.push_back(row);
  }
  return rows;
}

// The first row within 2000 µm of both sides, as the search order says, or 10000.
LONG local_Expected(const std::vector<MediaRow>& rows, LONG shortSide, LONG longSide) {
  // Both sides must be near at once, and the limit itself counts: 2000 off matches, 2001 does not.
  for (const MediaRow& row : rows) {
    if (std::abs(row.shortSide - shortSide) <= 2000 && std::abs(row.longSide - longSide) <= 2000) return row.code;
  }
  return 10000;
}

TEST_F(ClassesTest, MediaTableRowByRow) {
  const std::vector<MediaRow> rows = local_MediaRows();
  ASSERT_EQ(rows.size(), 81u);
  int otherRow = 0;
  for (const MediaRow& row : rows) {
    const struct {
      LONG dShort, dLong;
    } probes[] = {{0, 0},     {2000, 0},  {-2000, 0}, {2001, 0}, {-2001, 0},
                  {0, 2000},  {0, -2000}, {0, 2001},  {0, -2001}};
    for (const auto& p : probes) {
      const LONG shortSide = row.shortSide + p.dShort, longSide = row.longSide + p.dLong;
      // The expected code is searched in the whole table, not taken from row: a probe that has
      // left this row may fall into another, and one still inside may meet an earlier row first.
      // otherRow counts the second kind.
      const LONG expected = local_Expected(rows, shortSide, longSide);
      const bool inside = std::abs(p.dShort) <= 2000 && std::abs(p.dLong) <= 2000;
      if (inside && expected != row.code) ++otherRow;
      // Fed along the long side, then along the short one.
      LONG size = 10000, direction = 1;
      // size and direction start at 10000 and 1 because a miss writes nothing, and these are then
      // the values expected. A match fed along the long side gives direction 3.
      mediaSize(4, longSide, shortSide, &size, &direction);
      EXPECT_EQ(size, expected) << row.code << " probe " << p.dShort << "/" << p.dLong;
      EXPECT_EQ(direction, expected == 10000 ? 1 : 3) << row.code;
      size = 10000;
      direction = 1;
      // With the short side along the feed the direction is 2, unless both sides are equal; then
      // it is 3 again.
      mediaSize(4, shortSide, longSide, &size, &direction);
      EXPECT_EQ(size, expected) << row.code;
      EXPECT_EQ(direction, expected == 10000 ? 1 : (shortSide == longSide ? 3 : 2)) << row.code;
    }
  }
  // Row 5 (104775 x 241300) lies within 25 µm of row 10017, which comes first.
  EXPECT_GT(otherRow, 0);
  LONG size = 10000, direction = 1;
  mediaSize(4, 241300, 104775, &size, &direction);
  EXPECT_EQ(size, 10017);
  // Without a row near, or another unit, or a negative side, nothing is written.
  struct Miss {
    LONG unit, feed, crossFeed;
  };
  // The first pair misses the 210000 x 297000 sheet by 100: one side is 2100 off where 2000 is
  // allowed. The second would match in unit 4, as the calls after the loop show.
  for (const Miss& m : {Miss{4, 212100, 297000}, Miss{3, 297000, 210000}, Miss{4, -1, 210000}, Miss{4, 0, 0}}) {
    size = 77;
    direction = 77;
    mediaSize(m.unit, m.feed, m.crossFeed, &size, &direction);
    EXPECT_EQ(size, 77) << m.unit << " " << m.feed;
    EXPECT_EQ(direction, 77);
  }
  mediaSize(4, 297000, 210000, &size, &direction);
  EXPECT_EQ(size, 25);
  EXPECT_EQ(direction, 3);
  mediaSize(4, 210000, 297000, &size, &direction);
  EXPECT_EQ(direction, 2);
}

}  // namespace

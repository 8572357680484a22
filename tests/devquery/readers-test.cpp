// The readers of a refresh over the scripted SNMP core: the eight queries
// in order with their objects and scalar flags, the reader frame's failures
// and log lines, what a failure keeps, the table rules, the cut of texts and
// the OEM conversion of tray descriptions.
#include "devquery-fixture.h"
#include "dvq-getters.h"

namespace {

class ReadersTest : public DevqueryTest {
 protected:
  std::string text(DVQHandle* h, const char* key, WORD index = 0) { return getters().text(h, key, index); }
  LONG integer(DVQHandle* h, const char* key, WORD index = 0) { return getters().integer(h, key, index); }
  WORD flag(DVQHandle* h, const char* key) { return getters().flag(h, key); }
  DvqGetters getters() const { return {dvq.GetBoolean, dvq.GetInteger, dvq.GetString}; }
  // The calls of a kind after the model check of openPrinter.
  std::vector<std::string> refreshCalls(std::initializer_list<const char*> calls) {
    auto lines = logOf(calls);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
};

std::string local_Add(int id, const char* oid, int scalar) {
  return "getdata.add_oid_string id=" + std::to_string(id) + " oid=\"" + oid + "\" scalar=" + std::to_string(scalar) +
         " -> 0";
}

TEST_F(ReadersTest, EightQueriesInOrder) {
  DVQHandle* h = openPrinter(test_SamplePrinter());
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  // Ids: the model check's query object is 1; each walk's result table and
  // rows, values and texts take ids between the query objects.
  std::vector<std::string> adds = logOf({"getdata.add_oid_string"});
  ASSERT_EQ(adds.size(), 23u);
  EXPECT_EQ(adds[0], local_Add(1, "1.3.6.1.2.1.1.2", 1));
  std::vector<std::pair<std::string, int>> expected = {
      {kOidSysName, 1},
      {"1.3.6.1.2.1.25.3.2.1.1", 0}, {"1.3.6.1.2.1.25.3.2.1.3", 0}, {"1.3.6.1.2.1.25.3.2.1.5", 0}};
  for (int column : {2, 3, 6, 7, 8, 9, 10, 13, 15, 18, 21}) expected.push_back({"1.3.6.1.2.1.43.8.2.1." + std::to_string(column), 0});
  for (int column : {2, 7, 24}) expected.push_back({"1.3.6.1.2.1.43.9.2.1." + std::to_string(column), 0});
  expected.push_back({kOidMemory, 1});
  expected.push_back({kOidStorage, 0});
  expected.push_back({kOidMediaPath, 0});
  expected.push_back({kOidNetWare, 0});
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string want = "oid=\"" + expected[i].first + "\" scalar=" + std::to_string(expected[i].second) + " -> 0";
    EXPECT_NE(adds[i + 1].find(want), std::string::npos) << adds[i + 1] << " / " << want;
  }
  // Eight query objects, each set up for the printer and released.
  const auto inits = refreshCalls({"getdata.init"});
  ASSERT_EQ(inits.size(), 8u);
  for (const std::string& line : inits) {
    EXPECT_NE(line.find("address=\"10.231.0.2\" protocol=1 port=161 timeout=1000 retries=2 spare=0 -> 0"),
              std::string::npos)
        << line;
  }
  EXPECT_EQ(logOf({"getdata.release"}).size(), 9u);
  // How each is read: text, four walks from their first column, integer, two walks, text.
  const auto reads = refreshCalls({"getdata.get_data"});
  ASSERT_EQ(reads.size(), 8u);
  const char* forms[] = {" text size=256 ",
                         " first=\"1.3.6.1.2.1.25.3.2.1.1\" ",
                         " first=\"1.3.6.1.2.1.43.8.2.1.2\" ",
                         " first=\"1.3.6.1.2.1.43.9.2.1.2\" ",
                         " integer ",
                         " first=\"1.3.6.1.2.1.25.2.3.1.1\" ",
                         " first=\"1.3.6.1.2.1.43.13.4.1.9\" ",
                         " text size=256 "};
  for (size_t i = 0; i < 8; ++i) EXPECT_NE(reads[i].find(forms[i]), std::string::npos) << reads[i];
  EXPECT_EQ(logOf({"pmc_create_result_table"}).size(), 5u);
  EXPECT_EQ(logOf({"table.release"}).size(), 5u);
  EXPECT_TRUE(logOf({"pmc_log_write"}).empty());
}

// What each reader leaves that a key can show, and the value it shows.
struct ReaderMark {
  const char* key;
  bool boolean;
  std::string value;
};
const ReaderMark kMarks[] = {
    {"SysName", false, "Inkvale-A2"},
    {"PrinterRomVersion", false, "Printer Controller v1.2.3 - Processor"},
    {"InTrayMSI", true, "1"},
    {nullptr, false, ""},  // the output trays show through no key
    {"MemorySizeInKByte", false, "130048"},
    {"RamDisk", true, "1"},
    {"DuplexModule", true, "1"},
    {"NetWareSAPUnitName", false, "INKVALE_NW"},
};

TEST_F(ReadersTest, AFailureStopsTheRefreshAtItsReader) {
  for (int reader = 1; reader <= 8; ++reader) {
    // Call 1 of getdata.init is the model check's.
    DVQHandle* h = openPrinter(test_SamplePrinter() + "fail getdata.init " + std::to_string(reader + 1) + " 100\n");
    EXPECT_EQ(dvq.RefreshOptions(h), 100) << reader;
    EXPECT_EQ(refreshCalls({"getdata.init"}).size(), static_cast<size_t>(reader)) << reader;
    EXPECT_EQ(logOf({"pmc_log_write"}), std::vector<std::string>{"pmc_log_write tag=\"DVQ\" level=1 text=\"pGetData->init()\" code=100"});
    for (int other = 1; other <= 8; ++other) {
      const ReaderMark& mark = kMarks[other - 1];
      if (!mark.key) continue;
      std::string shown;
      if (mark.boolean) {
        WORD value = 9;
        ASSERT_EQ(dvq.GetBoolean(h, mark.key, 0, &value), 0);
        shown = std::to_string(value);
      } else if (std::string(mark.key) == "MemorySizeInKByte") {
        shown = std::to_string(integer(h, mark.key));
      } else {
        shown = text(h, mark.key);
      }
      const std::string cleared = mark.boolean || std::string(mark.key) == "MemorySizeInKByte" ? "0" : "";
      EXPECT_EQ(shown, other < reader ? mark.value : cleared) << "reader " << reader << " key " << mark.key;
    }
    close(h);
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  }
}

struct FrameCase {
  const char* rule;     // fails a call of the output-tray reader
  const char* logText;  // null: no log line
};

TEST_F(ReadersTest, TheReaderFrameReleasesOnEveryPath) {
  const FrameCase cases[] = {
      {"fail pmc_create_get_data 5 100", "pmc_create_get_data()"},
      {"fail getdata.init 5 100", "pGetData->init()"},
      {"fail getdata.add_oid_string 18 100", "pGetData->add_oid_string()"},
      {"fail pmc_create_result_table 3 100", nullptr},
      {"fail getdata.get_data 5 100", "pGetData->get_data()"},
  };
  for (const FrameCase& c : cases) {
    DVQHandle* h = openPrinter(test_SamplePrinter() + c.rule + "\n");
    EXPECT_EQ(dvq.RefreshOptions(h), 100) << c.rule;
    const auto lines = logOf({"pmc_log_write"});
    if (c.logText) {
      EXPECT_EQ(lines, std::vector<std::string>{"pmc_log_write tag=\"DVQ\" level=1 text=\"" + std::string(c.logText) +
                                                "\" code=100"})
          << c.rule;
    } else {
      EXPECT_TRUE(lines.empty()) << c.rule;
    }
    // The readers before are kept, the memory after is not read.
    EXPECT_EQ(text(h, "SysName"), "Inkvale-A2");
    EXPECT_EQ(integer(h, "NumberOfInputTray"), 3);
    EXPECT_EQ(integer(h, "MemorySizeInKByte"), 0);
    // Readers 1 to 3 and the failing one released their query objects (none was made when its creation failed).
    const bool made = std::string(c.rule).find("pmc_create_get_data") == std::string::npos;
    EXPECT_EQ(refreshCalls({"getdata.release"}).size(), made ? 4u : 3u) << c.rule;
    close(h);
    // Query objects and tables made and released balance (checked per machine log in TearDown).
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  }
}

TEST_F(ReadersTest, ScalarReadFailures) {
  struct Case {
    const char* rule;
    const char* logText;
  };
  // sysName's read is answered without a log line; memory's and NetWare's are logged.
  const Case cases[] = {{"fail getdata.get_data 2 104", nullptr},
                        {"fail getdata.get_data 6 104", "pGetData->get_data()"},
                        {"fail getdata.get_data 9 104", "pGetData->get_data()"}};
  for (const Case& c : cases) {
    DVQHandle* h = openPrinter(test_SamplePrinter() + c.rule + "\n");
    EXPECT_EQ(dvq.RefreshOptions(h), 104) << c.rule;
    const auto lines = logOf({"pmc_log_write"});
    if (c.logText) {
      ASSERT_EQ(lines.size(), 1u) << c.rule;
      EXPECT_NE(lines[0].find(c.logText), std::string::npos);
    } else {
      EXPECT_TRUE(lines.empty()) << c.rule;
    }
    close(h);
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  }
  // The NetWare object read last: a failure there keeps everything else.
  DVQHandle* h = openPrinter(test_SamplePrinter() + "get 1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 -\n");
  EXPECT_EQ(dvq.RefreshOptions(h), 104);
  EXPECT_EQ(flag(h, "DuplexModule"), 1);
  EXPECT_EQ(text(h, "NetWareSAPUnitName"), "");
}

TEST_F(ReadersTest, TableRules) {
  std::string rows;
  for (int i = 1; i <= 25; ++i) rows += "row 1.3.6.1.2.1.43.8.2.1.2 " + std::to_string(i) + " 4 297000 210000 8 10 5\n";
  DVQHandle* h = openPrinter(test_SamplePrinter() + rows);
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  EXPECT_EQ(integer(h, "NumberOfInputTray"), 20);
  // The sample's three rows come first; rows keep their 1-based place.
  EXPECT_EQ(integer(h, "InputTrayIndex", 19), 20);
  EXPECT_EQ(integer(h, "InputTrayType", 19), 17);
  EXPECT_EQ(integer(h, "InputTrayCurrentLevelInPercent", 19), 55);  // (5 x 100 + 50) / 10
  // Missing columns read as 0 and empty texts.
  EXPECT_EQ(text(h, "InputTrayName", 19), "");
  close(h);

  const std::string noDuplex = "get 1.3.6.1.2.1.1.5 \"x\"\nget 1.3.6.1.2.1.25.2.2 1\n"
                               "get 1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 \"n\"\n"
                               "row 1.3.6.1.2.1.43.13.4.1.9 5\nrow 1.3.6.1.2.1.25.2.3.1.1 1\n";
  h = openPrinter(noDuplex);
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  EXPECT_EQ(flag(h, "DuplexModule"), 0);
  EXPECT_EQ(flag(h, "RamDisk"), 0);
  EXPECT_EQ(flag(h, "InTrayMSI"), 0);
  EXPECT_EQ(integer(h, "NumberOfInputTray"), 0);
  EXPECT_EQ(text(h, "PrinterRomVersion"), "");
  close(h);

  h = openPrinter(noDuplex + "row 1.3.6.1.2.1.43.13.4.1.9 4\n");
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  EXPECT_EQ(flag(h, "DuplexModule"), 1);
}

TEST_F(ReadersTest, TextsAreCutAtACharacterBoundary) {
  // A name of 62 bytes and a two-byte character does not fit 63: the
  // character goes whole; a model of 64 single bytes is cut to 63.
  const std::string name62 = std::string(62, 'n');
  DVQHandle* h = openPrinter(test_SamplePrinter() + "row 1.3.6.1.2.1.43.8.2.1.2 4 4 1 1 8 1 1 \"" + name62 +
                             "\\xC3\\xA9\" \"" + std::string(63, 'm') + "x\"\n");
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  EXPECT_EQ(text(h, "InputTrayName", 3), name62);
  EXPECT_EQ(text(h, "InputTrayModelName", 3), std::string(63, 'm'));
}

TEST_F(ReadersTest, DescriptionsInTheOemCodePage) {
  struct Case {
    UINT ansi;
    std::string first, third;
  };
  const Case cases[] = {{1252, "Bac \x85 papier", "???"},
                        {932, "Bac ? papier", "\x83\x67\x83\x8C\x83\x43"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(plat_SetAnsiCodePage(c.ansi));
    DVQHandle* h = openPrinter(test_SamplePrinter());
    ASSERT_EQ(dvq.RefreshOptions(h), 0);
    EXPECT_EQ(text(h, "InputTrayDescription", 0), c.first) << c.ansi;
    EXPECT_EQ(text(h, "InputTrayDescription", 2), c.third) << c.ansi;
    // Only the description is converted.
    EXPECT_EQ(text(h, "InputTrayName", 0), "Tray 1");
    close(h);
  }
}

}  // namespace

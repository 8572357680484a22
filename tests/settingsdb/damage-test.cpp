// A settings database cut short says why in the trace log: one line naming
// the file and the first record that cannot be read, once for each open of
// the file however often its records are asked for, and none for a whole
// file or with tracing off. The readers' answers stay as they were.
#include <filesystem>
#include <string>

#include "common/ddd-format.h"
#include "common/ddd.h"
#include "common/trace.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

class DamageTest : public SettingsDbTest {
 protected:
  // The sample with its main file cut to a third, beside its linked file.
  void SetUp() override {
    SettingsDbTest::SetUp();
    const std::string bytes = test_ReadHostFile(driverHost("ORIMC5.DDD"));
    ASSERT_GT(bytes.size(), 3000u);
    cutSize_ = bytes.size() / 3;
    ASSERT_TRUE(test_WriteHostFile(driverHost("cut/ORIMC5.DDD"), bytes.substr(0, cutSize_)));
    fs::copy_file(driverHost("ORIMC5L.DDD"), driverHost("cut/ORIMC5L.DDD"));
  }
  void trace(bool on) {
    fs::copy_file(driverHost(on ? "prnkit-on.cfg" : "prnkit-off.cfg"), driverHost("prnkit.cfg"),
                  fs::copy_options::overwrite_existing);
    trc_Init();
  }
  // The trace log's lines about settings databases.
  std::vector<std::string> damageLines() const {
    const std::string log = test_ReadHostFile(rootPath("c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt"));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log.size()) {
      size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(at, end - at);
      if (line.rfind("settings database ", 0) == 0) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
  // Asks for every record of every type in turn, as a sheet filling its
  // lists does; the number that could not be read.
  int askForEveryRecord() {
    int failed = 0;
    for (uint16_t type : ddd_kDirectoryTypes) {
      const DWORD count = ddd_GetTypeCount(&main_, type);
      for (DWORD i = 1; i <= count; ++i) {
        DddRecord* record = nullptr;
        if (ddd_GetNthRecord(DDD_PARSE_SHORT, &main_, &linked_, type, i, &record) != DDD_OK) ++failed;
        ddd_FreeRecord(&record, -1);
      }
    }
    return failed;
  }
  size_t cutSize_ = 0;
};

TEST_F(DamageTest, OneLinePerOpenNamesTheFileAndTheRecord) {
  trace(true);
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  askForEveryRecord();
  EXPECT_TRUE(damageLines().empty());

  // The open itself answers as before; the records past the end fail as before.
  const int opened = open("cut/ORIMC5.DDD");
  const int failed = askForEveryRecord();
  EXPECT_GT(failed, 0);
  askForEveryRecord();
  std::vector<std::string> lines = damageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("settings database c:\\driver\\cut\\ORIMC5.DDD: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("cannot be read: the file ends at " + std::to_string(cutSize_)), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("record type "), std::string::npos) << lines[0];

  // A second open says it again, once.
  EXPECT_EQ(open("cut/ORIMC5.DDD"), opened);
  EXPECT_EQ(askForEveryRecord(), failed);
  lines = damageLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);

  // With tracing off nothing is written, and the answers are the same.
  trace(false);
  EXPECT_EQ(open("cut/ORIMC5.DDD"), opened);
  EXPECT_EQ(askForEveryRecord(), failed);
  EXPECT_EQ(damageLines().size(), 2u);
}

}  // namespace

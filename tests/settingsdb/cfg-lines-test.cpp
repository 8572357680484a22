// The administrator's configuration file as administrators write it: bad
// and unknown lines, duplicates, long lines, byte-order marks, line ends,
// encodings, empty, unreadable and huge files. Each gives the entries its
// lines say (or none), never a mixture of two files.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/cfg.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

class CfgLinesTest : public SettingsDbTest {
 protected:
  void TearDown() override {
    cfg_FreeSpecialSettings(rules_);
    SettingsDbTest::TearDown();
  }
  DependencyRules* read(const std::string& body) {
    test_WriteHostFile(driverHost("TEST.cfg"), body);
    return reread();
  }
  DependencyRules* reread() {
    cfg_FreeSpecialSettings(rules_);
    rules_ = cfg_ReadSpecialSettings(u"M", u"c:\\driver\\TEST.cfg");
    return rules_;
  }
  DependencyRules* rules_ = nullptr;
};

// The entry of a DDMID as "value/flags", or "none".
std::string local_Entry(const DependencyRules* rules, DDMID id) {
  if (!rules) return "no rules";
  for (WORD i = 0; i < rules->featureCount; ++i) {
    if (rules->features[i].id == id) {
      return std::to_string(rules->features[i].value) + "/" + std::to_string(rules->features[i].flags);
    }
  }
  return "none";
}

// UTF-16LE bytes of an ASCII text, with its byte-order mark.
std::string local_Utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

}  // namespace

TEST_F(CfgLinesTest, EachKindOfLineGivesWhatItSays) {
  const std::string longValue = "2" + std::string(5000, 'x');
  const std::string longComment = ";" + std::string(200000, 'c');
  struct Case {
    const char* what;
    std::string body;
    const char* duplex;  // the entry of DDMID 16
    WORD features;       // entries in all
  };
  const Case cases[] = {
      {"plain", "[M]\nduplex.enforced=2\n", "2/2", 1},
      {"unknown section, no default", "[Other]\nduplex.enforced=2\n", "none", 0},
      {"unknown keys are ignored", "[M]\nfoo=1\nduplex.enforce=1\nduplex=1\nduplex.enforced=2\n", "2/2", 1},
      {"a word that is no value word is 0", "[M]\nduplex.enforced=yes\n", "0/2", 1},
      {"a negative number has no leading digits", "[M]\nduplex.enforced=-1\n", "0/2", 1},
      {"a number outside the map is kept, not applied", "[M]\nduplex.enforced=7\n", "7/2", 1},
      {"a number of many digits stays in range", "[M]\nduplex.enforced=99999999999999999999\n", "999999999/2", 1},
      {"the first of two equal keys", "[M]\nduplex.enforced=2\nduplex.enforced=0\n", "2/2", 1},
      {"the first of two equal sections", "[M]\nduplex.enforced=2\n[M]\nstaple.enforced=1\n", "2/2", 1},
      {"enforced wins over default", "[M]\nduplex.default=0\nduplex.enforced=2\n", "2/2", 1},
      {"a very long value is cut to its buffer", "[M]\nduplex.enforced=" + longValue + "\n", "2/2", 1},
      {"a very long line before", longComment + "\n[M]\nduplex.enforced=2\n", "2/2", 1},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[M]\nduplex.enforced=2\n", "2/2", 1},
      {"UTF-16 byte-order mark", local_Utf16("[M]\r\nduplex.enforced=2\r\n"), "2/2", 1},
      {"CRLF line ends", "[M]\r\nduplex.enforced=2\r\nstaple.default=1\r\n", "2/2", 2},
      {"CR line ends", "[M]\rduplex.enforced=2\r", "2/2", 1},
      {"no line end at the end", "[M]\nduplex.enforced=2", "2/2", 1},
      {"blanks, comments and quotes", "; admin\n\n  [M]  \n  duplex.enforced = \"2\"  \n", "2/2", 1},
      {"UTF-16 without its mark is no section", std::string("[\0M\0]\0\n\0", 8), "none", 0},
      {"a byte of another code page", "[M]\nduplex.enforced=\xE9\n", "0/2", 1},
      {"a NUL byte ends nothing early", std::string("[M]\nstaple.enforced=1\0\nduplex.enforced=2\n", 41), "2/2", 2},
      {"an empty file", "", "none", 0},
      {"a display word alone", "[M]\nduplex.display=DIMOUT\n", "0/8", 1},
      {"an unknown display word adds nothing", "[M]\nduplex.display=grey\n", "none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(read(c.body), nullptr);
    EXPECT_EQ(local_Entry(rules_, 16), c.duplex);
    EXPECT_EQ(rules_->featureCount, c.features);
  }
  // Values outside the map give the pages no value.
  ASSERT_NE(read("[M]\nduplex.enforced=7\n"), nullptr);
  DdmValue value{};
  EXPECT_FALSE(dep_ApplyDefaultRule(16, rules_, &value, 3));
}

// A file that is there but cannot be read as one (a folder, a pipe) gives
// no entries; a missing file gives no rules.
TEST_F(CfgLinesTest, FilesThatCannotBeRead) {
  fs::create_directories(driverHost("TEST.cfg"));
  ASSERT_NE(reread(), nullptr);
  EXPECT_EQ(rules_->featureCount, 0);
  fs::remove(driverHost("TEST.cfg"));
  ASSERT_EQ(mkfifo(driverHost("TEST.cfg").c_str(), 0600), 0);
  ASSERT_NE(reread(), nullptr);
  EXPECT_EQ(rules_->featureCount, 0);
  fs::remove(driverHost("TEST.cfg"));
  EXPECT_EQ(reread(), nullptr);
}

// A file of many megabytes whose section comes last is read whole.
TEST_F(CfgLinesTest, AHugeFile) {
  std::string body;
  body.reserve(8u << 20);
  for (int i = 0; body.size() < (8u << 20); ++i) body += "[S" + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
  body += "[M]\nduplex.enforced=2\nMONOCOLOR_PRINT=on\n";
  ASSERT_NE(read(body), nullptr);
  EXPECT_EQ(local_Entry(rules_, 16), "2/2");
  EXPECT_EQ(rules_->plainCount, 1);
}

// A file replaced again and again while it is read: every read gives the
// entries of one of the two files, never some of each.
TEST_F(CfgLinesTest, AFileReplacedWhileItIsRead) {
  const std::string first = "[M]\nduplex.enforced=2\nstaple.enforced=1\nMONOCOLOR_PRINT=on\n";
  const std::string second = "[M]\nduplex.enforced=0\nstaple.enforced=3\nSECURE_PRINT=on\n";
  test_WriteHostFile(driverHost("TEST.cfg"), first);
  std::atomic<bool> stop{false};
  const std::string host = driverHost("TEST.cfg");
  std::thread writer([&] {
    for (int i = 0; !stop && i < 100000; ++i) {
      const std::string temp = host + ".new";
      test_WriteHostFile(temp, i % 2 ? first : second);
      fs::rename(temp, host);
      // An administrator's replacements come one at a time, not back to back.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  });
  int mixed = 0;
  for (int i = 0; i < 300; ++i) {
    ASSERT_NE(reread(), nullptr);
    const std::string duplex = local_Entry(rules_, 16), staple = local_Entry(rules_, 320);
    const WORD plain = rules_->plainCount ? rules_->plains[0].key : 0xFFFF;
    const bool isFirst = duplex == "2/2" && staple == "1/2" && plain == 1;
    const bool isSecond = duplex == "0/2" && staple == "3/2" && plain == 2;
    if (!isFirst && !isSecond) ++mixed;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(mixed, 0);
}

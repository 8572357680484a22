// Settings the administrator's configuration file locks, met through the
// installed document sheet: a favourite stored before the lock keeps its
// old value, and choosing it must not take the lock away.
#include <sstream>
#include <string>
#include <vector>

#include "entry-fixture.h"

namespace {

constexpr const char* kSection = "[Orim_C5_500_PS_Color]\n";

class LockedSettingsTest : public UiEntryTest {
 protected:
  // The installed configuration with its duplex lines replaced by lines.
  bool writeDuplexLines(const std::string& lines) {
    std::istringstream in(installed_);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("duplex.", 0) == 0) continue;
      kept += line + "\n";
    }
    const size_t at = kept.find(kSection);
    if (at == std::string::npos) return false;
    kept.insert(at + std::string(kSection).size(), lines);
    return test_WriteHostFile(rootPath("c/drv/ORIMC5.cfg"), kept);
  }
  void SetUp() override {
    UiEntryTest::SetUp();
    if (HasFatalFailure()) return;
    installed_ = test_ReadHostFile(rootPath("c/drv/ORIMC5.cfg"));
    ASSERT_NE(installed_.find(kSection), std::string::npos);
  }
  static bool readShows(const ShtResult& result, const std::string& what) {
    for (const std::string& line : result.reads) {
      if (line.find(what) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::string installed_;
};

}  // namespace

// The duplex combo 1012 of the paper page: rows Off (1), Long Edge (2) and
// Short Edge (3); the configuration's values 0, 1 and 2 stand for them.
TEST_F(LockedSettingsTest, AFavouriteStoredBeforeTheLockKeepsTheLockedValue) {
  struct Case {
    int savedRow;  // the duplex row the favourite is saved with, unlocked
    long saved;
    const char* lock;
    long locked;
    const char* shown;
  };
  const Case cases[] = {
      {0, 1, "duplex.enforced=1\n", 2, "text=\"Long Edge\""},
      {0, 1, "duplex.enforced=2\n", 3, "text=\"Short Edge\""},
      {2, 3, "duplex.enforced=off\nduplex.display=dimout\n", 1, "text=\"Off\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Saved " + std::to_string(++n);
    SCOPED_TRACE(name + " " + c.lock);
    ASSERT_TRUE(writeDuplexLines(""));
    ShtResult saving = runSheet(SHT_HOST_APP, "choose 1012 " + std::to_string(c.savedRow) +
                                                  "\nclick 1355\nexpect dialog 929 {\nsettext 1698 \"" + name +
                                                  "\"\nclick 1092\n}\nok\n");
    ASSERT_TRUE(saving.ok);
    ASSERT_EQ(number(saving.devmodeOut, 16), c.saved);

    ASSERT_TRUE(writeDuplexLines(c.lock));
    ShtResult chosen = runSheet(SHT_HOST_APP, "choose 1013 \"" + name + "\"\nread 1012\nok\n");
    ASSERT_TRUE(chosen.ok);
    EXPECT_TRUE(readShows(chosen, c.shown)) << (chosen.reads.empty() ? "" : chosen.reads.back());
    EXPECT_EQ(number(chosen.devmodeOut, 16), c.locked);
    // The public field says the same.
    ASSERT_GE(chosen.devmodeOut.size(), 220u);
    EXPECT_EQ(chosen.devmodeOut[offsetof(DEVMODEW, dmDuplex)], static_cast<BYTE>(c.locked));
  }
}

// Settings the administrator's configuration file locks, met through the
// installed document sheet: neither a favourite stored before the lock nor
// what another change brings along may take a locked value away.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "entry-fixture.h"

namespace {

constexpr const char* kSection = "[Orim_C5_500_PS_Color]\n";

class LockedSettingsTest : public UiEntryTest {
 protected:
  // The installed configuration with the lines of the feature key replaced
  // by lines.
  bool writeLines(const std::string& key, const std::string& lines, const std::string& base = {}) {
    std::istringstream in(base.empty() ? installed_ : base);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(key + ".", 0) == 0) continue;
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
    ASSERT_TRUE(writeLines("duplex", ""));
    ShtResult saving = runSheet(SHT_HOST_APP, "choose 1012 " + std::to_string(c.savedRow) +
                                                  "\nclick 1355\nexpect dialog 929 {\nsettext 1698 \"" + name +
                                                  "\"\nclick 1092\n}\nok\n");
    ASSERT_TRUE(saving.ok);
    ASSERT_EQ(number(saving.devmodeOut, 16), c.saved);

    ASSERT_TRUE(writeLines("duplex", c.lock));
    ShtResult chosen = runSheet(SHT_HOST_APP, "choose 1013 \"" + name + "\"\nread 1012\nok\n");
    ASSERT_TRUE(chosen.ok);
    EXPECT_TRUE(readShows(chosen, c.shown)) << (chosen.reads.empty() ? "" : chosen.reads.back());
    EXPECT_EQ(number(chosen.devmodeOut, 16), c.locked);
    // The public field says the same.
    ASSERT_GE(chosen.devmodeOut.size(), 220u);
    EXPECT_EQ(chosen.devmodeOut[offsetof(DEVMODEW, dmDuplex)], static_cast<BYTE>(c.locked));
  }
}

// Landscape moves the binding edge, and with it the staple and punch
// positions (320, 341) that follow the edge (267): a locked position stays
// where the administrator put it (locked at 3 and 2 they would move to 5
// and 3), an unlocked one follows as it does with no lock at all.
TEST_F(LockedSettingsTest, AnOrientationChangeLeavesLockedPositionsAlone) {
  const auto landscape = [&](const std::string& staple, const std::string& punch) {
    EXPECT_TRUE(writeLines("staple", staple));
    EXPECT_TRUE(writeLines("punch", punch, test_ReadHostFile(rootPath("c/drv/ORIMC5.cfg"))));
    ShtResult turned = runSheet(SHT_HOST_APP, "click 3837\nok\n");
    EXPECT_TRUE(turned.ok);
    EXPECT_EQ(number(turned.devmodeOut, 7), 2);
    EXPECT_EQ(number(turned.devmodeOut, 267), 3) << "the binding edge follows";
    return std::pair<long, long>(number(turned.devmodeOut, 320), number(turned.devmodeOut, 341));
  };
  const std::pair<long, long> unlocked = landscape("", "");
  struct Case {
    const char* staple;  // the staple lines
    const char* punch;   // the punch lines
    long stapled;        // 320 after Landscape; -1: as unlocked
    long punched;        // 341 after Landscape; -1: as unlocked
  };
  const Case cases[] = {
      {"staple.enforced=3\n", "punch.enforced=2\n", 3, 2},
      {"staple.enforced=3\nstaple.display=dimout\n", "", 3, -1},
      {"", "punch.enforced=2\n", -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.staple) + c.punch);
    const std::pair<long, long> turned = landscape(c.staple, c.punch);
    EXPECT_EQ(turned.first, c.stapled == -1 ? unlocked.first : c.stapled);
    EXPECT_EQ(turned.second, c.punched == -1 ? unlocked.second : c.punched);
  }
}

// An application's devmode that asks for what the administrator locks
// (duplex off, as a driver-data session saves it when told so) opens the
// sheet on the locked value, and the sheet hands the locked value back.
TEST_F(LockedSettingsTest, AnInputDevmodeAskingOtherwiseOpensOnTheLockedValue) {
  ASSERT_TRUE(writeLines("duplex", "duplex.enforced=1\nduplex.display=dimout\n"));
  ShtResult first = runSheet(SHT_HOST_APP, "ok\n");
  ASSERT_TRUE(first.ok);
  ASSERT_GE(first.devmodeOut.size(), 220u);
  ASSERT_EQ(number(first.devmodeOut, 16), 2);
  std::vector<BYTE> asking = first.devmodeOut;
  const SHORT off = DMDUP_SIMPLEX;
  memcpy(asking.data() + offsetof(DEVMODEW, dmDuplex), &off, sizeof off);
  ASSERT_EQ(number(asking, 16), 1);
  ShtResult opened = runSheet(SHT_HOST_APP, "read 1012\nok\n", asking);
  ASSERT_TRUE(opened.ok);
  EXPECT_TRUE(readShows(opened, "text=\"Long Edge\"")) << (opened.reads.empty() ? "" : opened.reads.back());
  EXPECT_EQ(number(opened.devmodeOut, 16), 2);
}

// The end of a back-end session: the back end finalised once, unloaded,
// every block of the session freed, and a leak reported.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "doc.h"
#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"
#include "sample-context.h"

namespace {

std::vector<std::pair<std::u16string, std::u16string>> g_texts;
void local_Observe(const WCHAR* text, const WCHAR* caption) { g_texts.emplace_back(text, caption); }

class HbifSessionInnerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    test_InstallBandCodec(root());
    g_texts.clear();
    hbif_SetErrorObserverForTests(local_Observe);
  }
  void TearDown() override {
    hbif_SetErrorObserverForTests(nullptr);
    MachineTest::TearDown();
  }

  // A session block as the start builds it, with the back end bound and
  // initialised when initialise is set.
  void build(OutputStream* stream, bool initialise) { ASSERT_TRUE(test_BuildBandSession(stream, initialise)); }

  int finalizeLines() {
    std::ifstream in(rootPath("log/bandcodec.log"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(" HB_Finalize") != std::string::npos;
    return n;
  }
};

}  // namespace

TEST_F(HbifSessionInnerTest, EndFinalisesOnceAndFreesEverything) {
  for (bool initialise : {true, false}) {
    OutputStream stream{};
    build(&stream, initialise);
    ASSERT_FALSE(HasFatalFailure());
    const int before = finalizeLines();
    EXPECT_EQ(hbif_EndSession(&stream), 0);
    EXPECT_EQ(finalizeLines() - before, initialise ? 1 : 0);
    EXPECT_EQ(stream.backend, nullptr);
    EXPECT_EQ(stream.liveAllocations, 0u);
    EXPECT_TRUE(g_texts.empty());
    // A second end has nothing to do.
    EXPECT_EQ(hbif_EndSession(&stream), 0);
    EXPECT_EQ(finalizeLines() - before, initialise ? 1 : 0);
  }
  EXPECT_EQ(hbif_EndSession(nullptr), 0);
}

TEST_F(HbifSessionInnerTest, LeakedBlockIsReported) {
  OutputStream stream{};
  build(&stream, true);
  ASSERT_FALSE(HasFatalFailure());
  void* leaked = CD_MALLOC(&stream, &stream.liveAllocations, 32);
  ASSERT_NE(leaked, nullptr);
  EXPECT_EQ(hbif_EndSession(&stream), 0);
  EXPECT_EQ(stream.liveAllocations, 1u);
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0].first, u"Memory Error");
  CD_FREE(&stream, &stream.liveAllocations, leaked);
  EXPECT_EQ(stream.liveAllocations, 0u);
}

// Job-owner lines through the stand-in library: the entries called, their
// modes, counts, trays and sizes, failures, and the library's lifetime.
#include <gtest/gtest.h>

#include "common/pjl.h"
#include "pjl-fixture.h"

namespace {

class OwnerTest : public PjlTest {
 protected:
  void SetUp() override {
    PjlTest::SetUp();
    ASSERT_TRUE(open("PJLA.DDD"));
    ASSERT_TRUE(set(321, 0));
    ASSERT_TRUE(set(5163, 0));
    ASSERT_TRUE(set(5127, 0));
    ASSERT_TRUE(set(295, 1));
    ASSERT_TRUE(set(265, 1));
  }
  // The owner lines of one build, with the binding released afterwards.
  std::string lines(DWORD features, int* result) {
    std::vector<BYTE> buffer(1024, 0);
    PjlBuffer out{buffer.data(), 1024, 0};
    // The zeroed binding starts with no library; main names the settings database it works for.
    PjlOwnerBinding owner{};
    owner.main = mainFile();
    PjlJobContext ctx = context();
    *result = pjl_WriteOwnerLines(&owner, &ctx, features, &out, u"\n");
    // Releasing after each build keeps the library from staying loaded into the next one.
    pjl_OwnerRelease(&owner);
    // The length comes from out.used, so text written before a failure is returned as well.
    return std::string(reinterpret_cast<const char*>(buffer.data()), out.used);
  }
};

// In the log, "size=18->6" gives the room offered and the length returned: "@NUP=2" has six
// characters, and the newline is added by the writer from the ending it was given. With 5163 at 1
// the owner comes from 5178 and 5150 in place of 5127 and 5121.
TEST_F(OwnerTest, EntriesModesCountsAndTrays) {
  const struct {
    const char* what;
    DWORD features;
    std::vector<std::pair<DDMID, long>> numbers;
    std::vector<std::pair<DDMID, const char16_t*>> texts;
    std::string output;
    std::string log;
  } cases[] = {
      {"N-up, address and host name",
       PJL_FEATURE_NUP | PJL_FEATURE_HOST_ADDRESS | PJL_FEATURE_HOST_NAME,
       {{295, 4}},
       {},
       "@NUP=2\n@HOSTIP=192.0.2.7\n@UHN=5:0:0\n@HOST=K32\n",
       "DHGetKJCLStringOfNup code=2 size=18->6 result=1\n"
       "DHGetKJCLStringOfHostAddress - size=28->17 result=1\n"
       "DHGetKJCLStringOfJobOwnerStringFromUserHostName mode=5 count=0 tray=0 size=47->10 result=1\n"
       "DHGetKJCLStringOfHostNameEx kind=32 reserved=0 size=47->9 result=1\n"},
      {"owner text of 5121, attribute form",
       PJL_FEATURE_ATTRIBUTE,
       {{5127, 1}, {295, 2}},
       {{5121, u"alice"}},
       "@PJL SET JOBATTR=\"@OWN=3:alice:2:1\"\n",
       "DHGetKJCLStringOfJobOwnerFromInputA mode=3 owner=alice count=2 tray=1 size=47->16 result=1\n"},
      {"account switch: 5178 and 5150, booklet count",
       0,
       {{5163, 1}, {5178, 4}, {321, 1}, {265, 3}},
       {{5150, u"bob"}},
       "@OWN=4:bob:100:2\n",
       "DHGetKJCLStringOfJobOwnerFromInputA mode=4 owner=bob count=100 tray=2 size=47->16 result=1\n"},
      {"user and host, two-up count",
       0,
       {{5127, 3}, {321, 2}, {265, 4}, {388, 3}},
       {},
       "@UHN=4:2:9\n",
       "DHGetKJCLStringOfJobOwnerStringFromUserHostName mode=4 count=2 tray=9 size=47->10 result=1\n"},
      {"pop-up owner of the account settings",
       PJL_FEATURE_ACCOUNT,
       {{5127, 0}, {5164, 1}, {5183, 1}},
       {},
       "@OWN=3:UnknownUser:1:1\n",
       "DHGetKJCLStringOfJobOwnerFromInputA mode=3 owner=UnknownUser count=1 tray=1 size=47->22 result=1\n"},
      {"kind 2 writes no owner line", 0, {{5127, 2}}, {}, "", ""},
  };
  for (const auto& c : cases) {
    // The framework has already run SetUp for the first row. Later rows start on a fresh machine,
    // because settings and the call log would otherwise carry over and the log is compared whole.
    if (&c != &cases[0]) {
      TearDown();
      SetUp();
    }
    for (const auto& [id, value] : c.numbers) ASSERT_TRUE(set(id, value)) << id;
    for (const auto& [id, text] : c.texts) ASSERT_TRUE(setText(id, text)) << id;
    int result = 0;
    std::string out = lines(c.features, &result);
    EXPECT_EQ(out, c.output) << c.what;
    // The return value is the number of bytes written: 7 + 18 + 11 + 10 = 46 for the first row,
    // and 0 when no line is written.
    EXPECT_EQ(result, static_cast<int>(c.output.size())) << c.what;
    EXPECT_EQ(ownerLog(), c.log) << c.what;
  }
}

TEST_F(OwnerTest, FailuresOfTheLibrary) {
  int result = 0;
  // A failing host address writes no line and is no error.
  ownerControl("DHGetKJCLStringOfHostAddress\n");
  EXPECT_EQ(lines(PJL_FEATURE_HOST_ADDRESS, &result), "@UHN=1:0:0\n");
  // Eleven bytes are the user line alone: ten characters and the newline. A failure in either of
  // the next two entries is returned as PJL_ERR_OWNER instead.
  EXPECT_EQ(result, 11);
  ownerControl("DHGetKJCLStringOfJobOwnerStringFromUserHostName\n");
  lines(0, &result);
  EXPECT_EQ(result, PJL_ERR_OWNER);
  ownerControl("DHGetKJCLStringOfHostNameEx\nquiet\n");
  lines(PJL_FEATURE_HOST_NAME, &result);
  EXPECT_EQ(result, PJL_ERR_OWNER);
  ownerControl("quiet\n");
  // With "quiet" the library still answers but logs nothing, so a positive result must go with an
  // unchanged log.
  std::string before = ownerLog();
  lines(PJL_FEATURE_NUP, &result);
  EXPECT_GT(result, 0);
  EXPECT_EQ(ownerLog(), before);
  // The second build of the library has no N-up entry.
  ASSERT_TRUE(open("PJLO.DDD"));
  lines(PJL_FEATURE_NUP, &result);
  EXPECT_EQ(result, PJL_ERR_OWNER);
}

TEST_F(OwnerTest, LoadedOnceAndUnloaded) {
  // Loaded modules are counted relative to this number, since the process may already hold others.
  DWORD modules = plat_LoaderModuleCount();
  PjlOwnerBinding owner{};
  owner.main = mainFile();
  FARPROC a = pjl_OwnerBind(&owner, PJL_OWNER_NUP);
  ASSERT_NE(a, nullptr);
  HMODULE library = owner.library;
  EXPECT_NE(pjl_OwnerBind(&owner, PJL_OWNER_HOST_NAME), nullptr);
  EXPECT_EQ(owner.library, library);
  // The second bind finds its entry in the library already held, so the count rises by one and not
  // by two.
  EXPECT_EQ(plat_LoaderModuleCount(), modules + 1);
  pjl_OwnerRelease(&owner);
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
  // A whole header build leaves nothing loaded.
  ASSERT_TRUE(open("PJLP.DDD"));
  // open() has rebuilt the default settings, which drops the base values from SetUp, so they are
  // set again.
  for (auto [id, value] : {std::pair<DDMID, long>{5127, 0}, {295, 1}, {265, 1}, {321, 0}, {5163, 0}})
    ASSERT_TRUE(set(id, value));
  PjlJobContext ctx = context();
  ctx.ownerLines = 1;
  int n = 0;
  std::string header = build(&ctx, &n);
  EXPECT_NE(header.find("@UHN=3:1:1\n"), std::string::npos) << header;
  // The build uses a binding of its own and has let go of it by the time it returns.
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
}

// For the N-up code, layout 2 gives 1, layout 1 goes by the grid in 296 (0x202 gives 8), and
// layout 0 goes by the pages in 295 (4 gives 2). A grid or page count without a code, such as
// 0x505 or 3 pages, gives -1.
TEST_F(OwnerTest, NupAndTrayCodes) {
  const struct {
    long layout, grid, pages;
    int code;
  } nup[] = {{2, 0, 1, 1},  {1, 0x202, 1, 8}, {1, 0x303, 1, 10}, {1, 0x404, 1, 11}, {0, 0, 1, 0},
             {0, 0, 2, 1},  {0, 0, 4, 2},     {0, 0, 8, 4},      {0, 0, 16, 6},     {0, 0, 32, 12},
             {0, 0, 3, -1}, {1, 0x505, 6, -1}};
  for (const auto& c : nup) {
    ASSERT_TRUE(set(321, c.layout));
    ASSERT_TRUE(set(296, c.grid));
    ASSERT_TRUE(set(295, c.pages));
    PjlJobContext ctx = context();
    EXPECT_EQ(pjl_NupCode(&ctx), c.code) << c.layout << " " << c.grid << " " << c.pages;
  }
  const struct {
    DWORD features;
    long field13, source, manual;
    int code;
  } trays[] = {
      {0, 1, 7, 0, 0},      {0, 1, 1, 0, 1},    {0, 1, 3, 0, 2},      {0, 1, 265, 0, 3},
      {0, 1, 266, 0, 4},    {0, 1, 267, 0, 5},  {0, 1, 2, 0, 6},      {0, 1, 257, 0, 7},
      {0, 1, 99, 0, 11},    {0, 3, 258, 0, 2},  {0, 1, 4, 3, 9},      {0, 1, 260, 1, 10},
      {0, 1, 4, 8, 10},     {0, 1, 4, 5, 8},    {PJL_FEATURE_TRAY_DEFAULT, 7, 1, 0, 0},
      {PJL_FEATURE_TRAY_DEFAULT, 15, 266, 0, 4},
  };
  // Sources 4 and 260 take their code from setting 388: source 4 with 388 at 3 gives 9, at 5 gives
  // 8. An unlisted source such as 99 gives 11. With PJL_FEATURE_TRAY_DEFAULT and setting 13 at 7,
  // source 1 gives 0 instead of 1.
  for (const auto& c : trays) {
    ASSERT_TRUE(set(13, c.field13));
    ASSERT_TRUE(set(265, c.source));
    ASSERT_TRUE(set(388, c.manual));
    PjlJobContext ctx = context();
    EXPECT_EQ(pjl_OwnerTrayCode(&ctx, c.features), c.code) << c.field13 << " " << c.source << " " << c.manual;
  }
}

}  // namespace

// What a session keeps between calls (the user stamp names, the defaults
// check's steps, a database's image) never outlives what it was made from:
// a stamp added or removed by another process, a setting changed between
// two checks and a database rewritten between two opens give the new
// answers. Stores only count as unchanged once their last write lies two
// seconds back, so these tests wait that long where they need a kept answer.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/cst.h"
#include "common/defaults.h"
#include "common/opt.h"
#include "common/stp.h"
#include "options-fixture.h"

namespace {

void local_Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2300)); }

class KeptAnswersTest : public OptionsTest {
 protected:
  bool save(const std::u16string& name) {
    StampRecord record;
    stp_LoadBuiltinStamp(&record, 0);
    memset(record.name, 0, sizeof record.name);
    memcpy(record.name, name.c_str(), name.size() * 2);
    return stp_SaveStamp(printer_, &record, session_) == STP_OK;
  }
  std::vector<std::string> stampNames() {
    DWORD count = 0, bytes = 0;
    stp_ListStampNames(printer_, nullptr, &count, &bytes, session_);
    std::vector<WCHAR> names(bytes / 2 + 1, 0);
    EXPECT_EQ(stp_ListStampNames(printer_, names.data(), &count, &bytes, session_), STP_OK);
    std::vector<std::string> out;
    for (const WCHAR* p = names.data(); *p; p += std::u16string(p).size() + 1) out.push_back(test_U8(p));
    return out;
  }
  // The stamp choice's own names block, as the defaults check reads it.
  std::vector<std::string> listedNames() {
    WCHAR* names = nullptr;
    OptionList* list = opt_AllocList(printer_, session_, 298, resources_, 0, dm(), pd(), nullptr, &names);
    EXPECT_NE(list, nullptr);
    std::vector<std::string> out;
    for (const WCHAR* p = names; p && *p; p += std::u16string(p).size() + 1) out.push_back(test_U8(p));
    if (names) GlobalFree(names);
    opt_FreeList(list);
    return out;
  }
  // Runs the store call in a child process of its own; its exit status.
  template <typename Call>
  int inOtherProcess(Call call) {
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(call());
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static bool has(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  }
  // 1 go on, 2 a conflict (with the conflicting DDMID in *last).
  int check(DDMID* last) {
    std::vector<BYTE> errors(DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES, 0);
    WORD* conflicts = nullptr;
    *last = 0;
    const int answer = ddm_CheckDefaults(resources_, printer_, session_, dm(), pd(), &conflicts, nullptr,
                                         errors.data(), last);
    if (conflicts) GlobalFree(conflicts);
    return answer;
  }
};

}  // namespace

TEST_F(KeptAnswersTest, StampAddedAndRemovedByAnotherProcess) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  const std::vector<std::string> seeded = stampNames();
  ASSERT_FALSE(seeded.empty());
  local_Settle();
  // Read once the store has settled: these are the names kept.
  ASSERT_EQ(stampNames(), seeded);
  ASSERT_EQ(listedNames(), seeded);
  const std::u16string added = u"From Another Process";
  ASSERT_EQ(inOtherProcess([&] { return save(added) ? 0 : 1; }), 0);
  EXPECT_TRUE(has(stampNames(), "From Another Process"));
  EXPECT_TRUE(has(listedNames(), "From Another Process"));
  EXPECT_EQ(stampNames().size(), seeded.size() + 1);
  // Settled again, then removed by another process.
  local_Settle();
  ASSERT_TRUE(has(stampNames(), "From Another Process"));
  ASSERT_EQ(inOtherProcess([&] { return stp_DeleteStamp(printer_, added.c_str(), session_) == STP_OK ? 0 : 1; }), 0);
  EXPECT_EQ(stampNames(), seeded);
  EXPECT_EQ(listedNames(), seeded);
  // Writes of this process show at once, even within one time step.
  local_Settle();
  ASSERT_EQ(stampNames(), seeded);
  ASSERT_TRUE(save(u"Of This Process"));
  EXPECT_TRUE(has(stampNames(), "Of This Process"));
  ASSERT_EQ(stp_DeleteStamp(printer_, u"Of This Process", session_), STP_OK);
  EXPECT_EQ(stampNames(), seeded);
}

TEST_F(KeptAnswersTest, SettingChangedBetweenTwoChecks) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  DDMID last = 0;
  ASSERT_EQ(check(&last), 1);
  // 2-Sided off on a custom paper narrower than its records allow.
  ASSERT_TRUE(setNumber(8, 262));
  ASSERT_TRUE(setNumber(5889, 500));
  ASSERT_TRUE(setNumber(16, 1));
  EXPECT_EQ(check(&last), 2);
  EXPECT_EQ(last, 16);
  // The paper wide enough again: no conflict.
  ASSERT_TRUE(setNumber(5889, 2100));
  EXPECT_EQ(check(&last), 1);
  // Narrow again, then back to the default paper.
  ASSERT_TRUE(setNumber(5889, 500));
  EXPECT_EQ(check(&last), 2);
  ASSERT_TRUE(setNumber(8, 9));
  EXPECT_EQ(check(&last), 1);
}

TEST_F(KeptAnswersTest, DatabaseRewrittenBetweenTwoOpens) {
  auto copy = [&](const char* from) {
    std::ifstream in(rootPath(std::string("c/driver/") + from), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << from;
    std::ofstream out(rootPath("c/driver/REWRITE.DDD"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(static_cast<bool>(out));
  };
  auto defaults = [&] {
    std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES, 0);
    std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES, 0);
    DdmSession* session = ddm_OpenSession(printer_);
    EXPECT_NE(session, nullptr);
    if (session) {
      EXPECT_TRUE(ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                                    reinterpret_cast<PrinterDataBuffer*>(printerData.data()), u"Rewritten"));
      ddm_CloseSession(session);
    }
    devmode.insert(devmode.end(), printerData.begin(), printerData.end());
    return devmode;
  };
  copy("V1600.DDD");
  ASSERT_TRUE(openPrinter(u"Rewritten", "REWRITE.DDD"));
  const std::vector<BYTE> other = defaults();
  copy("ORIMC5.DDD");
  const std::vector<BYTE> sample = defaults();
  ASSERT_NE(sample, other);
  // Settled: the second open takes the image the first one kept.
  local_Settle();
  EXPECT_EQ(defaults(), sample);
  EXPECT_EQ(defaults(), sample);
  // Rewritten: at once, and once the new file has settled too.
  copy("V1600.DDD");
  EXPECT_EQ(defaults(), other);
  local_Settle();
  EXPECT_EQ(defaults(), other);
  EXPECT_EQ(defaults(), other);
  copy("ORIMC5.DDD");
  EXPECT_EQ(defaults(), sample);
}

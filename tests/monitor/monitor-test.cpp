// The document-monitor hook: installation check, binding with its use
// count, the job record and its converted layout, and the result codes, all
// seen in the stand-in's call log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine-fixture.h"
#include "qjm.h"
#include "sample-context.h"

namespace {

// Runs the job-monitor calls against a library installed in the test's own machine, then checks
// the result code, the binding table from qjm_GetTable and the log of calls the library received.
// A successful send binds the library and leaves its session open for the caller to finish.
// job_EndMonitor runs QjmExecJobLens before it lets the session go, while job_CloseMonitor lets it
// go without that call. The clock is held still, so logged times and delays can be compared
// exactly.
class MonitorTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The zeroed fields make this 09:00:00 exactly, the hour from which
    // DelayedJobCountsToTheNextTime works out its delays.
    SYSTEMTIME at{};
    at.wYear = 2024;
    at.wMonth = 1;
    at.wDay = 2;
    at.wHour = 9;
    plat_SetFixedTime(&at, 0);
  }
  void TearDown() override {
    plat_SetFixedTime(nullptr, 0);
    // UnsupportedPlatformGivesNoSession leaves the platform at 3, which would refuse a session to
    // any later test in this process.
    plat_SetOsPlatform(2);
    MachineTest::TearDown();
  }

  // Registers the library: the key's default value names a file that exists
  // (unless told otherwise) and "QjmApi" the library's file name.
  void install(const char* library, bool fileExists = true) {
    // A fatal assertion in a helper returns only from the helper, so the calling test still goes
    // on after a failed installation.
    ASSERT_TRUE(test_InstallJobLens(library, fileExists));
  }

  std::string log() { return test_ReadHostFile(rootPath("log/joblens.log")); }

  // The fax name and number are passed only when faxFlag is exactly 1; a flag of 2 goes out with
  // both null.
  int send(QJM_HANDLE* handle, char* id, DWORD mode = 3, const char* printer = "Printer 1", WORD faxFlag = 0,
           WORD delayed = 0) {
    return job_SendToMonitor(handle, id, faxFlag, TRUE, mode, "LPT1:", "Report", "Main Output", printer, "user",
                             faxFlag == 1 ? "Office" : nullptr, faxFlag == 1 ? "0123" : nullptr, delayed);
  }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(MonitorTest, NotInstalledGivesNoSession) {
  EXPECT_EQ(InitializeJobLens(0), 0u);
  EXPECT_EQ(job_IsMonitorAvailable(), 0);
  install("joblens.dll", false);  // the key names a file that is missing
  EXPECT_EQ(job_IsMonitorAvailable(), 0);
  QJM_HANDLE handle = 0;
  char id[64] = {};
  EXPECT_EQ(send(&handle, id), JOB_MONITOR_FAILED);
  EXPECT_EQ(id[0], 0);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(qjm_GetTable()->module, nullptr);
}

TEST_F(MonitorTest, UnsupportedPlatformGivesNoSession) {
  install("joblens.dll");
  plat_SetOsPlatform(1);
  EXPECT_EQ(job_IsMonitorAvailable(), 1);
  plat_SetOsPlatform(3);
  EXPECT_EQ(job_IsMonitorAvailable(), 0);
}

TEST_F(MonitorTest, JobSessionSendsTheFullRecordAndEnds) {
  install("joblens.dll");
  // This check opens and closes a session of its own, log entries 1 and 2. It uses up handle 1, so
  // the send below gets handle 2, and it leaves the library unbound.
  EXPECT_EQ(job_IsMonitorAvailable(), 1);
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  EXPECT_EQ(qjm_GetTable()->module, nullptr);

  QJM_HANDLE handle = 0;
  char id[64] = {};
  ASSERT_EQ(send(&handle, id), JOB_MONITOR_DONE);
  EXPECT_EQ(handle, 2u);
  EXPECT_STREQ(id, "C1.J1");
  EXPECT_EQ(qjm_GetTable()->useCount, 1);
  EXPECT_TRUE(qjm_GetTable()->hasDataEx);

  // Ending the only session takes the use count from 1 to 0, which also unloads the library and
  // clears its entry pointers.
  ASSERT_EQ(job_EndMonitor(handle), JOB_MONITOR_DONE);
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  EXPECT_EQ(qjm_GetTable()->module, nullptr);
  EXPECT_EQ(qjm_GetTable()->pQjmInitializeJobLens, nullptr);

  DWORD now = static_cast<DWORD>(plat_time(nullptr));
  // The whole log is compared, so an added, missing or reordered call fails the test, as does a
  // changed record size.
  std::string expected =
      "1 QjmInitializeJobLens value=0 -> 1\n"
      "2 QjmUnInitializeJobLens handle=1 -> 1\n"
      "3 QjmInitializeJobLens value=0 -> 2\n"
      "4 QjmCreateClientId handle=2 id=\"C1\" -> 1\n"
      "5 QjmCreateJobId handle=2 id=\"J1\" -> 1\n"
      "6 QjmSetQjmDataEx handle=2 size=600 count=1 kind=3 word4=11 port=\"LPT1:\" printer=\"Printer 1\" "
      "user=\"user\" first=600 | size=812 mode=3 time=" +
      std::to_string(now) +
      " port=\"LPT1:\" jobid=\"C1.J1\" document=\"Report\" faxname=\"\" faxnumber=\"\" finishing=1 delay=0 "
      "jobname=\"Main Output\" -> 1\n"
      "7 QjmExecJobLens handle=2 -> 1\n"
      "8 QjmUnInitializeJobLens handle=2 -> 1\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(MonitorTest, LibraryWithoutExtendedEntryGetsTheConvertedLayout) {
  install("joblens-noex.dll");
  QJM_HANDLE handle = 0;
  char id[64] = {};
  ASSERT_EQ(send(&handle, id, 6, "Fax 1", 1), JOB_MONITOR_DONE);
  // Without the extended entry the job goes through QjmSetQjmData in smaller structures: 532 bytes
  // instead of 600 for the first, 660 instead of 812 for the second.
  EXPECT_FALSE(qjm_GetTable()->hasDataEx);
  EXPECT_EQ(job_CloseMonitor(handle), JOB_MONITOR_DONE);
  DWORD now = static_cast<DWORD>(plat_time(nullptr));
  std::string line = "QjmSetQjmData handle=1 count=1 kind=2 word3=11 port=\"LPT1:\" printer=\"Fax 1\" first=532 | "
                     "size=660 delayed=1 time=" +
                     std::to_string(now) +
                     " port=\"LPT1:\" jobid=\"C1.J1\" document=\"Report\" faxname=\"Office\" faxnumber=\"0123\" -> 1";
  EXPECT_NE(log().find(line), std::string::npos) << log();
  EXPECT_EQ(count(log(), "QjmExecJobLens"), 0u);
}

TEST_F(MonitorTest, MissingRequiredEntryFailsTheBinding) {
  install("joblens-partial.dll");
  EXPECT_EQ(InitializeJobLens(0), 0u);
  EXPECT_EQ(qjm_GetTable()->module, nullptr);
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  // A failed binding must leave no entry pointers behind, or a later call could jump into an
  // unloaded library.
  EXPECT_EQ(qjm_GetTable()->pQjmCreateJobId, nullptr);
  EXPECT_EQ(log(), "");
}

TEST_F(MonitorTest, ResultCodes) {
  install("joblens.dll");
  QJM_HANDLE handle = 0;
  char id[64] = {};
  std::string longPrinter(256, 'p');
  EXPECT_EQ(send(&handle, id, 3, longPrinter.c_str()), JOB_MONITOR_TOO_LONG);
  EXPECT_EQ(send(&handle, nullptr), JOB_MONITOR_MISSING);
  EXPECT_EQ(job_SendToMonitor(&handle, id, 0, FALSE, 3, "LPT1:", "Report", nullptr, "P", "u", nullptr, nullptr, 0),
            JOB_MONITOR_MISSING);
  EXPECT_EQ(job_SendToMonitor(&handle, id, 1, FALSE, 3, "LPT1:", "Report", "J", "P", "u", "Office", nullptr, 0),
            JOB_MONITOR_MISSING);
  EXPECT_EQ(send(&handle, id, 3, "P", 2), JOB_MONITOR_BAD_FAX_FLAG);
  EXPECT_EQ(log(), "");  // none of these opened a session
  EXPECT_EQ(job_EndMonitor(0), JOB_MONITOR_MISSING);
  EXPECT_EQ(job_CloseMonitor(0), JOB_MONITOR_MISSING);

  // The control file names the call that is to fail. The session is already open when the job id
  // is refused, so the send itself must release handle 1.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/joblens.ctl"), "QjmCreateJobId\n"));
  EXPECT_EQ(send(&handle, id), JOB_MONITOR_FAILED);
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  EXPECT_EQ(count(log(), "QjmUnInitializeJobLens handle=1 -> 1"), 1u);

  ASSERT_TRUE(test_WriteHostFile(rootPath("log/joblens.ctl"), "QjmExecJobLens\n"));
  ASSERT_EQ(send(&handle, id), JOB_MONITOR_DONE);
  // The failure is reported, yet the session is still released, as the use count shows.
  EXPECT_EQ(job_EndMonitor(handle), JOB_MONITOR_FAILED);
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
}

TEST_F(MonitorTest, DelayedJobCountsToTheNextTime) {
  install("joblens.dll");
  QJM_HANDLE handle = 0;
  char id[64] = {};
  // 08:30 asked for at 09:00 is tomorrow morning.
  ASSERT_EQ(send(&handle, id, 5, "P", 0, static_cast<WORD>(8 | 30 << 8)), JOB_MONITOR_DONE);
  // The hour is in the low byte and the minute in the high byte. From 09:00 to 08:30 the next day
  // is 23.5 hours, 84600 seconds.
  EXPECT_NE(log().find(" delay=84600 "), std::string::npos) << log();
  job_CloseMonitor(handle);
  ASSERT_EQ(send(&handle, id, 5, "P", 0, static_cast<WORD>(10 | 15 << 8)), JOB_MONITOR_DONE);
  // 10:15 is still ahead today: 75 minutes, 4500 seconds.
  EXPECT_NE(log().find(" delay=4500 "), std::string::npos);
  job_CloseMonitor(handle);
}

}  // namespace

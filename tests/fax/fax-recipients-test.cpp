// A fax job replayed once per recipient: a spooler job of its own for each
// recipient from the second on, each with its cover page, the document's
// pages and a trailer; and the cover-page-only mode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/jobinfo.h"
#include "docflow-inner-fixture.h"
#include "fax-senddata.h"
#include "fax.h"
#include "qjm.h"
#include "sample-context.h"

namespace {

class FaxRecipientsTest : public DocFlowInnerTest {
 protected:
  // failOpen: the n-th printer opening after the document's first page
  // fails (0: none).
  bool run(const std::vector<TestRecipient>& recipients, int oneHeading, int coverOnly, DWORD failOpen = 0) {
    EXPECT_TRUE(set(376, 1));
    EXPECT_TRUE(set(377, 1));
    EXPECT_TRUE(set(379, oneHeading));
    EXPECT_TRUE(set(380, static_cast<long>(recipients.size())));
    EXPECT_TRUE(set(381, coverOnly));
    auto data = test_SendData(recipients, u"Hello", u"");
    startDoc();
    EXPECT_EQ(doc_FaxEscape(ctx(), static_cast<DWORD>(data.size()), data.data()), 0);
    EXPECT_TRUE(blankPage());
    if (failOpen) plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, failOpen, 0);
    const bool ok = endDoc();
    plat_SpoolerFailCall(PLAT_SPL_CALL_OPEN, 0, 0);
    return ok;
  }
  static std::string jobFile(DWORD job) {
    char path[1024] = {};
    if (!plat_SpoolerGetJobFile(job, FALSE, path, sizeof path)) return "<no job file>";
    return test_ReadHostFile(path);
  }
};

const std::vector<TestRecipient> kThree = {
    {0, u"111", 1, u"Ann", u""}, {0, u"222", 1, u"Ben", u""}, {0, u"333", 1, u"Cal", u""}};

size_t local_Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(FaxRecipientsTest, EachRecipientGetsItsOwnJob) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(run(kThree, 0, 0));
  // Per recipient: its cover page (A4) and the replayed page, in three
  // spooler jobs that each end with a trailer.
  EXPECT_EQ(count("HB_StartJob"), 3u);
  EXPECT_EQ(count("HB_StartPage"), 6u);
  EXPECT_EQ(count("HB_SendJobTrailer"), 3u);
  EXPECT_EQ(count("HB_EndJob"), 3u);
  const char* names[] = {"Ann", "Ben", "Cal"};
  for (DWORD i = 0; i < 3; ++i) {
    const std::string f = jobFile(job_ + i);
    EXPECT_EQ(local_Count(f, "HBP BEGIN "), 2u) << i;
    EXPECT_EQ(f.find("HBP BEGIN paper=9 "), f.find("HBP BEGIN ")) << i;  // the cover comes first
    EXPECT_EQ(local_Count(f, "@PJL EOJ"), 1u) << i;
    for (DWORD k = 0; k < 3; ++k) EXPECT_EQ(f.find(names[k]) != std::string::npos, k == i) << i << " " << k;
    // The job's header names its one destination.
    for (DWORD k = 0; k < 3; ++k) {
      const std::string line = "@PJL SET JOBATTR=\"@FAEN=" + std::to_string(111 * (k + 1)) + "{20}{30}\"";
      EXPECT_EQ(f.find(line) != std::string::npos, k == i) << i << " " << k;
    }
  }
  // The first job is the host's own; the back end prints the later ones
  // through another printer handle.
  const auto starts = docflow_Lines(log(), "HB_StartPage");
  ASSERT_EQ(starts.size(), 6u);
  auto handle = [](const std::string& line) { return line.substr(line.find("P={handle="), 14); };
  EXPECT_EQ(handle(starts[0]), handle(starts[1]));
  EXPECT_NE(handle(starts[0]), handle(starts[2]));
  EXPECT_EQ(handle(starts[2]), handle(starts[3]));
}

TEST_F(FaxRecipientsTest, EachRecipientEndsItsOwnMonitorSession) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test_InstallJobLens("joblens.dll"));
  job_SetMonitorSender(job_SendRecordToMonitor);
  ASSERT_TRUE(set(8201, 1));
  ASSERT_TRUE(set(1321, 1));
  EXPECT_TRUE(run(kThree, 0, 0));
  // Each recipient's header opens a session of its own, which that
  // recipient's end closes once; the document's end finds none left.
  const std::string monitor = test_ReadHostFile(rootPath("log/joblens.log"));
  EXPECT_EQ(local_Count(monitor, "QjmSetQjmDataEx"), 3u);
  EXPECT_EQ(local_Count(monitor, "QjmExecJobLens"), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string handle = std::to_string(2 * i + 2);
    const std::string id = "C" + std::to_string(i + 1) + ".J" + std::to_string(i + 1);
    EXPECT_EQ(local_Count(monitor, "QjmUnInitializeJobLens handle=" + handle + " "), 1u) << handle;
    // The session announces a fax job (mode 1) to that recipient.
    const char* names[] = {"Ann", "Ben", "Cal"};
    const std::string number = std::to_string(111 * (i + 1));
    EXPECT_NE(monitor.find("mode=1 time=1704164645 port=\"FILE:\" jobid=\"" + id + "\" document=\"Doc\" faxname=\"" +
                           names[i] + "\" faxnumber=\"" + number + "\" finishing=0 "),
              std::string::npos)
        << id << "\n"
        << monitor;
    EXPECT_NE(jobFile(job_ + static_cast<DWORD>(i)).find("@JOID=" + id), std::string::npos) << id;
  }
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  EXPECT_EQ(ctx()->jobMonitor, 0u);
  job_SetMonitorSender(nullptr);
}

TEST_F(FaxRecipientsTest, NextJobThatCannotOpenFailsTheOutput) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  const DWORD printers = plat_HandleCount(PLAT_HK_PRINTER);
  run(kThree, 0, 0, 1);
  // The first recipient's job is complete; the second never starts.
  EXPECT_EQ(count("HB_StartJob"), 1u);
  EXPECT_EQ(count("HB_StartPage"), 2u);
  EXPECT_EQ(jobFile(job_ + 1).find("HBP"), std::string::npos);
  EXPECT_EQ(plat_HandleCount(PLAT_HK_PRINTER), printers);
}

TEST_F(FaxRecipientsTest, OneHeadingSendsTheDocumentOnce) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(run(kThree, 1, 0));
  EXPECT_EQ(count("HB_StartJob"), 1u);
  EXPECT_EQ(count("HB_StartPage"), 2u);
  const std::string f = jobFile(job_);
  // One heading: no recipient's name on the cover.
  for (const char* name : {"Ann", "Ben", "Cal"}) EXPECT_EQ(f.find(name), std::string::npos) << name;
  // The one header names every destination.
  for (const char* number : {"111", "222", "333"})
    EXPECT_NE(f.find(std::string("@PJL SET JOBATTR=\"@FAEN=") + number + "{20}{30}\""), std::string::npos) << number;
  EXPECT_NE(f.find("ARAK"), std::string::npos);
}

TEST_F(FaxRecipientsTest, CoverPageOnlyMode) {
  open(u"FILE:", "faxmodels");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(run({kThree[0]}, 0, 1));
  // The cover page and the trailer; the document's page makes nothing.
  EXPECT_EQ(count("HB_StartPage"), 1u);
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u);
  const std::string f = jobFile(job_);
  EXPECT_EQ(local_Count(f, "HBP BEGIN "), 1u);
  EXPECT_NE(f.find("HBP BEGIN paper=9 "), std::string::npos);
  EXPECT_NE(f.find("Ann"), std::string::npos);
}

}  // namespace

// The sample printer is a printer that can also fax: its jobs are print
// jobs, which take no fax data; the fax variant's jobs are fax jobs, and
// one without its fax data has no destination to send to.
#include <string>

#include "wholejob.h"

namespace {

using WholeJobKindTest = MachineTest;

}  // namespace

TEST_F(WholeJobKindTest, SampleJobsArePrintJobsAndFaxJobsNeedTheirData) {
  const struct {
    const char* name;
    const char* variant;
    const char* faxDataAnswer;  // escape 0x5024 without data
  } kModels[] = {
      {"sample", "", "0 (not supported or failed)"},  // no fax job: the escape does nothing
      {"fax variant", "faxmodels", "-1 (error)"},
  };
  for (const auto& model : kModels) {
    SCOPED_TRACE(model.name);
    const std::string machine = rootPath(model.variant[0] ? "fax" : "sample");
    wj_Install(machine, model.variant);
    if (HasFatalFailure()) return;
    WjJob job;
    wj_Print(machine,
             wj_Begin("270=1") + "escape 0x5024 out=0\nstartpage\nfill rect 100 100 600 600 black\nsendpage\n" +
                 wj_End(),
             &job, false);
    if (HasFatalFailure()) return;
    // The escape's answer is the only call that is not 1: the page prints
    // either way.
    const std::vector<std::string> failed = wj_FailedCalls(job.out);
    ASSERT_EQ(failed.size(), 1u) << job.out;
    EXPECT_NE(failed[0].find("DrvEscape 0x5024"), std::string::npos) << failed[0];
    EXPECT_EQ(failed[0].substr(failed[0].rfind(" -> ") + 4), model.faxDataAnswer) << failed[0];
    const WjParts parts = wj_Split(job.bytes);
    // The banner page of the printer's defaults and the document's page.
    ASSERT_EQ(parts.pages.size(), 2u);
    EXPECT_TRUE(wj_IsBannerPage(parts.pages[0])) << parts.pages[0];
    EXPECT_EQ(wj_JobInfoValue(parts.trailer, "JOBTYPE"), "PRINT");
  }
}

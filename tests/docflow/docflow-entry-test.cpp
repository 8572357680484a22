// Document flows through gfxcore's entry points, loaded by file name, inside
// a spooler job: what the back-end stand-in's log and the job's bytes show
// for an empty document, an aborted document and back-end failures.
#include <sstream>
#include <string>
#include <vector>

#include "gfx-fixture.h"
#include "pdev.h"

namespace {

class DocFlowEntryTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    SYSTEMTIME clock{2024, 1, 2, 2, 3, 4, 5, 0};
    plat_SetFixedTime(&clock, 0);
    const DWORD ticks = 1000;
    plat_SetTickCount(&ticks);
  }
  void TearDown() override {
    if (pdev_) {
      if (target_) EngUnlockSurface(target_);
      fn_.disableSurface(pdev_);
      disable(pdev_);
    }
    plat_SetFixedTime(nullptr, 0);
    plat_SetTickCount(nullptr);
    GfxTest::TearDown();
  }

  // A context of the sample printer with its surface, the document started.
  void open() {
    ASSERT_TRUE(enableDriver());
    pdev_ = enable(nullptr);
    ASSERT_NE(pdev_, nullptr);
    surface_ = fn_.enableSurface(pdev_);
    ASSERT_NE(surface_, nullptr);
    target_ = EngLockSurface(surface_);
    ASSERT_TRUE(fn_.startDoc(target_, const_cast<LPWSTR>(u"Flow"), 0));
    ASSERT_FALSE(jobs_.empty());
  }
  void closeSurface() {
    EngUnlockSurface(target_);
    target_ = nullptr;
    fn_.disableSurface(pdev_);
  }
  // An answer of the back-end stand-in for a named entry (every call).
  void inject(const std::string& entry, int result) {
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), entry + " * " + std::to_string(result) + "\n"));
  }

  PdevContext* ctx() const { return reinterpret_cast<PdevContext*>(pdev_); }
  std::string log() const { return test_ReadHostFile(rootPath("log/bandcodec.log")); }
  // The entry names of the log in order (WARN lines as "WARN").
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string seq, name;
      words >> seq >> name;
      names.push_back(name);
    }
    return names;
  }
  size_t count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& name : entries()) n += name == entry ? 1 : 0;
    return n;
  }
  // The bytes of the document's spooler job.
  std::string jobBytes() const {
    char path[1024] = {};
    if (jobs_.empty() || !plat_SpoolerGetJobFile(jobs_.back(), FALSE, path, sizeof path)) return "<no job file>";
    return test_ReadHostFile(path);
  }

  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* target_ = nullptr;
};

}  // namespace

TEST_F(DocFlowEntryTest, EmptyDocumentSendsNothing) {
  open();
  if (HasFatalFailure()) return;
  EXPECT_NE(GetModuleHandleW(u"bandcodec.dll"), nullptr);  // the job's back end
  ASSERT_TRUE(fn_.endDoc(target_, 0));
  EXPECT_EQ(GetModuleHandleW(u"bandcodec.dll"), nullptr);  // and unloaded with its session
  EXPECT_EQ(entries(), (std::vector<std::string>{"HB_Initialize", "HB_Finalize"})) << log();
  EXPECT_EQ(jobBytes(), "");
  // Nothing is ended a second time when the surface and context go.
  closeSurface();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}

TEST_F(DocFlowEntryTest, EmptyDocumentWithAStartedPageStillSendsNothing) {
  // DrvStartPage alone begins no page body: no header, no page, no trailer.
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  ASSERT_TRUE(fn_.endDoc(target_, 0));
  EXPECT_EQ(jobBytes(), "");
  EXPECT_EQ(count("HB_SendJobHeader"), 0u) << log();
  EXPECT_EQ(count("HB_StartPage"), 0u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}

TEST_F(DocFlowEntryTest, TwoBlankPagesGiveHeaderTwoPagesAndTrailer) {
  open();
  if (HasFatalFailure()) return;
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(fn_.startPage(target_));
    ASSERT_TRUE(fn_.sendPage(target_));
  }
  ASSERT_TRUE(fn_.endDoc(target_, 0));
  const std::vector<std::string> names = entries();
  ASSERT_GE(names.size(), 4u) << log();
  EXPECT_EQ(names[0], "HB_Initialize");
  EXPECT_EQ(names[1], "HB_StartJob");
  EXPECT_EQ(count("HB_StartPage"), 2u) << log();
  EXPECT_EQ(count("HB_ShowPage"), 2u) << log();
  EXPECT_EQ(count("HB_EndPage"), 2u) << log();
  const std::vector<std::string> tail(names.end() - 3, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"HB_SendJobTrailer", "HB_EndJob", "HB_Finalize"})) << log();
  const std::string job = jobBytes();
  EXPECT_EQ(job.rfind("\x1b%-12345X@PJL", 0), 0u);
  size_t pages = 0;
  for (size_t at = 0; (at = job.find("HBP BEGIN ", at)) != std::string::npos; ++at) ++pages;
  EXPECT_EQ(pages, 2u) << job;
  EXPECT_EQ(log().find(" WARN "), std::string::npos) << log();
}

TEST_F(DocFlowEntryTest, AbortAfterTheFirstPageEndsAtDisableSurface) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  ASSERT_TRUE(fn_.sendPage(target_));
  ASSERT_TRUE(fn_.startPage(target_));
  ASSERT_TRUE(fn_.endDoc(target_, ED_ABORTDOC));
  // The abort ends nothing on the back end by itself.
  EXPECT_EQ(count("HB_StartPage"), 1u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
  EXPECT_EQ(count("HB_EndJob"), 0u) << log();
  EXPECT_EQ(count("HB_Finalize"), 0u) << log();
  closeSurface();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
  // The session ends without its job: the end of the job never went out.
  const auto names = entries();
  const size_t last = names.size() >= 2 && names.back() == "WARN" ? names.size() - 2 : names.size() - 1;
  EXPECT_EQ(names[last], "HB_Finalize") << log();
  // The job holds the header and the first page only.
  const std::string job = jobBytes();
  EXPECT_EQ(job.find("@EOJO"), std::string::npos);
  EXPECT_EQ(job.find("@PJL EOJ"), std::string::npos);
  const size_t end = job.rfind("HBP END\n");
  ASSERT_NE(end, std::string::npos) << job;
  EXPECT_EQ(end + 8, job.size());
  // The closed job takes no more pages.
  EXPECT_FALSE(fn_.sendPage(target_));
  disable(pdev_);
  pdev_ = nullptr;
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}

// A context whose document was aborted at any step takes a new document:
// the new job is whole (header, its pages, trailer) and the back end's
// session of the aborted one ends before the new one starts.
TEST_F(DocFlowEntryTest, DocumentAfterAnAbortedOneIsPrintedWhole) {
  struct Case {
    const char* name;
    int pagesSent;   // pages of the aborted document sent before the abort
    bool pageOpen;   // a page started when it was aborted
  };
  constexpr Case kCases[] = {
      {"aborted right after its start", 0, false},
      {"aborted on its first page", 0, true},
      {"aborted after a page", 1, false},
      {"aborted on its second page", 1, true},
  };
  // One context takes every case in turn, each an aborted document and then
  // a whole one.
  open();
  if (HasFatalFailure()) return;
  bool first = true;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      ASSERT_TRUE(fn_.startDoc(target_, const_cast<LPWSTR>(u"Aborted"), 0));
    }
    first = false;
    for (int page = 0; page < c.pagesSent; ++page) {
      ASSERT_TRUE(fn_.startPage(target_));
      ASSERT_TRUE(fn_.sendPage(target_));
    }
    if (c.pageOpen) {
      ASSERT_TRUE(fn_.startPage(target_));
    }
    ASSERT_TRUE(fn_.endDoc(target_, ED_ABORTDOC));
    const size_t initialised = count("HB_Initialize");
    ASSERT_TRUE(fn_.startDoc(target_, const_cast<LPWSTR>(u"Second"), 0));
    // The aborted document's session is gone before the new one begins.
    EXPECT_EQ(count("HB_Finalize"), initialised) << log();
    for (int page = 0; page < 2; ++page) {
      EXPECT_TRUE(fn_.startPage(target_));
      EXPECT_TRUE(fn_.sendPage(target_));
    }
    EXPECT_TRUE(fn_.endDoc(target_, 0));
    EXPECT_EQ(count("HB_Initialize"), count("HB_Finalize")) << log();
    const std::string job = jobBytes();
    EXPECT_EQ(job.rfind("\x1b%-12345X@PJL", 0), 0u) << job.substr(0, 200);
    size_t pages = 0;
    for (size_t at = 0; (at = job.find("HBP BEGIN ", at)) != std::string::npos; ++at) ++pages;
    EXPECT_EQ(pages, 2u);
    EXPECT_NE(job.find("@PJL EOJ"), std::string::npos);
  }
}

TEST_F(DocFlowEntryTest, FailedPageStartAbortsTheJob) {
  inject("HB_StartPage", -1);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  // The page that failed is not reported by its own DrvSendPage: the
  // failure aborted the job, which refuses every call after it.
  EXPECT_TRUE(fn_.sendPage(target_));
  EXPECT_NE(ctx()->pageState.pageFlags & DOC_PAGE_ABORTED, 0u);
  EXPECT_TRUE(fn_.startPage(target_));
  EXPECT_FALSE(fn_.sendPage(target_));
  EXPECT_FALSE(fn_.endDoc(target_, 0));
  EXPECT_EQ(count("HB_StartPage"), 1u) << log();
  EXPECT_EQ(count("HB_ShowPage"), 0u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
  closeSurface();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
  const std::string job = jobBytes();
  EXPECT_EQ(job.find("HBP BEGIN"), std::string::npos) << job;
  EXPECT_EQ(job.find("@EOJO"), std::string::npos) << job;
}

TEST_F(DocFlowEntryTest, FailedJobHeaderAbortsTheJob) {
  inject("HB_SendJobHeader", -1);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  EXPECT_TRUE(fn_.sendPage(target_));
  EXPECT_NE(ctx()->pageState.pageFlags & DOC_PAGE_ABORTED, 0u);
  EXPECT_FALSE(fn_.sendPage(target_));
  EXPECT_FALSE(fn_.endDoc(target_, 0));
  EXPECT_EQ(count("HB_SendJobHeader"), 1u) << log();
  EXPECT_EQ(count("HB_StartPage"), 0u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
  closeSurface();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
  EXPECT_EQ(jobBytes().find("HBP BEGIN"), std::string::npos);
}

TEST_F(DocFlowEntryTest, FailedPatternResolutionIsNotLost) {
  // The header went out, but the job start sequence failed as a whole.
  inject("HB_SetPatternResolution", -1);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  EXPECT_TRUE(fn_.sendPage(target_));
  EXPECT_NE(ctx()->pageState.pageFlags & DOC_PAGE_ABORTED, 0u);
  EXPECT_FALSE(fn_.endDoc(target_, 0));
  EXPECT_EQ(count("HB_SendJobHeader"), 1u) << log();
  EXPECT_EQ(count("HB_StartPage"), 0u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 0u) << log();
}

TEST_F(DocFlowEntryTest, FailedTrailerFailsTheEndOfDocument) {
  inject("HB_SendJobTrailer", -1);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  ASSERT_TRUE(fn_.sendPage(target_));
  EXPECT_FALSE(fn_.endDoc(target_, 0));
  EXPECT_EQ(count("HB_StartPage"), 1u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
  // The job holds its page but no trailer.
  const std::string job = jobBytes();
  EXPECT_NE(job.find("HBP END\n"), std::string::npos);
  EXPECT_EQ(job.find("@PJL EOJ"), std::string::npos);
}

TEST_F(DocFlowEntryTest, FailedJobEndFailsTheEndOfDocument) {
  inject("HB_EndJob", -1);
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startPage(target_));
  ASSERT_TRUE(fn_.sendPage(target_));
  EXPECT_FALSE(fn_.endDoc(target_, 0));
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u) << log();
  EXPECT_EQ(count("HB_EndJob"), 1u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}

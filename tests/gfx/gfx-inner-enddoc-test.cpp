// The end of a document on a context made by the module's own operations:
// a failed end of document is reported, and the flags are cleared and the
// job closed whatever happened.
#include "doc.h"
#include "machine-fixture.h"
#include "pdev.h"
#include "sample-context.h"

namespace {

class GfxInnerEndDocTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
    // The back end the session loads from the driver folder.
    test_InstallBandCodec(root());
    pdev_ = reinterpret_cast<DHPDEV>(test_EnableSampleContext(printer_, device_));
    ASSERT_NE(pdev_, nullptr);
    surface_.dhpdev = pdev_;
  }
  void TearDown() override {
    doc_FailEndDocumentForTests(false);
    if (pdev_) pdev_DisablePdev(pdev_);
    if (job_) EndDocPrinter(printer_);
    test_CloseSampleDevice(printer_, device_);
    MachineTest::TearDown();
  }
  PdevContext* ctx() { return reinterpret_cast<PdevContext*>(pdev_); }
  // Starts the document and, when asked, a page that is then sent.
  void startDocument(bool withPage) {
    // As the spooler does: the job exists before the driver's document starts.
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job_, 0u);
    ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(u"Doc"), job_));
    if (withPage) {
      ASSERT_TRUE(pdev_StartPage(&surface_));
      ASSERT_TRUE(pdev_SendPage(&surface_));
    }
    ASSERT_NE(ctx()->pageState.pageFlags, 0u);
  }

  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
  DWORD job_ = 0;
};

constexpr DWORD kDocFlags = PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_RESET_IN_DOC;

}  // namespace

TEST_F(GfxInnerEndDocTest, FailedEndOfDocumentIsFalseAndStillClosesTheJob) {
  startDocument(true);
  ctx()->entryFlags |= PDEV_RESET_IN_DOC;
  doc_FailEndDocumentForTests(true);
  EXPECT_FALSE(pdev_EndDoc(&surface_, 0));
  EXPECT_EQ(ctx()->entryFlags & kDocFlags, 0u);
  EXPECT_EQ(ctx()->pageState.pageFlags, 0u);  // the job was closed
}

TEST_F(GfxInnerEndDocTest, EndWithoutAPageDoesNotEndTheDocument) {
  // No page was opened, so the document end (which would fail) is not run.
  startDocument(false);
  doc_FailEndDocumentForTests(true);
  EXPECT_TRUE(pdev_EndDoc(&surface_, 0));
  EXPECT_EQ(ctx()->entryFlags & kDocFlags, 0u);
  EXPECT_EQ(ctx()->pageState.pageFlags, 0u);
}

TEST_F(GfxInnerEndDocTest, AbortEndsNothingAndIsTrue) {
  startDocument(true);
  const DWORD pageFlags = ctx()->pageState.pageFlags;
  doc_FailEndDocumentForTests(true);
  EXPECT_TRUE(pdev_EndDoc(&surface_, ED_ABORTDOC));
  EXPECT_EQ(ctx()->entryFlags & kDocFlags, 0u);
  EXPECT_EQ(ctx()->pageState.pageFlags, pageFlags);  // the job is not closed here
  // Nothing more of the aborted job goes out.
  EXPECT_FALSE(pdev_StartPage(&surface_));
  EXPECT_FALSE(pdev_SendPage(&surface_));
}

TEST_F(GfxInnerEndDocTest, SuccessfulEndIsTrue) {
  startDocument(true);
  EXPECT_TRUE(pdev_EndDoc(&surface_, 0));
  EXPECT_EQ(ctx()->entryFlags & kDocFlags, 0u);
  EXPECT_EQ(ctx()->pageState.pageFlags, 0u);
}

TEST_F(GfxInnerEndDocTest, MissingSurfaceOrBrokenContext) {
  SetLastError(0);
  EXPECT_FALSE(pdev_EndDoc(nullptr, 0));
  EXPECT_EQ(GetLastError(), 0u);  // no error code without a surface
  startDocument(true);
  ctx()->tailTag = 0;
  EXPECT_FALSE(pdev_EndDoc(&surface_, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_NE(ctx()->entryFlags & PDEV_DOC_STARTED, 0u);  // untouched
  ctx()->tailTag = PDEV_TAG;
}

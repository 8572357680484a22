// A reset of the device context inside a document: between pages the job
// moves to the new context, which reads the paper again before its next
// page body; inside a page body the reset is refused.
#include "doc-sides.h"
#include "docflow-inner-fixture.h"

namespace {

class DocFlowResetTest : public DocFlowInnerTest {
 protected:
  void TearDown() override {
    if (device2_) {
      close();
      plat_EngDeleteDevice(device2_);
    }
    DocFlowInnerTest::TearDown();
  }
  // A second context of the printer.
  DHPDEV second() {
    GDIINFO gdi{};
    DEVINFO dev{};
    device2_ = plat_EngCreateDevice();
    return pdev_EnablePdev(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                           device2_, nullptr, printer_);
  }
  // The old context goes; the document goes on on next.
  void switchTo(DHPDEV next) {
    pdev_DisableSurface(pdev_);
    pdev_DisablePdev(pdev_);
    pdev_ = next;
    surface_.dhpdev = next;
  }
  HDEV device2_ = nullptr;
};

}  // namespace

TEST_F(DocFlowResetTest, ResetBetweenPagesMovesTheJobAndRereadsThePaper) {
  open();
  if (HasFatalFailure()) return;
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  DHPDEV next = second();
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(pdev_ResetPdev(pdev_, next));
  PdevContext* n = reinterpret_cast<PdevContext*>(next);
  EXPECT_NE(n->pageState.pageFlags & DOC_PAGE_RESET, 0u);
  EXPECT_EQ(ctx()->output, nullptr);  // the old context keeps no job objects
  EXPECT_EQ(ctx()->writer, nullptr);
  switchTo(next);
  ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(u"Doc"), job_));
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  EXPECT_EQ(ctx()->pageState.pageFlags & DOC_PAGE_RESET, 0u);  // read again and cleared with the page
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(count("HB_Initialize"), 1u) << log();
  EXPECT_EQ(count("HB_SendJobHeader"), 1u) << log();
  EXPECT_EQ(count("HB_StartPage"), 2u) << log();
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u) << log();
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}

TEST_F(DocFlowResetTest, ResetInsideAPageBodyIsRefused) {
  open();
  if (HasFatalFailure()) return;
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  DHPDEV next = second();
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(pdev_ResetPdev(pdev_, next));
  switchTo(next);
}

// The paper-feed question keeps the printer's settings session for the
// pages after it, opens another when the context's printer changes, and
// the context gives it back when freed.
#include "common/session.h"
#include "doc-sides.h"
#include "jobsettings-fixture.h"

namespace {

class FeedSessionTest : public JobSettingsTest {
 protected:
  // The tray printer's first page: tray 4, A4 fed turned.
  void SetUp() override {
    JobSettingsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(useDatabase("JSTRAYS"));
    ASSERT_TRUE(set(266, 0));
    ASSERT_TRUE(set(438, 0));
    context_->page.outputPaper.flag = 1;
    useTrayPrinter();
    context_->page.tray = 4;
    context_->page.outputPaper.paperCode = 9;
    ASSERT_EQ(doc_GetFeedTurned(context_), 1);
    ASSERT_NE(context_->feedSession, nullptr);
  }
};

}  // namespace

TEST_F(FeedSessionTest, OneSessionServesThePagesOfAPrinter) {
  DdmSession* kept = context_->feedSession;
  EXPECT_EQ(context_->feedPrinter, context_->printer);
  // The answers still follow the settings of each page.
  ASSERT_TRUE(set(438, 1));
  EXPECT_EQ(doc_GetFeedTurned(context_), 0);
  context_->page.outputPaper.paperCode = 11;
  EXPECT_EQ(doc_GetFeedTurned(context_), 1);
  EXPECT_EQ(context_->feedSession, kept);
}

TEST_F(FeedSessionTest, AnotherPrinterGetsItsOwnSession) {
  ASSERT_TRUE(plat_SpoolerAddPrinter(u"Gone", u"Gone Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\MISSING.DDD"));
  HANDLE gone = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Gone"), &gone, &defaults));
  HANDLE tray = context_->printer;
  context_->printer = gone;
  EXPECT_EQ(doc_GetFeedTurned(context_), -1);  // its session cannot be opened
  EXPECT_EQ(context_->feedSession, nullptr);
  EXPECT_EQ(context_->feedPrinter, nullptr);
  context_->printer = tray;
  EXPECT_EQ(doc_GetFeedTurned(context_), 1);
  EXPECT_NE(context_->feedSession, nullptr);
  EXPECT_EQ(context_->feedPrinter, tray);
  ClosePrinter(gone);
}

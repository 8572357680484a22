// The filter over a real back-end session: the stand-in loaded by name from
// the machine root sees each setting once; a failed call leaves the cache
// as it was, so the same setting goes out again; in printer-and-file mode a
// failed call records nothing.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hbif.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pws.h"
#include "sample-context.h"

namespace {

class FilterBackendTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    test_InstallBandCodec(root());
  }
  void TearDown() override {
    pws_Destroy(state_);
    if (context_) context_->output = nullptr;
    ost_Free(stream_);  // ends the session
    MachineTest::TearDown();
  }

  // A stream in mode 1 over an initialised session of the stand-in, which
  // reads its control text first; a writer state on it.
  void start(const std::string& control) {
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), control));
    stream_ = ost_Create(nullptr);
    ASSERT_NE(stream_, nullptr);
    ASSERT_TRUE(test_BuildBandSession(stream_, true));
    ASSERT_EQ(ost_SetMode(stream_, OST_MODE_PRINTER), 0);
    context_ = std::make_unique<PdevContext>();
    context_->output = stream_;
    state_ = pws_Create(context_.get(), 1);
    ASSERT_NE(state_, nullptr);
  }

  // How many calls of an entry the stand-in logged.
  int calls(const std::string& entry) const {
    std::ifstream in(rootPath("log/bandcodec.log"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(" " + entry + " ") != std::string::npos;
    return n;
  }
  std::string hostFile(const WCHAR* path) const {
    char host[1024];
    return plat_ToHostPath(path, host, sizeof host) ? test_ReadHostFile(host) : "<no path>";
  }

  OutputStream* stream_ = nullptr;
  std::unique_ptr<PdevContext> context_;
  PdlWriterState* state_ = nullptr;
};

}  // namespace

TEST_F(FilterBackendTest, FailedCallIsSentAgainAndRepeatsAreDropped) {
  start("HB_SetLineCap 1 -1\nHB_SetLineWidth 1 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(pws_SetLineCap(state_, 2), -1);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(calls("HB_SetLineCap"), 2);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), -1);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), 0);
  EXPECT_EQ(pws_SetLineWidth(state_, 2.0f), 0);
  EXPECT_EQ(calls("HB_SetLineWidth"), 2);
  // After a reset the setting goes out once more.
  EXPECT_EQ(pws_ResetCache(state_), 0);
  EXPECT_EQ(pws_SetLineCap(state_, 2), 0);
  EXPECT_EQ(calls("HB_SetLineCap"), 3);
}

TEST_F(FilterBackendTest, PrinterAndFileModeRecordsOnlyWhatTheBackEndTook) {
  start("HB_SetLineJoin 1 -1\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ost_AddOutputFile(stream_, u"C:\\both.bin"), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER_FILE);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), -1);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), 0);
  EXPECT_EQ(pws_SetLineJoin(state_, 1), 0);
  ASSERT_EQ(ost_Flush(stream_), 0);
  EXPECT_EQ(calls("HB_SetLineJoin"), 2);
  EXPECT_EQ(hostFile(u"C:\\both.bin"), std::string("AF\x01", 3));
}

// The job settings' escapes that follow flags of the job context, sent on
// a printer context of the recording driver (its own configuration
// module, so only the module's static build takes part).
#include <algorithm>

#include "uicore-inner.h"

namespace {

class ExchangeInnerTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    if (HasFatalFailure()) return;
    WCHAR driver[MAX_PATH] = {};
    ASSERT_TRUE(plat_FromHostPath((test_ProgramFolder() + "/recdriver.dll").c_str(), driver, MAX_PATH));
    ASSERT_TRUE(plat_SpoolerAddPrinter(u"Recorder", u"Orim C5 Driver", u"FILE:", driver, u"c:\\driver\\ORIMC5.DDD"));
    dc_ = CreateDCW(nullptr, u"Recorder", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    PlatPrinterDcInfo info{};
    ASSERT_TRUE(plat_GdiPrinterDcInfo(dc_, &info));
    printer_dc_ = info.printer;
    context_ = docev_CreateContext(printer_dc_);
    ASSERT_NE(context_, nullptr);
    std::vector<BYTE> settings = defaults();
    std::copy(settings.begin(), settings.end(), context_->devmode);
  }
  void TearDown() override {
    docev_DeleteContext(printer_dc_);
    if (dc_) DeleteDC(dc_);
    UiInnerTest::TearDown();
  }
  // The codes of the escapes the driver saw since the last call.
  std::vector<unsigned> codes() {
    std::vector<unsigned> out;
    const std::string text = test_ReadHostFile(rootPath("log/recdriver-escapes.log"));
    for (size_t at = 0; at < text.size();) {
      out.push_back(static_cast<unsigned>(std::stoul(text.substr(at, 6), nullptr, 16)));
      const size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    std::remove(rootPath("log/recdriver-escapes.log").c_str());
    return out;
  }
  HDC dc_ = nullptr;
  HANDLE printer_dc_ = nullptr;
  JobEventContext* context_ = nullptr;
};

bool local_Has(const std::vector<unsigned>& codes, unsigned code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

TEST_F(ExchangeInnerTest, FlagsOfTheContextChooseTheirEscapes) {
  // No document begun through the events: nothing is sent.
  codes();
  EXPECT_EQ(docev_SendJobSettings(printer_dc_, dc_), DOCEV_OK);
  EXPECT_TRUE(codes().empty());
  context_->documentEventFlag = 1;
  EXPECT_EQ(docev_SendJobSettings(printer_dc_, dc_), DOCEV_OK);
  std::vector<unsigned> plain = codes();
  EXPECT_FALSE(local_Has(plain, PESC_SET_DOC_EVENT_FLAG));
  EXPECT_FALSE(local_Has(plain, PESC_SET_FAX_DATA));
  EXPECT_FALSE(local_Has(plain, PESC_SET_JOB_ATTRIBUTES));
  // The shared-printer warning confirmed, a fax job: their escapes come
  // after the escape state, in that order, inside the bracket.
  context_->sharedWarningConfirmed = 1;
  context_->faxJob = 1;
  EXPECT_EQ(docev_SendJobSettings(printer_dc_, dc_), DOCEV_OK);
  const std::vector<unsigned> flagged = codes();
  const std::vector<unsigned> tail(flagged.end() - 4, flagged.end());
  EXPECT_EQ(tail, (std::vector<unsigned>{PESC_SET_ESCAPE_STATE, PESC_SET_DOC_EVENT_FLAG, PESC_SET_FAX_DATA,
                                         PESC_JOB_DATA_TRANSFER}));
  // Without a context: -1; headers without a context: 1.
  EXPECT_EQ(docev_SendJobSettings(reinterpret_cast<HANDLE>(0x4444), dc_), DOCEV_FAIL);
  EXPECT_EQ(docev_BuildJobHeaders(reinterpret_cast<HANDLE>(0x4444), dc_), DOCEV_OK);
  EXPECT_EQ(docev_LaunchDuplexAid(reinterpret_cast<HANDLE>(0x4444), dc_, 1), DOCEV_FAIL);
}

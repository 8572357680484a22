// The start of the manual-duplex guide at STARTDOCPOST, read from the
// process log with starts only recorded: the command line, the printer
// name's cut, names that would change the guide's options, a model without
// the guide, and a failed start.
#include "uicore-fixture.h"

namespace {

class GuideTest : public DocEventTest {
 protected:
  void SetUp() override {
    DocEventTest::SetUp();
    if (HasFatalFailure()) return;
    writeMachineFile("c/drv/duplexaid.exe", "guide");
  }
  void addPrinter(const std::u16string& name) {
    addRecPrinter(name.c_str());
  }
  int printOn(const std::u16string& name) {
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (!dc) return 0;
    DOCINFOW doc{sizeof(DOCINFOW), u"Guide", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    if (job > 0) EndDoc(dc);
    EXPECT_TRUE(DeleteDC(dc));
    return job;
  }
  std::string narrow(const std::u16string& text) const { return std::string(text.begin(), text.end()); }
};

}  // namespace

TEST_F(GuideTest, CommandLineOfTheGuide) {
  addPrinter(kRecPrinter);
  const int job = printOn(kRecPrinter);
  ASSERT_GT(job, 0);
  // Paper source and duplex as the job's settings hold them.
  std::vector<BYTE> settings;
  for (const EscapeRecord& r : escapes())
    if (r.code == 0x5005) settings = r.input;
  ASSERT_EQ(settings.size(), 5456u);
  const long tray = number(settings, 265);
  const long duplex = number(settings, 16);
  EXPECT_EQ(logLines("process.log"),
            (std::vector<std::string>{"CreateProcessW program=c:\\drv\\duplexaid.exe line=\"c:\\drv\\duplexaid.exe\" /ID:" +
                                      std::to_string(job) + " /LOCALE:1033 /TRAY:" + std::to_string(tray) +
                                      " /PNAME:Orim Recorder /DUPLEX:" + std::to_string(duplex) + " -> recorded"}));
}

TEST_F(GuideTest, LongPrinterNameIsCutTo256) {
  std::u16string name(300, u'p');
  for (size_t i = 0; i < name.size(); i += 10) name[i] = static_cast<char16_t>(u'0' + (i / 10) % 10);
  addPrinter(name);
  ASSERT_GT(printOn(name), 0);
  const std::vector<std::string> log = logLines("process.log");
  ASSERT_EQ(log.size(), 1u);
  const std::string cut = " /PNAME:" + narrow(name.substr(0, 256)) + " /DUPLEX:";
  EXPECT_NE(log[0].find(cut), std::string::npos) << log[0];
}

TEST_F(GuideTest, NoStartForOptionNamesNoGuideOrAMissingProgram) {
  // A printer name that would give the guide options of its own.
  for (const char16_t* name : {u"Orim /ID:99", u"Orim/tray:4", u"Orim /pname:Other"}) {
    addPrinter(name);
    EXPECT_GT(printOn(name), 0) << narrow(name);
  }
  // A name with a slash but no option is started.
  addPrinter(u"Orim 2/3");
  EXPECT_GT(printOn(u"Orim 2/3"), 0);
  std::vector<std::string> log = logLines("process.log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("/PNAME:Orim 2/3 "), std::string::npos);
  // A model whose driver data names no guide program.
  removeLog("process.log");
  useModel("uicore-models/noguide");
  addPrinter(kRecPrinter);
  EXPECT_GT(printOn(kRecPrinter), 0);
  EXPECT_TRUE(logLines("process.log").empty());
  // The program named but missing: the start fails, the job goes on.
  useModel("models");
  std::remove(rootPath("c/drv/duplexaid.exe").c_str());
  EXPECT_GT(printOn(kRecPrinter), 0);
  log = logLines("process.log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("-> failed 2"), std::string::npos);
}

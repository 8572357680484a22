// Progress dialogs over their workers: the UI time-out, a worker that
// outlives its dialog (it still records its printer; closing the device
// waits for it before devconfig unloads), cancelling, a template that no
// language has, and a worker that cannot start devquery.
#include <filesystem>

#include "devconfig-fixture.h"

namespace fs = std::filesystem;

namespace {


// Clicks the progress dialog's Cancel button.
void CALLBACK local_ClickCancel(const PlatModalInfo* modal, void*) { plat_Click(GetDlgItem(modal->window, IDCANCEL)); }

class ProgressTest : public DevconfigTest {
 protected:
  void SetUp() override {
    DevconfigTest::SetUp();
    ports("P0=0,10.231.0.20\n");
    const DWORD start = 100000;
    plat_SetTickCount(&start);
  }
  // A step for the retrieve dialog (known by its caption: it is made from
  // template bytes) under a new script: ticks to let pass before waiting
  // for its end, or an action inside it.
  void onRetrieveDialog(DWORD ticks, PlatStepAction action = nullptr) {
    plat_ScriptBegin();
    PlatModalStep step{};
    step.kind = PLAT_MODAL_DIALOG;
    step.caption = kRetrieveCaption;
    step.action = action ? PLAT_STEP_ACTION : PLAT_STEP_RUN;
    step.ticks = ticks;
    step.callback = action;
    ASSERT_TRUE(plat_ScriptAdd(&step));
  }
  // Waits (at most 10 s) until the fake has released every object.
  bool waitForWorker() {
    for (int i = 0; i < 1000; ++i) {
      const auto log = snmpLog();
      if (!test_FakeSnmpCalls(log, {"getdata.release"}).empty() && test_FakeSnmpUnreleased(log) == 0) return true;
      plat_Pump();
      Sleep(10);
    }
    return false;
  }
};

TEST_F(ProgressTest, UiTimeoutEndsTheDialogAndTheLateWorkerStillSelects) {
  script(test_ModelPrinter() + "block getdata.init 1\n");
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setLong(d, ADC_ATTR_UITIMEOUT, 5), ADC_SUCCESS);
  onRetrieveDialog(5000);
  stepCancelWizard();
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  EXPECT_TRUE(endScript());
  EXPECT_TRUE(boxes().empty()) << "an automatic retrieve reports nothing";
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>");
  // Released, the worker finishes and records its printer after all.
  ASSERT_TRUE(test_FakeSnmpRelease(root()));
  std::string address;
  for (int i = 0; i < 1000 && (address = text(d, ADC_KEY_NETWORKADDRESS)) != "10.231.0.20"; ++i) Sleep(10);
  EXPECT_EQ(address, "10.231.0.20");
}

TEST_F(ProgressTest, WithoutUiTimeoutTheDialogWaitsForTheWorker) {
  script(test_ModelPrinter() + "block getdata.init 1\n");
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setLong(d, ADC_ATTR_UITIMEOUT, 0), ADC_SUCCESS);
  onRetrieveDialog(10 * 60 * 1000);
  // Some real time later, another thread lets the worker go on.
  HANDLE releaser = CreateThread(
      nullptr, 0,
      [](LPVOID root) -> DWORD {
        Sleep(300);
        return test_FakeSnmpRelease(*static_cast<std::string*>(root)) ? 0 : 1;
      },
      const_cast<std::string*>(&root()), 0, nullptr);
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(releaser, 10000), WAIT_OBJECT_0);
  CloseHandle(releaser);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.20");
}

TEST_F(ProgressTest, CloseAnswersAtOnceAndUnloadsAfterTheLingeringWorker) {
  script(test_ModelPrinter() + "block getdata.init 1\n");
  AdcDevice* d = adc.OpenDevice("portaddr.dll", "devquery.dll");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(plat_LoaderModuleRefs(module_), 2u) << "the device holds devconfig";
  ASSERT_EQ(setLong(d, ADC_ATTR_UITIMEOUT, 1), ADC_SUCCESS);
  onRetrieveDialog(1000);
  stepCancelWizard();
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  EXPECT_TRUE(endScript());
  // The test lets go of devconfig; the device's own reference keeps it.
  HMODULE module = module_;
  const AdcApi api = adc;
  module_ = nullptr;
  FreeLibrary(module);
  EXPECT_EQ(plat_LoaderModuleRefs(module), 1u);
  const DWORD before = GetTickCount();
  EXPECT_EQ(api.CloseDevice(d), ADC_SUCCESS);
  EXPECT_EQ(GetTickCount(), before);
  Sleep(200);
  EXPECT_EQ(plat_LoaderModuleRefs(module), 1u) << "the closing thread waits for the worker";
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\devconfig.dll"), module);
  ASSERT_TRUE(test_FakeSnmpRelease(root()));
  EXPECT_TRUE(waitForRefs(module, 0));
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\devconfig.dll"), nullptr) << "devconfig unloaded itself";
}

TEST_F(ProgressTest, CancelLeavesNoPrinterSelected) {
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(select(d, "P0"), ADC_SUCCESS);
  ASSERT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.20");
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
  script(test_ModelPrinter() + "block getdata.init 1\n");
  onRetrieveDialog(0, local_ClickCancel);
  // Cancelled without a word, and the wizard follows.
  stepCancelWizard();
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  EXPECT_TRUE(endScript());
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>") << "the printer selected before was released";
  ASSERT_TRUE(test_FakeSnmpRelease(root()));
  ASSERT_TRUE(waitForWorker());
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>") << "the cancelled worker keeps nothing";
}

TEST_F(ProgressTest, TemplateThatNoLanguageHasIsAnInternalError) {
  fs::create_directories(rootPath("c/lean"));
  fs::copy_file(test_ProgramFolder() + "/devconfig-lean/devconfig.dll", rootPath("c/lean/devconfig.dll"));
  HMODULE lean = LoadLibraryW(u"c:\\lean\\devconfig.dll");
  ASSERT_NE(lean, nullptr);
  auto openDevice = test_Export<VTZADC_OPENDEVICE>(lean, "VTZADC_OpenDevice");
  auto selectDevice = test_Export<VTZADC_SELECTDEVICE>(lean, "VTZADC_SelectDevice");
  auto closeDevice = test_Export<VTZADC_CLOSEDEVICE>(lean, "VTZADC_CloseDevice");
  ASSERT_TRUE(openDevice && selectDevice && closeDevice);
  AdcDevice* d = openDevice("c:\\drv\\portaddr.dll", "c:\\drv\\devquery.dll");
  ASSERT_NE(d, nullptr);
  // Neither the retrieve's dialog nor the wizard's pages can be shown.
  EXPECT_EQ(selectDevice(d, nullptr, "P0", "Orim C5", kTestModelPrefix), ADC_ERROR);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Error", kTextInternal, MB_OK}, {"Error", kTextInternal, MB_OK}}));
  EXPECT_TRUE(test_FakeSnmpCalls(snmpLog(), {"getdata.init"}).empty()) << "no worker ran";
  EXPECT_EQ(closeDevice(d), ADC_SUCCESS);
  EXPECT_TRUE(waitForRefs(lean, 1));
  FreeLibrary(lean);
}

TEST_F(ProgressTest, WorkerThatCannotStartDevqueryIsAnInternalError) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/dvqdouble.ctl"), std::string(kHoldWorkers) + "DVQInit -1\n"));
  struct Case {
    WORD language;
    UINT flags;
  } cases[] = {{1033, MB_OK}, {1037, MB_RTLREADING | MB_RIGHT}};
  for (const Case& c : cases) {
    AdcDevice* d = open("portaddr.dll", "dvqdouble.dll");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    clearBoxes();
    beginScript();
    stepProgress(kRetrieveCaption);
    stepBox();
    stepCancelWizard();
    EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
    EXPECT_TRUE(endScript());
    EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Error", kTextInternal, c.flags}})) << c.language;
    close(d);
  }
}

}  // namespace

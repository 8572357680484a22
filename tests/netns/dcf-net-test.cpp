// The device configuration of the user-interface module over the whole
// chain: the module asks devconfig from the driver folder, which asks
// devquery, which asks the real SNMP core, which asks Debian's snmpd on a
// host of the test's own namespaces (run only through with-netns.sh). The
// printer's port resolves to A2, whose fixture gives the expected values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/module.h"
#include "common/ui-state.h"
#include "dcf.h"
#include "host-print.h"
#include "netns-guard.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "script-steps.h"
#include "sheet.h"
#include "uicore-inner.h"

namespace {

constexpr const char16_t* kNetPrinter = u"Orim Net";
constexpr const char16_t* kPort = u"IP_A2";

class DcfNetTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    if (HasFatalFailure()) return;
    if (!test_InTestNamespace()) GTEST_SKIP() << "runs only inside with-netns.sh";
    // The driver folder as the print host installs it, with the real SNMP core.
    const std::string staging = rootPath("staging");
    ASSERT_EQ(test_InstallDriver(staging, TestSnmpCore::kReal), 0);
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/drv"), ec);
    for (const char* file : {"devconfig.dll", "devconfig.ini", "portaddr.dll", "devquery.dll", "pmcnet.dll",
                             "pmcnet.ini", "texbank.rsb"}) {
      std::filesystem::copy_file(staging + "/c/drv/" + file, rootPath(std::string("c/drv/") + file),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      ASSERT_FALSE(ec) << file << ": " << ec.message();
    }
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/portlib.ini"), "[Ports]\nIP_A2=0,10.231.0.2\n"));
    for (const char* model : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
      std::filesystem::copy_file(test_ProgramFolder() + "/uicore-models/devnet/" + model,
                                 rootPath(std::string("c/drv/") + model),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      ASSERT_FALSE(ec) << model << ": " << ec.message();
    }
    ASSERT_TRUE(plat_SpoolerAddPrinter(kNetPrinter, u"Orim C5 Driver", kPort, u"c:\\drv\\prnui.dll",
                                       u"c:\\drv\\ORIMC5.DDD"));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kNetPrinter), &printer_, &defaults));
    devSession_ = ddm_OpenSession(printer_);
    ASSERT_NE(devSession_, nullptr);
    // The module as installed in the driver folder: devconfig and the
    // resource module are found beside it.
    mod_Shutdown();
    mod_InitPaths(GetModuleHandleW(nullptr), u"c:\\drv\\prnui.dll");
    dcf_ResetBindingForTests();

    state_.printer = printer_;
    state_.session = devSession_;
    state_.permission = 1;
    state_.portName = const_cast<WCHAR*>(kPort);
    cmn_GetFeatureBits(&devSession_->main, state_.featureWords);
    ASSERT_TRUE(ses_InitSettingsSet(&set_));
    ASSERT_TRUE(ddm_BuildDefaults(devSession_, set_.devmode, set_.printerData, kNetPrinter));
    ASSERT_TRUE(test_SetTypedText(set_.devmode, set_.printerData, DCF_COMMUNITY, u"public"));
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    page_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, u"page");
    SetWindowLongPtrW(page_, DWLP_USER, reinterpret_cast<LONG_PTR>(sheet_));
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    ses_Destroy(&sheet_);
    ses_FreeSettingsSet(&set_);
    if (devSession_) ddm_CloseSession(devSession_);
    if (printer_) ClosePrinter(printer_);
    dcf_ResetBindingForTests();
    UiInnerTest::TearDown();
  }

  // What the machine's modules logged, for a failure's message.
  std::string logs() const {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(rootPath("log"), ec))
      text += "== " + entry.path().filename().string() + "\n" + test_ReadHostFile(entry.path().string());
    return text;
  }

  HANDLE printer_ = nullptr;
  DdmSession* devSession_ = nullptr;
  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(DcfNetTest, ThePrinterBehindThePortGivesItsConfiguration) {
  DeviceConfigResult* result = nullptr;
  ASSERT_TRUE(dcf_GetAutoConfiguration(page_, devSession_, kPort, u"Orim C5/500-PS Color", 0, nullptr, &result))
      << logs();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(test_SettingText(result->networkAddress), "10.231.0.2");
  EXPECT_EQ(test_SettingText(result->community), "public");
  // The duplex unit runs; A2 has no third tray for the tray type of index
  // 2 and reports no firmware level.
  EXPECT_EQ(test_SettingEntries(result->options, result->optionCount), (std::vector<std::string>{"4103=1"}));
  // Its name, and the ROM version's record without its text. The memory is
  // asked as an unsigned number, which devquery does not give for it (its
  // value is a signed one), so it is left out.
  EXPECT_EQ(test_SettingEntries(result->others, result->otherCount),
            (std::vector<std::string>{"8210=\"A2\"", "8211=\"(dropped)\""}));
  // The cassette: A4 portrait, 210 x 297 mm, stationery; the manual feeder:
  // Letter, 215.9 x 279.4 mm, envelopes, which no driver media matches.
  EXPECT_EQ(test_SettingEntries(result->trays, result->trayCount),
            (std::vector<std::string>{"6145=9", "6190=2100", "6205=2970", "6160=1", "6175=3", "6146=1", "6191=2159",
                                      "6206=2794", "6161=1", "6176=28"}));
  EXPECT_TRUE(dcf_FreeAutoConfiguration(result));
}

}  // namespace

// The same chain against our responders (run with the responders of
// with-netns.sh): a printer whose agent answers garbage, half an answer,
// too late, in part or not at all. Each ends, within the library's own time
// bounds, in a failure or in the part the printer did give.
struct FaultyAgent {
  const char* name;
  const char* port;
  const char* address;
  const char* coreLine;  // what the SNMP core logged of it
};

class DcfNetFaultsTest : public DcfNetTest, public ::testing::WithParamInterface<FaultyAgent> {};

TEST_P(DcfNetFaultsTest, GetInformationEndsWithAFailureOrWhatThePrinterGave) {
  const FaultyAgent& agent = GetParam();
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/portlib.ini"), std::string("[Ports]\n") + agent.port + "=0," +
                                                                    agent.address + "\n"));
  const std::u16string port(agent.port, agent.port + std::strlen(agent.port));
  // The progress dialog runs until its worker ends (the core's time-outs
  // and retries bound it); the printer could not be read, so the search
  // wizard opens, and the person cancels it.
  plat_ModalSetTimeLimit(60000);
  plat_ScriptBegin();
  PlatModalStep progress{};
  progress.kind = PLAT_MODAL_DIALOG;
  progress.caption = u"Get Printer Information";
  progress.action = PLAT_STEP_RUN;
  ASSERT_TRUE(plat_ScriptAdd(&progress));
  ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_PROPSHEET, 0));
  DeviceConfigResult* result = nullptr;
  const auto begin = std::chrono::steady_clock::now();
  const BOOL ok = dcf_GetAutoConfiguration(page_, devSession_, port.c_str(), u"Orim C5/500-PS Color", 0, nullptr,
                                           &result);
  const auto took = std::chrono::steady_clock::now() - begin;
  plat_ModalSetTimeLimit(0);
  EXPECT_FALSE(ok) << logs();
  EXPECT_EQ(result, nullptr);
  if (result) dcf_FreeAutoConfiguration(result);
  // Two sends of at most 3 s for each of the few reads before the failure.
  EXPECT_LT(took, std::chrono::seconds(40));
  const std::string core = test_ReadHostFile(rootPath("log/pmcnet.log"));
  EXPECT_NE(core.find(agent.coreLine), std::string::npos) << core;
}

INSTANTIATE_TEST_SUITE_P(Agents, DcfNetFaultsTest,
                         ::testing::Values(
                             FaultyAgent{"Garbage", "IP_B9", "10.231.0.9", "DROP 10.231.0.9:161 undecodable"},
                             FaultyAgent{"HalfAnswers", "IP_B10", "10.231.0.10", "DROP 10.231.0.10:161 undecodable"},
                             FaultyAgent{"LateAnswers", "IP_B11", "10.231.0.11",
                                         "TIMEOUT 10.231.0.11:161 after 2 sends of 3000 ms"},
                             // The NetWare object, read last, is missing.
                             FaultyAgent{"InPart", "IP_B12", "10.231.0.12",
                                         "1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 null] code=104"},
                             FaultyAgent{"NoAgent", "IP_B30", "10.231.0.30",
                                         "TIMEOUT 10.231.0.30:161 after 2 sends of 3000 ms"}),
                         [](const ::testing::TestParamInfo<FaultyAgent>& info) { return std::string(info.param.name); });

// devconfig over devquery and the real SNMP core, against Debian's snmpd
// on hosts of the test's own network namespaces (run only through
// with-netns.sh): a printer selected from its port and read, another from
// the try address, a community, and printers that are not of the model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "adc_api.h"
#include "host-print.h"
#include "machine-fixture.h"
#include "netns-guard.h"
#include "platform/platform.h"
#include "script-steps.h"

namespace {

// Loads devconfig.dll from the driver folder, selects printers through its exported functions by
// port or by try address, and reads their values back. Each test opens a device, selects with it
// and then asks for values; the fixture keeps the devices and closes them before the library is
// freed. Where the retrieve is meant to fail, selectToWizard scripts the two windows that follow
// and a devquery double holds the worker until the first is up. This model prefix goes with every
// selection made here.
constexpr char kModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";

class DevconfigNetTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The skip returns from SetUp with module_ still null, which is why TearDown checks it.
    if (!test_InTestNamespace()) GTEST_SKIP() << "runs only inside with-netns.sh";
    ASSERT_EQ(test_InstallDriver(root(), TestSnmpCore::kReal), 0);
    ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
    // IP_NONE is deliberately not listed, so a selection on it has no address from the port and
    // depends on the try address.
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/portlib.ini"),
                                   "[Ports]\nIP_A2=0,10.231.0.2\nIP_A4=0,10.231.0.4\n"));
    module_ = LoadLibraryW(u"c:\\drv\\devconfig.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
    open_ = test_Export<VTZADC_OPENDEVICE>(module_, "VTZADC_OpenDevice");
    close_ = test_Export<VTZADC_CLOSEDEVICE>(module_, "VTZADC_CloseDevice");
    attribute_ = test_Export<VTZADC_SETATTRIBUTE>(module_, "VTZADC_SetAttribute");
    select_ = test_Export<VTZADC_SELECTDEVICE>(module_, "VTZADC_SelectDevice");
    flag_ = test_Export<VTZADC_GETVALUEBOOLEAN>(module_, "VTZADC_GetValueBoolean");
    integer_ = test_Export<VTZADC_GETVALUEINTEGER>(module_, "VTZADC_GetValueInteger");
    string_ = test_Export<VTZADC_GETVALUESTRING>(module_, "VTZADC_GetValueString");
    // A missing export stops the test here instead of crashing it at a call through a null
    // pointer.
    ASSERT_TRUE(open_ && close_ && attribute_ && select_ && flag_ && integer_ && string_);
  }

  void TearDown() override {
    if (module_) {
      for (AdcDevice* d : devices_) close_(d);
      // References to the module can outlast the closing of the devices, so this waits up to 10
      // seconds (1000 times 10 ms) until only the test's own is left before freeing it.
      for (int i = 0; i < 1000 && plat_LoaderModuleRefs(module_) != 1; ++i) Sleep(10);
      EXPECT_EQ(plat_LoaderModuleRefs(module_), 1u);
      FreeLibrary(module_);
    }
    MachineTest::TearDown();
  }

  // A device in the mode, with its retrieve time-out and retries kept short.
  AdcDevice* open(WORD mode, const char* tryAddress = nullptr, const char* community = nullptr,
               const char* devquery = "devquery.dll") {
    AdcDevice* d = open_("portaddr.dll", devquery);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    // Recorded before any attribute is set, so TearDown closes the device even when a later step
    // fails.
    devices_.push_back(d);
    const LONG timeout = 1, retries = 0;
    // Numbers are passed by address and strings directly. The mode is a WORD but the time-out and
    // retries are LONGs, so the variables must keep these types.
    EXPECT_EQ(attribute_(d, ADC_ATTR_MODE, &mode), ADC_SUCCESS);
    EXPECT_EQ(attribute_(d, ADC_ATTR_RETRTIMEOUT, &timeout), ADC_SUCCESS);
    EXPECT_EQ(attribute_(d, ADC_ATTR_RETRRETRIES, &retries), ADC_SUCCESS);
    if (tryAddress) {
      EXPECT_EQ(attribute_(d, ADC_ATTR_EWSTRYADDRESS, tryAddress), ADC_SUCCESS);
    }
    if (community) {
      EXPECT_EQ(attribute_(d, ADC_ATTR_COMMUNITYNAME, community), ADC_SUCCESS);
    }
    return d;
  }

  AdcResult select(AdcDevice* d, const char* port) { return select_(d, nullptr, port, "Orim C5", kModelPrefix); }

  // A selection whose retrieve fails, so that the wizard follows: the
  // retrieve runs over the devquery double, held until its dialog is up,
  // then the wizard is cancelled. The selection's answer.
  AdcResult selectToWizard(AdcDevice* d, const char* port) {
    // The hold must be in place before the selection starts, or the retrieve could end before its
    // dialog is shown.
    beginHeld();
    plat_ScriptBegin();
    PlatModalStep retrieve{};
    retrieve.kind = PLAT_MODAL_DIALOG;
    retrieve.caption = u"Get Printer Information";
    retrieve.action = PLAT_STEP_ACTION;
    retrieve.data = this;
    // The lambda captures nothing, so the fixture comes in through data. Writing the go file
    // releases the held worker; the loop then pumps messages for up to about 10 seconds until the
    // dialog has ended.
    retrieve.callback = [](const PlatModalInfo* modal, void* data) {
      auto* self = static_cast<DevconfigNetTest*>(data);
      EXPECT_TRUE(test_WriteHostFile(self->rootPath("log/pmcnet-fake.go"), "go\n"));
      for (int i = 0; i < 1000 && !plat_ModalEnded(modal->window); ++i) {
        plat_Pump();
        Sleep(10);
      }
    };
    EXPECT_TRUE(plat_ScriptAdd(&retrieve));
    // Steps are used in the order they were added, so the wizard's cancel has to come after the
    // retrieve's dialog.
    EXPECT_TRUE(test_ScriptAction(
        PLAT_MODAL_PROPSHEET,
        [](const PlatModalInfo* modal, void*) { plat_Click(GetDlgItem(modal->window, IDCANCEL)); }, nullptr));
    const AdcResult answer = select(d, port);
    EXPECT_EQ(plat_ScriptRemaining(), 0u) << "the retrieve's dialog and the wizard were shown";
    plat_ScriptEnd();
    return answer;
  }
  // The devquery double beside devquery, holding each worker at its start.
  void beginHeld() {
    std::error_code ec;
    std::filesystem::copy_file(test_ProgramFolder() + "/dvqdouble.dll", rootPath("c/drv/dvqdouble.dll"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec);
    // A go file left by an earlier selection would release the worker at once.
    std::filesystem::remove(rootPath("log/pmcnet-fake.go"), ec);
    EXPECT_TRUE(test_WriteHostFile(rootPath("log/dvqdouble.ctl"), "hold DVQInit\n"));
  }

  std::string text(AdcDevice* d, const char* key, WORD index = 0) {
    char value[ADC_STRING_BUFFER] = {};
    const AdcResult answer = string_(d, key, index, value);
    // A failure comes back as text such as "<answer 7>", so a test can expect a value or an error
    // code with the same comparison.
    return answer == ADC_SUCCESS ? std::string(value) : "<answer " + std::to_string(answer) + ">";
  }

  LONG integer(AdcDevice* d, const char* key, WORD index = 0) {
    LONG value = -999;
    EXPECT_EQ(integer_(d, key, index, &value), ADC_SUCCESS) << key;
    return value;
  }

  std::string coreLog() const { return test_ReadHostFile(rootPath("log/pmcnet.log")); }

  HMODULE module_ = nullptr;
  VTZADC_OPENDEVICE open_ = nullptr;
  VTZADC_CLOSEDEVICE close_ = nullptr;
  VTZADC_SETATTRIBUTE attribute_ = nullptr;
  VTZADC_SELECTDEVICE select_ = nullptr;
  VTZADC_GETVALUEBOOLEAN flag_ = nullptr;
  VTZADC_GETVALUEINTEGER integer_ = nullptr;
  VTZADC_GETVALUESTRING string_ = nullptr;
  std::vector<AdcDevice*> devices_;
};

TEST_F(DevconfigNetTest, PrinterBehindItsPortIsSelectedAndRead) {
  AdcDevice* d = open(1);
  ASSERT_EQ(select(d, "IP_A2"), ADC_SUCCESS) << coreLog();
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.2");
  EXPECT_EQ(text(d, ADC_KEY_HOSTNAME), "A2");
  EXPECT_EQ(integer(d, "MemorySizeInMByte"), 256);
  // Asserted first because the reads below use tray indexes 0 and 1, which need two trays.
  ASSERT_EQ(integer(d, "NumberOfInputTray"), 2);
  EXPECT_EQ(integer(d, "InputTrayMaxCapacityInSheets", 0), 500);
  EXPECT_EQ(text(d, "InputTrayName", 1), "Manual feeder");
  EXPECT_EQ(text(d, "InputTrayMediaType", 1), "envelope");
  // The preset 9 shows that the 1 expected below was really written by the call.
  WORD duplex = 9;
  EXPECT_EQ(flag_(d, "DuplexModule", 0, &duplex), ADC_SUCCESS);
  EXPECT_EQ(duplex, 1);
}

TEST_F(DevconfigNetTest, TryAddressAndCommunity) {
  // A port with no IP address: the try address, with the community it needs.
  AdcDevice* d = open(2, "10.231.0.5", "private");
  ASSERT_EQ(select(d, "IP_NONE"), ADC_SUCCESS) << coreLog();
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.5");
  EXPECT_EQ(text(d, ADC_KEY_COMMUNITYNAME), "private");
  // Without it that printer does not answer; the wizard follows.
  AdcDevice* other = open(2, "10.231.0.5", nullptr, "dvqdouble.dll");
  // Cancelling the wizard still answers ADC_SUCCESS, so the address read that follows is what
  // shows that no printer was selected.
  EXPECT_EQ(selectToWizard(other, "IP_NONE"), ADC_SUCCESS);
  EXPECT_EQ(text(other, ADC_KEY_NETWORKADDRESS), "<answer 7>");
  // The first selection did use this community, so its absence from the log means something.
  EXPECT_EQ(coreLog().find("private"), std::string::npos) << "the community is never logged";
}

TEST_F(DevconfigNetTest, PrinterOfAnotherModelIsNotSelected) {
  AdcDevice* d = open(1, nullptr, nullptr, "dvqdouble.dll");
  EXPECT_EQ(selectToWizard(d, "IP_A4"), ADC_SUCCESS);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>");
  // Finding the address in the core's log tells a printer that was asked and turned down from one
  // that was never reached.
  EXPECT_NE(coreLog().find("10.231.0.4"), std::string::npos) << "the printer was asked";
}

}  // namespace

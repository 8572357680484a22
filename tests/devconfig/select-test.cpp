// Selecting the printer: the port library's answers in mode 1, the IP
// address or the try address in mode 2, the library paths devconfig builds,
// two devices on two threads sharing the port library, and its release.
#include <filesystem>
#include <thread>

#include "devconfig-fixture.h"

namespace fs = std::filesystem;

namespace {

using SelectTest = DevconfigTest;

// A selection that needs the wizard shows it; cancelled, it answers 0 with
// no printer selected.
constexpr bool kWizard = true;
// True where the port yields some address, even one of a kind that cannot be used: the dialog then
// appears although no printer is opened.
constexpr bool kRetrieve = true;

// The number before the comma in a port's entry decides the case. With 0 the printer is opened
// under protocol=1 and with 1 under protocol=2. With 2 or 3 the retrieve dialog still comes up,
// but no getdata.init is logged and the wizard follows. "transport 3 1" gives the fake IPX, which
// the second case needs.
TEST_F(SelectTest, ModeOneTakesTheAddressKindThePortAnswers) {
  ports("IP=0,10.231.0.21\nIPX=1,0000CAFE:00AA00BB00CC\nTWO=2,10.231.0.22\nTHREE=3,10.231.0.23\n");
  script(test_ModelPrinter() + "transport 3 1\n");
  doubleScript(kHoldWorkers);
  struct Case {
    const char* port;
    bool retrieve;  // a retrieve dialog is shown
    bool wizard;    // then the wizard
    const char* address;  // of the printer opened, null: none
    const char* protocol;
  } cases[] = {
      {"IP", kRetrieve, !kWizard, "10.231.0.21", "protocol=1"},
      {"IPX", kRetrieve, !kWizard, "0000CAFE:00AA00BB00CC", "protocol=2"},
      {"TWO", kRetrieve, kWizard, nullptr, nullptr},    // kind 4: no protocol of devquery
      {"THREE", kRetrieve, kWizard, nullptr, nullptr},  // kind 3: none either
      {"NONE", !kRetrieve, kWizard, nullptr, nullptr},  // not listed
  };
  for (const Case& c : cases) {
    AdcDevice* d = open("portaddr.dll", kHeldDevquery);
    ASSERT_NE(d, nullptr);
    // Emptied for each case, so that inits[0] below belongs to this selection and not to the case
    // before it.
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    // The steps must be queued before select, which does not return until its dialogs have ended.
    // Their order is the order in which the dialogs open.
    beginScript();
    if (c.retrieve) stepProgress(kRetrieveCaption);
    if (c.wizard) stepCancelWizard();
    EXPECT_EQ(select(d, c.port), ADC_SUCCESS) << c.port;
    EXPECT_TRUE(endScript()) << c.port;
    const auto inits = test_FakeSnmpCalls(snmpLog(), {"getdata.init"});
    if (c.address) {
      ASSERT_FALSE(inits.empty()) << c.port;
      EXPECT_NE(inits[0].find(std::string("address=\"") + c.address + "\" " + c.protocol), std::string::npos)
          << inits[0];
      EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), c.address);
      // The fake printer gives a different host name for each protocol, so this also shows that
      // the answers came over the protocol asked for.
      EXPECT_EQ(text(d, ADC_KEY_HOSTNAME), std::string(c.protocol) == "protocol=1" ? "Inkvale-A2" : "INKVALE_NW");
    } else {
      // The message is streamed only when the expectation fails, so inits[0] is not touched while
      // the vector is empty.
      EXPECT_TRUE(inits.empty()) << c.port << ": " << inits[0];
      EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>");
    }
    close(d);
  }
  EXPECT_TRUE(boxes().empty()) << "the automatic modes report nothing";
  std::vector<std::string> lookups;
  for (const std::string& line : portLog())
    if (line.rfind("GetAddressFromPort ", 0) == 0) lookups.push_back(line);
  // The port library's log is not emptied between the cases, so it holds one lookup for each of
  // the five, and the index of a lookup is the index of its case.
  ASSERT_EQ(lookups.size(), 5u);
  EXPECT_EQ(lookups[0], "GetAddressFromPort port=\"IP\" -> 0 \"10.231.0.21\"");
  EXPECT_EQ(lookups[4], "GetAddressFromPort port=\"NONE\" -> 9 \"\"");
}

// The port's own address wins over a valid try address (first case). The try address is used when
// the port has none (second case). "10.0.5", with three numbers, and an empty text are not taken
// as addresses, so the wizard comes without a retrieve dialog before it.
TEST_F(SelectTest, ModeTwoTriesTheIpAddressThenTheTryAddress) {
  ports("WEB=0,10.231.0.24\n");
  doubleScript(kHoldWorkers);
  struct Case {
    const char* port;
    const char* tryAddress;
    const char* address;  // null: the wizard follows
  } cases[] = {
      {"WEB", "10.231.0.5", "10.231.0.24"},
      {"NONE", "10.231.0.5", "10.231.0.5"},
      {"NONE", "10.0.5", nullptr},
      {"NONE", "", nullptr},
  };
  for (const Case& c : cases) {
    AdcDevice* d = open("portaddr.dll", kHeldDevquery);
    ASSERT_NE(d, nullptr);
    // The mode and the try address are set anew in each case because each case opens its own
    // device.
    ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 2), ADC_SUCCESS);
    ASSERT_EQ(setText(d, ADC_ATTR_EWSTRYADDRESS, c.tryAddress), ADC_SUCCESS);
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.log"), ""));
    beginScript();
    if (c.address) {
      stepProgress(kRetrieveCaption);
    } else {
      stepCancelWizard();
    }
    EXPECT_EQ(select(d, c.port), ADC_SUCCESS) << c.port << " " << c.tryAddress;
    EXPECT_TRUE(endScript()) << c.port << " " << c.tryAddress;
    const auto log = snmpLog();
    if (c.address) {
      EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), c.address);
      const auto inits = test_FakeSnmpCalls(log, {"getdata.init"});
      // Exactly one getdata.init is expected here, so a selection that began to read more than the
      // model would fail even if it found the right printer.
      ASSERT_EQ(inits.size(), 1u) << "only the model is read";
      EXPECT_NE(inits[0].find(std::string("address=\"") + c.address + "\""), std::string::npos) << inits[0];
      EXPECT_TRUE(test_FakeSnmpCalls(log, {"pmc_create_result_table"}).empty()) << "no table walk";
    } else {
      EXPECT_TRUE(log.empty() || test_FakeSnmpCalls(log, {"getdata.init"}).empty());
      EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "<answer 7>");
    }
    close(d);
  }
  const auto calls = portLog();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "GetIPAddressFromPort port=\"WEB\" -> 0 \"10.231.0.24\"");
}

// Both modes answer ADC_NO_NETWORK without IP but with different texts: mode 1 reports
// kTextNoNetwork and mode 2 kTextNoIp. The third selection is still in mode 2 and shows that an
// unlisted port changes nothing. Its box comes after the comparison, and clearBoxes drops whatever
// it left.
TEST_F(SelectTest, ModesWithoutTheirTransportReportNoNetwork) {
  ports("IP=0,10.231.0.21\n");
  script(test_ModelPrinter() + "transport 1 0\n");
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(select(d, "IP"), ADC_NO_NETWORK);
  ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 2), ADC_SUCCESS);
  EXPECT_EQ(select(d, "IP"), ADC_NO_NETWORK);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Error", kTextNoNetwork, MB_OK}, {"Error", kTextNoIp, MB_OK}}));
  EXPECT_EQ(select(d, "NONE"), ADC_NO_NETWORK);
  // With IPX only, mode 1 still goes on (finding no IPX address here) to
  // the wizard.
  script(test_ModelPrinter() + "transport 1 0\ntransport 3 1\n");
  clearBoxes();
  // This device never has its mode set, so it selects in the mode a device starts with. The
  // GetAddressFromPort line at the end of the log confirms that this is mode 1.
  AdcDevice* other = open();
  ASSERT_NE(other, nullptr);
  beginScript();
  stepCancelWizard();
  EXPECT_EQ(select(other, "NONE"), ADC_SUCCESS);
  EXPECT_TRUE(endScript());
  EXPECT_TRUE(boxes().empty());
  ASSERT_FALSE(portLog().empty());
  EXPECT_EQ(portLog().back(), "GetAddressFromPort port=\"NONE\" -> 9 \"\"");
}

// The attribute accepts 3; it is the selection that refuses it, before the port library is asked
// anything, as the empty port log shows.
TEST_F(SelectTest, AModeOtherThanOneOrTwoIsAnInternalError) {
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 3), ADC_SUCCESS);
  EXPECT_EQ(select(d, "P0"), ADC_ERROR);
  EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Error", kTextInternal, MB_OK}}));
  EXPECT_TRUE(portLog().empty());
}

// devconfig loaded from a folder of its own, with its exports.
struct OtherCopy {
  // Null when the library could not be loaded. There is no destructor, so whoever receives the
  // copy must free the module after its last device has closed.
  HMODULE module = nullptr;
  AdcApi adc{};
};

// Only the four entries used below are filled in; the others stay null, as do all of them when
// loading fails. The caller has to check the module and the entries before calling.
OtherCopy local_LoadCopy(const std::u16string& path) {
  OtherCopy copy;
  copy.module = LoadLibraryW(path.c_str());
  if (copy.module) {
    copy.adc.OpenDevice = test_Export<VTZADC_OPENDEVICE>(copy.module, "VTZADC_OpenDevice");
    copy.adc.CloseDevice = test_Export<VTZADC_CLOSEDEVICE>(copy.module, "VTZADC_CloseDevice");
    copy.adc.SelectDevice = test_Export<VTZADC_SELECTDEVICE>(copy.module, "VTZADC_SelectDevice");
    copy.adc.GetValueString = test_Export<VTZADC_GETVALUESTRING>(copy.module, "VTZADC_GetValueString");
  }
  return copy;
}

TEST_F(SelectTest, LibraryPathsFromDriveLetterOrOwnFolder) {
  ports("P0=0,10.231.0.20\n");
  // A path with a drive letter is taken as it is.
  fs::create_directories(rootPath("c/other"));
  for (const char* file : {"devquery.dll", "pmcnet.dll"}) {
    fs::copy_file(rootPath(std::string("c/drv/") + file), rootPath(std::string("c/other/") + file));
  }
  AdcDevice* d = open("portaddr.dll", "c:\\other\\devquery.dll");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  // Both checks are needed: the copy named by its full path is loaded, and the one in devconfig's
  // own folder was not loaded instead of it or beside it.
  EXPECT_NE(GetModuleHandleW(u"c:\\other\\devquery.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\devquery.dll"), nullptr);
  close(d);
  EXPECT_EQ(GetModuleHandleW(u"c:\\other\\devquery.dll"), nullptr) << "devquery goes with its device";

  // A plain name is looked for in devconfig's folder: a folder of 247
  // characters (with "c:\" and the closing "\") holds an 11-character name
  // (258 characters), not a 12-character one.
  const std::string folder(243, 'f');
  // The count is 3 for the drive and its backslash, 243 for the name and 1 for the closing
  // backslash, 247 in all. "devqry1.dll" brings it to 258 and "devquery.dll" to 259.
  const std::string host = rootPath("c/" + folder);
  fs::create_directories(host);
  fs::copy_file(rootPath("c/drv/devconfig.dll"), host + "/devconfig.dll");
  // The same library under two names, so that the length of the name is the only difference
  // between the two cases.
  fs::copy_file(rootPath("c/drv/devquery.dll"), host + "/devqry1.dll");
  fs::copy_file(rootPath("c/drv/devquery.dll"), host + "/devquery.dll");
  fs::copy_file(rootPath("c/drv/pmcnet.dll"), host + "/pmcnet.dll");
  const std::u16string path = u"c:\\" + std::u16string(folder.begin(), folder.end()) + u"\\devconfig.dll";
  OtherCopy copy = local_LoadCopy(path);
  ASSERT_NE(copy.module, nullptr) << GetLastError();
  ASSERT_TRUE(copy.adc.OpenDevice && copy.adc.CloseDevice && copy.adc.SelectDevice && copy.adc.GetValueString);
  struct Case {
    const char* devquery;
    AdcResult answer;
    size_t boxes;
  } cases[] = {{"devqry1.dll", ADC_SUCCESS, 0}, {"devquery.dll", ADC_ERROR, 1}};
  for (const Case& c : cases) {
    clearBoxes();
    // The port library is given with its drive letter, so only devquery's name is joined to the
    // long folder and can make the path too long.
    AdcDevice* other = copy.adc.OpenDevice("c:\\drv\\portaddr.dll", c.devquery);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(copy.adc.SelectDevice(other, nullptr, "P0", "Orim C5", kTestModelPrefix), c.answer) << c.devquery;
    ASSERT_EQ(boxes().size(), c.boxes) << c.devquery;
    if (c.boxes) {
      EXPECT_EQ(boxes()[0], (TestBox{"Error", kTextInternal, MB_OK}));
    }
    EXPECT_EQ(copy.adc.CloseDevice(other), ADC_SUCCESS);
    // CloseDevice can answer before the device has let go of the module. Waiting until only the
    // test's own reference is left keeps the cases apart and makes the FreeLibrary below the last
    // release.
    EXPECT_TRUE(waitForRefs(copy.module, 1));
  }
  FreeLibrary(copy.module);
}

// One device's whole life on a thread of its own.
struct ThreadRun {
  const AdcApi* adc;
  const char* port;
  // 99 means that no selection was made. A thread whose OpenDevice fails leaves it as it is, and
  // the comparison with ADC_SUCCESS then fails.
  AdcResult selected = 99;
  std::string address;
};

// Each thread writes only to its own ThreadRun and makes no test assertions. The results are read
// by the test after both threads have ended.
DWORD CALLBACK local_DeviceThread(LPVOID parameter) {
  auto* run = static_cast<ThreadRun*>(parameter);
  AdcDevice* d = run->adc->OpenDevice("portaddr.dll", "devquery.dll");
  if (d == nullptr) return 1;
  run->selected = run->adc->SelectDevice(d, nullptr, run->port, "Orim C5", kTestModelPrefix);
  char value[ADC_STRING_BUFFER] = {};
  if (run->adc->GetValueString(d, ADC_KEY_NETWORKADDRESS, 0, value) == ADC_SUCCESS) run->address = value;
  run->adc->CloseDevice(d);
  return 0;
}

TEST_F(SelectTest, TwoDevicesOnTwoThreadsTakeTurnsInThePortLibrary) {
  ports("A=0,10.231.0.31\nB=0,10.231.0.32\n", 150);
  ThreadRun runs[2] = {{&adc, "A", 99, ""}, {&adc, "B", 99, ""}};
  HANDLE threads[2];
  for (int i = 0; i < 2; ++i) threads[i] = CreateThread(nullptr, 0, local_DeviceThread, &runs[i], 0, nullptr);
  // Both threads hold pointers into runs, so neither the results may be read nor the array go out
  // of scope before this wait is over.
  ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 30000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  // The port log is read only after both devices have given up their references, because the lines
  // of their releases are counted below.
  EXPECT_TRUE(waitForRefs(module_, 1));
  EXPECT_EQ(runs[0].selected, ADC_SUCCESS);
  EXPECT_EQ(runs[1].selected, ADC_SUCCESS);
  EXPECT_EQ(runs[0].address, "10.231.0.31");
  EXPECT_EQ(runs[1].address, "10.231.0.32");
  int lookups = 0, waits = 0;
  for (const std::string& line : portLog()) {
    EXPECT_EQ(line.find("WARN"), std::string::npos) << line;
    // rfind from position 0 is a test for the start of the line, and its result adds 0 or 1 to the
    // count.
    lookups += line.rfind("GetAddressFromPort ", 0) == 0;
    waits += line.rfind("WaitForRunningThreads joined=", 0) == 0;
  }
  EXPECT_EQ(lookups, 2);
  EXPECT_EQ(waits, 2) << "each release waits for the library's threads";
}

TEST_F(SelectTest, PortLibraryWithoutItsOptionalEntries) {
  ports("P0=0,10.231.0.20\n");
  AdcDevice* d = open("portaddr-basic.dll", "devquery.dll");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  // Mode 2 finds no IP address call: the try address is used.
  ASSERT_EQ(setWord(d, ADC_ATTR_MODE, 2), ADC_SUCCESS);
  ASSERT_EQ(setText(d, ADC_ATTR_EWSTRYADDRESS, "10.231.0.6"), ADC_SUCCESS);
  EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
  EXPECT_EQ(text(d, ADC_KEY_NETWORKADDRESS), "10.231.0.6");
  close(d);
  const auto log = portLog();
  // Two selections leave only one lookup, because the one in mode 2 made no call into the port
  // library. The second line comes from its unloading.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "GetAddressFromPort port=\"P0\" -> 0 \"10.231.0.20\"");
  EXPECT_EQ(log[1], "detach joined=1") << "released without WaitForRunningThreads";
}

}  // namespace

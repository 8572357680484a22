/*
 * Loads the devquery library that sits beside a fake SNMP core, binds its exported functions into
 * dvq, and checks after each test that nothing leaked. A test first writes the printer's answers
 * with script(), then opens a handle, calls through dvq, and reads back from the log what reached
 * the core; openPrinter() does the first steps in one call. Handles from open() are kept in one
 * list, which TearDown closes before it compares the counts of live blocks and unreleased objects.
 */
#include "devquery-fixture.h"

std::u16string test_SystemPath(const std::string& hostPath) {
  WCHAR path[1024];
  EXPECT_TRUE(plat_FromHostPath(hostPath.c_str(), path, 1024)) << hostPath;
  return std::u16string(path);
}

void DevqueryTest::SetUp() {
  MachineTest::SetUp();
  // Counted before the library loads, so blocks it takes while loading and still holds at TearDown
  // would show as a difference.
  liveBlocks_ = plat_GlobalLiveCount();
  const std::string folder = test_ProgramFolder() + "/fakes";
  module = LoadLibraryW(test_SystemPath(folder + "/devquery.dll").c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // The SNMP core devquery bound must be the fake beside it.
  HMODULE core = GetModuleHandleW(test_SystemPath(folder + "/pmcnet.dll").c_str());
  // GetModuleHandleW loads nothing: a handle here means the core came in with devquery.
  ASSERT_NE(core, nullptr);
  auto isFake = test_Export<BOOL (*)()>(core, "pmcfake_IsFake");
  ASSERT_NE(isFake, nullptr);
  ASSERT_TRUE(isFake());
  dvq.Init = test_Export<DVQINIT>(module, "DVQInit");
  dvq.UnInit = test_Export<DVQUNINIT>(module, "DVQUnInit");
  dvq.CommandString = test_Export<DVQCOMMANDSTRING>(module, "DVQCommandString");
  dvq.CommandInteger = test_Export<DVQCOMMANDINTEGER>(module, "DVQCommandInteger");
  dvq.FindDeviceSNMP = test_Export<DVQFINDDEVICESNMP>(module, "DVQFindDeviceSNMP");
  dvq.FindAddFilter = test_Export<DVQFINDADDFILTER>(module, "DVQFindAddFilter");
  dvq.FindClearFilter = test_Export<DVQFINDCLEARFILTER>(module, "DVQFindClearFilter");
  dvq.FindResetPosition = test_Export<DVQFINDRESETPOSITION>(module, "DVQFindResetPosition");
  dvq.GetDeviceNext = test_Export<DVQGETDEVICENEXT>(module, "DVQGetDeviceNext");
  dvq.InitDevice = test_Export<DVQINITDEVICE>(module, "DVQInitDevice");
  dvq.IsSupportedOID = test_Export<DVQISSUPPORTEDOID>(module, "DVQIsSupportedOID");
  dvq.RefreshOptions = test_Export<DVQREFRESHOPTIONS>(module, "DVQRefreshOptions");
  dvq.GetBoolean = test_Export<DVQGETOPTIONVALUEBOOLEAN>(module, "DVQGetOptionValueBoolean");
  dvq.GetInteger = test_Export<DVQGETOPTIONVALUEINTEGER>(module, "DVQGetOptionValueInteger");
  dvq.GetUInteger = test_Export<DVQGETOPTIONVALUEUINTEGER>(module, "DVQGetOptionValueUInteger");
  dvq.GetString = test_Export<DVQGETOPTIONVALUESTRING>(module, "DVQGetOptionValueString");
  dvq.TransportAvailable = test_Export<DVQTRANSPORTAVAILABLE>(module, "DVQTransportAvailable");
  ASSERT_TRUE(dvq.Init && dvq.UnInit && dvq.CommandString && dvq.CommandInteger && dvq.FindDeviceSNMP &&
              dvq.FindAddFilter && dvq.FindClearFilter && dvq.FindResetPosition && dvq.GetDeviceNext &&
              dvq.InitDevice && dvq.IsSupportedOID && dvq.RefreshOptions && dvq.GetBoolean && dvq.GetInteger &&
              dvq.GetUInteger && dvq.GetString && dvq.TransportAvailable);
}

void DevqueryTest::TearDown() {
  // UnInit is null when SetUp stopped early; TearDown still runs then.
  if (dvq.UnInit) {
    for (DVQHandle* h : handles_) dvq.UnInit(h);
  }
  handles_.clear();
  EXPECT_EQ(plat_GlobalLiveCount(), liveBlocks_);
  EXPECT_EQ(test_FakeSnmpUnreleased(log()), 0) << "objects of the SNMP core left unreleased";
  if (module) FreeLibrary(module);
  MachineTest::TearDown();
}

// ASSERT_TRUE leaves only this function, so the calling test goes on after a failed script.
void DevqueryTest::script(const std::string& control) { ASSERT_TRUE(test_FakeSnmpScript(root(), control)); }

std::vector<std::string> DevqueryTest::log() const { return test_FakeSnmpLog(root()); }

std::vector<std::string> DevqueryTest::logOf(std::initializer_list<const char*> calls) const {
  return test_FakeSnmpCalls(log(), calls);
}

DVQHandle* DevqueryTest::open() {
  DVQHandle* h = nullptr;
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(dvq.Init(&h), 0);
  EXPECT_NE(h, nullptr);
  if (h) handles_.push_back(h);
  return h;
}

void DevqueryTest::close(DVQHandle* h) {
  // Taken off the list, or TearDown would close the same handle a second time.
  std::erase(handles_, h);
  dvq.UnInit(h);
}

DVQHandle* DevqueryTest::openPrinter(const std::string& control) {
  // The model's OID is scripted before InitDevice, which must answer 0 below; control adds the
  // test's own answers after it.
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + control);
  DVQHandle* h = open();
  EXPECT_EQ(dvq.InitDevice(h, "10.231.0.2", 1, 1000, 2), 0);
  return h;
}

#include "devquery-fixture.h"

#include <sstream>

std::u16string test_SystemPath(const std::string& hostPath) {
  WCHAR path[1024];
  EXPECT_TRUE(plat_FromHostPath(hostPath.c_str(), path, 1024)) << hostPath;
  return std::u16string(path);
}

void DevqueryTest::SetUp() {
  MachineTest::SetUp();
  liveBlocks_ = plat_GlobalLiveCount();
  const std::string folder = test_ProgramFolder() + "/fakes";
  module = LoadLibraryW(test_SystemPath(folder + "/devquery.dll").c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // The SNMP core devquery bound must be the fake beside it.
  HMODULE core = GetModuleHandleW(test_SystemPath(folder + "/pmcnet.dll").c_str());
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
  if (dvq.UnInit) {
    for (DVQHandle* h : handles_) dvq.UnInit(h);
  }
  handles_.clear();
  EXPECT_EQ(plat_GlobalLiveCount(), liveBlocks_);
  // Every object the fake handed out was released.
  int made = 0, released = 0;
  for (const std::string& line : log()) {
    const bool creation = line.rfind("pmc_create_get_data ", 0) == 0 || line.rfind("pmc_create_find_device_snmp ", 0) == 0 ||
                          line.rfind("pmc_create_result_table ", 0) == 0 || line.rfind("find.send_broad_cast ", 0) == 0 ||
                          line.rfind("pmc_create_data_gram_socket ", 0) == 0 || line.rfind("value.get_text ", 0) == 0 ||
                          line.rfind("row.next_value ", 0) == 0 || line.rfind("answer.get_value ", 0) == 0;
    if (creation && line.find("-> 0 id=") != std::string::npos) ++made;
    if (line.find(".release id=") != std::string::npos) ++released;
  }
  EXPECT_EQ(made, released) << "objects of the SNMP core left unreleased";
  if (module) FreeLibrary(module);
  MachineTest::TearDown();
}

void DevqueryTest::script(const std::string& control) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/pmcnet-fake.ctl"), control));
}

std::vector<std::string> DevqueryTest::log() const {
  std::vector<std::string> lines;
  std::istringstream in(test_ReadHostFile(rootPath("log/pmcnet-fake.log")));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> DevqueryTest::logOf(std::initializer_list<const char*> calls) const {
  std::vector<std::string> lines;
  for (const std::string& line : log()) {
    const std::string call = line.substr(0, line.find(' '));
    for (const char* wanted : calls) {
      if (call == wanted) lines.push_back(line);
    }
  }
  return lines;
}

DVQHandle* DevqueryTest::open() {
  DVQHandle* h = nullptr;
  EXPECT_EQ(dvq.Init(&h), 0);
  EXPECT_NE(h, nullptr);
  if (h) handles_.push_back(h);
  return h;
}

void DevqueryTest::close(DVQHandle* h) {
  std::erase(handles_, h);
  dvq.UnInit(h);
}

DVQHandle* DevqueryTest::openPrinter(const std::string& control) {
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n" + control);
  DVQHandle* h = open();
  EXPECT_EQ(dvq.InitDevice(h, "10.231.0.2", 1, 1000, 2), 0);
  return h;
}

std::string test_SamplePrinter() {
  return std::string("get 1.3.6.1.2.1.1.5 \"Inkvale-A2\"\n") +
         "row 1.3.6.1.2.1.25.3.2.1.1 1 \"Host\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 2 \"Printer Controller v1.2.3 - Processor\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 105 \"Finisher\" 2\n"
         "row 1.3.6.1.2.1.25.3.2.1.1 108 \"Stapler\" 5\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 4 4 297000 210000 8 500 125 \"Tray 1\" \"PF-1\" \"Bac \\xC3\\xA0 papier\" "
         "\"stationery\"\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 5 3 0 0 8 100 -3 \"MSI\" \"\" \"Manual\" \"\"\n"
         "row 1.3.6.1.2.1.43.8.2.1.2 4 4 210000 297000 19 250 10 \"Tray 2\" \"PF-2\" "
         "\"\\xE3\\x83\\x88\\xE3\\x83\\xAC\\xE3\\x82\\xA4\" \"plain\"\n"
         "row 1.3.6.1.2.1.43.9.2.1.2 3 \"Face down\" 3\n"
         "row 1.3.6.1.2.1.43.9.2.1.2 2 \"Face up\" 4\n"
         "get 1.3.6.1.2.1.25.2.2 130048\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 1\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 2\n"
         "row 1.3.6.1.2.1.25.2.3.1.1 3\n"
         "row 1.3.6.1.2.1.43.13.4.1.9 5\n"
         "row 1.3.6.1.2.1.43.13.4.1.9 3\n"
         "get 1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 \"INKVALE_NW\"\n";
}

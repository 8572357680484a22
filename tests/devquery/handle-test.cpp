// The flat interface over its handle: argument checks and result codes,
// commands, address forms, opening a printer, the device-information
// functions, transports, and the binding of the SNMP core at load.
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "devquery-fixture.h"

namespace {

using HandleTest = DevqueryTest;

// The count of live blocks is the measure: a refused Init allocates nothing, and UnInit gives back
// whatever Init took. This handle does not come from open, so the test has to close it itself.
TEST_F(HandleTest, InitAndUnInitCheckTheirArguments) {
  const DWORD before = plat_GlobalLiveCount();
  EXPECT_EQ(dvq.Init(nullptr), -2);
  EXPECT_EQ(plat_GlobalLiveCount(), before);
  dvq.UnInit(nullptr);
  DVQHandle* h = nullptr;
  ASSERT_EQ(dvq.Init(&h), 0);
  EXPECT_GT(plat_GlobalLiveCount(), before);
  dvq.UnInit(h);
  EXPECT_EQ(plat_GlobalLiveCount(), before);
}

// Command names must match in full and in case; a longer, shorter or lower-case name is unknown
// and gives -5. The two communities are separate: CmdSetCommunityGetOption serves InitDevice,
// CmdSetCommunityFind serves the search.
TEST_F(HandleTest, CommandStringSetsTheCommunitiesExactly) {
  DVQHandle* h = open();
  struct Case {
    const char* command;
    int result;
  };
  const Case cases[] = {
      {"CmdSetCommunityGetOption", 0}, {"CmdSetCommunityFind", 0},     {"CmdSetCommunityFindX", -5},
      {"cmdsetcommunityfind", -5},     {"CmdSetCommunityFin", -5},     {"", -5},
  };
  for (const Case& c : cases) EXPECT_EQ(dvq.CommandString(h, c.command, "private"), c.result) << c.command;
  EXPECT_EQ(dvq.CommandString(nullptr, "CmdSetCommunityFind", "x"), -2);
  EXPECT_EQ(dvq.CommandString(h, nullptr, "x"), -2);
  EXPECT_EQ(dvq.CommandString(h, "CmdSetCommunityFind", nullptr), -2);
  // 255 characters fit the community; 256 are refused and change nothing.
  EXPECT_EQ(dvq.CommandString(h, "CmdSetCommunityGetOption", std::string(256, 'c').c_str()), -2);
  EXPECT_EQ(dvq.CommandString(h, "CmdSetCommunityFind", std::string(255, 'f').c_str()), 0);

  // What was stored is what the SNMP core is handed.
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n");
  EXPECT_EQ(dvq.InitDevice(h, "10.231.0.2", 1, 500, 1), 0);
  // The community is still "private" from the loop above, which proves the refused text of 256
  // characters did not replace or shorten it.
  EXPECT_EQ(logOf({"getdata.set_community"}), std::vector<std::string>{"getdata.set_community id=1 community=\"private\" -> 0"});
  int count = -1;
  EXPECT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 500, 1, &count), 0);
  EXPECT_EQ(logOf({"find.set_community"}),
            std::vector<std::string>{"find.set_community id=2 community=\"" + std::string(255, 'f') + "\" -> 0"});
}

// Without a command beforehand the set_community call is left out altogether, rather than made
// with an empty text.
TEST_F(HandleTest, NoCommunityMeansNoneIsSet) {
  openPrinter();
  EXPECT_TRUE(logOf({"getdata.set_community"}).empty());
}

// The handle and the value are checked before the name, so a value of 0 gives -2 whatever the
// command. A null name is not an argument error here; with the value 7 it counts as an unknown
// command, -5.
TEST_F(HandleTest, CommandIntegerKnowsNoCommand) {
  DVQHandle* h = open();
  EXPECT_EQ(dvq.CommandInteger(nullptr, "Cmd", 1), -2);
  EXPECT_EQ(dvq.CommandInteger(h, "Cmd", 0), -2);
  EXPECT_EQ(dvq.CommandInteger(h, "Cmd", 1), -5);
  EXPECT_EQ(dvq.CommandInteger(h, nullptr, 7), -5);
}

TEST_F(HandleTest, GettersNeedAnOpenedPrinter) {
  DVQHandle* h = open();
  WORD flag = 7;
  LONG number = 7;
  ULONG unsignedNumber = 7;
  char text[256] = "untouched";
  EXPECT_EQ(dvq.GetBoolean(h, "RamDisk", 0, &flag), -8);
  EXPECT_EQ(dvq.GetInteger(h, "NumberOfInputTray", 0, &number), -8);
  // GetUInteger answers -5 for this key once a printer is open, so -8 here shows that the missing
  // printer is noticed before the key is looked up.
  EXPECT_EQ(dvq.GetUInteger(h, "NumberOfInputTray", 0, &unsignedNumber), -8);
  EXPECT_EQ(dvq.GetString(h, "SysName", 0, text), -8);
  EXPECT_EQ(dvq.RefreshOptions(h), -8);
  EXPECT_EQ(dvq.RefreshOptions(nullptr), -2);
  // Null pointers answer -2 before the missing printer.
  EXPECT_EQ(dvq.GetBoolean(h, nullptr, 0, &flag), -2);
  EXPECT_EQ(dvq.GetBoolean(h, "RamDisk", 0, nullptr), -2);
  EXPECT_EQ(dvq.GetInteger(nullptr, "NumberOfInputTray", 0, &number), -2);
  EXPECT_EQ(dvq.GetInteger(h, nullptr, 0, &number), -2);
  EXPECT_EQ(dvq.GetUInteger(h, "x", 0, nullptr), -2);
  EXPECT_EQ(dvq.GetString(h, "SysName", 0, nullptr), -2);
  // The starting values are still there after all the refusals: a getter that fails writes
  // nothing.
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(unsignedNumber, 7u);
  EXPECT_STREQ(text, "untouched");
}

// Protocol 1 takes four decimal numbers up to 255, protocol 2 eight hexadecimal digits, a colon
// and twelve more. An unknown protocol gives -2 here, whereas FindDeviceSNMP answers -5 for it.
TEST_F(HandleTest, InitDeviceChecksTheAddressForm) {
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n");
  DVQHandle* h = open();
  struct Case {
    const char* address;
    DWORD protocol;
    int result;
  };
  const Case cases[] = {
      {"192.168.0.300", 1, -2},
      {"192.168.0.3", 2, -2},
      {"192.168.0.3", 3, -2},
      {"192.168.0.-1", 1, -2},
      {"printer", 1, -2},
      {"1.2.3", 1, -2},
      {"00000000:FFFFFFFFFFFF", 1, -2},
      {"0000000G:FFFFFFFFFFFF", 2, -2},
      {"10.231.0.2", 1, 0},
      {"10.231.0.2 and more", 1, 0},  // what follows the last number is not examined
      {"00000000:FFFFFFFFFFFF", 2, 0},
      {"0A0B0C0D:010203040506", 2, 0},
  };
  // One handle serves all cases, so each accepted address also replaces the printer opened before
  // it.
  for (const Case& c : cases) EXPECT_EQ(dvq.InitDevice(h, c.address, c.protocol, 100, 0), c.result) << c.address;
  EXPECT_EQ(dvq.InitDevice(nullptr, "10.231.0.2", 1, 100, 0), -2);
  EXPECT_EQ(dvq.InitDevice(h, nullptr, 1, 100, 0), -2);
  // The text itself goes to the SNMP core, with the port of its protocol.
  const auto inits = logOf({"getdata.init"});
  // Four cases answer 0 and four inits are logged, so a refused address never gets as far as
  // getdata.init.
  ASSERT_EQ(inits.size(), 4u);
  EXPECT_NE(inits[1].find("address=\"10.231.0.2 and more\" protocol=1 port=161"), std::string::npos) << inits[1];
  EXPECT_NE(inits[2].find("address=\"00000000:FFFFFFFFFFFF\" protocol=2 port=36879 timeout=100 retries=0 spare=0"),
            std::string::npos)
      << inits[2];
}

TEST_F(HandleTest, InitDeviceRefusesAnAddressOverItsField) {
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n");
  DVQHandle* h = open();
  // Ten characters and 53 blanks make 63, the longest text taken. One blank more is refused,
  // although text after the last number is otherwise ignored.
  const std::string longest = "10.231.0.2" + std::string(53, ' ');
  EXPECT_EQ(dvq.InitDevice(h, longest.c_str(), 1, 100, 0), 0);
  EXPECT_EQ(dvq.InitDevice(h, (longest + " ").c_str(), 1, 100, 0), -2);
  EXPECT_EQ(logOf({"getdata.init"}).size(), 1u);
}

// A refused address has no other effect: the printer opened before it
// still answers, with the values it read.
TEST_F(HandleTest, ARefusedAddressKeepsTheOpenedPrinter) {
  DVQHandle* h = openPrinter(test_SamplePrinter() + "get 1.3.6.1.2.1.1.5 \"first\"\n");
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  // Taken after the refresh as the mark to compare with at the end.
  const size_t inits = logOf({"getdata.init"}).size();
  // The lengths are 64, 64 and 200. The first starts with a well-formed address, so its length
  // alone is the reason for the refusal.
  for (const std::string& address : {"10.231.0.3" + std::string(54, ' '), std::string(64, '1'),
                                     std::string(200, '9')}) {
    SCOPED_TRACE(address.size());
    EXPECT_EQ(dvq.InitDevice(h, address.c_str(), 1, 100, 0), -2);
    // Cleared on each pass, so that a name left from the pass before cannot satisfy the check.
    char name[256] = {};
    ASSERT_EQ(dvq.GetString(h, "SysName", 0, name), 0);
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(dvq.IsSupportedOID(h, kTestModelOid), 1);
  }
  EXPECT_EQ(logOf({"getdata.init"}).size(), inits) << "nothing opened for a refused address";
  // The values could be mere leftovers; a refresh that succeeds shows that the old printer can
  // still be read.
  EXPECT_EQ(dvq.RefreshOptions(h), 0);
}

TEST_F(HandleTest, ASecondInitDeviceReplacesTheOptionObject) {
  DVQHandle* h = openPrinter(test_SamplePrinter() + "get 1.3.6.1.2.1.1.5 \"first\"\n");
  ASSERT_EQ(dvq.RefreshOptions(h), 0);
  char name[256];
  ASSERT_EQ(dvq.GetString(h, "SysName", 0, name), 0);
  EXPECT_STREQ(name, "first");
  EXPECT_EQ(dvq.InitDevice(h, "10.231.0.3", 1, 100, 0), 0);
  // The new object's values are cleared; the old one is gone (the leak check of the fixture).
  ASSERT_EQ(dvq.GetString(h, "SysName", 0, name), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(HandleTest, IsSupportedOid) {
  DVQHandle* h = open();
  EXPECT_EQ(dvq.IsSupportedOID(nullptr, "1"), static_cast<SHORT>(-2));
  // The result is a signed 16-bit number, so -2 reads as 65534 (0xFFFE) in an unsigned word.
  // Callers have to compare with 1, not merely test for nonzero.
  EXPECT_EQ(static_cast<WORD>(dvq.IsSupportedOID(nullptr, "1")), 0xFFFE);
  // An empty or null OID asks only whether a printer is open: 0 here, 1 after InitDevice below.
  EXPECT_EQ(dvq.IsSupportedOID(h, ""), 0);
  EXPECT_EQ(dvq.IsSupportedOID(h, nullptr), 0);
  script("get 1.3.6.1.2.1.1.2 \"" + std::string(kTestModelOid) + "\"\n");
  ASSERT_EQ(dvq.InitDevice(h, "10.231.0.2", 1, 100, 0), 0);
  EXPECT_EQ(dvq.IsSupportedOID(h, ""), 1);
  EXPECT_EQ(dvq.IsSupportedOID(h, nullptr), 1);
  // The asked OID may be the printer's own or one above it, so the vendor's short prefix is
  // supported. The finder's filters work the other way round and accept answers that lie below
  // them. InitDevice is enough for this; no refresh is needed.
  EXPECT_EQ(dvq.IsSupportedOID(h, "1.3.6.1.4.1.58818"), 1);
  EXPECT_EQ(dvq.IsSupportedOID(h, kTestModelOid), 1);
  EXPECT_EQ(dvq.IsSupportedOID(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1.9"), 0);
  EXPECT_EQ(dvq.IsSupportedOID(h, "1.3.6.1.4.1.58819"), 0);
}

TEST_F(HandleTest, DeviceInformationIsNeverAvailable) {
  DVQHandle* h = open();
  int count = 0;
  char record[64];
  for (const char* name : {"DVQGetNumberOfStorageInfo", "DVQGetNumberOfDeviceInfo", "DVQGetNumberOfInputTrayInfo",
                           "DVQGetNumberOfOutputTrayInfo", "DVQGetNumberOfTonerInfo", "DVQGetNumberOfAlertInfo"}) {
    // These functions have no member in DvqApi, so each is fetched from the module by name; the
    // groups differ in their signature.
    auto f = test_Export<DVQGETNUMBEROF>(module, name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f(h, &count), -8) << name;
    EXPECT_EQ(f(nullptr, &count), -2) << name;
    EXPECT_EQ(f(h, nullptr), -2) << name;
  }
  for (const char* name : {"DVQGetStorageInfo", "DVQGetDeviceInfo", "DVQGetInputTrayInfo", "DVQGetOutputTrayInfo",
                           "DVQGetTonerInfo", "DVQGetAlertInfo", "DVQGetJobInfo"}) {
    auto f = test_Export<DVQGETINFO>(module, name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f(h, 0, record), -8) << name;
    // A negative index is not refused as an argument; the answer is the same -8 as for index 0.
    EXPECT_EQ(f(h, -5, record), -8) << name;
    EXPECT_EQ(f(nullptr, 0, record), -2) << name;
    EXPECT_EQ(f(h, 0, nullptr), -2) << name;
  }
  auto printer = test_Export<DVQGETPRINTERINFO>(module, "DVQGetPrinterInfo");
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer(h, record), -8);
  EXPECT_EQ(printer(h, nullptr), -2);
  // The last kind each function accepts. Kinds 0 up to it give -8, and the next one counts as a
  // bad argument, -2.
  struct Kinded {
    const char* name;
    DWORD last;
  };
  for (const Kinded& k : {Kinded{"DVQGetNumberOfJobInfo", 2}, Kinded{"DVQGetCharSet", 1}}) {
    auto f = test_Export<DVQGETNUMBEROFKIND>(module, k.name);
    ASSERT_NE(f, nullptr) << k.name;
    for (DWORD kind = 0; kind <= k.last; ++kind) EXPECT_EQ(f(h, kind, &count), -8) << k.name << kind;
    EXPECT_EQ(f(h, k.last + 1, &count), -2) << k.name;
    EXPECT_EQ(f(nullptr, 0, &count), -2) << k.name;
    EXPECT_EQ(f(h, 0, nullptr), -2) << k.name;
  }
  // Nothing of it reached the SNMP core.
  EXPECT_TRUE(log().empty());
}

// A transport is available if a socket for it can be created; the socket is released at once.
// Transport 1 asks for protocol 1 and transport 2 for protocol 3, and any failure code, 106 or 107
// here, becomes 0.
TEST_F(HandleTest, TransportAvailableAsksForADatagramSocket) {
  EXPECT_EQ(dvq.TransportAvailable(1), 1);
  EXPECT_EQ(dvq.TransportAvailable(2), 0);
  script("transport 1 0\ntransport 3 1\n");
  EXPECT_EQ(dvq.TransportAvailable(1), 0);
  EXPECT_EQ(dvq.TransportAvailable(2), 1);
  script("fail pmc_create_data_gram_socket * 107\n");
  EXPECT_EQ(dvq.TransportAvailable(1), 0);
  // Replacing the script does not empty the log, so all five calls are listed. Ids are spent only
  // on sockets that were created, which makes the second one id 2.
  const std::vector<std::string> expected = {
      "pmc_create_data_gram_socket protocol=1 -> 0 id=1", "socket.release id=1",
      "pmc_create_data_gram_socket protocol=3 -> 106",    "pmc_create_data_gram_socket protocol=1 -> 106",
      "pmc_create_data_gram_socket protocol=3 -> 0 id=2", "socket.release id=2",
      "pmc_create_data_gram_socket protocol=1 -> 107",
  };
  EXPECT_EQ(log(), expected);
  // Other transports never reach the SNMP core.
  EXPECT_EQ(dvq.TransportAvailable(0), 0);
  EXPECT_EQ(dvq.TransportAvailable(3), 0);
  EXPECT_EQ(log().size(), expected.size());
}

TEST_F(HandleTest, ABlockedCallWaitsForTheTest) {
  script("block pmc_create_data_gram_socket 1\n");
  // Runs on a thread of its own, because the blocked call would otherwise stop the test before it
  // could release it.
  auto answer = std::async(std::launch::async, [this] { return dvq.TransportAvailable(1); });
  // The fake says it blocks; the call stays until the test lets it go.
  bool blocked = false;
  // Looks every 10 ms for up to 500 rounds, about five seconds. Waiting for the log line makes
  // sure the call has reached the core before its blocking is tested.
  for (int i = 0; i < 500 && !blocked; ++i) {
    blocked = test_ReadHostFile(rootPath("log/pmcnet-fake.log")).find("pmc_create_data_gram_socket blocked") !=
              std::string::npos;
    if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(blocked);
  // Still no answer after 100 ms, so the call is really held. The release must come before
  // answer.get, which waits without a limit.
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_TRUE(test_FakeSnmpRelease(root()));
  EXPECT_EQ(answer.get(), 1);
  // Only the first call was blocked.
  EXPECT_EQ(dvq.TransportAvailable(1), 1);
}

// devquery and a copy of the SNMP core in a driver folder of the machine.
class BindingTest : public MachineTest {
 protected:
  // Copies devquery into the driver folder and, unless core is empty, the given core beside it,
  // always under the name pmcnet.dll. Returns the system path to load; the host folder c/drv
  // appears there as c:\drv.
  std::u16string install(const std::string& core) {
    const std::string folder = rootPath("c/drv");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(test_ProgramFolder() + "/fakes/devquery.dll", folder + "/devquery.dll");
    if (!core.empty()) std::filesystem::copy_file(test_ProgramFolder() + "/" + core, folder + "/pmcnet.dll");
    return u"c:\\drv\\devquery.dll";
  }
};

// The unchanged module count shows that a failed load leaves nothing behind, devquery itself
// included.
TEST_F(BindingTest, WithoutTheCoreTheLoadFails) {
  const DWORD modules = plat_LoaderModuleCount();
  EXPECT_EQ(LoadLibraryW(install("").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
}

// Here the core is found but lacks what devquery binds, so the core has to be unloaded again too.
// The error code is the same as for a missing core and does not tell the two apart.
TEST_F(BindingTest, ACoreWithoutTheOrdinalFailsTheLoad) {
  const DWORD modules = plat_LoaderModuleCount();
  EXPECT_EQ(LoadLibraryW(install("fakes/partial/pmcnet.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
}

TEST_F(BindingTest, TheCoreBesideDevqueryIsBoundAndFreedWithIt) {
  const DWORD modules = plat_LoaderModuleCount();
  HMODULE devquery = LoadLibraryW(install("fakes/pmcnet.dll").c_str());
  ASSERT_NE(devquery, nullptr) << GetLastError();
  EXPECT_NE(GetModuleHandleW(u"c:\\drv\\pmcnet.dll"), nullptr);
  // Two modules more: devquery and the core it loaded. The test never frees the core itself, so
  // its disappearance below is the work of devquery's unload.
  EXPECT_EQ(plat_LoaderModuleCount(), modules + 2);
  FreeLibrary(devquery);
  EXPECT_EQ(GetModuleHandleW(u"c:\\drv\\pmcnet.dll"), nullptr);
  EXPECT_EQ(plat_LoaderModuleCount(), modules);
}

}  // namespace

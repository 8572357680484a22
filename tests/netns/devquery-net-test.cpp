// devquery over the real SNMP core, against agents on hosts of the test's
// own network namespaces (run only through with-netns.sh): Debian's snmpd
// for the reads (A2 to A5), our responders for searches and faulty peers
// (B2 to B8), and the network guard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dvq-getters.h"
#include "dvq_api.h"
#include "host-print.h"
#include "machine-fixture.h"
#include "netns-guard.h"
#include "platform/platform.h"
#include "pmcnet.h"

namespace {

// Drives the driver's exported functions the way a print host would and compares return codes,
// option values, found devices and the SNMP core's log. One fixture installs the driver, loads it
// and resolves its exports. A test then opens a handle, points it at an agent by address or by
// search, refreshes, and reads keys through the getters. The log is the second witness: it shows
// why a request was refused, dropped or timed out, which a return code alone does not. Handles
// opened through the fixture live until TearDown, and a load must come before the first open.
constexpr char kModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";

class NetTest : public MachineTest {
 protected:
  // A skip or a failed ASSERT leaves just this function, so a derived SetUp that goes on
  // afterwards has to check for it. The order matters: the library can be loaded from c:\drv only
  // once the driver is installed and the machine root is set.
  void SetUp() override {
    MachineTest::SetUp();
    if (!test_InTestNamespace()) GTEST_SKIP() << "runs only inside with-netns.sh";
    // The driver installed as the print host installs it, with the real SNMP core.
    ASSERT_EQ(test_InstallDriver(root(), TestSnmpCore::kReal), 0);
    ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
    load("1");
  }

  // Handles go first, because unInit points into the library that FreeLibrary unloads. After a
  // skipped SetUp there are no handles and no module, so both steps do nothing.
  void TearDown() override {
    for (DVQHandle* h : handles_) unInit(h);
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }

  // devquery from the driver folder c:\drv, its SNMP core speaking SNMP
  // version (1 or 2c) by the settings file beside it.
  void load(const std::string& version) {
    // Unloading first lets the settings be rewritten and the library started afresh. The function
    // pointers are stale from here until they are resolved again below, and handles opened earlier
    // belong to the unloaded library, so call this before open().
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    const std::string ini = rootPath("c/drv/pmcnet.ini");
    std::string text = test_ReadHostFile(ini);
    const size_t at = text.find("Version=");
    ASSERT_NE(at, std::string::npos);
    // Replaces from the key up to, but not including, the line end: "Version=1" becomes
    // "Version=2c" and the newline stays. If the line is the last and has no newline, the count is
    // huge and replace stops at the end of the text.
    text.replace(at, text.find('\n', at) - at, "Version=" + version);
    ASSERT_TRUE(test_WriteHostFile(ini, text));
    module_ = LoadLibraryW(u"c:\\drv\\devquery.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
    // The core is not loaded here but looked up, which also proves that loading the driver brought
    // it in. GetModuleHandleW adds no reference, so core_ is not freed in TearDown.
    core_ = GetModuleHandleW(u"c:\\drv\\pmcnet.dll");
    ASSERT_NE(core_, nullptr);
    init = test_Export<DVQINIT>(module_, "DVQInit");
    unInit = test_Export<DVQUNINIT>(module_, "DVQUnInit");
    command = test_Export<DVQCOMMANDSTRING>(module_, "DVQCommandString");
    find = test_Export<DVQFINDDEVICESNMP>(module_, "DVQFindDeviceSNMP");
    next = test_Export<DVQGETDEVICENEXT>(module_, "DVQGetDeviceNext");
    initDevice = test_Export<DVQINITDEVICE>(module_, "DVQInitDevice");
    supported = test_Export<DVQISSUPPORTEDOID>(module_, "DVQIsSupportedOID");
    refresh = test_Export<DVQREFRESHOPTIONS>(module_, "DVQRefreshOptions");
    getters.getBoolean = test_Export<DVQGETOPTIONVALUEBOOLEAN>(module_, "DVQGetOptionValueBoolean");
    getInteger = getters.getInteger = test_Export<DVQGETOPTIONVALUEINTEGER>(module_, "DVQGetOptionValueInteger");
    getters.getString = test_Export<DVQGETOPTIONVALUESTRING>(module_, "DVQGetOptionValueString");
    transport = test_Export<DVQTRANSPORTAVAILABLE>(module_, "DVQTransportAvailable");
    ASSERT_TRUE(init && unInit && command && find && next && initDevice && supported && refresh &&
                getters.getBoolean && getInteger && getters.getString && transport);
  }

  // Stores the handle for TearDown, so a caller must not unInit it. The community is set twice
  // because reading options and searching each have their own command; with a null community both
  // keep the driver's default.
  DVQHandle* open(const char* community = nullptr) {
    DVQHandle* h = nullptr;
    EXPECT_EQ(init(&h), 0);
    if (h) handles_.push_back(h);
    if (community) {
      EXPECT_EQ(command(h, "CmdSetCommunityGetOption", community), 0);
      EXPECT_EQ(command(h, "CmdSetCommunityFind", community), 0);
    }
    return h;
  }

  std::string coreLog() const { return test_ReadHostFile(rootPath("log/pmcnet.log")); }

  // One integer object of an agent, asked through the SNMP core itself.
  LONG counter(const char* address, const char* oid) {
    auto create = test_Export<PMC_CREATE_GET_DATA>(core_, "pmc_create_get_data");
    NPmcResult::ECode code = NPmcResult::eSuccess;
    IPmcGetData* query = create(&code);
    // Stays the result when no query object could be created.
    LONG value = -1;
    if (query) {
      // This goes round devquery, but it is still a real SNMP request, so reading an agent's
      // packet counter also raises it. The guard tests allow for that one packet.
      EXPECT_EQ(query->init(address, IPmcNetworkAddress::eIP, 161, 1000, 1, 0), NPmcResult::eSuccess);
      EXPECT_EQ(query->add_oid_string(oid, TRUE), NPmcResult::eSuccess);
      EXPECT_EQ(query->get_data(&value), NPmcResult::eSuccess) << address;
      query->release();
    }
    return value;
  }

  struct Device {
    std::string address, model, oid;
  };
  std::vector<Device> devices(DVQHandle* h) {
    std::vector<Device> found;
    char address[32], model[64], oid[64];
    BYTE flag;
    // The buffers are reused by each call, so the strings are copied into the vector at once. The
    // loop ends at the first return other than 1, and the limit of 300 keeps a search list that
    // never ends from hanging the test.
    for (int i = 0; i < 300 && next(h, address, model, &flag, oid) == 1; ++i) found.push_back({address, model, oid});
    return found;
  }

  std::string text(DVQHandle* h, const char* key, WORD index = 0) { return getters.text(h, key, index); }
  LONG integer(DVQHandle* h, const char* key, WORD index = 0) { return getters.integer(h, key, index); }
  WORD flag(DVQHandle* h, const char* key) { return getters.flag(h, key); }

  DVQINIT init = nullptr;
  DVQUNINIT unInit = nullptr;
  DVQCOMMANDSTRING command = nullptr;
  DVQFINDDEVICESNMP find = nullptr;
  DVQGETDEVICENEXT next = nullptr;
  DVQINITDEVICE initDevice = nullptr;
  DVQISSUPPORTEDOID supported = nullptr;
  DVQREFRESHOPTIONS refresh = nullptr;
  // Kept beside the getters for tests that need the return code of a failing read and not just the
  // value.
  DVQGETOPTIONVALUEINTEGER getInteger = nullptr;
  DvqGetters getters;
  DVQTRANSPORTAVAILABLE transport = nullptr;

 private:
  HMODULE module_ = nullptr;
  HMODULE core_ = nullptr;
  // Handles for TearDown to release while the library is still loaded.
  std::vector<DVQHandle*> handles_;
};

// ------------------------------------------------------------ snmpd

class SnmpdTest : public NetTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // GTEST_SKIP in the base SetUp returned from the base function alone. Without this check the
    // load would go on with no driver installed.
    if (IsSkipped()) return;
    // The base has already loaded the library with version 1, so this second load switches it to
    // the version under test.
    load(GetParam());
  }
};

TEST_P(SnmpdTest, ReadsEveryKeyOfThePrinter) {
  DVQHandle* h = open();
  ASSERT_EQ(initDevice(h, "10.231.0.2", 1, 1000, 1), 0) << coreLog();
  // The device's own object id is the prefix plus ".1". Both the shorter text and the full one are
  // accepted, so the question is whether the device's id begins with the text asked.
  EXPECT_EQ(supported(h, kModelPrefix), 1);
  EXPECT_EQ(supported(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1"), 1);
  ASSERT_EQ(refresh(h), 0) << coreLog();
  EXPECT_EQ(text(h, "SysName"), "A2");
  EXPECT_EQ(text(h, "PrinterRomVersion"), "Printer Controller v2.7.14 - Processor");
  EXPECT_EQ(text(h, "NetWareSAPUnitName"), "INKVALE_A2");
  EXPECT_EQ(flag(h, "RamDisk"), 1);
  EXPECT_EQ(flag(h, "DuplexModule"), 1);
  EXPECT_EQ(flag(h, "InTrayMSI"), 1);
  EXPECT_EQ(integer(h, "MemorySizeInKByte"), 262144);
  // The same memory in the larger unit: 262144 / 1024 = 256.
  EXPECT_EQ(integer(h, "MemorySizeInMByte"), 256);
  // An ASSERT, since the loop below reads two trays and would only add noise if the count were
  // wrong.
  ASSERT_EQ(integer(h, "NumberOfInputTray"), 2);
  struct Tray {
    LONG index, type, capacity, percent, size, direction, feed, crossFeed;
    const char *name, *model, *description, *media;
  };
  // Expected rows in the order of the driver's zero-based tray index. The \x85 is a single raw
  // byte: the space after it ends the hex escape, which would otherwise swallow any hex digit that
  // followed.
  const Tray trays[] = {
      {1, 4, 500, 50, 25, 3, 297000, 210000, "Cassette 1", "PF-7410", "Bac \x85 papier", "stationery"},
      {2, 5, 100, -1, 1, 3, 279400, 215900, "Manual feeder", "MSI-7410", "Manual", "envelope"},
  };
  for (WORD i = 0; i < 2; ++i) {
    const Tray& t = trays[i];
    EXPECT_EQ(integer(h, "InputTrayIndex", i), t.index);
    EXPECT_EQ(integer(h, "InputTrayType", i), t.type);
    EXPECT_EQ(integer(h, "InputTrayMaxCapacityInSheets", i), t.capacity);
    EXPECT_EQ(integer(h, "InputTrayCurrentLevelInPercent", i), t.percent);
    EXPECT_EQ(integer(h, "InputTrayMediaSize", i), t.size);
    EXPECT_EQ(integer(h, "InputTrayMediaDirection", i), t.direction);
    EXPECT_EQ(integer(h, "InputTrayMediaDimFeedDirChosen", i), t.feed);
    EXPECT_EQ(integer(h, "InputTrayMediaDimXFeedDirChosen", i), t.crossFeed);
    EXPECT_EQ(text(h, "InputTrayName", i), t.name);
    EXPECT_EQ(text(h, "InputTrayModelName", i), t.model);
    EXPECT_EQ(text(h, "InputTrayDescription", i), t.description);
    EXPECT_EQ(text(h, "InputTrayMediaType", i), t.media);
  }
  LONG value = 0;
  // Indexes start at 0, so with two trays 2 is the first one past the end. The raw function is
  // used because the error code is what counts here.
  EXPECT_EQ(getInteger(h, "InputTrayType", 2, &value), -11);
  // The walks asked the agent in the version set.
  EXPECT_NE(coreLog().find(std::string(" v") + GetParam() + " oids=1.3.6.1.2.1.43.8.2.1.2.1.1,"), std::string::npos)
      << coreLog();
}

TEST_P(SnmpdTest, AnotherPrinterOfTheModel) {
  DVQHandle* h = open();
  ASSERT_EQ(initDevice(h, "10.231.0.3", 1, 1000, 1), 0) << coreLog();
  // This printer's object id is the bare prefix, so the longer text ending in ".3.1" cannot be its
  // beginning.
  EXPECT_EQ(supported(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1"), 0);
  ASSERT_EQ(refresh(h), 0) << coreLog();
  EXPECT_EQ(text(h, "SysName"), "A3");
  EXPECT_EQ(flag(h, "RamDisk"), 0);
  EXPECT_EQ(flag(h, "DuplexModule"), 0);
  EXPECT_EQ(flag(h, "InTrayMSI"), 0);
  EXPECT_EQ(integer(h, "MemorySizeInMByte"), 128);
  ASSERT_EQ(integer(h, "NumberOfInputTray"), 1);
  EXPECT_EQ(integer(h, "InputTrayMediaSize"), 10000);
  EXPECT_EQ(integer(h, "InputTrayMediaDirection"), 1);
  EXPECT_EQ(integer(h, "InputTrayMaxCapacityInSheets"), -1);
  EXPECT_EQ(integer(h, "InputTrayCurrentLevelInPercent"), -1);
  EXPECT_EQ(text(h, "NetWareSAPUnitName"), "INKVALE_A3");
  // The tray's model column is missing: the walk's answer for it was another object.
  EXPECT_EQ(text(h, "InputTrayModelName"), "");
  EXPECT_EQ(text(h, "InputTrayDescription"), "Tray");
}

TEST_P(SnmpdTest, AnotherModelIsRefused) {
  DVQHandle* h = open();
  // Refused as a model, yet the handle still knows the device's object id, so the supported()
  // questions below get real answers.
  EXPECT_EQ(initDevice(h, "10.231.0.4", 1, 1000, 1), -2);
  EXPECT_EQ(supported(h, kModelPrefix), 1);  // ".37.31" begins with the prefix's text
  EXPECT_EQ(supported(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.31"), 1);
  // The comparison is by text: ".37.31" begins with ".37.3" but not with ".37.3.1", where a dot
  // stands in place of the 1.
  EXPECT_EQ(supported(h, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1"), 0);
}

TEST_P(SnmpdTest, CommunitiesAndTimeOuts) {
  DVQHandle* h = open("private");
  ASSERT_EQ(initDevice(h, "10.231.0.5", 1, 1000, 1), 0) << coreLog();
  ASSERT_EQ(refresh(h), 0);
  EXPECT_EQ(text(h, "SysName"), "A5");
  // Without its community A5 does not answer, nor A2 with another one, nor a host without an agent.
  struct Case {
    const char* address;
    const char* community;
  };
  for (const Case& c : {Case{"10.231.0.5", nullptr}, Case{"10.231.0.2", "secret"}, Case{"10.231.0.99", nullptr}}) {
    DVQHandle* other = open(c.community);
    EXPECT_EQ(initDevice(other, c.address, 1, 300, 2), NPmcResult::eTimeout) << c.address;
    // Two retries after the first send make 3 sends, each waiting 300 ms, so every case takes
    // about 900 ms before it gives up.
    EXPECT_NE(coreLog().find(std::string("TIMEOUT ") + c.address + ":161 after 3 sends of 300 ms"), std::string::npos)
        << c.address;
  }
  const std::string log = coreLog();
  // The log now covers successful and failed requests with several communities, and none of the
  // names may appear in it.
  for (const char* community : {"private", "secret", "public"}) {
    EXPECT_EQ(log.find(community), std::string::npos) << community;
  }
}

TEST_P(SnmpdTest, Transports) {
  EXPECT_EQ(transport(1), 1);
  EXPECT_EQ(transport(2), 0);
}

// Runs each SnmpdTest twice, once per protocol version. The suites built directly on NetTest stay
// with version 1.
INSTANTIATE_TEST_SUITE_P(Versions, SnmpdTest, ::testing::Values("1", "2c"));

// ------------------------------------------------------------ the guard

using GuardTest = NetTest;

TEST_F(GuardTest, NothingLeavesOutsideTheTestNamespaceOrTheAllowedNetworks) {
  const char* agents[] = {"10.231.0.2", "10.231.0.3", "10.231.0.4"};
  std::vector<LONG> before;
  // Taken while the variable is still right, since these requests pass through the same guard. If
  // an agent answers 40 here, the closing check expects 41: its own request and nothing more.
  for (const char* agent : agents) before.push_back(counter(agent, "1.3.6.1.2.1.11.1"));
  // Copied into a string because setenv and unsetenv may invalidate the pointer getenv returned.
  // It cannot be null here, as SetUp skips the test when the variable is unset.
  const std::string own = getenv("DRV_TEST_NETNS");
  // Two ways to fail the check: no variable at all, and one naming another namespace. The cast
  // lets the list have one element type, which nullptr and a string literal would not give.
  for (const char* netns : {static_cast<const char*>(nullptr), "net:[1]"}) {
    if (netns) {
      setenv("DRV_TEST_NETNS", netns, 1);
    } else {
      unsetenv("DRV_TEST_NETNS");
    }
    DVQHandle* h = open();
    EXPECT_EQ(initDevice(h, "10.231.0.2", 1, 300, 0), NPmcResult::eDestinationRefused);
    // Starts at -1 so that the 0 expected below proves the search wrote the count even though it
    // was refused.
    int count = -1;
    EXPECT_EQ(find(h, nullptr, 1, 300, 0, &count), NPmcResult::eDestinationRefused);
    EXPECT_EQ(count, 0);
    // Restored in each round, because the requests after the loop, the counters among them, would
    // otherwise be refused for the wrong reason.
    setenv("DRV_TEST_NETNS", own.c_str(), 1);
  }
  DVQHandle* h = open();
  // Back in the right namespace, so these refusals come from the address itself: the first lies
  // outside the allowed networks, the second is inside them but is no host address.
  EXPECT_EQ(initDevice(h, "10.232.0.1", 1, 300, 0), NPmcResult::eDestinationRefused);
  EXPECT_EQ(initDevice(h, "10.231.0.255", 1, 300, 0), NPmcResult::eDestinationRefused);
  int count = -1;
  EXPECT_EQ(find(h, "10.231.0.255", 1, 300, 0, &count), NPmcResult::eDestinationRefused);
  // Each agent saw one packet since: the second count's own request.
  for (size_t i = 0; i < std::size(agents); ++i) EXPECT_EQ(counter(agents[i], "1.3.6.1.2.1.11.1"), before[i] + 1);
  const std::string log = coreLog();
  EXPECT_NE(log.find("REFUSED GET 10.231.0.2:161 not in the test network namespace"), std::string::npos) << log;
  EXPECT_NE(log.find("REFUSED BROADCAST 255.255.255.255:161 not in the test network namespace"), std::string::npos);
  EXPECT_NE(log.find("REFUSED GET 10.232.0.1:161 outside the allowed networks"), std::string::npos);
  EXPECT_NE(log.find("REFUSED GET 10.231.0.255:161 no host address"), std::string::npos);
}

// The namespace of process 1 is never a test network, whatever the
// variable names: a process there (here the harness's empty one, which
// holds only lo) is refused before anything is sent.
TEST_F(GuardTest, NothingLeavesTheNetworkNamespaceOfProcessOne) {
  char link[128] = {};
  // readlink adds no terminator, so the length it returns marks the end; one byte of the zeroed
  // buffer is held back as well.
  const ssize_t length = readlink("/proc/1/ns/net", link, sizeof link - 1);
  ASSERT_GT(length, 0);
  ASSERT_NE(std::string(link, static_cast<size_t>(length)), getenv("DRV_TEST_NETNS"))
      << "the harness keeps process 1 apart from the test network";
  const LONG before = counter("10.231.0.2", "1.3.6.1.2.1.11.1");
  // Everything inside reports through one bool, so a failed preparation step also fails the test
  // instead of passing as a refusal.
  const bool refused = test_RunsWithin(30, [&] {
    // The :: is needed: inside the fixture plain open would name its member that creates a driver
    // handle.
    const int first = ::open("/proc/1/ns/net", O_RDONLY | O_CLOEXEC);
    if (first < 0 || setns(first, CLONE_NEWNET) != 0) return false;
    close(first);
    char own[128] = {};
    const ssize_t n = readlink("/proc/self/ns/net", own, sizeof own - 1);
    if (n <= 0) return false;
    // Names the namespace just entered, so the comparison with the variable succeeds. A refusal
    // can then come only from the rule about process 1, which the log lines below confirm.
    setenv("DRV_TEST_NETNS", std::string(own, static_cast<size_t>(n)).c_str(), 1);
    // Opened and released by hand instead of through open(), so that it does not end up in the
    // fixture's list.
    DVQHandle* h = nullptr;
    if (init(&h) != 0 || !h) return false;
    int count = -1;
    const bool ok = initDevice(h, "10.231.0.2", 1, 300, 0) == NPmcResult::eDestinationRefused &&
                    find(h, nullptr, 1, 300, 0, &count) == NPmcResult::eDestinationRefused && count == 0;
    unInit(h);
    return ok;
  });
  EXPECT_TRUE(refused);
  // The agent saw only the second count's own request.
  EXPECT_EQ(counter("10.231.0.2", "1.3.6.1.2.1.11.1"), before + 1);
  const std::string log = coreLog();
  EXPECT_NE(log.find("REFUSED GET 10.231.0.2:161 in the network namespace of process 1"), std::string::npos) << log;
  EXPECT_NE(log.find("REFUSED BROADCAST 255.255.255.255:161 in the network namespace of process 1"),
            std::string::npos);
}

// ------------------------------------------------------------ responders

using RespondersTest = NetTest;

TEST_F(RespondersTest, ABroadcastFindsThePrintersOfTheModel) {
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(find(h, nullptr, 1, 1000, 0, &count), 0) << coreLog();
  // Other agents hear the broadcast too, but another model, another community or a faulty agent
  // must not add to the count.
  EXPECT_EQ(count, 2) << coreLog();
  auto found = devices(h);
  // Answers arrive in no fixed order. Comparing addresses as text is enough, as the two expected
  // ones differ only in the last digit.
  std::sort(found.begin(), found.end(), [](const Device& a, const Device& b) { return a.address < b.address; });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].address, "10.231.0.2");
  EXPECT_EQ(found[0].oid, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1");
  EXPECT_EQ(found[1].address, "10.231.0.3");
  EXPECT_EQ(found[1].oid, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3");
  for (const Device& d : found) EXPECT_EQ(d.model, "Inkvale 7410Q");
}

TEST_F(RespondersTest, AUnicastSearchAndACommunity) {
  DVQHandle* h = open();
  int count = 0;
  ASSERT_EQ(find(h, "10.231.0.2", 1, 1000, 0, &count), 0);
  ASSERT_EQ(count, 1);
  // at() throws on an empty list, so a wrong result fails the test instead of reading past the
  // end.
  EXPECT_EQ(devices(h).at(0).address, "10.231.0.2");
  DVQHandle* secret = open("private");
  // The same broadcast under another community finds a different printer, the one that stayed
  // silent for the default community.
  ASSERT_EQ(find(secret, nullptr, 1, 1000, 0, &count), 0);
  ASSERT_EQ(count, 1);
  const auto found = devices(secret);
  EXPECT_EQ(found.at(0).address, "10.231.0.5");
  EXPECT_EQ(found.at(0).oid, "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1");
}

TEST_F(RespondersTest, FaultyPeersAreNotBelieved) {
  struct Case {
    const char* address;
    const char* drop;
  };
  const Case cases[] = {{"10.231.0.6", "DROP 10.231.0.6:161 another request id"},
                        {"10.231.0.7", "DROP 10.231.0.17:161 not the address and port asked"},
                        {"10.231.0.8", "DROP 10.231.0.8:1161 not the address and port asked"}};
  for (const Case& c : cases) {
    DVQHandle* h = open();
    // A bad answer must neither be accepted nor end the wait: the request runs through its sends
    // and reports a timeout, while the log gives the reason for the drop.
    EXPECT_EQ(initDevice(h, c.address, 1, 300, 1), NPmcResult::eTimeout) << c.address;
    EXPECT_NE(coreLog().find(c.drop), std::string::npos) << coreLog();
  }
}

}  // namespace

// The scripted SNMP core of bin/fakes (tests/fakes/pmcnet) as the tests
// see it: its control file and call log under the machine root, the check
// that every object it handed out was released, and the answers of a whole
// printer of the sample model.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The sysObjectID of the sample printer and the model's prefix.
constexpr char kTestModelOid[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1";
constexpr char kTestModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";

// test_FakeSnmpScript: replaces the fake's control file under root; false
// when it cannot be written.
bool test_FakeSnmpScript(const std::string& root, const std::string& control);
// test_FakeSnmpLog: the fake's call log under root, line by line.
std::vector<std::string> test_FakeSnmpLog(const std::string& root);
// test_FakeSnmpCalls: the lines whose call (the first word, e.g.
// "getdata.init") is one of calls.
std::vector<std::string> test_FakeSnmpCalls(const std::vector<std::string>& lines,
                                            std::initializer_list<const char*> calls);
// test_FakeSnmpUnreleased: objects the log shows made and not released
// (0 when every one was).
int test_FakeSnmpUnreleased(const std::vector<std::string>& lines);
// test_FakeSnmpRelease: lets every blocked call of the fake go on.
bool test_FakeSnmpRelease(const std::string& root);

// The fake's answers for a whole printer of the model: system name, four
// host-resources devices (2 the controller "Printer Controller v1.2.3 -
// Processor", 105 running, 108 not), three input trays (A4 long-edge fed in
// sheets 500/125; a manual feeder of unit 3 with level -3; A4 short-edge
// fed with capacity unit 19), two output trays (offset stacking on in the
// first), 130048 KB of memory, storage rows 1 to 3, media paths 5 and 3, and
// the NetWare unit name.
std::string test_SamplePrinter();

// The OIDs of the walks' first columns and of the scalars.
constexpr char kOidSysName[] = "1.3.6.1.2.1.1.5";
constexpr char kOidHrDevice[] = "1.3.6.1.2.1.25.3.2.1.1";
constexpr char kOidInputTray[] = "1.3.6.1.2.1.43.8.2.1.2";
constexpr char kOidOutputTray[] = "1.3.6.1.2.1.43.9.2.1.2";
constexpr char kOidMemory[] = "1.3.6.1.2.1.25.2.2";
constexpr char kOidStorage[] = "1.3.6.1.2.1.25.2.3.1.1";
constexpr char kOidMediaPath[] = "1.3.6.1.2.1.43.13.4.1.9";
constexpr char kOidNetWare[] = "1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104";

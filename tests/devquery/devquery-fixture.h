// devquery loaded by path from bin/fakes/, where it binds the scripted SNMP
// core beside it: its 33 functions bound by name, the fake's control file
// and call log, and the handles a test opens (closed again, with a check
// that no record stays allocated).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvq-option.h"
#include "dvq_api.h"
#include "machine-fixture.h"
#include "platform/platform.h"

// The sysObjectID of the sample printer and the model's prefix.
constexpr char kTestModelOid[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1";
constexpr char kTestModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";

struct DvqApi {
  DVQINIT Init;
  DVQUNINIT UnInit;
  DVQCOMMANDSTRING CommandString;
  DVQCOMMANDINTEGER CommandInteger;
  DVQFINDDEVICESNMP FindDeviceSNMP;
  DVQFINDADDFILTER FindAddFilter;
  DVQFINDCLEARFILTER FindClearFilter;
  DVQFINDRESETPOSITION FindResetPosition;
  DVQGETDEVICENEXT GetDeviceNext;
  DVQINITDEVICE InitDevice;
  DVQISSUPPORTEDOID IsSupportedOID;
  DVQREFRESHOPTIONS RefreshOptions;
  DVQGETOPTIONVALUEBOOLEAN GetBoolean;
  DVQGETOPTIONVALUEINTEGER GetInteger;
  DVQGETOPTIONVALUEUINTEGER GetUInteger;
  DVQGETOPTIONVALUESTRING GetString;
  DVQTRANSPORTAVAILABLE TransportAvailable;
};

// test_SystemPath: the system path ("z:\...") of a host path.
std::u16string test_SystemPath(const std::string& hostPath);

class DevqueryTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fake's control file, replaced.
  void script(const std::string& control);
  // The fake's call log, line by line; lines whose call is one of calls
  // (the first word, e.g. "getdata.init").
  std::vector<std::string> log() const;
  std::vector<std::string> logOf(std::initializer_list<const char*> calls) const;
  // A new handle, closed in TearDown or by close.
  DVQHandle* open();
  void close(DVQHandle* h);
  // A handle with the sample printer opened at 10.231.0.2 (the fake answers
  // its model); the control lines are added to the model's answer.
  DVQHandle* openPrinter(const std::string& control = "");

  HMODULE module = nullptr;
  DvqApi dvq{};

 private:
  std::vector<DVQHandle*> handles_;
  DWORD liveBlocks_ = 0;
};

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

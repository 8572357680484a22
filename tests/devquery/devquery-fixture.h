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
#include "fake-pmcnet.h"
#include "machine-fixture.h"
#include "platform/platform.h"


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

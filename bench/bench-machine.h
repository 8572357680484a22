// The machine the settings benchmarks run on: a machine root of their own
// with the compiled models in the driver folder, one printer on the sample
// model, its session, default buffers and the resource module. The program
// is its own driver module (strings 32766 and 32767 name the field map and
// the resource module beside it).
#pragma once

#include <vector>

#include "common/defaults.h"
#include "common/session.h"
#include "platform/platform.h"

struct BenchMachine {
  bool ready = false;  // printer, session and default buffers are there
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
  HMODULE resources = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DDM_PRINTERDATA_BYTES, 0);
  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData.data()); }
};

// bench_SampleMachine: the machine of this program, made on first use under
// $TMPDIR/<rootName> and removed when the program ends.
BenchMachine& bench_SampleMachine(const char* rootName);

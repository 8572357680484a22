// The settings engine's full round of a new printer: open the session on the
// sample model, build a default devmode (5456 bytes) and printer data (5312
// bytes), and close. This is the work every devmode query without stored
// settings pays for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "bench-machine.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

BenchMachine& local_Machine() {
  BenchMachine& m = bench_SampleMachine("drv-settings-bench");
  return m;
}

// Times the open, build and close together; the difference from BM_DefaultsOnly is roughly what
// opening and closing a session costs.
void BM_SessionAndDefaults(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  // Allocated and zeroed once, outside the timed loop, so the rows don't measure the allocator;
  // from the second iteration on, each build writes over the previous one's bytes.
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES);
  for (auto _ : bench) {
    DdmSession* session = ddm_OpenSession(m.printer);
    if (!session) {
      // SkipWithError does not leave a range-based loop by itself, so the return has to follow it.
      bench.SkipWithError("cannot open the session");
      return;
    }
    // The answer is held until the session is closed, so a failed build does not leave it open.
    BOOL ok = ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                                reinterpret_cast<PrinterDataBuffer*>(printerData.data()), u"Orim Office");
    ddm_CloseSession(session);
    if (!ok) {
      bench.SkipWithError("the defaults run failed");
      return;
    }
    benchmark::DoNotOptimize(devmode.data());
    benchmark::DoNotOptimize(printerData.data());
  }
}
BENCHMARK(BM_SessionAndDefaults);

// Times the build alone: one session, opened before the loop, serves all iterations.
void BM_DefaultsOnly(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  // A machine that is not ready also gives null here, so one check covers both failures.
  DdmSession* session = m.ready ? ddm_OpenSession(m.printer) : nullptr;
  if (!session) {
    bench.SkipWithError("cannot open the session");
    return;
  }
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()),
                                               reinterpret_cast<PrinterDataBuffer*>(printerData.data()),
                                               u"Orim Office"));
  }
  // Closed after the loop, outside the timing, since each iteration still uses the session.
  ddm_CloseSession(session);
}
BENCHMARK(BM_DefaultsOnly);

}  // namespace

BENCHMARK_MAIN();

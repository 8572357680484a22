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
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct BenchMachine {
  bool ready = false;
  HANDLE printer = nullptr;
  std::string root;
};

std::string g_benchRoot;

void local_RemoveRoot() {
  std::error_code ec;
  if (!g_benchRoot.empty()) fs::remove_all(g_benchRoot, ec);
}

// A machine root of its own with the sample model installed and one printer;
// removed when the program ends.
BenchMachine& local_Machine() {
  static BenchMachine m = [] {
    BenchMachine s;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    s.root = (fs::temp_directory_path() / "drv-settings-bench").string();
    fs::remove_all(s.root, ec);
    if (!plat_SetMachineRoot(s.root.c_str())) return s;
    g_benchRoot = s.root;
    std::atexit(local_RemoveRoot);
    fs::create_directories(s.root + "/c/driver", ec);
    for (const char* file : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
      fs::copy_file(program / "models" / file, s.root + "/c/driver/" + file, ec);
      if (ec) return s;
    }
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    if (!fmap_Load(GetModuleHandleW(nullptr))) return s;
    if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                u"c:\\driver\\ORIMC5.DDD"))
      return s;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &s.printer, &defaults)) return s;
    s.ready = true;
    return s;
  }();
  return m;
}

void BM_SessionAndDefaults(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  std::vector<BYTE> printerData(DDM_PRINTERDATA_BYTES);
  for (auto _ : bench) {
    DdmSession* session = ddm_OpenSession(m.printer);
    if (!session) {
      bench.SkipWithError("cannot open the session");
      return;
    }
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

void BM_DefaultsOnly(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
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
  ddm_CloseSession(session);
}
BENCHMARK(BM_DefaultsOnly);

}  // namespace

BENCHMARK_MAIN();

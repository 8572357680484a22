// Option lists on the sample model: the paper-size list (settings-database
// options, an icon, the custom-paper texts) and one list for every item of
// the twelve item groups in turn, as a property sheet builds them when it
// opens.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/session.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct BenchMachine {
  bool ready = false;
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
  HMODULE resources = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DDM_FULL_DEVMODE_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DDM_PRINTERDATA_BYTES, 0);
  DriverDevmode* dm() { return reinterpret_cast<DriverDevmode*>(devmode.data()); }
  PrinterDataBuffer* pd() { return reinterpret_cast<PrinterDataBuffer*>(printerData.data()); }
};

// A machine root of its own with the sample model, one printer, its session
// and default buffers.
BenchMachine& local_Machine() {
  static BenchMachine m = [] {
    BenchMachine s;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    std::string root = (fs::temp_directory_path() / "drv-options-bench").string();
    fs::remove_all(root, ec);
    if (!plat_SetMachineRoot(root.c_str())) return s;
    fs::create_directories(root + "/c/driver", ec);
    for (const auto& entry : fs::directory_iterator(program / "models", ec)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), root + "/c/driver/" + entry.path().filename().string(), ec);
    }
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    if (!fmap_Load(GetModuleHandleW(nullptr))) return s;
    s.resources = cmn_GetResourceModule();
    if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                u"c:\\driver\\ORIMC5.DDD"))
      return s;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &s.printer, &defaults)) return s;
    s.session = ddm_OpenSession(s.printer);
    if (!s.session) return s;
    ddm_BuildDefaults(s.session, s.dm(), s.pd(), u"Orim Office");
    s.ready = s.resources != nullptr;
    return s;
  }();
  return m;
}

void BM_CreateListPaperSize(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  const DWORD inch[2] = {1, 0};
  for (auto _ : bench) {
    OptionList* list = opt_CreateList(m.printer, m.session, 8, m.resources, 0, nullptr, m.dm(), m.pd(), inch);
    if (!list) {
      bench.SkipWithError("no paper-size list");
      return;
    }
    benchmark::DoNotOptimize(list->items);
    opt_FreeList(list);
  }
}
BENCHMARK(BM_CreateListPaperSize);

void BM_CreateListEveryItem(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  const WCHAR* texts[] = {u"First", u"Second"};
  long lists = 0;
  for (auto _ : bench) {
    lists = 0;
    for (int g = 0; g < ITEM_GROUP_COUNT; ++g) {
      for (int j = 0;; ++j) {
        DDMID id = ddm_GetGroupItemId(g, j);
        if (id == 0) break;
        OptionList* list = opt_CreateList(m.printer, m.session, id, m.resources, 2, texts, m.dm(), m.pd(), nullptr);
        if (list) ++lists;
        opt_FreeList(list);
      }
    }
  }
  bench.counters["lists"] = static_cast<double>(lists);
}
BENCHMARK(BM_CreateListEveryItem);

}  // namespace

BENCHMARK_MAIN();

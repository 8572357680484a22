// The constraint engine on the sample model: one changed setting of the
// most-constrained item (the paper size, five type-7 records and a type-8
// record) checked against all its rules, and a full check of every item of
// the twelve item groups at its current value in mode 1, as the defaults
// check runs it over a default devmode.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/cst.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/module.h"
#include "common/session.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

struct BenchMachine {
  bool ready = false;
  HANDLE printer = nullptr;
  DdmSession* session = nullptr;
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
    std::string root = (fs::temp_directory_path() / "drv-constraints-bench").string();
    fs::remove_all(root, ec);
    if (!plat_SetMachineRoot(root.c_str())) return s;
    fs::create_directories(root + "/c/driver", ec);
    for (const auto& entry : fs::directory_iterator(program / "models", ec)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), root + "/c/driver/" + entry.path().filename().string(), ec);
    }
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    if (!fmap_Load(GetModuleHandleW(nullptr))) return s;
    if (!plat_SpoolerAddPrinter(u"Orim Office", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                                u"c:\\driver\\ORIMC5.DDD"))
      return s;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &s.printer, &defaults)) return s;
    s.session = ddm_OpenSession(s.printer);
    if (!s.session) return s;
    ddm_BuildDefaults(s.session, s.dm(), s.pd(), u"Orim Office");
    s.ready = true;
    return s;
  }();
  return m;
}

void BM_CheckOneChangedSetting(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  ConflictResult* result = cst_AllocResult();
  DdmValue value{};
  value.u16 = 9;  // A4
  for (auto _ : bench) {
    cst_ResetResult(result);
    WORD* changed = nullptr;
    // noValue 1: the item record, so every rule of the item is evaluated.
    int rc = cst_CheckItem(0, m.printer, m.session, m.dm(), m.pd(), nullptr, 8, CMN_TYPE_SHORT, &value, result,
                           &changed, 1);
    benchmark::DoNotOptimize(rc);
    if (changed) GlobalFree(changed);
  }
  cst_FreeResult(result);
}
BENCHMARK(BM_CheckOneChangedSetting);

void BM_CheckAllSettingsModeOne(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready) {
    bench.SkipWithError("cannot install the sample model");
    return;
  }
  std::vector<DDMID> ids;
  for (int g = 0; g < ITEM_GROUP_COUNT; ++g) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0;
    if (!ddm_GetItemGroup(static_cast<DWORD>(g), &items, &count, nullptr)) continue;
    for (WORD i = 0; i < count; ++i) ids.push_back(items[i].id);
  }
  ConflictResult* result = cst_AllocResult();
  for (auto _ : bench) {
    int conflicts = 0;
    for (DDMID id : ids) {
      WORD type = 0;
      DWORD size = 0;
      alignas(8) BYTE raw[8] = {};
      if (fmap_GetValue(id, m.dm(), m.pd(), &type, &size, raw) != 0) continue;
      cst_ResetResult(result);
      WORD* changed = nullptr;
      if (cst_CheckItem(1, m.printer, m.session, m.dm(), m.pd(), nullptr, id, type, raw, result, &changed, 0) == 0 &&
          result->status != 0)
        ++conflicts;
      if (changed) GlobalFree(changed);
    }
    benchmark::DoNotOptimize(conflicts);
  }
  bench.counters["settings"] = static_cast<double>(ids.size());
  cst_FreeResult(result);
}
BENCHMARK(BM_CheckAllSettingsModeOne);

}  // namespace

BENCHMARK_MAIN();

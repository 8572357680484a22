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
#include "bench-machine.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

BenchMachine& local_Machine() {
  BenchMachine& m = bench_SampleMachine("drv-constraints-bench");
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

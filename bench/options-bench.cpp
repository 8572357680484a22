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
#include "bench-machine.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

BenchMachine& local_Machine() {
  BenchMachine& m = bench_SampleMachine("drv-options-bench");
  return m;
}

void BM_CreateListPaperSize(benchmark::State& bench) {
  BenchMachine& m = local_Machine();
  if (!m.ready || !m.resources) {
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
  if (!m.ready || !m.resources) {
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

// dma_GetValue and dma_SetValue over every DDMID the field map knows: the
// lookups are linear scans of the range and field tables, so this is the
// baseline any faster lookup is measured against.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fieldmap/fieldmap.h"
#include "platform/platform.h"

namespace {

struct BenchField {
  WORD ddmid;
  WORD type;
  DWORD size;
};

struct BenchState {
  HMODULE module = nullptr;
  PFN_dma_GetValue getValue = nullptr;
  PFN_dma_SetValue setValue = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DMA_PRINTERDATA_BYTES, 0);
  std::vector<BenchField> fields;  // every DDMID that reads back
};

BenchState& local_State() {
  static BenchState state = [] {
    BenchState s;
    s.module = LoadLibraryW(u"" DRV_FIELDMAP_FILE);
    if (s.module == nullptr) return s;
    s.getValue = fieldmap_ProcAs<PFN_dma_GetValue>(GetProcAddress(s.module, "dma_GetValue"));
    s.setValue = fieldmap_ProcAs<PFN_dma_SetValue>(GetProcAddress(s.module, "dma_SetValue"));
    if (s.getValue == nullptr || s.setValue == nullptr) return s;
    for (DWORD id = 1; id <= 0xFFFF; ++id) {
      WORD type = 0;
      DWORD size = 0;
      std::array<BYTE, 8> value{};
      if (s.getValue(static_cast<WORD>(id), s.devmode.data(), s.printerData.data(), &type, &size,
                     value.data(), nullptr) == DMA_RC_OK)
        s.fields.push_back({static_cast<WORD>(id), type, size});
    }
    return s;
  }();
  return state;
}

void BM_GetValueEveryDdmid(benchmark::State& bench) {
  BenchState& s = local_State();
  if (s.fields.empty()) {
    bench.SkipWithError("cannot load " DRV_FIELDMAP_FILE);
    return;
  }
  for (auto _ : bench) {
    for (const BenchField& f : s.fields) {
      WORD type = 0;
      DWORD size = 0;
      std::array<BYTE, 8> value{};
      benchmark::DoNotOptimize(s.getValue(f.ddmid, s.devmode.data(), s.printerData.data(), &type,
                                          &size, value.data(), nullptr));
      benchmark::DoNotOptimize(value);
    }
  }
  bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations() * s.fields.size()));
}
BENCHMARK(BM_GetValueEveryDdmid);

void BM_SetValueEveryDdmid(benchmark::State& bench) {
  BenchState& s = local_State();
  if (s.fields.empty()) {
    bench.SkipWithError("cannot load " DRV_FIELDMAP_FILE);
    return;
  }
  static const WCHAR kText[] = u"bench";
  LOGFONTW font{};
  for (auto _ : bench) {
    for (const BenchField& f : s.fields) {
      WORD rc;
      if (f.type == 6) {
        const WCHAR* text = kText;
        rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), 6, sizeof kText, &text);
      } else if (f.type == 9) {
        const LOGFONTW* pointer = &font;
        rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), 9, sizeof font, &pointer);
      } else {
        const DWORD zero = 0;
        rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), f.type, f.size, &zero);
      }
      benchmark::DoNotOptimize(rc);
    }
  }
  bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations() * s.fields.size()));
}
BENCHMARK(BM_SetValueEveryDdmid);

void BM_GetValueMiss(benchmark::State& bench) {
  BenchState& s = local_State();
  if (s.getValue == nullptr) {
    bench.SkipWithError("cannot load " DRV_FIELDMAP_FILE);
    return;
  }
  for (auto _ : bench) {
    WORD type = 0;
    DWORD size = 0;
    std::array<BYTE, 8> value{};
    // Past every range: the whole range table is walked.
    benchmark::DoNotOptimize(s.getValue(0x8001, s.devmode.data(), s.printerData.data(), &type,
                                        &size, value.data(), nullptr));
  }
}
BENCHMARK(BM_GetValueMiss);

}  // namespace

BENCHMARK_MAIN();

// dma_GetValue and dma_SetValue over every DDMID the field map knows, and
// over every numeric field against the floor: a table look-up of the field's
// place and a memcpy of its bytes ("Table" rows). The ratios printed at the
// end are field map / floor; the rows Get/numeric and Set/numeric run both
// in interleaved rounds (bench-rounds.h), one call being a pass over every
// numeric field, and give floor / field map.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench-report.h"
#include "bench-rounds.h"
#include "fieldmap/fieldmap.h"
#include "platform/platform.h"

namespace {

// The type and size are the ones dma_GetValue reported for the id; the set benchmarks hand them
// back to dma_SetValue unchanged.
struct BenchField {
  WORD ddmid;
  WORD type;
  DWORD size;
};

// The entries of places hold raw pointers into devmode and printerData, so neither vector may be
// resized once a place is recorded. Moving the struct keeps those pointers valid because the heap
// blocks move with it; a copy would still point into the buffers of the source.
struct BenchState {
  HMODULE module = nullptr;
  PFN_dma_GetValue getValue = nullptr;
  PFN_dma_SetValue setValue = nullptr;
  std::vector<BYTE> devmode = std::vector<BYTE>(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
  std::vector<BYTE> printerData = std::vector<BYTE>(DMA_PRINTERDATA_BYTES, 0);
  std::vector<BenchField> fields;  // every DDMID that reads back
  std::vector<BenchField> numbers;  // the numeric ones
  // The floor's table: DDMID -> place of the field's first byte.
  struct Place {
    BYTE* base;
    DWORD offset;
    DWORD size;
  };
  std::vector<Place> places;             // one per numeric field
  // One entry for each possible 16-bit id, so a look-up needs no range check. 0xFFFF marks an id
  // without a place; the table loops take their ids from numbers, whose entries are all filled in.
  std::vector<WORD> placeOf = std::vector<WORD>(0x10000, 0xFFFF);
};

// Types 6 and 9 are left out because their values are set through a pointer to a pointer; the
// numeric loops pass the address of a plain DWORD instead.
bool local_IsNumber(WORD type) { return type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 8 || type == 10; }

// Where a numeric field lives: the first byte a write of a marker changes.
bool local_FindPlace(BenchState& s, const BenchField& f, BenchState::Place* place) {
  // Both buffers must be zero before the marker is written, since the scan takes the first
  // non-zero byte as the start of the field.
  std::fill(s.devmode.begin(), s.devmode.end(), 0);
  std::fill(s.printerData.begin(), s.printerData.end(), 0);
  // The marker fills only its lowest byte, which little-endian order stores first. A two-byte
  // field at offset 100 becomes 5A 00, so the scan stops at 100 and not inside the field.
  const DWORD marker = 0x5A;
  if (s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), f.type, f.size, &marker) != DMA_RC_OK) return false;
  // The devmode is searched first, so a write that changes both buffers is placed there.
  for (auto* buffer : {&s.devmode, &s.printerData}) {
    for (size_t i = 0; i < buffer->size(); ++i) {
      if ((*buffer)[i] == 0) continue;
      // Cuts the size to what is left of the buffer, so the floor's memcpy cannot run past its
      // end: a size of 4 found 2 bytes before the end becomes 2.
      DWORD size = f.size < buffer->size() - i ? f.size : static_cast<DWORD>(buffer->size() - i);
      *place = {buffer->data(), static_cast<DWORD>(i), size};
      return true;
    }
  }
  // The call succeeded but left no non-zero byte. The caller then drops the field from the numeric
  // list, since the floor would have nowhere to copy from.
  return false;
}

// Built once, on the first call, and shared by all rows and passes, which also share the buffers
// and whatever earlier rows wrote to them. A failed load or a missing export returns early with
// empty lists, and the callers test for that.
BenchState& local_State() {
  static BenchState state = [] {
    BenchState s;
    s.module = LoadLibraryW(u"" DRV_FIELDMAP_FILE);
    if (s.module == nullptr) return s;
    s.getValue = fieldmap_ProcAs<PFN_dma_GetValue>(GetProcAddress(s.module, "dma_GetValue"));
    s.setValue = fieldmap_ProcAs<PFN_dma_SetValue>(GetProcAddress(s.module, "dma_SetValue"));
    if (s.getValue == nullptr || s.setValue == nullptr) return s;
    // The counter is wider than an id on purpose: a WORD would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (DWORD id = 1; id <= 0xFFFF; ++id) {
      WORD type = 0;
      DWORD size = 0;
      std::array<BYTE, 8> value{};
      if (s.getValue(static_cast<WORD>(id), s.devmode.data(), s.printerData.data(), &type, &size,
                     value.data(), nullptr) == DMA_RC_OK)
        s.fields.push_back({static_cast<WORD>(id), type, size});
    }
    for (const BenchField& f : s.fields) {
      BenchState::Place place{};
      if (!local_IsNumber(f.type) || !local_FindPlace(s, f, &place)) continue;
      // The index is taken before the push, so it is the position the new place is about to get.
      // At most 65535 ids are probed, so the highest possible index is 0xFFFE and cannot be
      // mistaken for the 0xFFFF mark.
      s.placeOf[f.ddmid] = static_cast<WORD>(s.places.size());
      s.places.push_back(place);
      s.numbers.push_back(f);
    }
    // Removes the marker left by the last probe, so the first benchmark starts from zeroed
    // buffers.
    std::fill(s.devmode.begin(), s.devmode.end(), 0);
    std::fill(s.printerData.begin(), s.printerData.end(), 0);
    return s;
  }();
  return state;
}

// Runs body(state, field) over every field of the list at each iteration;
// the benchmark is skipped when the field map did not load.
template <class Body>
void local_EachField(benchmark::State& bench, std::vector<BenchField> BenchState::*list, Body body) {
  // The member pointer picks the list, fields or numbers. An empty list stands for a failed load,
  // because probing fills the lists only after both functions are found.
  BenchState& s = local_State();
  const std::vector<BenchField>& fields = s.*list;
  if (fields.empty()) {
    bench.SkipWithError("cannot load " DRV_FIELDMAP_FILE);
    return;
  }
  for (auto _ : bench) {
    for (const BenchField& f : fields) body(s, f);
  }
  // One iteration is a pass over the whole list, so the time is per pass while the item rate is
  // per field.
  bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations() * fields.size()));
}

// Shared by the plain rows and by local_PassGet, so both time the same call. The results go
// through DoNotOptimize to keep the compiler from discarding them.
inline void local_Get(BenchState& s, const BenchField& f) {
  WORD type = 0;
  DWORD size = 0;
  std::array<BYTE, 8> value{};
  benchmark::DoNotOptimize(
      s.getValue(f.ddmid, s.devmode.data(), s.printerData.data(), &type, &size, value.data(), nullptr));
  benchmark::DoNotOptimize(value);
}

void BM_GetValueEveryDdmid(benchmark::State& bench) {
  local_EachField(bench, &BenchState::fields, [](BenchState& s, const BenchField& f) { local_Get(s, f); });
}
BENCHMARK(BM_GetValueEveryDdmid);

void BM_SetValueEveryDdmid(benchmark::State& bench) {
  static const WCHAR kText[] = u"bench";
  const LOGFONTW font{};
  const DWORD zero = 0;
  local_EachField(bench, &BenchState::fields, [&](BenchState& s, const BenchField& f) {
    WORD rc;
    // Types 6 and 9 take the address of a pointer to the data, while the size is that of the data
    // itself: for the text, 6 characters with the terminator, 12 bytes.
    if (f.type == 6) {
      const WCHAR* text = kText;
      rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), 6, sizeof kText, &text);
    } else if (f.type == 9) {
      const LOGFONTW* pointer = &font;
      rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), 9, sizeof font, &pointer);
    } else {
      rc = s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), f.type, f.size, &zero);
    }
    benchmark::DoNotOptimize(rc);
  });
}
BENCHMARK(BM_SetValueEveryDdmid);

void BM_GetValueNumeric(benchmark::State& bench) {
  local_EachField(bench, &BenchState::numbers, [](BenchState& s, const BenchField& f) { local_Get(s, f); });
}
BENCHMARK(BM_GetValueNumeric);

void BM_TableGetNumeric(benchmark::State& bench) {
  local_EachField(bench, &BenchState::numbers, [](BenchState& s, const BenchField& f) {
    std::array<BYTE, 8> value{};
    // Makes the compiler produce the id on each turn, so the look-up starts from the same input as
    // the field map call.
    benchmark::DoNotOptimize(f.ddmid);
    const BenchState::Place& p = s.places[s.placeOf[f.ddmid]];
    memcpy(value.data(), p.base + p.offset, p.size);
    benchmark::DoNotOptimize(value);
  });
}
BENCHMARK(BM_TableGetNumeric);

void BM_SetValueNumeric(benchmark::State& bench) {
  const DWORD one = 1;
  local_EachField(bench, &BenchState::numbers, [&](BenchState& s, const BenchField& f) {
    benchmark::DoNotOptimize(s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), f.type, f.size, &one));
  });
}
BENCHMARK(BM_SetValueNumeric);

void BM_TableSetNumeric(benchmark::State& bench) {
  const DWORD one = 1;
  local_EachField(bench, &BenchState::numbers, [&](BenchState& s, const BenchField& f) {
    benchmark::DoNotOptimize(f.ddmid);
    const BenchState::Place& p = s.places[s.placeOf[f.ddmid]];
    memcpy(p.base + p.offset, &one, p.size);
    // Makes the compiler assume the stored bytes are read, so it cannot drop or merge the copies.
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_TableSetNumeric);

void BM_GetValueMiss(benchmark::State& bench) {
  BenchState& s = local_State();
  // This row uses no field list, so it tests the function pointer itself.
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

// One pass over the numeric fields, through the field map or the floor.
bool local_PassGet(bool floor) {
  BenchState& s = local_State();
  if (s.numbers.empty()) return false;
  for (const BenchField& f : s.numbers) {
    if (floor) {
      std::array<BYTE, 8> value{};
      benchmark::DoNotOptimize(f.ddmid);
      const BenchState::Place& p = s.places[s.placeOf[f.ddmid]];
      memcpy(value.data(), p.base + p.offset, p.size);
      benchmark::DoNotOptimize(value);
    } else {
      local_Get(s, f);
    }
  }
  return true;
}

// Both branches write the value 1 to the same fields, so the two sides of the pair do matching
// work.
bool local_PassSet(bool floor) {
  BenchState& s = local_State();
  if (s.numbers.empty()) return false;
  const DWORD one = 1;
  for (const BenchField& f : s.numbers) {
    if (floor) {
      benchmark::DoNotOptimize(f.ddmid);
      const BenchState::Place& p = s.places[s.placeOf[f.ddmid]];
      memcpy(p.base + p.offset, &one, p.size);
      benchmark::ClobberMemory();
    } else {
      benchmark::DoNotOptimize(s.setValue(f.ddmid, s.devmode.data(), s.printerData.data(), f.type, f.size, &one));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  BenchRatioReporter reporter;
  // The rows are found by their registered names, so renaming a benchmark function means changing
  // these strings too.
  reporter.addRatio("get / table look-up + memcpy", "BM_GetValueNumeric", "BM_TableGetNumeric");
  reporter.addRatio("set / table look-up + memcpy", "BM_SetValueNumeric", "BM_TableSetNumeric");
  // The first function runs the field map and the second the floor.
  bench_RegisterPair("Get/numeric", nullptr, [] { return local_PassGet(false); }, [] { return local_PassGet(true); },
                     nullptr);
  bench_RegisterPair("Set/numeric", nullptr, [] { return local_PassSet(false); }, [] { return local_PassSet(true); },
                     nullptr);
  const int rc = bench_Run(argc, argv, reporter);
  bench_PrintPairs();
  // A failure of the run itself takes precedence; otherwise a failed pair still makes the exit
  // code 1.
  return rc != 0 ? rc : (bench_PairFailures() ? 1 : 0);
}

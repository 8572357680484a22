// Pixels per second through the source extraction and the image command
// for a 2048 × 2048 source in each translation class: 24-bit rows copied,
// 24-bit red and blue swapped, 32-bit, 16-bit translated pixel by pixel and
// 8-bit indexed. The image command goes to a stream that is not open, so
// only the extraction, the palette and the detection bookkeeping count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drw-image.h"
#include "gcol.h"
#include "ost.h"
#include "platform/gdi-builders.h"
#include "platform/platform.h"
#include "pws.h"

namespace {

// One pass handles 2048 × 2048 = 4,194,304 pixels, the count both benchmarks report per iteration.
constexpr LONG kSide = 2048;

// Holds both objects for one benchmark run; local_Free releases them.
struct Source {
  SURFOBJ* surface = nullptr;
  XLATEOBJ* xlate = nullptr;
};

struct Machine {
  bool ready = false;
  std::string root;
  PdevContext* context = nullptr;
};

// Set up once, on first use, and shared by both benchmarks. Any early return leaves ready false,
// and the benchmarks then skip instead of using a partly built context.
Machine& local_Machine() {
  static Machine machine = [] {
    Machine m;
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps the folders of runs going on at the same time apart.
    m.root = std::string(tmp && *tmp ? tmp : "/tmp") + "/image-translate-bench-" +
             std::to_string(GetCurrentProcessId());
    if (!plat_SetMachineRoot(m.root.c_str())) return m;
    m.context = new PdevContext{};
    m.context->output = ost_Create(nullptr);
    m.context->writer = pws_Create(m.context, 1);
    if (gcol_CreateResultCell(&m.context->colourResult) != 0) return m;
    m.ready = m.context->output && m.context->writer;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(local_Machine().root, ignored);
    });
    return m;
  }();
  return machine;
}

// Source kinds of the benchmarks' argument.
enum SourceKind { k24Copy, k24Swap, k32, k16, k8Indexed };

Source local_Source(int kind) {
  // Indexed by SourceKind, so the order must match the enum. The two 24-bit kinds share a format
  // and differ only in their translation object.
  static const ULONG formats[] = {BMF_24BPP, BMF_24BPP, BMF_32BPP, BMF_16BPP, BMF_8BPP};
  Source s;
  s.surface = plat_BuildBitmap(formats[kind], kSide, kSide, PLAT_BITMAP_TOPDOWN, 0);
  if (!s.surface) return s;
  for (LONG y = 0; y < kSide; ++y) {
    BYTE* row = plat_BitmapRow(s.surface, y);
    // Fills the full stride, padding included, with a pattern that differs from byte to byte and
    // wraps at 256: in row 1, byte 37 is 37 * 7 + 1 = 260, stored as 4.
    for (LONG i = 0; i < s.surface->lDelta; ++i) row[i] = static_cast<BYTE>(i * 7 + y);
  }
  if (kind == k8Indexed) {
    std::vector<ULONG> table(256);
    // A grey ramp: entry 0x80 becomes 0x808080, the same in each colour byte.
    for (ULONG i = 0; i < 256; ++i) table[i] = i * 0x010101;
    s.xlate = plat_BuildXlate(PLAT_XLATE_TABLE, table.data(), 256);
  } else {
    s.xlate = plat_BuildXlate(kind == k24Swap ? PLAT_XLATE_SWAP_RB
                              : kind == k24Copy ? PLAT_XLATE_IDENTITY_ALPHA
                                                : PLAT_XLATE_IDENTITY,
                              nullptr, 0);
  }
  return s;
}

void local_Free(Source& s) {
  plat_FreeXlate(s.xlate);
  plat_FreeBitmap(s.surface);
}

void BM_ExtractPixels(benchmark::State& state) {
  if (!local_Machine().ready) {
    state.SkipWithError("no machine");
    return;
  }
  Source s = local_Source(static_cast<int>(state.range(0)));
  const POINTL origin{0, 0};
  for (auto _ : state) {
    // Reset on each turn so that a call which allocates nothing leaves it null and the release is
    // skipped. The release is inside the timed loop and counts towards the result.
    HGLOBAL block = nullptr;
    BYTE* rows = drw_ExtractPixels(&origin, s.surface, kSide, kSide, s.xlate, DRW_EXTRACT_IMAGE, &block);
    benchmark::DoNotOptimize(rows);
    if (block) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  local_Free(s);
}

void BM_SendImage(benchmark::State& state) {
  Machine& m = local_Machine();
  if (!m.ready) {
    state.SkipWithError("no machine");
    return;
  }
  Source s = local_Source(static_cast<int>(state.range(0)));
  const POINTL origin{0, 0};
  const RECTL dest{0, 0, kSide, kSide};
  // The identity matrix, with a destination as large as the source, so no scaling is asked for.
  const float transform[6] = {1, 0, 0, 1, 0, 0};
  for (auto _ : state) {
    if (!drw_SendImage(m.context, s.surface, nullptr, kSide, kSide, &origin, nullptr, &dest, s.xlate, transform,
                       nullptr)) {
      state.SkipWithError("image not sent");
      // Leaves the loop rather than the function, so the source is still freed below.
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  local_Free(s);
}

void local_Classes(benchmark::internal::Benchmark* b) {
  b->ArgName("source");
  // The kind is passed as a number, so the rows are labelled source:0 to source:4 in enum order.
  for (int kind : {k24Copy, k24Swap, k32, k16, k8Indexed}) b->Arg(kind);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ExtractPixels)->Apply(local_Classes);
BENCHMARK(BM_SendImage)->Apply(local_Classes);

BENCHMARK_MAIN();

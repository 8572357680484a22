// Pixels per second of the colour transforms and the colour adjustment over
// a 4-megapixel buffer: an ICC lookup-table transform (loaded once from a
// lut16 scanner profile), the built-in display model's matrix path with and
// without the near-white corners, and the adjustment matrix. Loading the
// profile, which builds the 17^3 table, is measured on its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clr.h"
#include "icc-writer.h"
#include "icc.h"
#include "platform/platform.h"

namespace {

// 4,194,304 pixels; at three bytes each, a buffer is 12,582,912 bytes.
constexpr size_t kPixels = 2048 * 2048;
constexpr const char* kProfile = "c:\\bench\\scanner.icc";

// Filled once and shared by the rows that convert pixels. The fixed seed gives the same bytes in
// every run, so timings stay comparable.
std::vector<BYTE>& local_Source() {
  static std::vector<BYTE> pixels = [] {
    std::vector<BYTE> px(kPixels * 3);
    uint32_t seed = 12345;
    for (BYTE& b : px) {
      seed = seed * 1103515245u + 12345u;
      // Bits 16 to 23 are taken because the low bits of such a generator repeat after short
      // periods.
      b = static_cast<BYTE>(seed >> 16);
    }
    return px;
  }();
  return pixels;
}

// Also shared, so that allocating and first touching the pages stays out of the timed loops.
std::vector<BYTE>& local_Target() {
  static std::vector<BYTE> pixels(kPixels * 3);
  return pixels;
}

// A machine root of the program's own with one lut16 scanner profile on it.
bool local_MakeProfile() {
  // Runs once: Google Benchmark may call a benchmark function several times, and later calls get
  // the first result, failure included.
  static const bool made = [] {
    const char* tmp = getenv("TMPDIR");
    const std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/colour-bench-" +
                             std::to_string(GetCurrentProcessId());
    if (!plat_SetMachineRoot(root.c_str())) return false;
    // The exit handler captures nothing, so it needs a static path; being built before atexit is
    // called, the string is destroyed only after the handler has run.
    static const std::string removed = root;
    std::atexit([] { std::filesystem::remove_all(removed); });
    CreateDirectoryW(u"c:\\bench", nullptr);
    IccwLut lut;
    lut.grid = 17;
    lut.point = [](int a, int b, int c, uint16_t out[3]) {
      out[0] = static_cast<uint16_t>(a * 1800 + b * 1500 + c * 700);
      out[1] = static_cast<uint16_t>(a * 1000 + b * 3000 + c * 300);
      out[2] = static_cast<uint16_t>(a * 100 + b * 500 + c * 3500);
    };
    IccwProfile p;
    p.deviceClass = "scnr";
    p.tags.push_back({"A2B0", iccw_Lut(lut)});
    p.tags.push_back({"wtpt", iccw_Xyz(0.9642, 1.0, 0.8294)});
    const std::string bytes = iccw_Build(p);
    HANDLE file = CreateFileA(kProfile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure, so no row loads a truncated profile.
    return ok && written == bytes.size();
  }();
  return made;
}

// Times one transform over the whole buffer; t must be ready and stays the caller's to free.
void local_Run(benchmark::State& state, const ColourTransform* t) {
  std::vector<BYTE>& src = local_Source();
  std::vector<BYTE>& dst = local_Target();
  for (auto _ : state) {
    icc_ApplyTransform(t, src.data(), dst.data(), kPixels);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Items are pixels: 10 iterations report 41,943,040, from which the rate per second follows.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
}

void BM_IccApplyTable(benchmark::State& state) {
  ColourTransform t;
  icc_InitTransform(&t);
  // The profile must be on disk before it is loaded, and the mode check keeps another conversion
  // path from being timed under this name.
  if (!local_MakeProfile() || icc_LoadProfile(&t, kProfile) != 0 || t.mode != ICC_MODE_TABLE) {
    state.SkipWithError("no lookup-table transform");
    return;
  }
  local_Run(state, &t);
  icc_FreeTransform(&t);
}

void BM_IccApplyMatrix(benchmark::State& state) {
  ColourTransform t;
  icc_InitTransform(&t);
  if (icc_BuildTemperatureTransform(&t, static_cast<int>(state.range(0)), 22) != 0) {
    state.SkipWithError("no matrix transform");
    return;
  }
  local_Run(state, &t);
}

void BM_IccLoadProfile(benchmark::State& state) {
  if (!local_MakeProfile()) {
    state.SkipWithError("no profile");
    return;
  }
  ColourTransform t;
  icc_InitTransform(&t);
  for (auto _ : state) {
    if (icc_LoadProfile(&t, kProfile) != 0) {
      state.SkipWithError("load failed");
      break;
    }
    // Freed inside the loop, so the row times load and release together and each load starts from
    // a freed transform.
    icc_FreeTransform(&t);
  }
}

void BM_ClrApplyAdjustMatrix(benchmark::State& state) {
  ColourMatrix m;
  // The matrix is built outside the timed loop, so only its application to the pixels is measured.
  clr_BuildAdjustMatrix(&m, 20, 40, 30);
  std::vector<BYTE>& src = local_Source();
  std::vector<BYTE>& dst = local_Target();
  for (auto _ : state) {
    clr_ApplyAdjustMatrix(&m, src.data(), dst.data(), kPixels);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
}

}  // namespace

BENCHMARK(BM_IccApplyTable)->Unit(benchmark::kMillisecond);
// 6500 K: the plain matrix; 9300 K: the matrix with the near-white corners.
BENCHMARK(BM_IccApplyMatrix)->Arg(6500)->Arg(9300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IccLoadProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClrApplyAdjustMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

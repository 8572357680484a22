// The colour pipeline's image conversion over a 4-megapixel buffer: the
// adjustment matrix alone, and the matrix followed by the 6500 K display
// transform (the image steps a job with colour adjustment takes), against a
// memcpy of the same image; the table at the end gives conversion / memcpy.
// The row Matrix/4MP runs the matrix and the memcpy in interleaved rounds
// (bench-rounds.h) and gives memcpy / matrix; the rows Matrix/4MP/kernel-32
// and kernel-16 do the same with the matrix's narrower kernels (what CPUs
// without AVX-512 or AVX2 run), where this CPU has them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench-report.h"
#include "bench-rounds.h"
#include "common/clr.h"
#include "gcol.h"
#include "icc.h"

namespace {

constexpr DWORD kWidth = 2048;
constexpr DWORD kHeight = 2048;

std::vector<BYTE> local_Pixels() {
  std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>((i * 2654435761u) >> 24);
  return pixels;
}

void BM_ConvertImage(benchmark::State& state) {
  auto context = std::make_unique<ColourContext>();
  std::memset(context.get(), 0, sizeof(ColourContext));
  icc_InitTransform(&context->transforms[0]);
  icc_InitTransform(&context->transforms[1]);
  if (clr_BuildAdjustMatrix(&context->matrices[2], 10, 20, 10) != 0) {
    state.SkipWithError("no adjustment matrix");
    return;
  }
  context->imageMatrix = &context->matrices[2];
  context->imageSteps = GCOL_STEP_MATRIX;
  if (state.range(0) == 1) {
    if (icc_BuildTemperatureTransform(&context->transforms[0], 6500, 22) != 0) {
      state.SkipWithError("no display transform");
      return;
    }
    context->tableA = &context->transforms[0];
    context->imageSteps |= GCOL_STEP_TABLE;
  }
  const std::vector<BYTE> source = local_Pixels();
  std::vector<BYTE> target(source.size());
  for (auto _ : state) {
    int result = gcol_ConvertImage(context.get(), source.data(), target.data(), kWidth, kHeight, nullptr, nullptr,
                                   0, GCOL_FORMAT_RGB, 24, FALSE);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
  icc_FreeTransform(&context->transforms[0]);
}

void BM_MemcpyImage(benchmark::State& state) {
  const std::vector<BYTE> source = local_Pixels();
  std::vector<BYTE> target(source.size());
  for (auto _ : state) {
    memcpy(target.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}

// The matrix-only conversion and the memcpy of the interleaved row.
struct MatrixPair {
  std::unique_ptr<ColourContext> context = std::make_unique<ColourContext>();
  std::vector<BYTE> source = local_Pixels();
  std::vector<BYTE> target = std::vector<BYTE>(source.size());
  bool ready = false;
  MatrixPair() {
    std::memset(context.get(), 0, sizeof(ColourContext));
    icc_InitTransform(&context->transforms[0]);
    icc_InitTransform(&context->transforms[1]);
    ready = clr_BuildAdjustMatrix(&context->matrices[2], 10, 20, 10) == 0;
    context->imageMatrix = &context->matrices[2];
    context->imageSteps = GCOL_STEP_MATRIX;
  }
  bool convert() {
    const int result = gcol_ConvertImage(context.get(), source.data(), target.data(), kWidth, kHeight, nullptr,
                                         nullptr, 0, GCOL_FORMAT_RGB, 24, FALSE);
    benchmark::ClobberMemory();
    return ready && result >= 0;
  }
  // The matrix alone through one kernel, streaming as the default call does.
  bool convertWith(int kernel) {
    const int result = clr_ApplyAdjustMatrixWith(&context->matrices[2], source.data(), target.data(),
                                                 source.size() / 3, kernel, CLR_STREAM_LARGE);
    benchmark::ClobberMemory();
    return ready && result == 0;
  }
  bool copy() {
    memcpy(target.data(), source.data(), source.size());
    benchmark::ClobberMemory();
    return true;
  }
};

MatrixPair& local_MatrixPair() {
  static MatrixPair pair;
  return pair;
}

}  // namespace

// Argument 0: matrix only; 1: matrix and display transform.
BENCHMARK(BM_ConvertImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  bench_PinToOneCpu();
  BenchRatioReporter reporter;
  reporter.addRatio("matrix / memcpy", "BM_ConvertImage/0", "BM_MemcpyImage");
  reporter.addRatio("matrix + display transform / memcpy", "BM_ConvertImage/1", "BM_MemcpyImage");
  bench_RegisterPair("Matrix/4MP", nullptr, [] { return local_MatrixPair().convert(); },
                     [] { return local_MatrixPair().copy(); }, nullptr);
  const struct {
    const char* name;
    int kernel;
  } kernels[] = {{"Matrix/4MP/kernel-32", CLR_KERNEL_32}, {"Matrix/4MP/kernel-16", CLR_KERNEL_16}};
  for (const auto& k : kernels) {
    BYTE probe[3] = {};
    if (clr_ApplyAdjustMatrixWith(nullptr, probe, probe, 1, k.kernel, CLR_STREAM_NEVER) != 0) continue;
    const int kernel = k.kernel;
    bench_RegisterPair(k.name, nullptr, [kernel] { return local_MatrixPair().convertWith(kernel); },
                       [] { return local_MatrixPair().copy(); }, nullptr);
  }
  const int rc = bench_Run(argc, argv, reporter);
  bench_PrintPairs();
  return rc != 0 ? rc : (bench_PairFailures() ? 1 : 0);
}

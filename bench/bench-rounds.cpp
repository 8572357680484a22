/*
 * Times two calls against each other in alternating batches and keeps a summary for a closing
 * table. Registration wraps a pair in a benchmark whose iterations are the rounds and whose time
 * is set by hand; when it runs, the pair is set up, calibrated, timed and restored. Good rows
 * gather in g_results and bad ones count in g_failures, so the table and the failure count mean
 * something only after the benchmarks have run.
 */
#include "bench-rounds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct PairResult {
  std::string name;
  double oursNs = 0, anchorNs = 0, ratio = 0;
  int rounds = 0;
};

std::vector<PairResult> g_results;
int g_failures = 0;

double local_Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Nanoseconds of n calls; negative when a call failed.
double local_Batch(const BenchCall& call, long n) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) {
    if (!call()) return -1;
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The calls that take about two milliseconds, at least one.
long local_Calibrate(const BenchCall& call) {
  long n = 1;
  // Grows by 8 while a batch takes at most 0.2 ms, then by 2 so as not to overshoot far. A call of
  // 1 us goes through 1, 8, 64, 512, 1024 and 2048, and stops there at 2.048 ms. Very quick calls
  // end once n reaches 2^22.
  while (n < (1L << 22)) {
    const double ns = local_Batch(call, n);
    if (ns < 0) return -1;
    if (ns >= 2e6) break;
    n *= ns > 2e5 ? 2 : 8;
  }
  return n;
}

void local_Row(benchmark::State& state, const std::string& name, const std::function<bool()>& prepare,
               const BenchCall& ours, const BenchCall& anchor, const std::function<void()>& restore) {
  if (prepare && !prepare()) {
    ++g_failures;
    state.SkipWithError("the row could not be set up");
    return;
  }
  const bool smoke = bench_Rounds() <= 1;
  const long nOurs = smoke ? 1 : local_Calibrate(ours);
  const long nAnchor = smoke ? 1 : local_Calibrate(anchor);
  std::vector<double> oursNs, anchorNs, ratios;
  bool failed = nOurs < 0 || nAnchor < 0;
  for (auto _ : state) {
    // A failed row still uses up its rounds at time 0; the error is reported after the loop.
    if (failed) {
      state.SetIterationTime(0);
      continue;
    }
    // The count of kept rounds picks the order: ours goes first in rounds 0, 2, 4.
    const bool oursFirst = oursNs.size() % 2 == 0;
    const double first = oursFirst ? local_Batch(ours, nOurs) : local_Batch(anchor, nAnchor);
    const double second = oursFirst ? local_Batch(anchor, nAnchor) : local_Batch(ours, nOurs);
    const double o = (oursFirst ? first : second) / static_cast<double>(nOurs);
    const double a = (oursFirst ? second : first) / static_cast<double>(nAnchor);
    if (first < 0 || second < 0) {
      failed = true;
      state.SetIterationTime(0);
      continue;
    }
    oursNs.push_back(o);
    anchorNs.push_back(a);
    // Above 1 means ours is faster: 2 us against 6 us gives 3. A zero time gives 0 instead of a
    // division by zero.
    ratios.push_back(o > 0 ? a / o : 0);
    state.SetIterationTime((first + second) / 1e9);
  }
  // Runs even when a call failed, but not when prepare did.
  if (restore) restore();
  if (failed) {
    ++g_failures;
    state.SkipWithError("a call of the row failed");
    return;
  }
  PairResult r{name, local_Median(oursNs), local_Median(anchorNs), local_Median(ratios),
               static_cast<int>(ratios.size())};
  state.counters["ours_us"] = r.oursNs / 1000;
  state.counters["anchor_us"] = r.anchorNs / 1000;
  state.counters["ratio"] = r.ratio;
  g_results.push_back(r);
}

}  // namespace

int bench_Rounds() {
  const char* text = getenv("DRV_BENCH_ROUNDS");
  const int rounds = text && *text ? atoi(text) : 15;
  // Zero, negative or non-numeric text becomes 1, which is the uncalibrated smoke run.
  return rounds > 0 ? rounds : 1;
}

void bench_RegisterPair(const std::string& name, std::function<bool()> prepare, BenchCall ours, BenchCall anchor,
                        std::function<void()> restore) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [name, prepare, ours, anchor, restore](benchmark::State& state) {
                                 local_Row(state, name, prepare, ours, anchor, restore);
                               })
      ->Iterations(bench_Rounds())
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

int bench_PairFailures() { return g_failures; }

void bench_PrintPairs() {
  if (g_results.empty()) return;
  printf("\n%-28s %14s %14s %9s %7s\n", "row", "ours", "anchor", "anchor/ours", "rounds");
  for (const PairResult& r : g_results)
    printf("%-28s %11.3f us %11.3f us %9.2fx %7d\n", r.name.c_str(), r.oursNs / 1000, r.anchorNs / 1000, r.ratio,
           r.rounds);
}

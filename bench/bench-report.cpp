/*
 * Turns benchmark runs into medians and compares them. ReportRuns collects each repetition's time
 * under its run name, addRatio names pairs of those runs, and Finalize looks both medians up once
 * the normal console output is done. Names tie the steps together, so a ratio whose name matches
 * no run is left out of the table.
 */
#include "bench-report.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int bench_PinToOneCpu() {
  const char* chosen = getenv("DRV_BENCH_CPU");
  // An unset or empty DRV_BENCH_CPU means the CPU the process is on now.
  int cpu = chosen && *chosen ? atoi(chosen) : sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (cpu < 0 || sched_setaffinity(0, sizeof set, &set) != 0) return -1;
  fprintf(stderr, "pinned to CPU %d\n", cpu);
  return cpu;
}

void BenchRatioReporter::addRatio(const std::string& label, const std::string& numerator,
                                  const std::string& denominator) {
  ratios_.push_back({label, numerator, denominator});
}

double BenchRatioReporter::median(const std::string& run) const {
  auto it = times_.find(run);
  if (it == times_.end() || it->second.empty()) return 0;
  std::vector<double> v = it->second;
  std::sort(v.begin(), v.end());
  // An even count averages the middle two: 1, 2, 4, 9 gives 3.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BenchRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Aggregate rows such as the mean would otherwise count as extra repetitions.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // Rebuilt without the repetition suffix, so repetitions of BM_ConvertImage/1 share one entry.
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    // Adjusted time is in the run's unit: back to nanoseconds.
    times_[name].push_back(run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
  }
  ConsoleReporter::ReportRuns(runs);
}

void BenchRatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  if (ratios_.empty()) return;
  printf("\n%-34s %14s %14s %9s\n", "ratio (medians)", "numerator", "denominator", "ratio");
  for (const Ratio& r : ratios_) {
    double n = median(r.numerator);
    double d = median(r.denominator);
    if (n <= 0 || d <= 0) continue;
    printf("%-34s %11.3f us %11.3f us %9.2f\n", r.label.c_str(), n / 1000, d / 1000, n / d);
  }
}

int bench_Run(int argc, char** argv, BenchRatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

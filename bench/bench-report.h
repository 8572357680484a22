// What the comparing benchmarks share: pinning the program to one CPU and a
// console reporter that, after the runs, prints the median time of each run
// over its repetitions and the ratios between named pairs of runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// bench_PinToOneCpu: pins the process to the CPU named by DRV_BENCH_CPU, or
// to the one it runs on. Returns the CPU, -1 when pinning failed.
int bench_PinToOneCpu();

class BenchRatioReporter : public benchmark::ConsoleReporter {
 public:
  // After the runs, "label: numerator / denominator" with the two runs'
  // medians (run names as Google Benchmark prints them, without repeats).
  void addRatio(const std::string& label, const std::string& numerator, const std::string& denominator);
  // The median of a run over its repetitions, 0 when it did not run.
  double median(const std::string& run) const;

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Ratio {
    std::string label, numerator, denominator;
  };
  std::map<std::string, std::vector<double>> times_;  // ns per iteration
  std::vector<Ratio> ratios_;
};

// bench_Run: the rest of a comparing benchmark's main once its ratios are
// named: reads Google Benchmark's arguments, runs the benchmarks into the
// reporter and shuts down. Returns the program's exit code.
int bench_Run(int argc, char** argv, BenchRatioReporter& reporter);

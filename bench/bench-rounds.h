// Rows that compare our code with an anchor (the peer engine, memcpy) in
// interleaved rounds: each round times a batch of ours and a batch of the
// anchor, alternating which goes first, and the row reports the median of
// the per-round ratios, so that a busy machine moves both sides alike.
// DRV_BENCH_ROUNDS sets the rounds (default 15); with 1 round each side runs
// once, uncalibrated (the test command's smoke run).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// One side of a row: one call of the measured work; false stops the row
// with an error. The set-up and put-back around the batches are the row's.
using BenchCall = std::function<bool()>;

// bench_Rounds: the rounds a pair row runs.
int bench_Rounds();

// bench_RegisterPair: a row named `name` comparing ours with the anchor.
// prepare runs before the rounds and restore after them (either may be
// empty). The row's medians and ratio (anchor / ours) are printed in the
// table of bench_PrintPairs.
void bench_RegisterPair(const std::string& name, std::function<bool()> prepare, BenchCall ours, BenchCall anchor,
                        std::function<void()> restore);

// bench_PrintPairs: the table of every pair row that ran: median time of
// one call of each side and the median of the per-round ratios.
void bench_PrintPairs();

// bench_PairFailures: the rows that could not be set up or whose calls failed.
int bench_PairFailures();

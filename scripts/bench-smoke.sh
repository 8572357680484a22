#!/usr/bin/env bash
# Builds the benchmark tree and runs every benchmark program once, each row
# for one iteration (not timed, not compared): a benchmark that no longer
# builds or runs fails. Each program's output lands beside it in a .log.
set -euo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "bench-smoke.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
status=0
for program in build/bench/bin/*_bench; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  if DRV_BENCH_ROUNDS=1 "$program" --benchmark_min_time=0 >"build/bench/$name.log" 2>&1; then
    echo "benchmark $name: ran"
  else
    echo "benchmark $name: failed (build/bench/$name.log)"
    status=1
  fi
done
exit $status

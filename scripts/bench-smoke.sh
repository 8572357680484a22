#!/usr/bin/env bash
# Builds the benchmark tree and runs every benchmark program once, each row
# for one iteration (not timed, not compared): a benchmark that no longer
# builds or runs fails. Each program's output lands beside it in a .log.
set -euo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "bench-smoke.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
usage="usage: bash scripts/bench-smoke.sh [JOBS]"
case "${1:-}" in
  -h | --help) printf '%s\nbuilds the benchmark tree with JOBS jobs (default: every core) and runs each benchmark once\n' "$usage"; exit 0 ;;
  -*) printf 'bench-smoke.sh: unknown option "%s"\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if (($# > 1)); then printf 'bench-smoke.sh: one argument, not "%s" too\n%s\n' "$2" "$usage" >&2; exit 2; fi
if (($#)) && [[ ! $1 =~ ^[1-9][0-9]*$ ]]; then printf 'bench-smoke.sh: JOBS is a number of jobs, not "%s"\n%s\n' "$1" "$usage" >&2; exit 2; fi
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

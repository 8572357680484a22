#!/usr/bin/env bash
# Installs, builds the sanitizer tree and the 32-bit tree and runs their
# tests, then builds the fuzz tree (clang, libFuzzer) and gives each fuzz
# target a short smoke run on its seed corpus: a crash there fails too.
# Last the benchmark tree is built and each benchmark runs once, for one
# iteration (not timed): one that no longer builds or runs fails.
# The network tests (label netns) run inside namespaces of their own; under
# CI=true a harness that cannot make them fails instead of skipping, and no
# agent may outlive the tests.
set -euo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "run-tests.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
usage="usage: bash scripts/run-tests.sh"
case "${1:-}" in
  -h | --help) printf '%s\ninstalls, builds the sanitizer, 32-bit, fuzz and benchmark trees and runs every test\n' "$usage"; exit 0 ;;
  -*) printf 'run-tests.sh: unknown option "%s"\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if (($#)); then printf 'run-tests.sh: takes no arguments, not "%s"\n%s\n' "$1" "$usage" >&2; exit 2; fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
cmake --preset m32 >/dev/null
cmake --build --preset m32 -j "$jobs"
status=0
failed=()
echo "== tests: sanitizer build (64-bit) =="
ctest --preset ci || { status=1; failed+=("sanitizer tests"); }
# Only this tree's agents count: other trees on the machine run their own.
if left=$(pgrep -af -- 'snmpd|ppagent' | grep -F -- "$PWD/build/"); then
  printf 'an SNMP agent of the network tests is still running:\n%s\n' "$left"
  status=1
  failed+=("SNMP agents left running")
fi
echo "== tests: 32-bit build =="
ctest --preset m32 || { status=1; failed+=("32-bit tests"); }
echo "== fuzz smoke runs (clang, libFuzzer) =="
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"; then
  ctest --preset fuzz || { status=1; failed+=("fuzz smoke runs"); }
else
  echo "fuzz tree: build failed"
  status=1
  failed+=("fuzz build")
fi
echo "== benchmarks: one iteration each =="
bash scripts/bench-smoke.sh "$jobs" || { status=1; failed+=("benchmark smoke runs"); }
if ((status)); then
  printf 'run-tests.sh: failed: %s\n' "${failed[@]}" >&2
else
  echo "run-tests.sh: every step passed"
fi
exit $status

#!/usr/bin/env bash
# Installs, builds the sanitizer tree and the 32-bit tree, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
cmake --preset m32 >/dev/null
cmake --build --preset m32 -j "$jobs"
status=0
echo "== tests: sanitizer build (64-bit) =="
ctest --preset ci || status=1
echo "== tests: 32-bit build =="
ctest --preset m32 || status=1
exit $status

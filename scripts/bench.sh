#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark (or those named: scripts/bench.sh Json).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVR_BUILD_TESTS=OFF
cmake --build build/bench
for exe in build/bench/bench/bench_*; do
  name=$(basename "$exe")
  if [ $# -eq 0 ] || [[ " $* " == *" ${name#bench_} "* ]]; then
    echo "== $name"
    "$exe"
  fi
done

#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer. Safe to run again at any time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${KVR_TEST_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKVR_SANITIZE=ON -DKVR_WERROR=ON -DKVR_BUILD_BENCH=OFF
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

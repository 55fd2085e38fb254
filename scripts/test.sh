#!/usr/bin/env bash
# Sets up, builds and passes every test: the normal build, then the same tests under the address
# and undefined-behaviour sanitizers, then the fuzz targets for a bounded time each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQELMAR_SANITIZE=ON -DQELMAR_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Fuzz targets: built with clang's libFuzzer (the targets and what they link, nothing else) and run
# side by side, as many at once as there are cores, each for a bounded time on its seed corpus.
if ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQELMAR_FUZZERS=ON -DQELMAR_BENCHMARKS=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash scripts/fuzz.sh build-fuzz "$jobs"
fi

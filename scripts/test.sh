#!/usr/bin/env bash
# Sets up, builds and passes every test: the normal build, the 32-bit x86 build, then the same
# tests under the address and undefined-behaviour sanitizers, then the fuzz targets for a bounded
# time each.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each phase prints its wall-clock seconds, the processor seconds of the commands it ran (user and
# system) and the wall-clock total so far, so a slow run shows where the time went.
start=$SECONDS
phase_start=$SECONDS
phase_cpu=0
phase_name=""
# Processor seconds of every child waited for so far (user + system), from the shell's own
# /proc entry.
ticks=$(getconf CLK_TCK)
children_cpu() {
  local stat
  read -ra stat </proc/$$/stat
  echo $(((stat[15] + stat[16]) / ticks))
}
phase() {
  local cpu
  cpu=$(children_cpu)
  if [ -n "$phase_name" ]; then
    echo "phase: $phase_name $((SECONDS - phase_start)) s, cpu $((cpu - phase_cpu)) s (total $((SECONDS - start)) s, cpu $cpu s)"
  fi
  phase_name=$1
  phase_start=$SECONDS
  phase_cpu=$cpu
}
trap 'phase ""' EXIT

phase setup
bash scripts/setup.sh

jobs=$(nproc)

# The layout check and the three configure steps run side by side: each is mostly one process at a
# time, so one after the other they leave cores idle. The 32-bit build's configure step follows the
# normal one, which makes the driver directory it takes its data from.
phase format-configure
logs=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$logs"; phase ""' EXIT
# Runs a command in the background with its output in $logs/NAME.log; `finish NAME` waits for it,
# prints its output and fails as it failed.
declare -A pids
background() {
  local name=$1
  shift
  "$@" >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
finish() {
  local status=0
  wait "${pids[$1]}" || status=$?
  cat "$logs/$1.log"
  if [ "$status" -ne 0 ]; then
    echo "test: $1 failed (exit $status)"
    exit "$status"
  fi
}
# Every C++ source is laid out as .clang-format says.
check_format() {
  find driver platform tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -type f -print0 |
    xargs -0 -P "$jobs" -n 50 clang-format --dry-run -Werror
}
background format check_format
# Each test program runs as four processes, each with its share of the program's tests, as in the
# sanitizer build: one process per test spends about 40 % of the suite's processor time starting
# processes. A build configured by hand lists every test by name.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELMAR_TEST_SHARDS=4
# The 32-bit x86 build: the platform's base with QELMAR_W, QELMAR_R and QELMAR_S, tested against
# the x86-64 build (under qemu-i386 where the kernel cannot run i386 programs).
background configure-i386 cmake -S . -B build-i386 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  --toolchain cmake/i386.cmake -DQELMAR_HOST_BUILD_DIR="$PWD/build"
# One sanitizer build with clang serves the tests and the libFuzzer targets: each source is
# compiled once, with the sanitizers and the fuzzer's coverage. Its reports need only file and
# line, so it carries line tables rather than full debugging information (a tenth of its build).
background configure-sanitize env CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DQELMAR_SANITIZE=ON -DQELMAR_FUZZERS=ON -DQELMAR_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
finish format
finish configure-i386
finish configure-sanitize

phase build
cmake --build build -j "$jobs"
# The sanitizer build compiles beside the normal and 32-bit phases at the lowest priority: they
# keep the processors they ask for, and the build takes what they leave idle (a third of the
# normal tests' time goes to waiting on agents, timers and child processes). Its processor time
# is counted in the phase that waits for it.
background build-sanitize nice -n 19 cmake --build build-sanitize -j "$jobs"
phase test
ctest --test-dir build --output-on-failure -j "$jobs"

# The 32-bit x86 build, tested against the x86-64 build above.
phase build-i386
cmake --build build-i386 -j "$jobs"
phase test-i386
ctest --test-dir build-i386 --output-on-failure -j "$jobs"

# The rest of the sanitizer build with clang.
phase build-sanitize
finish build-sanitize
phase test-sanitize
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes some dynamic thread-local
# blocks (those of the libraries a test loads) for an old C library's layout and reads a bogus
# range from the words before them; LeakSanitizer's tracer then crashes at exit ("Tracer caught
# signal 11") after every test passed. Whether it does depends on where the blocks land, so a
# test program that meets it meets it on every run.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Fuzz targets side by side, as many at once as there are cores, each for a bounded time on its
# seed corpus.
phase fuzz
FUZZ_SECONDS="${FUZZ_SECONDS:-30}" bash scripts/fuzz.sh build-sanitize "$jobs"

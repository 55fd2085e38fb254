#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for FUZZ_SECONDS (default 30) on a copy of its seed
# corpus, JOBS targets at once. Prints each target's last lines; a target that reports a fault
# fails the run, with its whole log.
# Usage: scripts/fuzz.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# The leak check at a target's exit meets the sanitizer runtime's misreading of dynamic
# thread-local blocks as the sanitizer tests do (see scripts/test.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_tls_get_addr=0}"

run_one() {
  local target=$1 logs=$2
  local name work status
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  status=0
  "$target" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -timeout=10 "$work" >"$logs/$name.log" 2>&1 || status=$?
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $status)"
    cat "$logs/$name.log"
    return 1
  fi
  echo "fuzz: $name: $(grep -E '^#[0-9]+.*(DONE|exec/s)' "$logs/$name.log" | tail -1)"
}
export -f run_one

targets=()
for target in "$build"/fuzz/*/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
done
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"

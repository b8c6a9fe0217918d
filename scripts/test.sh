#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under AddressSanitizer/LeakSanitizer/UBSan,
# then each benchmark once, then each fuzz target for a while.
#   ORV_FUZZ_SECONDS  seconds per fuzz target (default 60; 0 skips fuzzing)
#   ORV_JOBS          parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs=${ORV_JOBS:-$(nproc)}
fuzz_seconds=${ORV_FUZZ_SECONDS:-60}

# Tests that open a real window need a display; give them a virtual one when there is none.
# Stages carry the seconds since the start, so a slow stage shows in the CI log.
stage() { echo "== $1 (at ${SECONDS}s)"; }

run_display() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    # -noreset: the server would reset each time its last client leaves, refusing the next window
    # a test opens right after another test closed its own.
    ORV_REQUIRE_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
  else
    "$@"
  fi
}

stage "include check"
# Includes follow the layer order and never close a cycle between folders; checked before building
# so that a wrong include fails in seconds. The benchmark runner's own check runs here too, for the
# same reason.
python3 scripts/check-includes.py --self-test
python3 scripts/check-includes.py
python3 scripts/bench-once.py --self-test

stage "build"
# One build serves every test and the fuzz targets: clang under AddressSanitizer, LeakSanitizer and
# UBSan, so that a fault shows where it happens; warnings are errors; every library carries libFuzzer's
# coverage, and only the fuzz executables link libFuzzer. The benchmarks are compiled too, and run
# once below (scripts/bench.sh measures them from a Release build).
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DORV_SANITIZE=ON -DORV_FUZZ=ON -DORV_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"

stage "tests"
# One ctest entry per test suite (cmake/OrvSuites.cmake); the output is kept to list the slowest.
log=build-asan/ctest-output.log
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_display ctest --test-dir build-asan --output-on-failure -j "$jobs" 2>&1 | tee "$log" || status=$?
echo "The ten slowest:"
# awk reads to the end: a reader that stops early (head) would kill sort with SIGPIPE, failing the run.
grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' |
  sort -rn | awk 'NR <= 10 { printf "  %8.1f s  %s\n", $1, $2 }'
[ "$status" -eq 0 ] || exit "$status"

stage "benchmarks, each once"
# Each benchmark once at every setting from the same build, so that one that crashes or reports an
# error, or a setting that outgrows what the game accepts, fails here rather than in the next
# measurement (scripts/bench.sh measures, from a Release build). The window benchmarks need the display.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_display python3 scripts/bench-once.py build-asan/bench "$jobs"

if [ "$fuzz_seconds" -gt 0 ] && ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  stage "fuzzing, ${fuzz_seconds}s per target, ${jobs} at a time"
  # Seeds too large to keep in the repository are made here: 300,000 thrown values around one null
  # nest deeper than any stack unless every nesting path counts against the reader's limit.
  mkdir -p build-asan/fuzz/seeds/fuzz_serializer
  { head -c 300000 /dev/zero | tr '\0' x; printf n; } >build-asan/fuzz/seeds/fuzz_serializer/deep_throw
  fuzz_one() {
    local target=$1 name corpus seeds=()
    name=$(basename "$target")
    corpus="build-asan/fuzz/corpus/$name"
    mkdir -p "$corpus"
    for dir in "fuzz/corpus/$name" "build-asan/fuzz/seeds/$name"; do
      [ -d "$dir" ] && seeds+=("$dir")
    done
    # Damage that only hurts in bulk (deep nesting, long texts) needs inputs far past libFuzzer's
    # default 4 KB limit. A crashing input is kept by an absolute path: a target may run each input
    # in a folder of its own.
    "$target" -max_len=524288 -max_total_time="$fuzz_seconds" -print_final_stats=0 \
      -artifact_prefix="$PWD/build-asan/fuzz/" "$corpus" "${seeds[@]}" \
      >"build-asan/fuzz/$name.log" 2>&1
  }
  pids=() names=()
  for target in build-asan/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    fuzz_one "$target" &
    pids+=($!) names+=("$(basename "$target")")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "${names[$i]}: $(tail -n 1 "build-asan/fuzz/${names[$i]}.log")"
    else
      echo "${names[$i]} FAILED:"
      tail -n 60 "build-asan/fuzz/${names[$i]}.log"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
fi
stage "all tests passed"

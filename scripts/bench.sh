#!/usr/bin/env bash
# Runs benchmark programs from a Release build and records their results as CSV in bench/results/,
# headed by the machine's core count, its load averages before the run, and the date.
# Usage: scripts/bench.sh bench_entity [bench_time ...]   (ORV_BENCH_REPETITIONS: 5 unless set)
# bench_window needs a display: without one it runs under Xvfb, and is skipped with a message when
# there is no Xvfb either.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BUILD_DIR:-build}
repetitions=${ORV_BENCH_REPETITIONS:-5}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "$@" >/dev/null
mkdir -p bench/results
for name in "$@"; do
  run=("$build/bench/$name")
  if [ "$name" = bench_window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
      echo "skipped $name: no display and no xvfb-run"
      continue
    fi
    run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
  fi
  out="bench/results/$name.csv"
  load=$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' '/')
  {
    echo "# cores=$(nproc) load=$load date=$(date -u +%Y-%m-%d) build=Release"
    "${run[@]}" --benchmark_format=json --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
      2>/dev/null | python3 scripts/bench-csv.py
  } >"$out"
  echo "wrote $out"
done

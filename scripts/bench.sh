#!/usr/bin/env bash
# Runs benchmark programs from a Release build and records their results as CSV in bench/results/,
# headed by the machine's core count and the date.  Usage: scripts/bench.sh bench_entity [bench_time ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "$@" >/dev/null
mkdir -p bench/results
for name in "$@"; do
  out="bench/results/$name.csv"
  {
    echo "# cores=$(nproc) date=$(date -u +%Y-%m-%d) build=Release"
    "$build/bench/$name" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      2>/dev/null | python3 scripts/bench-csv.py
  } >"$out"
  echo "wrote $out"
done

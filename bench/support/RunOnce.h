#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace orv::bench {

/// Whether the program runs to see that each benchmark works, not to measure it (the test command
/// sets ORV_BENCH_ONCE, scripts/bench-once.py): what a benchmark fixes for itself, its iterations or
/// how long it watches, then takes its least.
inline bool runOnce() {
  static const bool once = std::getenv("ORV_BENCH_ONCE") != nullptr;
  return once;
}

/// A benchmark's fixed iteration count: `n` when measuring, 1 when run once.
inline benchmark::IterationCount iterations(benchmark::IterationCount n) { return runOnce() ? 1 : n; }

}  // namespace orv::bench

// The screens' frame costs. Each screen's benchmarks live in bench/screens/, one file per screen, and
// are built into this one program.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

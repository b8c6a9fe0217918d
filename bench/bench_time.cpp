// Per-frame cost of the time layer: frame routine dispatch and the cooperative job queue.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/FrameRoutine.h"
#include "framework/closures/Async.h"
#include "runtime/Function.h"
#include "support/BenchProgram.h"

namespace orv {
namespace {

using bench::Program;

void BM_Routines1000(benchmark::State& state) {
  Program program;
  double total = 0;
  std::vector<Ref<FrameRoutine>> routines;
  for (int i = 0; i < 1000; ++i) routines.push_back(FrameRoutine::make(Value(rt::fn([&total](double dt) { total += dt; }))));
  for (auto _ : state) program.frame();
  benchmark::DoNotOptimize(total);
  for (auto& r : routines) r->drop();
}
BENCHMARK(BM_Routines1000);

// 100 jobs of 0.1 ms each: the jobs advance the manual clock instead of burning time, so what is
// measured is the queue's own work for a frame that runs them all.
void BM_AsyncFrame(benchmark::State& state) {
  Program program;
  auto queue = Entity::create<closures::Async>();
  Value job = rt::fn([&program] { program.clock.advanceBy(0.0001); });
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 100; ++i) queue->addJob(job);
    state.ResumeTiming();
    program.frame();  // the first frame after the queue was idle runs the whole batch
    state.PauseTiming();
    program.frame();  // the free frame
    program.frame();  // "complete"; the routine ends
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AsyncFrame);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();

// Per-frame cost of the motion layer: running tweens on entities with the animation trait, starting
// tweens, and the easing equations themselves.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/FrameRoutine.h"
#include "framework/Realtime.h"
#include "framework/Transitions.h"
#include "runtime/Function.h"
#include "support/BenchProgram.h"

namespace orv {
namespace {

using bench::Program;

Ref<Entity> animated() {
  return Entity::create(rt::record({{"strict", false}, {"traits", rt::array({Value(Entity::create<Realtime>())})}}));
}

/// Entities whose key is animated for longer than any run lasts.
std::vector<Ref<Entity>> tweening(int n, const char* key, const Value& start, const Value& tween) {
  std::vector<Ref<Entity>> out;
  for (int i = 0; i < n; ++i) {
    auto e = animated();
    e->call(key, start);
    e->call(key, tween);
    out.push_back(e);
  }
  return out;
}

// One frame of 800 entities, each with the trait and one number key tweening: 800 eased values
// written through the owners' pipelines.
void BM_Tweens800(benchmark::State& state) {
  Program program;
  auto entities = tweening(800, "x", Value(0), Tween::To(1e6, rt::record({{"duration", 1e6}, {"easing", "easeInOutQuad"}})));
  program.frame();  // the start frame
  for (auto _ : state) program.frame();
  state.SetItemsProcessed(state.iterations() * 800);
  for (auto& e : entities) e->drop();
}
BENCHMARK(BM_Tweens800);

// The same with point keys tweened to records {x, y}: the field interpolator reads the key's
// point, sets both fields and writes it back.
void BM_PointTweens800(benchmark::State& state) {
  Program program;
  auto entities = tweening(800, "pos", Value(rt::Point{0, 0}),
                           Tween::To(rt::record({{"x", 1e6}, {"y", -1e6}}), rt::record({{"duration", 1e6}})));
  program.frame();
  for (auto _ : state) program.frame();
  state.SetItemsProcessed(state.iterations() * 800);
  for (auto& e : entities) e->drop();
}
BENCHMARK(BM_PointTweens800);

// Writing a new tween to a key that is already animated: evaluation, parameter reading, routine
// creation and registration, and dropping the replaced routine.
void BM_TweenReplace(benchmark::State& state) {
  Program program;
  auto e = animated();
  e->call("x", 0);
  Value params = rt::record({{"duration", 1}, {"easing", "easeOutQuad"}});
  int i = 0;
  for (auto _ : state) e->call("x", Tween::To(++i, params));
  e->drop();
}
BENCHMARK(BM_TweenReplace);

// Every named equation once, looked up by name.
void BM_Easing41(benchmark::State& state) {
  const char* names[] = {"none",
                         "easeInQuad", "easeOutQuad", "easeInOutQuad", "easeOutInQuad",
                         "easeInCubic", "easeOutCubic", "easeInOutCubic", "easeOutInCubic",
                         "easeInQuart", "easeOutQuart", "easeInOutQuart", "easeOutInQuart",
                         "easeInQuint", "easeOutQuint", "easeInOutQuint", "easeOutInQuint",
                         "easeInSine", "easeOutSine", "easeInOutSine", "easeOutInSine",
                         "easeInExpo", "easeOutExpo", "easeInOutExpo", "easeOutInExpo",
                         "easeInCirc", "easeOutCirc", "easeInOutCirc", "easeOutInCirc",
                         "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeOutInElastic",
                         "easeInBack", "easeOutBack", "easeInOutBack", "easeOutInBack",
                         "easeInBounce", "easeOutBounce", "easeInOutBounce", "easeOutInBounce"};
  std::vector<Transitions::Equation> equations;
  for (const char* n : names) equations.push_back(Transitions::find(n));
  double t = 0;
  for (auto _ : state) {
    double sum = 0;
    for (auto f : equations) sum += f(t, 0, 100, 1, Value());
    benchmark::DoNotOptimize(sum);
    t = t > 0.99 ? 0 : t + 0.01;
  }
  state.SetItemsProcessed(state.iterations() * 41);
}
BENCHMARK(BM_Easing41);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();

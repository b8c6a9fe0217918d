// Cost of one write through the entity pipeline, beside a plain C++ field write.
#include <benchmark/benchmark.h>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "runtime/Function.h"

namespace orv {
namespace {

// One double field is written four ways, directly, by name through call, by name with a trait and
// two listeners attached, and by a dotted path from another entity, so the timings can be compared
// step by step.
class Unit : public Entity {
  ORV_CLASS(Unit, Entity)

 public:
  double hp = 0;
};

ORV_DEFINE_CLASS(Unit, "bench.Unit") { c.field("hp", &Unit::hp); }

void BM_DirectField(benchmark::State& state) {
  Unit u;
  double v = 0;
  for (auto _ : state) {
    u.hp = v;
    v += 1;
    benchmark::DoNotOptimize(u.hp);
    // Counts as a read of all memory, so the compiler must make the store to hp in each pass.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectField);

void BM_MemberWrite(benchmark::State& state) {
  auto u = Entity::create<Unit>();
  Sym key = ORV_SYM("hp");
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(u->call(key, Value(v++)));
}
BENCHMARK(BM_MemberWrite);

void BM_MemberWriteTraitListeners(benchmark::State& state) {
  auto trait = Entity::create();
  auto u = Entity::create<Unit>(rt::record({{"traits", rt::array({Value(trait)})}}));
  double sum = 0;
  // The two listeners add and subtract the same value, so once both have run sum is back at 0, as
  // with +3 then -3.
  u->on("hp", Value(rt::fn([&sum](double v) { sum += v; })));
  u->on("hp", Value(rt::fn([&sum](double v) { sum -= v; })));
  Sym key = ORV_SYM("hp");
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(u->call(key, Value(v++)));
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MemberWriteTraitListeners);

void BM_PathWrite(benchmark::State& state) {
  auto holder = Entity::create(rt::record({{"strict", false}}));
  auto u = Entity::create<Unit>();
  // Must come before the loop, as the path unit.hp starts from this member.
  holder->call("unit", Value(u));
  Sym key = ORV_SYM("unit.hp");
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(holder->call(key, Value(v++)));
}
BENCHMARK(BM_PathWrite);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();

// The cost of a hierarchy's walks by its depth: making one with its levels, putting a value at its
// bottom and dropping it again (everything at once, or the path with the levels it empties) grow
// with the number of levels, not with their square, and a depth of 100,000 takes well under a second.
#include <benchmark/benchmark.h>

#include <utility>

#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "framework/containers/Hierarchy.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv {
namespace {

using containers::ContainerMode;
using containers::Hierarchy;
using rt::Value;

/// `depth` levels, string and integer keys in turn above a bottom list, and the path to that list.
std::pair<Value, Value> deep(int depth) {
  auto levels = rt::Array::make();
  auto path = rt::Array::make();
  for (int i = 0; i + 1 < depth; ++i) {
    levels->push(i % 2 ? ContainerMode::IntHash() : ContainerMode::Hash());
    path->push(i % 2 ? Value(i) : Value("k"));
  }
  levels->push(ContainerMode::List());
  return {Value(levels), Value(path)};
}

Value hook() { return Value(closures::ProxyHook::make(Value(rt::fn([] {})))); }

void BM_HierarchyDeepDropAll(benchmark::State& state) {
  const auto [levels, path] = deep(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto h = rt::make<Hierarchy>(levels);
    h->apply(path, hook());
    benchmark::DoNotOptimize(h->drop());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HierarchyDeepDropAll)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

void BM_HierarchyDeepDropPath(benchmark::State& state) {
  const auto [levels, path] = deep(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto h = rt::make<Hierarchy>(levels);
    h->apply(path, hook());
    benchmark::DoNotOptimize(h->lookup(path));
    benchmark::DoNotOptimize(h->drop(path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HierarchyDeepDropPath)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();

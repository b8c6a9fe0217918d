// The cost of a keyed read and write on a record (interned keys, insertion-ordered storage) next to
// std::unordered_map with std::string keys, and of the Dynamo calls every constructor makes.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Dynamo.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Value.h"

namespace {

using orv::rt::Dict;
using orv::rt::Sym;
using orv::rt::Value;

// Gives the texts "key0" up to "key" plus n - 1, all different, so a container filled from them
// holds exactly n entries. The loops below read keys[0] before any wrap check, so n must be at
// least 1.
std::vector<std::string> keyTexts(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("key" + std::to_string(i));
  return out;
}

/// Cycles through every key so that no single slot stays hot.
constexpr int kMask = 15;

void BM_RecordGet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto record = Dict::makeRecord();
  std::vector<Sym> keys;
  for (const auto& t : keyTexts(n)) {
    // The Sym keys are made here, before the timed loop, so the loop pays for the lookup alone and
    // not for turning text into a key.
    keys.emplace_back(t);
    record->set(keys.back(), Value(1));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(record->find(keys[i]));
    // The mask wraps after index 15, the check below it after the last key. With 16 keys, 15 + 1 =
    // 16 masks to 0; with 4 keys, 3 + 1 = 4 passes the mask and the check resets it to 0.
    i = (i + 1) & kMask;
    if (i >= keys.size()) i = 0;
  }
}
BENCHMARK(BM_RecordGet)->Arg(16)->Arg(4);

void BM_RecordSet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto record = Dict::makeRecord();
  std::vector<Sym> keys;
  for (const auto& t : keyTexts(n)) {
    keys.emplace_back(t);
    record->set(keys.back(), Value(1));
  }
  size_t i = 0;
  int v = 0;
  for (auto _ : state) {
    // Each key was set during the setup, so this times overwriting an entry, not adding one. The
    // counter gives each write a new number.
    record->set(keys[i], Value(++v));
    i = (i + 1) & kMask;
    if (i >= keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(record.get());
}
BENCHMARK(BM_RecordSet)->Arg(16)->Arg(4);

void BM_StdUnorderedMapGet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::unordered_map<std::string, Value> map;
  std::vector<std::string> keys = keyTexts(n);
  for (const auto& k : keys) map.emplace(k, Value(1));
  size_t i = 0;
  for (auto _ : state) {
    // The strings are built beforehand, so the loop times a lookup by text without the cost of
    // making the key.
    benchmark::DoNotOptimize(map.find(keys[i]));
    i = (i + 1) & kMask;
    if (i >= keys.size()) i = 0;
  }
}
BENCHMARK(BM_StdUnorderedMapGet)->Arg(16)->Arg(4);

void BM_StdUnorderedMapSet(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::unordered_map<std::string, Value> map;
  std::vector<std::string> keys = keyTexts(n);
  for (const auto& k : keys) map.emplace(k, Value(1));
  size_t i = 0;
  int v = 0;
  for (auto _ : state) {
    // The map already holds each key, so operator[] finds an entry and the assignment replaces its
    // value; the map stays at n entries.
    map[keys[i]] = Value(++v);
    i = (i + 1) & kMask;
    if (i >= keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(map.size());
}
BENCHMARK(BM_StdUnorderedMapSet)->Arg(16)->Arg(4);

/// The same read through the holder dispatch that components use.
void BM_DynamoGetRecord(benchmark::State& state) {
  auto record = Dict::makeRecord();
  std::vector<Sym> keys;
  for (const auto& t : keyTexts(16)) {
    keys.emplace_back(t);
    record->set(keys.back(), Value(1));
  }
  // Wrapped once outside the loop, so the difference from BM_RecordGet with 16 keys is the
  // dispatch on the holder.
  Value holder(record);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orv::Dynamo::get(holder, keys[i]));
    // The mask alone is enough because there are exactly 16 keys; with fewer, the index would run
    // past the end of the vector.
    i = (i + 1) & kMask;
  }
}
BENCHMARK(BM_DynamoGetRecord);

/// A constructor's merge: class defaults with a nested record and a handler list, small parameters.
void BM_DynamoM(benchmark::State& state) {
  using orv::rt::array;
  using orv::rt::record;
  Value defaults = record({{"pos", Value(orv::rt::Point{0, 0})},
                           {"visible", true},
                           {"alpha", 1.0},
                           {"name", "element"},
                           {"on", record({{"children", array({1})}, {"dropped", array({2})}})},
                           {"style", record({{"font", "main"}, {"size", 12}})}});
  // The nested records overlap only in part: "dropped" and "size" are in both inputs, "children"
  // and "font" only in the defaults.
  Value params = record({{"name", "button"}, {"on", record({{"dropped", array({3})}})}, {"style", record({{"size", 14}})}});
  for (auto _ : state) benchmark::DoNotOptimize(orv::Dynamo::m(defaults, params));
}
BENCHMARK(BM_DynamoM);

}  // namespace

BENCHMARK_MAIN();

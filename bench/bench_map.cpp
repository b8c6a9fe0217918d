// The map layers: what keeping a layer in height order costs per frame while its children move.
// A busy level has some 200 items and figures in "items", a few workers and the dust they raise
// moving at once. Goal: one frame of 20 moving children well under 0.1 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "game/mapItems/YOrdered.h"
#include "runtime/Array.h"
#include "support/BenchProgram.h"

namespace {

using orv::Entity;
using orv::display::Element;
using orv::rt::Point;
using orv::rt::Ref;
using orv::rt::Value;

/// 200 children at random heights, 20 of them walking up and down through the others: each frame
/// every walker moves 4 px, turning at the layer's edges.
void BM_YOrderedMove200(benchmark::State& state) {
  orv::bench::Program program;
  constexpr int kChildren = 200;
  constexpr int kMoving = 20;
  constexpr double kHeight = 600;
  auto layer = orv::game::mapItems::YOrdered::create();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> height(0, kHeight);
  std::vector<Ref<Element>> children;
  for (int i = 0; i < kChildren; ++i) {
    children.push_back(Entity::create<Element>(orv::rt::record({{"pos", Value(Point{double(i), height(random)})}})));
    layer->call(ORV_SYM("children"), orv::containers::CUpdate::Append(orv::rt::array({Value(children.back())})));
  }
  std::vector<double> step(kMoving, 4.0);
  for (auto _ : state) {
    for (int i = 0; i < kMoving; ++i) {
      Element& c = *children[static_cast<size_t>(i * (kChildren / kMoving))];
      Point p = c.pos();
      if (p.y + step[i] < 0 || p.y + step[i] > kHeight) step[i] = -step[i];
      c.call(ORV_SYM("pos"), Value(Point{p.x, p.y + step[i]}));
    }
  }
  state.counters["moves"] = benchmark::Counter(kMoving);
  layer->drop();
}
BENCHMARK(BM_YOrderedMove200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

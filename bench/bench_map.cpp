// The map layers: what keeping a layer in height order costs per frame while its children move.
// A busy level has some 200 items and figures in "items", a few workers and the dust they raise
// moving at once. Goal: one frame of 20 moving children well under 0.1 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/Dynamo.h"
#include "framework/resources/Frame.h"
#include "framework/resources/FrameSequence.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/Package.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/workers/WorkerLevel.h"
#include "game/mapItems/YOrdered.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"
#include "support/BenchProgram.h"

namespace bench {

/// The level as the heroes see it: the walk graph and the camp.
class HeroLevel : public orv::Entity, public orv::game::WorkerLevel {
  ORV_CLASS(HeroLevel, orv::Entity)

 public:
  orv::game::Map* heroMap() override { return map.get(); }
  orv::game::MapNode* heroCampNode() override { return campNode.get(); }
  orv::Entity* heroCamp() override { return camp.get(); }

  orv::rt::Ref<orv::game::Map> map;
  orv::rt::Ref<orv::game::MapNode> campNode;
  orv::rt::Ref<orv::Entity> camp;
};

ORV_DEFINE_CLASS(HeroLevel, "bench.HeroLevel") {}

}  // namespace bench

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

/// Four heroes running back and forth between the ends of a 25-node grid with the speed boost on,
/// each raising its dust (an emitter with pooled puffs in the "items" layer): one frame of update,
/// walks, animation and dust together. Pictures are tiny stand-ins, so the measure is the game's
/// own work, not decoding.
void BM_Workers4Dust(benchmark::State& state) {
  using orv::Context;
  using orv::game::Worker;
  using A = orv::game::WorkerAction;
  orv::bench::Program program;
  orv::game::registerPackage();
  auto frames = orv::rt::Array::make();
  for (int i = 0; i < 8; ++i)
    frames->push(Value(orv::resources::Frame::noCrop(orv::rt::make<orv::platform::BitmapData>(4, 4))));
  const Value sequence = Value(orv::resources::FrameSequence::make(frames));
  Context::define(ORV_SYM("frames"), orv::rt::record({{"lookup", Value(orv::rt::fn([sequence](Value, Value done) {
                                                         std::vector<Value> args{sequence};
                                                         done(args);
                                                       }))}}));
  auto items = orv::game::mapItems::YOrdered::create();
  Context::define(ORV_SYM("items"), Value(items));
  Context::define(ORV_SYM("gameSounds"), orv::rt::record({{"bookSound", Value(orv::rt::fn([](Value) {}))},
                                                          {"playSound", Value(orv::rt::fn([](Value) {}))}}));
  Context::define(ORV_SYM("speedBoostValue"), Value(1.5));
  Context::define(ORV_SYM("speedBoost"), Value(true));

  auto nodes = orv::rt::Array::make();
  auto edges = orv::rt::Array::make();
  for (int i = 0; i < 25; ++i) {
    nodes->push(orv::rt::record({{"index", i}, {"pos", orv::rt::array({100.0 + (i % 5) * 120, 100.0 + (i / 5) * 100})}}));
    if (i % 5 < 4) edges->push(orv::rt::array({i, i + 1}));
    if (i < 20) edges->push(orv::rt::array({i, i + 5}));
  }
  auto map = orv::game::Map::make(orv::rt::record({{"nodes", Value(nodes)}, {"edges", Value(edges)}}));
  auto node = [&map](int i) { return map->nodes.array()->get(static_cast<size_t>(i)); };
  auto spot = [&node](int i) {
    const Value at = node(i);
    return Value(Entity::create(orv::rt::record({{"strict", false},
                                                 {"pos", orv::Dynamo::get(at, ORV_SYM("pos"))},
                                                 {"access", 20},
                                                 {"mapBinding", orv::rt::array({at})}})));
  };
  const Value ends[2] = {spot(0), spot(24)};
  auto level = Entity::create<bench::HeroLevel>(orv::rt::record({{"strict", false}}));
  level->map = map;
  level->campNode = node(0).as<orv::game::MapNode>();
  level->camp = Ref<Entity>(ends[0].as<Entity>());
  Context::define(ORV_SYM("level"), Value(level));

  std::vector<Ref<Worker>> heroes;
  const char* names[] = {"Vadez", "Zevuz", "Deradi", "Dirivo"};
  for (int i = 0; i < 4; ++i) {
    Value params = orv::rt::record({});
    Value made = Value(orv::rt::Registry::instance().create(std::string("tests.orvathil.") + names[i],
                                                            std::span<const Value>(&params, 1)));
    Ref<Worker> w(made.as<Worker>());
    w->order(orv::rt::array({A::Reset(node(0))}));
    heroes.push_back(w);
  }
  // Each hero runs to the far end and back, for ever; a new walk starts when the last one ends.
  std::vector<int> leg(4, 0);
  auto order = [&](int i) {
    leg[static_cast<size_t>(i)] ^= 1;
    heroes[static_cast<size_t>(i)]->order(
        orv::rt::array({A::Busy(true), A::WalkTo("run", ends[leg[static_cast<size_t>(i)]], Value(), Value()),
                        A::Busy(false)}));
  };
  for (int i = 0; i < 4; ++i) {
    heroes[static_cast<size_t>(i)]->on(ORV_SYM("busy"), Value(orv::rt::fn([&order, i](Value busy) {
                                          if (!orv::rt::toBool(busy)) order(i);
                                        })));
    order(i);
  }
  for (int i = 0; i < 120; ++i) program.frame();  // the dust pools reach their steady size
  for (auto _ : state) program.frame();
  state.counters["workers"] = benchmark::Counter(4);
  for (auto& w : heroes) w->drop();
  map->drop();
  items->drop();
}
BENCHMARK(BM_Workers4Dust)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

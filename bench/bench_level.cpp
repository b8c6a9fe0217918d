// The level: building the generated first level from its file (what a start or a restart costs
// before the player sees the map), the same level crowded with scenery, and one frame of it in
// play. Goals: a load under 150 ms, a frame's update under 2 ms, a crowded load in about linear
// time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/closures/Async.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/shell/AnimationLayouts.h"
#include "game/level/Level.h"
#include "game/map/Map.h"
#include "game/Package.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/YOrdered.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "platform/io/Files.h"
#include "support/BenchFolder.h"
#include "support/BenchProgram.h"
#include "support/LevelBench.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using rt::Ref;
using rt::Sym;
using rt::Value;
using bench::contentRoot;
using bench::LevelBench;

constexpr const char* kLevel = "levelO0";

bool haveContent(benchmark::State& state) {
  if (fs::is_regular_file(contentRoot() + "maps/" + kLevel + ".json")) return true;
  state.SkipWithError(("no generated content at " + contentRoot()).c_str());
  return false;
}

void BM_LevelLoad(benchmark::State& state) {
  if (!haveContent(state)) return;
  bench::Program program;
  LevelBench bench(kLevel);
  if (!bench.load(program)) {  // the first build also fills the picture cache, as a restart finds it
    state.SkipWithError("the level never finished building");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    const int before = static_cast<int>(program.clock.now() * 60 + 0.5);
    if (!bench.load(program)) state.SkipWithError("the level never finished building");
    frames += static_cast<int>(program.clock.now() * 60 + 0.5) - before;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

/// The first level with `n` more trees of scenery bound to no node, in a content folder that is
/// the generated one but for its levels.
void BM_LevelLoadScenery(benchmark::State& state) {
  if (!haveContent(state)) return;
  const int n = static_cast<int>(state.range(0));
  bench::TempFolder folder("scenery");
  const std::string root = folder.path + "/";
  for (const auto& entry : fs::directory_iterator(contentRoot())) {
    if (entry.path().filename() != "maps") fs::create_symlink(entry.path(), root + entry.path().filename().string());
  }
  std::string level = platform::Files::readText(contentRoot() + "maps/" + kLevel + ".json");
  std::string trees;
  for (int i = 0; i < n; ++i) {
    trees += R"({"item": "sceneryTree", "fPos": [)" + std::to_string(i % 1000) + ", " + std::to_string(100 + i / 20) + "]},";
  }
  const size_t at = level.find(R"("items": [)");
  if (at == std::string::npos) {
    state.SkipWithError("the level has no list of items");
    return;
  }
  level.insert(at + std::string_view(R"("items": [)").size(), trees);
  platform::Files::createDirectories(root + "maps");
  platform::Files::writeText(root + "maps/crowded.json", level);
  bench::Program program;
  LevelBench bench("crowded", root);
  if (!bench.load(program, 100000)) {  // fills the picture cache, as a restart finds it
    state.SkipWithError("the level never finished building");
    return;
  }
  for (auto _ : state) {
    if (!bench.load(program, 100000)) state.SkipWithError("the level never finished building");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LevelLoadScenery)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

/// The level in play: its timer and production cycle running, the three heroes running between
/// the camp and the far end of the road, the water animating.
void BM_LevelFrame(benchmark::State& state) {
  if (!haveContent(state)) return;
  using A = game::WorkerAction;
  bench::Program program;
  LevelBench bench(kLevel);
  if (!bench.load(program)) {
    state.SkipWithError("the level never finished building");
    return;
  }
  game::Level& level = bench.level();
  game::Map* map = level.map.get();
  const Value lastNode = map->nodes.array()->get(map->nodes.array()->size() - 1);
  auto spot = [](const Value& node) {
    return Value(Entity::create(rt::record({{"strict", false},
                                            {"pos", Dynamo::get(node, ORV_SYM("pos"))},
                                            {"access", 20},
                                            {"mapBinding", rt::array({node})}})));
  };
  const Value ends[2] = {spot(level.campNode), spot(lastNode)};
  std::vector<Ref<game::Worker>> heroes;
  for (const auto& [name, w] : level.workers.dict()->entries())
    if (auto* worker = w.as<game::Worker>()) heroes.emplace_back(worker);
  std::vector<int> leg(heroes.size(), 0);
  auto order = [&](size_t i) {
    leg[i] ^= 1;
    heroes[i]->perform(rt::array({A::Busy(true), A::WalkTo("run", ends[leg[i]], Value(), Value()), A::Busy(false)}));
  };
  for (size_t i = 0; i < heroes.size(); ++i) {
    heroes[i]->on(ORV_SYM("busy"), Value(rt::fn([&order, i](Value busy) {
                    if (!rt::toBool(busy)) order(i);
                  })));
    order(i);
  }
  Context::define(ORV_SYM("paused"), Value(false));
  for (int i = 0; i < 60; ++i) program.frame();
  for (auto _ : state) program.frame();
  state.counters["workers"] = benchmark::Counter(static_cast<double>(heroes.size()));
  for (const Value& end : ends) end.as<Entity>()->drop();
}
// A fixed count keeps the played time (10 s) well inside the level's clock.
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();

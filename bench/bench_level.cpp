// The level: building the generated first level from its file (what a start or a restart costs
// before the player sees the map), and one frame of it in play. Goals: a load under 150 ms, a
// frame's update under 2 ms.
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
#include "game/AnimationLayouts.h"
#include "game/Level.h"
#include "game/Map.h"
#include "game/Package.h"
#include "game/Worker.h"
#include "game/WorkerAction.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/YOrdered.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "support/BenchProgram.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using rt::Ref;
using rt::Sym;
using rt::Value;

constexpr const char* kLevel = "levelO0";

/// The generated content of the build the benchmark belongs to (ORV_BUILD_DIR, or the folder above
/// the program's own).
std::string contentRoot() {
  const char* build = std::getenv("ORV_BUILD_DIR");
  fs::path dir = build && *build ? fs::path(build) : fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  return (dir / "content").string() + "/";
}

/// What a level reaches in the context while it builds and runs, on the generated content: the
/// loading queue, the level files, the real pictures, the rules and their item classes. A class the
/// rules name that is not written yet is stood in for by a plain entity, so the measure follows the
/// item classes as they come.
class LevelBench {
 public:
  LevelBench() {
    game::registerPackage();
    Maths::seed(7);
    const std::string root = contentRoot();
    Context::define(ORV_SYM("loadingThread"), Value(Entity::create<closures::Async>()));
    Context::define(ORV_SYM("config"), Value(resources::Resources::make(rt::record(
                                           {{"urlPrefix", root}, {"defaultExtension", "json"}, {"asyncName", "loadingThread"}}))));
    auto pictures = resources::Resources::make(rt::record({{"urlPrefix", root + "webp/"}, {"defaultExtension", "webp"}}));
    Context::define(ORV_SYM("frames"),
                    Value(resources::Frames::make(rt::record({{"resources", Value(pictures)},
                                                              {"layouts", game::AnimationLayouts::get()},
                                                              {"frameProxies", game::AnimationLayouts::frameProxies()}}))));
    Context::define(ORV_SYM("gameplay"), game::mapItems::GRules::get());
    const Value standIn = Value(rt::fn([](Value config) {
      return Value(Entity::create(Dynamo::m(config, rt::record({{"strict", false}}))));
    }));
    auto classes = rt::Dict::makeRecord();
    const Value known = game::mapItems::GRules::classMap();
    for (const auto& [name, cls] : known.dict()->entries())
      classes->set(name, cls.isString() ? standIn : cls);
    Context::define(ORV_SYM("classMap"), Value(classes));
    items_ = game::mapItems::YOrdered::create();
    Context::define(ORV_SYM("items"), Value(items_));
    const Value quiet = Value(rt::fn([](Value) {}));
    Context::define(ORV_SYM("gameSounds"), rt::record({{"bookSound", quiet}, {"playSound", quiet}}));
    Context::define(ORV_SYM("speedBoostValue"), Value(1));
    Context::define(ORV_SYM("gameplayMode"), Value("normalMode"));
    Context::define(ORV_SYM("normalModeTimeAddition"), Value(90));
    Context::define(ORV_SYM("paused"), Value(false));
    level_ = Entity::create<game::Level>();
    Context::define(ORV_SYM("level"), Value(level_));
  }
  LevelBench(const LevelBench&) = delete;
  LevelBench& operator=(const LevelBench&) = delete;
  ~LevelBench() {
    level_->drop();
    items_->drop();
  }

  /// Resets the level and runs frames until its build has ended (the level pauses itself then);
  /// false when it never does.
  bool load(bench::Program& program) {
    Context::define(ORV_SYM("paused"), Value(false));
    level_->reset(Value(kLevel));
    for (int i = 0; i < 600; ++i) {
      program.frame();
      if (rt::toBool(Context::lookup(ORV_SYM("paused")))) return true;
    }
    return false;
  }

  [[nodiscard]] game::Level& level() const { return *level_; }

 private:
  Ref<game::Level> level_;
  Ref<game::mapItems::YOrdered> items_;
};

bool haveContent(benchmark::State& state) {
  if (fs::is_regular_file(contentRoot() + "maps/" + kLevel + ".json")) return true;
  state.SkipWithError(("no generated content at " + contentRoot()).c_str());
  return false;
}

void BM_LevelLoad(benchmark::State& state) {
  if (!haveContent(state)) return;
  bench::Program program;
  LevelBench bench;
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

/// The level in play: its timer and production cycle running, the three heroes running between
/// the camp and the far end of the road, the water animating.
void BM_LevelFrame(benchmark::State& state) {
  if (!haveContent(state)) return;
  using A = game::WorkerAction;
  bench::Program program;
  LevelBench bench;
  if (!bench.load(program)) {
    state.SkipWithError("the level never finished building");
    return;
  }
  game::Level& level = bench.level();
  auto* map = level.map.as<game::Map>();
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

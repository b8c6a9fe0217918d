// One frame of the in-level interface at its busiest on the offscreen back end: the top bar with
// all 12 counters active and the timer frozen, the lower bar with its production cycle running and
// all 3 altar effects on, 5 task panels plus the bonus panel, one of them stepping forward every
// 20 frames (each counting a task of 12 items round and round, as a level's tasks count a few),
// and the map overlay: the hover panel and its ground ellipse moving to another item every 10
// frames and 20 rising resource icons a second. The update and the draw are reported separately
// per frame, with the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/containers/Collection.h"
#include "framework/program/Program.h"
#include "game/Package.h"
#include "game/interfaces/indicators/BonusTaskIndicator.h"
#include "game/interfaces/overlay/GroundMark.h"
#include "game/interfaces/overlay/Hover.h"
#include "game/interfaces/indicators/IndicatorBar.h"
#include "game/interfaces/indicators/LowerIndicatorBar.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "game/interfaces/indicators/TaskIndicators.h"
#include "game/mapItems/GRules.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/time/Clock.h"
#include "runtime/Function.h"
#include "support/Content.h"
#include "support/AllocationCount.h"


namespace {

using orv::Context;
using orv::Entity;
using orv::rt::record;
using orv::rt::Sym;
using orv::rt::Value;

/// The map overlay's share of a frame: every 10 frames the pointer moves to the next of four items
/// (the hover panel and the ground ellipse follow it) and every 3 frames an item yields a resource
/// (20 rising icons a second). The popups and emissions are made once, as the level's own values;
/// the figure is what the overlay costs.
class OverlayLoad {
 public:
  explicit OverlayLoad(orv::platform::Sprite& root) {
    using orv::game::HoverParams;
    const orv::rt::Point size{1024, 768};
    layer_ = Entity::create<orv::display::Element>(record({{"name", "gameLayer"}, {"dimensions", Value(size)}}));
    Context::define(Sym("gameLayer"), Value(layer_));
    ellipse_ = Entity::create<orv::game::interfaces::GroundMark>(Value());
    hover_ = Entity::create<orv::game::interfaces::Hover>(Value());
    emissionLayer_ = Entity::create<orv::display::Element>(record({{"name", "emissions"}}));
    for (Entity* e : std::vector<Entity*>{ellipse_.get(), hover_.get(), emissionLayer_.get()})
      root.addChild(static_cast<orv::display::Element*>(e)->displayRef().get());
    Context::define(Sym("groundMark"), Value(ellipse_));
    Context::define(Sym("hover"), Value(hover_));
    Context::define(Sym("emissions"), Value(emissionLayer_));
    overlay_ = Entity::create<orv::game::interfaces::MapInterface>(Value());

    const char* kinds[] = {"logger", "farm", "quarry", "mine"};
    for (int i = 0; i < 4; ++i) {
      const Value pos = Value(orv::rt::Point{200.0 + 180 * i, 300.0 + 60 * (i % 2)});
      items_.push_back(Entity::create(record({{"strict", false}, {"pos", pos}, {"progress", 0}})));
      const Value hover = HoverParams::ItemReady(Value(items_.back()), Value(), Value(kinds[i]),
                                                 record({{"gold", 10 + i}, {"food", 3}}), record({{"wood", 2 + i}}), Value());
      popups_.push_back(
          {hover, orv::game::MapOverlay::GroundSpot{Value("medium"), Value(i % 2 ? "red" : "green"), pos}});
      const char* resource = i % 2 ? "gold" : "wood";
      yields_.push_back(record({{"pos", pos}, {"resources", record({{resource, 1 + i}})}, {"sound", false}}));
    }
  }

  void frame(int frame) {
    if (frame % 10 == 0) {
      const Popup& shown = popups_[static_cast<size_t>(frame / 10 % 4)];
      overlay_->show(shown.hover, shown.ground);
    }
    if (frame % 3 == 0) overlay_->showEmission(yields_[static_cast<size_t>(frame / 3 % 4)]);
  }

 private:
  orv::rt::Ref<orv::display::Element> layer_, emissionLayer_;
  orv::rt::Ref<orv::game::interfaces::GroundMark> ellipse_;
  orv::rt::Ref<orv::game::interfaces::Hover> hover_;
  orv::rt::Ref<orv::game::interfaces::MapInterface> overlay_;
  std::vector<orv::rt::Ref<Entity>> items_;
  /// What the level hands the overlay for one item: the panel's value and the ellipse's place.
  struct Popup {
    Value hover;
    orv::game::MapOverlay::GroundSpot ground;
  };
  std::vector<Popup> popups_;
  std::vector<Value> yields_;
};

/// The items of each task panel's task.
constexpr int kTaskItems = 12;

void BM_LevelHudFrame(benchmark::State& state) {
  orv::Program program(orv::Program::Headless{1024, 768, {&orv::game::registerPackage}});
  if (!orv::bench::loadScreenContent()) {
    state.SkipWithError(("no content at " + orv::bench::contentRoot()).c_str());
    return;
  }
  const Value resources = orv::game::mapItems::GRules::resources();
  Context::define(Sym("resources"), resources);
  Context::define(Sym("rBasicIndicators"), orv::rt::array({"materials", "gold", "mana"}));
  Context::define(Sym("taskIcons"), orv::rt::array({"altar", "zeus", "city", "lion", "raft"}));
  for (const char* d : {"timerFrozenDuration", "goldenSheepVisibleDuration", "speedBoostDuration"}) Context::call(Sym(d), Value(1e6));
  Context::call(Sym("paused"), Value(false));
  auto values = Entity::create(record({{"strict", false}, {"emitCycleProgress", 0}, {"bonusTimeExpired", false}}));
  Context::define(Sym("level"), Value(Entity::create(record({{"strict", false}, {"level", Value(values)}}))));

  auto root = orv::rt::make<orv::platform::Sprite>();
  program.stage().addChild(root.get());
  auto top = Entity::create<orv::game::interfaces::IndicatorBar>(Value());
  auto lower = Entity::create<orv::game::interfaces::LowerIndicatorBar>(record({{"x", 512}, {"y", 768}}));
  auto column = Entity::create<orv::game::interfaces::TaskIndicators>(record({{"x", 1000}, {"y", 50}}));
  auto bonus = Entity::create<orv::game::interfaces::BonusTaskIndicator>(record({{"x", 0}, {"y", 80}}));
  for (Entity* e : std::vector<Entity*>{top.get(), lower.get(), column.get(), bonus.get()})
    root->addChild(static_cast<orv::display::Element*>(e)->displayRef().get());

  top->call(Sym("reset"), Value());
  top->call(Sym("timeIndicator.reset"), Value(0.75));
  for (const Value& r : resources.array()->items()) values->call(Sym(orv::rt::toString(r)), Value(5));
  for (const char* flag : {"timerFrozen", "goldenSheepVisible", "speedBoost"}) Context::call(Sym(flag), Value(true));
  OverlayLoad overlay(*root);
  std::vector<orv::rt::Ref<Entity>> panels;
  for (int i = 0; i < 5; ++i) {
    const std::string path = "indicator" + std::to_string(i);
    column->call(Sym(path + ".show"), record({{"icon", "city"},
                                              {"taskItem", "house"},
                                              {"targetCount", kTaskItems},
                                              {"actualCount", 0},
                                              {"message", "Rebuild the houses of the city"}}));
    panels.emplace_back(column->children()->lookup(Sym(path)).as<Entity>());
  }

  auto& clock = *program.manualClock();
  auto& backend = program.backend();
  int frame = 0;
  double timeShare = 1;
  const Sym timeShareKey("timeShare"), cycleKey("emitCycleProgress"), stateKey("state"), countKey("actualCount");
  // The level writes states it made once.
  const Value fulfilled("fulfilled");
  auto step = [&] {
    ++frame;
    // A 3-minute level and a 4-second production cycle, as the level writes them every frame.
    timeShare = timeShare > 0 ? timeShare - 1.0 / (180 * 60) : 1;
    values->call(timeShareKey, Value(timeShare));
    values->call(cycleKey, Value((frame % 240) / 240.0));
    if (frame % 20 == 0) {
      Entity& panel = *panels[static_cast<size_t>(frame / 20 % 5)];
      panel.call(stateKey, fulfilled);
      panel.call(countKey, Value(frame / 100 % (kTaskItems + 1)));
    }
    overlay.frame(frame);
    clock.advanceBy(1.0 / 60.0);
    backend.dispatchEnterFrame();
  };
  // Past the first frames, which load pictures and lay out, and past the first time each change of
  // the load plays (a count's first text, a clip's first animation, a machine's first nested
  // entry): one lap of the task counts, which spans every other cycle of the load, while the timer
  // runs down through all of its shards; then the timer starts again, as at a level's restart.
  const int warmUp = 100 * (kTaskItems + 1) + 20;
  for (int i = 0; i < warmUp; ++i) {
    // Down to 0 at the last frame (the step takes a frame's share off first).
    timeShare = static_cast<double>(warmUp - 1 - i) / warmUp + 1.0 / (180 * 60);
    step();
    backend.render();
  }
  top->call(Sym("timeIndicator.reset"), Value(0.75));
  timeShare = 1;
  if (std::getenv("ORV_ALLOC_TRACE")) {
    // One whole production cycle of 240 frames, so every kind of frame shows in its share.
    orv::bench::traceAllocations(true);
    for (int i = 0; i < 240; ++i) {
      step();
      backend.render();
    }
    orv::bench::traceAllocations(false);
  }
  using Clock = std::chrono::steady_clock;
  double update = 0, draw = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = orv::bench::heapAllocations();
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    backend.render();
    const auto t2 = Clock::now();
    allocations += orv::bench::heapAllocations() - before;
    update += std::chrono::duration<double, std::micro>(t1 - t0).count();
    draw += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["update_us"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
  state.counters["draw_us"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Measures, in frames, how a beacon calls real heroes along a short road and reports their
 * arrival. Heroes are entered by name in the level's values entity, where "fire" finds those
 * present; the beacon then sends them off one after another. One frame counter stamps both the
 * heroes' first run and the beacon's events, so starts and arrivals can be compared directly. At
 * 60 frames a second, 0.3 seconds are 18 frames. Tests enter the heroes before firing, then run
 * enough frames for the walk.
 */
#include "game/mapItems/Beacon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "game/map/Map.h"
#include "game/workers/Worker.h"
#include "game/workers/WorkerAction.h"
#include "game/workers/WorkerLevelFixture.h"
#include "game/mapItems/MapItemFixture.h"
#include "runtime/Registry.h"
#include "support/game/StraightRoad.h"

namespace orv::game::test {
namespace {

using mapItems::Beacon;

/// Real heroes on a short road: the camp at node 0, the beacon at node 3, 600 px away.
class BeaconTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The functions do nothing: sounds are not checked here, but code that plays one finds
    // something to call.
    Context::define(ORV_SYM("gameSounds"), rt::record({{"bookSound", Value(rt::fn([](Value) {}))},
                                                       {"playSound", Value(rt::fn([](Value) {}))}}));
    Context::define(ORV_SYM("speedBoostValue"), Value(1));
    // Four nodes 200 px apart from x = 100, so node 3 lies at x = 700, where the beacon stands.
    map = straightRoad(4, {100, 300}, 200);
    values = Entity::create(rt::record({{"strict", false}}));
    camp = Entity::create(rt::record(
        {{"strict", false}, {"pos", rt::Point{100, 300}}, {"access", 0}, {"mapBinding", rt::array({node(0)})}}));
    // Needs the map, its first node and the camp, so it comes after all three.
    level = StandInWorkerLevel::make(map, Ref<MapNode>(node(0).as<MapNode>()), camp);
    level->call(ORV_SYM("level"), Value(values));
    Context::define(ORV_SYM("level"), Value(level));
  }
  // The beacon goes before the heroes it directs, and the heroes before the map they walk on.
  // Dropping the map also cuts the references that nodes and edges hold to one another.
  void TearDown() override {
    if (beacon_) beacon_->drop();
    beacon_ = nullptr;
    for (auto& [name, w] : heroes) w->drop();
    heroes.clear();
    map->drop();
    map = nullptr;
    EffectsTest::TearDown();
  }

  /// Another call-up from scratch: no heroes, no beacon, a new values entity.
  void freshCase() {
    // Map, camp and level stay as they are; what a case can change is replaced.
    if (beacon_) beacon_->drop();
    beacon_ = nullptr;
    for (auto& [name, w] : heroes) w->drop();
    heroes.clear();
    values = Entity::create(rt::record({{"strict", false}}));
    // The level must be handed the new entity, or heroes entered in it later would not be found
    // through the level.
    level->call(ORV_SYM("level"), Value(values));
    started.clear();
    heard.clear();
    // Start frames are compared with fixed numbers counted from "fire", so the count has to begin
    // at zero again.
    frame = 0;
  }
  [[nodiscard]] Value node(int i) const { return map->nodes.array()->get(static_cast<size_t>(i)); }

  /// Puts a hero of that class at the camp, under its name in the level, and notes the frame it
  /// starts running.
  void present(const std::string& name) {
    Value none = rt::record({});
    // Creates the hero by its class name, with one empty record as the only argument.
    Ref<rt::Object> made = rt::Registry::instance().create("tests.orvathil." + name, std::span<const Value>(&none, 1));
    // Gives null if the registered class is not a Worker, and the next line relies on it being
    // one.
    Ref<Worker> w(dynamic_cast<Worker*>(made.get()));
    w->order(rt::array({WorkerAction::Reset(node(0))}));
    // Notes the first start alone: a hero that stops and runs again keeps its earlier frame.
    w->on(ORV_SYM("running"), Value(rt::fn([this, name](Value v) {
            if (toBool(v) && !started.count(name)) started[name] = frame;
          })));
    // This entry makes the hero present; a name without one counts as absent.
    values->call(Sym(name), Value(w));
    heroes[name] = w;
  }
  Ref<Beacon> beacon(const Value& extra = Value()) {
    beacon_ = Beacon::create(Dynamo::m(
        rt::record({{"pos", rt::Point{700, 280}}, {"workerMode", "stay"}, {"mapBinding", rt::array({node(3)})}}), extra));
    // Each event gets a list of frames, so a test can see that it came exactly once as well as
    // when. The name is copied into a string owned by the listener.
    for (const char* event : {"DirivoArrived", "DeradiArrived", "ZevuzArrived", "VadezArrived", "allArrived"})
      beacon_->on(Sym(event), Value(rt::fn([this, name = std::string(event)](Value) { heard[name].push_back(frame); })));
    return beacon_;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Counted before the frame runs, so what happens in the first frame is stamped 1.
      ++frame;
      program->frames(1);
    }
  }

  Ref<Map> map;
  Ref<Entity> values;
  Ref<Entity> camp;
  Ref<StandInWorkerLevel> level;
  std::map<std::string, Ref<Worker>> heroes;
  int frame = 0;
  std::map<std::string, int> started;
  std::map<std::string, std::vector<int>> heard;

 private:
  Ref<Beacon> beacon_;
};

// Uses the default order and spacing, and follows three heroes from the call to the last report.
TEST_F(BeaconTest, FireCallsTheHeroesOneAfterAnotherAndReportsTheirArrival) {
  for (const char* name : {"Dirivo", "Deradi", "Zevuz"}) present(name);
  int resets = 0;
  values->on(ORV_SYM("resetQueue"), Value(rt::fn([&resets](Value) { ++resets; })));
  auto b = beacon();
  b->call(ORV_SYM("fire"), Value());
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("disabledQueue"))));
  run(600);

  // 0.3 s apart, each after the 0.1 s hand-ons of its Busy and Delay orders.
  EXPECT_NEAR(started["Dirivo"], 12, 1);
  // A wait of 18 frames plus a hand-on of 6 gives 24; the third hero waits 36 and starts at 42.
  // The first has no wait, just two hand-ons of 6, hence 12.
  EXPECT_NEAR(started["Deradi"], 24, 1);
  EXPECT_NEAR(started["Zevuz"], 42, 1);
  int last = 0;
  for (const char* name : {"Dirivo", "Deradi", "Zevuz"}) {
    const auto& arrived = heard[std::string(name) + "Arrived"];
    ASSERT_EQ(arrived.size(), 1u) << name;
    // Ends as the latest arrival, from which the report for the whole group is timed.
    last = std::max(last, arrived[0]);
    EXPECT_EQ(toString(heroes[name]->mode()), "stay") << name;
    EXPECT_TRUE(heroes[name]->busy()) << name << " is not given back";
  }
  ASSERT_EQ(heard["allArrived"].size(), 1u);
  // "allArrived" comes 18 frames after the last arrival, give or take 2.
  EXPECT_NEAR(heard["allArrived"][0] - last, 18, 2) << "0.3 s after the last arrival";
}

// Start times follow a hero's place among those present, not its place in the list.
TEST_F(BeaconTest, StartTimesSkipAbsentHeroes) {
  struct Case {
    const char* name;
    std::vector<const char*> present;
    Value params;
    std::map<std::string, int> starts;  // frames after "fire"
  };
  // In the second case Vadez is listed but absent, so Zevuz takes the second slot at 24 and not
  // the third at 42. In the last, the waits are 2, 3 and 4 seconds: 120, 180 and 240 frames, plus
  // 6 each.
  const Case cases[] = {
      {"only Zevuz listed", {"Dirivo", "Zevuz"}, rt::record({{"workers", rt::array({"Zevuz"})}}), {{"Zevuz", 12}}},
      {"an absent hero shifts nobody",
       {"Dirivo", "Zevuz"},
       rt::record({{"workers", rt::array({"Dirivo", "Vadez", "Zevuz"})}}),
       {{"Dirivo", 12}, {"Zevuz", 24}}},
      {"start delay 2, delay 1",
       {"Dirivo", "Deradi", "Zevuz"},
       rt::record({{"startDelay", 2}, {"delay", 1}}),
       {{"Dirivo", 126}, {"Deradi", 186}, {"Zevuz", 246}}},
  };
  for (const Case& c : cases) {
    for (const char* name : c.present) present(name);
    auto b = beacon(c.params);
    b->call(ORV_SYM("fire"), Value());
    // 15 seconds, enough for the latest start at frame 246 and the walk after it.
    run(900);
    std::map<std::string, int> got;
    for (const auto& [name, at] : started) got[name] = at;
    // The size check shows that a hero who is present but not listed, like Dirivo in the first
    // case, never ran.
    ASSERT_EQ(got.size(), c.starts.size()) << c.name;
    for (const auto& [name, at] : c.starts) EXPECT_NEAR(got[name], at, 1) << c.name << " " << name;
    EXPECT_EQ(heard["allArrived"].size(), 1u) << c.name;
    // The next case may use the same hero names, and their noted starts would otherwise stay.
    freshCase();
  }
}

TEST_F(BeaconTest, WithNobodyPresentNothingHappens) {
  auto b = beacon(rt::record({{"resetQueue", false}}));
  int resets = 0;
  values->on(ORV_SYM("resetQueue"), Value(rt::fn([&resets](Value) { ++resets; })));
  b->call(ORV_SYM("fire"), Value());
  run(120);
  EXPECT_EQ(resets, 0);
  // Null, not false: the key was never written.
  EXPECT_TRUE(values->lookup(ORV_SYM("disabledQueue")).isNull()) << "dispatch left alone";
  EXPECT_TRUE(heard["allArrived"].empty());
}

TEST_F(BeaconTest, StopMakesThePresentHeroesStand) {
  present("Deradi");
  auto b = beacon();
  b->call(ORV_SYM("fire"), Value());
  // The hero starts around frame 12, so at frame 30 it is on the road and well short of the
  // beacon.
  run(30);
  b->call(ORV_SYM("stop"), Value());
  // As long as the full run in the first test, in which the heroes do arrive, so the missing
  // events are not just late.
  run(600);
  EXPECT_EQ(toString(heroes["Deradi"]->mode()), "stay");
  EXPECT_TRUE(heard["DeradiArrived"].empty()) << "stopped on the way";
  EXPECT_TRUE(heard["allArrived"].empty());
}

}  // namespace
}  // namespace orv::game::test

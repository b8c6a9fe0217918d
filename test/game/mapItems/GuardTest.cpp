/*
 * Checks how a guard blocks the map, is driven away by one job and comes back. Its state changes
 * show up in several places: the blocking flag, the driveAway value that names its group, the
 * connectionsUpdated line in the level's log, and the alpha of the item. The guard and its first
 * child, the figure, are examined separately, because the fade belongs to the whole item while
 * pivot and trap radius belong to the figure.
 */
#include "game/mapItems/Guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using mapItems::Guard;

class GuardTest : public MapItemTest {
 protected:
  // Merges extra into the common record, so a test names only what differs, such as mute or pivot.
  // The guard is also kept in made_ for TearDown to drop.
  Ref<Guard> guard(const Value& extra = Value()) {
    auto g = Guard::create(Dynamo::m(rt::record({{"path", "guards/guard"},
                                                  {"pos", rt::Point{200, 100}},
                                                  {"item", "guard"},
                                                  {"duration", 0.8},
                                                  {"workerMode", "stay"},
                                                  {"disappearAnimation", true}}),
                                     extra));
    made_.push_back(g);
    return g;
  }
  static Ref<Entity> figure(Entity& g) { return childrenOf(g).at(0); }
  static double alpha(Entity& e) { return e.lookup(ORV_SYM("alpha")).floatValue(); }
  void TearDown() override {
    for (auto& g : made_) g->drop();
    made_.clear();
    MapItemTest::TearDown();
  }

 private:
  std::vector<Ref<Guard>> made_;
};

TEST_F(GuardTest, OneJobDrivesTheGuardAwayWithAFadeOfTheWholeItem) {
  auto g = guard();
  EXPECT_TRUE(toBool(g->lookup(ORV_SYM("blocking"))));
  hover(*g, true);
  click(*g);
  arrive(*g, *hero("Vadez"));
  // The job takes 0.8 s, so this stops about 0.05 s after its end, inside the 0.2 s wait before
  // the fade. The 0.6 s further down reaches about 0.65 s after the end, when the fade must be
  // complete.
  seconds(0.85);
  EXPECT_EQ(stateOf(*g), "disabled");
  EXPECT_FALSE(toBool(g->lookup(ORV_SYM("blocking"))));
  EXPECT_EQ(toString(values->lookup(ORV_SYM("driveAway"))), "guard");
  EXPECT_EQ(level->log.back(), "connectionsUpdated false");
  EXPECT_GT(alpha(*g), 0.9) << "the fade waits 0.2 s";
  seconds(0.6);
  EXPECT_EQ(alpha(*g), 0);
  EXPECT_EQ(alpha(*figure(*g)), 1) << "the figure keeps its own alpha";
  EXPECT_NE(toString(figure(*g)->lookup(ORV_SYM("frameSet"))), "disappear")
      << "the figure has a disappear sequence but is not told to play it";

  // No time passes between this call and the checks, so alpha has to be reset directly and not by
  // a fade in.
  g->call(ORV_SYM("toReady"), Value());
  EXPECT_EQ(alpha(*g), 1) << "back at once";
  EXPECT_TRUE(toBool(g->lookup(ORV_SYM("blocking"))));
  EXPECT_EQ(level->log.back(), "connectionsUpdated true");
}

TEST_F(GuardTest, DriveAwayNamesTheGroupAsItIsWhenTheGuardGoes) {
  int writes = 0;
  // Counts notifications, not distinct values: the second guard writes the same "guard" again, and
  // listeners must still hear it.
  values->on(ORV_SYM("driveAway"), Value(rt::fn([&writes](Value) { ++writes; })));
  auto first = guard();
  auto second = guard();
  first->call(ORV_SYM("toDisabled"), Value());
  second->call(ORV_SYM("toDisabled"), Value());
  EXPECT_EQ(writes, 2) << "two guards of one group report twice";
  EXPECT_EQ(toString(values->lookup(ORV_SYM("driveAway"))), "guard");

  auto third = guard();
  // The group is changed after creation and before the guard goes, so "gate" is reported only if
  // the name is read at that moment and not stored when the guard was made.
  third->call(ORV_SYM("taskGroup"), Value("gate"));
  third->call(ORV_SYM("toDisabled"), Value());
  EXPECT_EQ(toString(values->lookup(ORV_SYM("driveAway"))), "gate");
}

TEST_F(GuardTest, AMutedGuardIsPickedOnlyAfterWakeUp) {
  // Being muted shows as a disabled button. After wakeUp the ordinary hover and click must queue a
  // job, which proves more than the flag alone.
  auto g = guard(rt::record({{"mute", true}}));
  EXPECT_FALSE(toBool(g->lookup(ORV_SYM("button.enabled"))));
  g->call(ORV_SYM("wakeUp"), Value());
  EXPECT_TRUE(toBool(g->lookup(ORV_SYM("button.enabled"))));
  hover(*g, true);
  click(*g);
  EXPECT_EQ(stateOf(*g), "queued");
}

TEST_F(GuardTest, ThePivotDiceAndMirrorReachTheFigureOnly) {
  const Value pivot = display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom());
  auto g = guard(rt::record({{"pivot", pivot}, {"mirror", true}}));
  EXPECT_EQ(toString(figure(*g)->lookup(ORV_SYM("pivot"))), toString(pivot));
  EXPECT_NE(toString(g->lookup(ORV_SYM("pivot"))), toString(pivot));
  EXPECT_EQ(toString(figure(*g)->lookup(ORV_SYM("name"))), "button");
  // The record passes no trapRadius, so 40 is the value a figure gets by default.
  EXPECT_EQ(figure(*g)->lookup(ORV_SYM("trapRadius")).floatValue(), 40);

  // Without a pivot of its own the figure stands on 70% of its height.
  auto plain = guard();
  // R takes the share of the height as a number, so 0.7 puts the pivot between the middle and the
  // bottom edge used above.
  const Value standard = display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(Value(0.7)));
  EXPECT_EQ(toString(figure(*plain)->lookup(ORV_SYM("pivot"))), toString(standard));
}

}  // namespace
}  // namespace orv::game::test

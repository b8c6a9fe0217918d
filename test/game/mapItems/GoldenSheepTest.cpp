/*
 * Exercises the golden sheep as a clickable map item, from being shown through the hero's job to
 * the reward. The tests drive it by named calls, a hover, a click and a hero's arrival, then read
 * the result from the button's flags, the item's state and the level's log. The two bonus flags
 * live in the shared values entity and decide the reward, while the goldenSheepVisible call in the
 * Context takes the sheep away again. Sheep made by the helper stay referenced until teardown; one
 * test makes a bare sheep instead, to check that releasing the last reference is enough to free
 * it.
 */
#include "game/mapItems/GoldenSheep.h"

#include <gtest/gtest.h>

#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using display::Alignment;
using mapItems::GoldenSheep;

class GoldenSheepTest : public MapItemTest {
 protected:
  // Keeps a second reference in sheep_ so that TearDown can drop the sheep even when an assertion
  // ends the test early. The job lasts 0.1 s, which is why the tests wait 0.2 s for it to finish.
  Ref<GoldenSheep> sheep() {
    auto s = GoldenSheep::create(rt::record({{"path", "sheep/"},
                                             {"pos", rt::Point{40, 60}},
                                             {"pivot", bottom()},
                                             {"access", 40},
                                             {"duration", 0.1},
                                             {"workerMode", "stay"}}));
    sheep_.push_back(s);
    return s;
  }
  static Value bottom() { return Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom()); }
  static bool visible(Entity& s) { return toBool(s.lookup(ORV_SYM("button.visible"))); }
  static bool enabled(Entity& s) { return toBool(s.lookup(ORV_SYM("button.enabled"))); }
  /// Shows the sheep, queues its job by a click and lets a hero arrive.
  void collect(Entity& s, Entity& h) {
    // A new sheep is hidden, so show has to come before the click; the arrival comes last because
    // it needs the job that the click queued.
    s.call(ORV_SYM("show"), Value(true));
    hover(s, true);
    click(s);
    arrive(s, h);
  }
  // The sheep are dropped while the fixture's level and program still exist, so the base teardown
  // has to run last.
  void TearDown() override {
    for (auto& s : sheep_) s->drop();
    sheep_.clear();
    MapItemTest::TearDown();
  }
  std::vector<Ref<GoldenSheep>> sheep_;
};

TEST_F(GoldenSheepTest, YieldsWoolOnlyWhileTheBonusIsOpen) {
  struct Case {
    const char* name;
    bool taskComplete;
    bool timeExpired;
    const char* added;
  };
  // Wool comes only with both flags false: 1 gold and 1 wool. Either flag alone turns the reward
  // into 3 gold and a null wool amount.
  const Case cases[] = {
      {"bonus open", false, false, "addResources gold=1 goldenWool=1 with sound"},
      {"bonus task complete", true, false, "addResources gold=3 goldenWool=null with sound"},
      {"bonus time expired", false, true, "addResources gold=3 goldenWool=null with sound"},
  };
  for (const Case& c : cases) {
    // The rows share one level. The second and third expect the same line, so without this clear
    // the third would count 2 instead of 1.
    level->log.clear();
    values->call(ORV_SYM("bonusTaskComplete"), Value(c.taskComplete));
    values->call(ORV_SYM("bonusTimeExpired"), Value(c.timeExpired));
    auto s = sheep();
    auto h = hero("zevuz");
    collect(*s, *h);
    seconds(0.2);
    EXPECT_EQ(level->count(c.added), 1) << c.name;
    EXPECT_EQ(stateOf(*s), "ready") << c.name;
  }
}

TEST_F(GoldenSheepTest, ShowsHidesAndVanishesWhenTheHeroStarts) {
  auto s = sheep();
  EXPECT_FALSE(visible(*s)) << "hidden until shown";
  s->call(ORV_SYM("show"), Value(true));
  EXPECT_TRUE(visible(*s));
  EXPECT_TRUE(enabled(*s));

  auto h = hero("zevuz");
  hover(*s, true);
  click(*s);
  arrive(*s, *h);
  program->frames(1);
  EXPECT_EQ(stateOf(*s), "busy");
  EXPECT_FALSE(enabled(*s)) << "gathered";
  s->call(ORV_SYM("show"), Value(true));
  EXPECT_FALSE(enabled(*s)) << "show does nothing while busy";

  // The effect ends during the short job: the collection still completes.
  Context::call(ORV_SYM("goldenSheepVisible"), Value(false));
  seconds(0.2);
  EXPECT_EQ(level->count("addResources gold=1 goldenWool=1 with sound"), 1);
}

TEST_F(GoldenSheepTest, TheEffectEndingDropsAQueuedJob) {
  auto s = sheep();
  s->call(ORV_SYM("show"), Value(true));
  hover(*s, true);
  click(*s);
  ASSERT_EQ(stateOf(*s), "queued");
  // No hero has arrived yet, so the job is still only queued: it is given up with a single refund,
  // and the button goes off although the state returns to ready.
  Context::call(ORV_SYM("goldenSheepVisible"), Value(false));
  EXPECT_EQ(stateOf(*s), "ready");
  EXPECT_FALSE(enabled(*s));
  EXPECT_EQ(level->count("refund"), 1);
}

TEST_F(GoldenSheepTest, AStaleJobOfAnEarlierShowIsNotDroppedAgain) {
  auto s = sheep();
  auto h = hero("zevuz");
  collect(*s, *h);
  // Puts the hero back on the finished job as its worker. If the sheep still held on to that job,
  // ending the effect would have somebody to send home, and the order log would grow.
  level->jobs.at(0)->worker = h;
  seconds(0.2);
  const size_t orders = orderLog.size();
  s->call(ORV_SYM("show"), Value(true));
  Context::call(ORV_SYM("goldenSheepVisible"), Value(false));
  EXPECT_EQ(orderLog.size(), orders) << "the hero is not sent home from other work";
  EXPECT_EQ(level->count("refund"), 0);
}

TEST_F(GoldenSheepTest, ASheepReleasedWithoutADropIsFreed) {
  const char* const path = "tests.orvathil.mapItems.GoldenSheep";
  // Live counts are compared with their values from before, so objects already alive elsewhere
  // don't disturb the result.
  const int64_t before = Entity::liveCount(path);
  const int64_t controllers = Entity::liveCount("tests.orvathil.mapItems.MapItem");
  // Made bare, as by path, where no level exists and the pictures never arrive.
  Context::define(ORV_SYM("level"), Value());
  // This lookup drops its callback unanswered, so no picture is ever delivered and the callback
  // can't keep the sheep alive from here.
  Context::define(ORV_SYM("frames"), rt::record({{"lookup", Value(rt::fn([](Value, Value) { return Value(); }))}}));
  {
    // The reference ends with this block and drop is never called, so the count falls back only if
    // the sheep and its controller don't hold each other in a cycle.
    Ref<rt::Object> made = rt::Registry::instance().create(path, rt::Args());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Entity::liveCount(path), before + 1);
  }
  EXPECT_EQ(Entity::liveCount(path), before);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.mapItems.MapItem"), controllers);
}

TEST_F(GoldenSheepTest, ThePictureTakesThePivotTheSheepDoesNot) {
  auto s = sheep();
  const auto children = childrenOf(*s);
  // Has to be an ASSERT, as the next line indexes the first child.
  ASSERT_EQ(children.size(), 1u);
  const Ref<Entity>& picture = children[0];
  EXPECT_EQ(toString(picture->lookup(ORV_SYM("name"))), "button");
  EXPECT_EQ(toString(picture->lookup(ORV_SYM("pivot"))), toString(bottom()));
  EXPECT_NE(toString(s->lookup(ORV_SYM("pivot"))), toString(bottom()));
}

}  // namespace
}  // namespace orv::game::test

/*
 * Takes a building through its jobs: repair, upgrade, boost and putting out a fire.
 * `nextCoreState` names the job a click would order, and the keys of that job, such as `demands`,
 * `duration` and `hint`, are readable on the building beforehand. Starting the job moves
 * `core.state` to it, and its end brings the building to `working`, or to `broken` after a fire.
 * Between jobs a working building answers the level's emit cycle with resources. The tests read
 * events, reports, picture properties and the level's log.
 */
#include "game/mapItems/Building.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "framework/display/Clip.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using mapItems::Building;

// Two separate logs are kept: `events` for what the building itself raises, and `reports` for what
// reaches the shared values.
class BuildingTest : public MapItemTest {
 protected:
  // The base set-up comes first because it provides `values`, on which the listener is placed. An
  // entry reads like "repair logger", the key followed by the reported value.
  void SetUp() override {
    MapItemTest::SetUp();
    for (const char* report : {"repair"})
      values->on(Sym(report), Value(rt::fn([this, report](Value v) { reports.push_back(std::string(report) + " " + toString(v)); })));
  }
  /// A logger of the rules table's shape, with `extra` over it.
  Ref<Building> building(const Value& extra = Value()) {
    // The amounts are small so results can be worked out by hand: a boost multiplies by 3, and
    // level 3 is the top. There is no record for extinguishing, which the fire test relies on.
    const Value config = rt::record({
        {"path", "animations/buildings/logger"},
        {"item", "logger"},
        {"pos", rt::Point{200, 100}},
        {"boostMultiplier", 3},
        {"upgradeLevel", 1},
        {"maxUpgradeLevel", 3},
        {"repair", rt::record({{"duration", 1}, {"demands", rt::record({{"materials", 4}})}, {"workerMode", "build"},
                               {"workerSound", "repairBuilding"}})},
        {"upgrade", rt::record({{"duration", 1}, {"demands", rt::record({{"materials", 5}})}, {"workerMode", "build"}})},
        {"boost", rt::record({{"duration", 1}, {"demands", rt::record({{"mana", 1}})}, {"returnMode", "log"}})},
    });
    auto b = keep(Building::create(Dynamo::m(config, extra)));
    // Listening starts after creation, so a state given in the config leaves no entry in `events`.
    for (const char* e : {"repairStarted", "repairComplete", "upgradeStarted", "upgradeComplete", "boostStarted",
                          "boostComplete", "extinguishStarted", "extinguishComplete"})
      b->on(Sym(e), Value(rt::fn([this, e](Value) { events.push_back(e); })));
    return b;
  }
  /// Queues the next job by a click on the building and lets a hero arrive.
  void start(Entity& b) {
    // Pointing at the building comes before the click, as it would with a player. The one frame at
    // the end leaves the job just begun.
    hover(b, true);
    click(b);
    arrive(b, *hero("vadez"));
    program->frames(1);
  }
  /// Starts the next job and runs it to its end.
  void work(Entity& b) {
    start(b);
    seconds(1.1);
  }
  static std::string core(Entity& b) { return toString(b.lookup(ORV_SYM("core.state"))); }
  // The child may itself be a path: "button.broken" leads to a lookup of `button.broken.alpha`.
  static double alphaOf(Entity& b, const char* child) {
    return b.lookup(Sym(std::string(child) + ".alpha")).floatValue();
  }
  static bool shown(Entity& b, const char* child) { return toBool(b.lookup(Sym(std::string(child) + ".visible"))); }
  static std::string frameSetOf(Entity& b, const char* child) {
    return toString(b.lookup(Sym(std::string(child) + ".frameSet")));
  }
  // Triggers one production cycle by hand, so the tests do not depend on the level's own timing.
  void emitCycle() { level->call(ORV_SYM("doEmit"), Value()); }
  /// A resource record as "name=amount ...".
  static std::string text(const Value& resources) {
    std::string out;
    Dynamo::iterate(resources, [&](Sym k, const Value& v) { out += (out.empty() ? "" : " ") + k.str() + "=" + toString(v); });
    return out;
  }

  std::vector<std::string> events;
  std::vector<std::string> reports;
};

TEST_F(BuildingTest, ARepairFadesTheBuildingInAndIsReportedOnce) {
  auto b = building();
  EXPECT_EQ(core(*b), "broken");
  EXPECT_FALSE(b->isWorking());
  // A broken building offers the repair before anything is clicked, and its demands and hint are
  // already in place.
  EXPECT_EQ(toString(b->nextCoreState), "repair");
  EXPECT_EQ(text(b->lookup(ORV_SYM("demands"))), "materials=4");
  EXPECT_EQ(toString(b->lookup(ORV_SYM("hint"))), toString(rt::array({"repair", "logger"})));
  EXPECT_EQ(alphaOf(*b, "button.broken"), 1);
  EXPECT_EQ(alphaOf(*b, "button.normal"), 0);

  start(*b);
  EXPECT_EQ(events, std::vector<std::string>{"repairStarted"});
  EXPECT_EQ(core(*b), "repair");
  seconds(0.5);
  const double normal = alphaOf(*b, "button.normal");
  // A linear fade would be at about 0.5 here, so the bound of 0.75 proves the easing.
  EXPECT_GT(normal, 0.75) << "eased out: most of the fade comes early";
  EXPECT_LT(normal, 1);
  // The expression comes to 1 - 0.125 = 0.875. With the tolerance of 0.2 the broken picture must
  // still be above 0.675, so it fades later than the new one appears.
  EXPECT_NEAR(alphaOf(*b, "button.broken"), 1 - 0.5 * 0.5 * 0.5 * 1.0, 0.2);
  // Compared exactly, as both must have the same value in every frame, not just similar ones.
  EXPECT_EQ(alphaOf(*b, "field"), normal) << "the field follows the building";
  EXPECT_TRUE(reports.empty());

  seconds(0.6);
  EXPECT_EQ(events, (std::vector<std::string>{"repairStarted", "repairComplete"}));
  EXPECT_EQ(reports, std::vector<std::string>{"repair logger"});
  EXPECT_EQ(core(*b), "working");
  EXPECT_TRUE(b->isWorking());
  EXPECT_TRUE(toBool(b->lookup(ORV_SYM("isWorking"))));
  EXPECT_EQ(stateOf(*b), "ready");
  EXPECT_EQ(alphaOf(*b, "button.normal"), 1);
  EXPECT_EQ(alphaOf(*b, "button.broken"), 0);
  // Reaching `working` makes the building ask the level for its production cycle, once.
  EXPECT_EQ(level->count("massProductionCycle"), 1);
  EXPECT_EQ(toString(b->nextCoreState), "boost");
  EXPECT_EQ(level->count("addResources"), 0) << "a repair yields nothing";
}

// After the repair the boost is next. Keys that have a default are reset before the boost's record
// is applied, so the repair's `workerMode` disappears, while `workerSound` has no default and
// survives.
TEST_F(BuildingTest, TheNextJobResetsTheDefaultKeysAndKeepsAnyOther) {
  auto b = building();
  EXPECT_EQ(toString(b->lookup(ORV_SYM("workerMode"))), "build");
  work(*b);
  ASSERT_EQ(toString(b->nextCoreState), "boost");
  EXPECT_TRUE(b->lookup(ORV_SYM("workerMode")).isNull()) << "the repair's, reset";
  EXPECT_EQ(toString(b->lookup(ORV_SYM("returnMode"))), "log") << "the boost's own";
  EXPECT_EQ(text(b->lookup(ORV_SYM("demands"))), "mana=1");
  EXPECT_EQ(toString(b->lookup(ORV_SYM("hint"))), toString(rt::array({"boost", "logger"})));
  EXPECT_EQ(toString(b->lookup(ORV_SYM("workerSound"))), "repairBuilding") << "no default: it stays";
}

TEST_F(BuildingTest, ProductionIsTimesTheUpgradeLevelAndPausesDuringJobs) {
  auto b = building(rt::record({{"state", "working"}, {"production", rt::record({{"materials", 1}, {"food", 2}})}}));
  // At level 1 the configured amounts come out unchanged: 1 and 2.
  emitCycle();
  EXPECT_EQ(level->log.back(), "addResources materials=1 food=2");

  // The upgrade: the arrow is hovered, clicked and left before the hero comes.
  b->call(ORV_SYM("upgradeButton.mouseOverFlag"), Value(true));
  EXPECT_EQ(toString(b->nextCoreState), "upgrade");
  EXPECT_EQ(text(b->lookup(ORV_SYM("demands"))), "materials=5");
  b->call(ORV_SYM("upgradeButton.mouseDown"), Value());
  ASSERT_EQ(stateOf(*b), "queued");
  b->call(ORV_SYM("upgradeButton.mouseOverFlag"), Value(false));
  EXPECT_EQ(toString(b->nextCoreState), "upgrade") << "leaving the arrow keeps the queued upgrade";

  // The arrow's click has already queued the job, so only the arrival is needed; `start` would
  // click the building itself.
  arrive(*b, *hero("vadez"));
  program->frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"upgradeStarted"});
  EXPECT_EQ(b->upgradeLevel, 2) << "raised when the job starts";
  // Comparing the log's size catches any call to the level, not just one that adds resources.
  const size_t before = level->log.size();
  emitCycle();
  EXPECT_EQ(level->log.size(), before) << "nothing is produced while upgrading";

  seconds(1.1);
  EXPECT_EQ(events.back(), "upgradeComplete");
  EXPECT_EQ(core(*b), "working");
  // The upgrade has raised the level to 2, so 1 and 2 become 2 and 4.
  emitCycle();
  EXPECT_EQ(level->log.back(), "addResources materials=2 food=4");
  EXPECT_TRUE(reports.empty()) << "only repairs are reported";
}

// A building hands out the same amounts record again only while nobody kept the last one.
TEST_F(BuildingTest, AnAmountsRecordSomeoneKeptIsNotWrittenAgain) {
  auto b = building(rt::record({{"state", "working"}, {"production", rt::record({{"food", 2}})}}));
  // Makes the fake level hold on to the records it is handed, which is the case where the building
  // must make a new one.
  level->keepResources = true;
  emitCycle();
  // Set directly, without a job, so that the second cycle yields 2 * 3 = 6 and differs from the
  // first.
  b->upgradeLevel = 3;
  emitCycle();
  ASSERT_EQ(level->kept.size(), 2u);
  // Read after the second cycle on purpose: if the record had been reused, the first entry would
  // now say 6 as well.
  EXPECT_EQ(text(level->kept[0]), "food=2") << "the first cycle's amounts, as they were handed out";
  EXPECT_EQ(text(level->kept[1]), "food=6");
  EXPECT_EQ(level->log.back(), "addResources food=6");
}

TEST_F(BuildingTest, ABoostYieldsAtOnceWhenItEnds) {
  auto b = building(
      rt::record({{"state", "working"}, {"upgradeLevel", 2}, {"production", rt::record({{"food", 1}})}}));
  EXPECT_EQ(toString(b->nextCoreState), "boost");
  // Production 1 times level 2 times boost multiplier 3 gives 6, already shown before the boost
  // starts.
  EXPECT_EQ(text(b->lookup(ORV_SYM("emits"))), "food=6");
  start(*b);
  EXPECT_EQ(events, std::vector<std::string>{"boostStarted"});
  EXPECT_EQ(frameSetOf(*b, "button.normal"), "boost");
  const size_t before = level->log.size();
  emitCycle();
  EXPECT_EQ(level->log.size(), before) << "nothing is produced while boosting";
  seconds(1.1);
  // The boosted amount is paid by the end of the job itself; no cycle is triggered between the two
  // checks.
  EXPECT_EQ(level->count("addResources food=6 with sound"), 1);
  EXPECT_EQ(frameSetOf(*b, "button.normal"), "std");
  EXPECT_EQ(events.back(), "boostComplete");
  EXPECT_EQ(stateOf(*b), "ready");
}

TEST_F(BuildingTest, TheBoostMeasuresTheJobAtItsStart) {
  auto b = building(rt::record({{"state", "working"}, {"boost", rt::record({{"duration", 8}})}}));
  // The speed value only has to be 2 at the moment the job starts. 8 s of work then take 4 s, and
  // setting it back to 1 right away must not stretch them; the checks at 3.9 s and 4.1 s bracket
  // the end.
  Context::define(ORV_SYM("speedBoostValue"), Value(2));
  start(*b);
  Context::define(ORV_SYM("speedBoostValue"), Value(1));
  seconds(3.9);
  EXPECT_EQ(core(*b), "boost");
  seconds(0.2);
  EXPECT_EQ(core(*b), "working") << "8 s of work at double speed";
}

TEST_F(BuildingTest, TheUpgradeArrowShowsOnlyWhileAnUpgradeIsPossible) {
  struct Case {
    const char* name;
    const char* state;
    int level;
    bool maxTwo;
    bool arrow;
  };
  // The standard config allows level 3, so the arrow is gone at 3. `maxUpgrade2` lowers the limit,
  // which makes level 2 the top as well.
  const Case cases[] = {
      {"working below the top", "working", 1, false, true},  {"working at the top", "working", 3, false, false},
      {"level 2 after maxUpgrade2", "working", 2, true, false}, {"broken", "broken", 1, false, false},
  };
  for (const Case& c : cases) {
    auto b = building(rt::record({{"state", c.state}, {"upgradeLevel", c.level}}));
    if (c.maxTwo) b->call(ORV_SYM("maxUpgrade2"), Value());
    EXPECT_EQ(shown(*b, "upgradeButton"), c.arrow) << c.name;
    // Moving off the arrow makes the building choose its next job again, and without the pointer
    // there that is never the upgrade.
    b->call(ORV_SYM("upgradeButton.mouseOverFlag"), Value(false));
    EXPECT_EQ(toString(b->nextCoreState), std::string(c.state) == "working" ? "boost" : "repair") << c.name;
  }
}

TEST_F(BuildingTest, PointingAtTheBuildingShowsTheArrowAndTheBoostButton) {
  auto b = building(rt::record({{"state", "working"}}));
  EXPECT_FALSE(shown(*b, "upgradeButton.wrapper"));
  EXPECT_FALSE(shown(*b, "boostButton"));
  // The building's own roll-over reveals both buttons, so neither has to be pointed at first.
  b->call(ORV_SYM("button.rollOver"), Value());
  EXPECT_TRUE(shown(*b, "upgradeButton.wrapper"));
  EXPECT_TRUE(shown(*b, "boostButton"));
  EXPECT_TRUE(shown(*b, "boostButtonBack"));
  EXPECT_EQ(b->lookup(ORV_SYM("boostButton.pos")).pointValue().x, -35) << "beside the arrow";
  EXPECT_EQ(b->lookup(ORV_SYM("boostButtonBack.pos")).pointValue().x, b->lookup(ORV_SYM("boostButton.pos")).pointValue().x);

  // Level 3 is the maximum, so the arrow vanishes while the pointer is still on the building, and
  // the boost button must move at once from -35 to 0.
  b->call(ORV_SYM("upgradeLevel"), Value(3));
  EXPECT_FALSE(shown(*b, "upgradeButton"));
  EXPECT_EQ(b->lookup(ORV_SYM("boostButton.pos")).pointValue().x, 0) << "alone in the middle";

  b->call(ORV_SYM("button.rollOut"), Value());
  EXPECT_FALSE(shown(*b, "boostButton"));
  EXPECT_FALSE(shown(*b, "boostButtonBack"));
}

// Putting out the fire leads to `broken`, not to `working`, so a repair has to follow before the
// building produces. It is not reported either.
TEST_F(BuildingTest, ABuildingOnFireIsPutOutFirstAndStaysBroken) {
  auto b = building(rt::record({{"state", "onFire"}}));
  EXPECT_TRUE(shown(*b, "fire"));
  EXPECT_EQ(toString(b->nextCoreState), "extinguish");
  EXPECT_EQ(b->lookup(ORV_SYM("duration")).floatValue(), 0) << "no record: the defaults";
  EXPECT_TRUE(b->lookup(ORV_SYM("demands")).isNull());
  // With a duration of 0 the job is over well within the time `work` runs.
  work(*b);
  EXPECT_EQ(events, (std::vector<std::string>{"extinguishStarted", "extinguishComplete"}));
  EXPECT_EQ(core(*b), "broken");
  EXPECT_FALSE(shown(*b, "fire"));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(toString(b->nextCoreState), "repair");
}

TEST_F(BuildingTest, ThePicturesTakeTheDisplayKeysOfTheConfiguration) {
  auto b = building(rt::record({{"mirror", true}}));
  // One `mirror` key in the config must reach the broken picture, the normal one and the field
  // alike, or they would no longer match.
  for (const char* child : {"button.broken", "button.normal", "field"})
    EXPECT_TRUE(toBool(b->lookup(Sym(std::string(child) + ".mirror")))) << child;
  // The names come from the configured path with a suffix for the broken, boosted and field
  // pictures, and none for the normal one.
  for (const char* asset : {"animations/buildings/loggerBroken", "animations/buildings/logger",
                            "animations/buildings/loggerBoost", "animations/buildings/loggerField"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), asset), asked.end()) << asset;
}

}  // namespace
}  // namespace orv::game::test

/*
 * Takes an altar through its repair and its boost and checks what it reports, when its production
 * reaches the level and which job settings survive into the next job. The fixture notes repair
 * reports from the values entity and the altar's own start and completion events, in order. A job
 * is run by queueing the altar, letting a hero arrive and then letting the job's one second pass.
 * An altar is broken unless created idle, and it must be repaired before the next job is the
 * boost.
 */
#include "game/mapItems/Altar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using display::Alignment;
using mapItems::Altar;

class AltarTest : public MapItemTest {
 protected:
  void SetUp() override {
    MapItemTest::SetUp();
    // Keeps the reported value, not just the fact of a report, so a test can tell "altar" from the
    // item's own name.
    values->on(ORV_SYM("repair"), Value(rt::fn([this](Value v) { reports.push_back(toString(v)); })));
  }
  /// An altar of the rules table's shape, with `extra` over it.
  Ref<Altar> altar(const Value& extra = Value()) {
    // Both jobs last 1 second, so the tests wait 1.1 to be past the end. The boost names no sound,
    // which the test of the lingering sound relies on.
    const Value config = rt::record({
        {"path", "animations/altars/altarZeus"},
        {"item", "altarZeus"},
        {"pos", rt::Point{300, 120}},
        {"pivot", pivot()},
        {"dice", rt::array({5, 1})},
        {"production", rt::record({{"mana", 1}})},
        {"boostMultiplier", 3},
        {"repair", rt::record({{"duration", 1}, {"demands", rt::record({{"materials", 5}})}, {"workerMode", "build"},
                               {"sound", "altarRepaired"}})},
        {"boost", rt::record({{"duration", 1}, {"demands", rt::record({{"food", 3}})}, {"workerMode", "pray"}})},
    });
    auto a = keep(Altar::create(Dynamo::m(config, extra)));
    // Added after creation, so events fired while the altar is being built are not noted. The
    // captured pointer refers to a string literal and stays valid after the loop.
    for (const char* e : {"repairStarted", "repairComplete", "boostStarted", "boostComplete"})
      a->on(Sym(e), Value(rt::fn([this, e](Value) { events.push_back(e); })));
    return a;
  }
  static Value pivot() { return Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(0.75)); }
  // The click orders the current job; a second click before a hero arrives takes the order back.
  void queue(Entity& a) {
    hover(a, true);
    click(a);
  }
  // The frame after the arrival lets the job begin, so the core state can be read as soon as this
  // returns.
  void start(Entity& a) {
    queue(a);
    arrive(a, *hero("zevuz"));
    program->frames(1);
  }
  // The core state tells which job runs ("repair", "idle"); it is separate from the item's own
  // state, which stateOf reads as "ready".
  static std::string core(Entity& a) { return toString(a.lookup(ORV_SYM("core.state"))); }
  void emitCycle() { level->call(ORV_SYM("doEmit"), Value()); }

  std::vector<std::string> events;
  std::vector<std::string> reports;
};

// Follows a broken altar through its repair: no production before, a fade between the two pictures
// during it, one mana per cycle after.
TEST_F(AltarTest, ARepairedAltarIsReportedAsAnAltarAndProducesWhileIdle) {
  auto a = altar();
  EXPECT_FALSE(a->isWorking());
  emitCycle();
  EXPECT_EQ(level->count("addResources mana=1"), 0) << "a broken altar makes nothing";

  start(*a);
  EXPECT_EQ(core(*a), "repair");
  // Halfway through the 1-second repair the normal picture has risen to 0.5 and the broken one has
  // fallen to 0.5.
  seconds(0.5);
  EXPECT_NEAR(a->lookup(ORV_SYM("button.normal.alpha")).floatValue(), 0.5, 0.05) << "a linear fade";
  EXPECT_NEAR(a->lookup(ORV_SYM("button.broken.alpha")).floatValue(), 0.5, 0.05);
  // Together with the 0.5 above this makes 1.1 seconds, just past the end of the repair.
  seconds(0.6);
  EXPECT_EQ(events, (std::vector<std::string>{"repairStarted", "repairComplete"}));
  EXPECT_EQ(reports, std::vector<std::string>{"altar"}) << "whatever its kind";
  EXPECT_TRUE(a->isWorking());
  EXPECT_EQ(core(*a), "idle");
  EXPECT_EQ(level->count("massProductionCycle"), 1);
  EXPECT_EQ(level->count("altarEffect altarZeus"), 0);

  emitCycle();
  emitCycle();
  EXPECT_EQ(level->count("addResources mana=1"), 2) << "production itself, no multiplier";
}

TEST_F(AltarTest, TheGodsEffectComesOnceWhenTheBoostStarts) {
  // Starting idle skips the repair, so the boost is the next job and no repair report can come
  // from the set-up.
  auto a = altar(rt::record({{"state", "idle"}}));
  EXPECT_EQ(toString(a->nextCoreState), "boost");
  // Production of 1 mana times the boost multiplier of 3.
  EXPECT_EQ(toString(Dynamo::get(a->lookup(ORV_SYM("emits")), ORV_SYM("mana"))), "3");

  // Ordered and cancelled before anybody came: nothing.
  queue(*a);
  // Cancels the order: the cost is refunded and the effect has not been spent.
  click(*a);
  EXPECT_EQ(stateOf(*a), "ready");
  EXPECT_EQ(level->count("refund"), 1);
  EXPECT_EQ(level->count("altarEffect altarZeus"), 0);

  start(*a);
  EXPECT_EQ(level->count("altarEffect altarZeus"), 1) << "at the start, not the end";
  EXPECT_EQ(events, std::vector<std::string>{"boostStarted"});
  // Comparing the size of the whole log catches any entry the cycle might add, not just resources.
  const size_t before = level->log.size();
  emitCycle();
  EXPECT_EQ(level->log.size(), before) << "nothing on the cycle while the boost runs";
  seconds(1.1);
  EXPECT_EQ(level->count("altarEffect altarZeus"), 1);
  // The boosted amount is paid once, at the end of the boost, and not per cycle.
  EXPECT_EQ(level->count("addResources mana=3 with sound"), 1);
  EXPECT_EQ(events.back(), "boostComplete");
  EXPECT_EQ(core(*a), "idle");
  EXPECT_TRUE(reports.empty()) << "a boost is no repair";
}

TEST_F(AltarTest, TheSoundOfAnEarlierJobStaysWhenTheNextNamesNone) {
  auto a = altar();
  EXPECT_EQ(toString(a->lookup(ORV_SYM("sound"))), "altarRepaired");
  start(*a);
  seconds(1.1);
  EXPECT_EQ(toString(a->nextCoreState), "boost");
  EXPECT_EQ(toString(a->lookup(ORV_SYM("sound"))), "altarRepaired");
  // The boost does name a worker mode, so this key changes from "build" to "pray" while the sound
  // is kept.
  EXPECT_EQ(toString(a->lookup(ORV_SYM("workerMode"))), "pray");
}

TEST_F(AltarTest, TheNextJobResetsTheDefaultKeysWorkerSoundAmongThem) {
  // Neither key appears in the boost's settings, so a value left over after the repair could come
  // from nowhere else.
  auto a = altar(rt::record({{"repair", rt::record({{"workerSound", "repairStone"}, {"returnMode", "run"}})}}));
  EXPECT_EQ(toString(a->lookup(ORV_SYM("workerSound"))), "repairStone");
  start(*a);
  seconds(1.1);
  ASSERT_EQ(toString(a->nextCoreState), "boost");
  EXPECT_TRUE(a->lookup(ORV_SYM("workerSound")).isNull());
  EXPECT_TRUE(a->lookup(ORV_SYM("returnMode")).isNull());
  EXPECT_EQ(toString(a->lookup(ORV_SYM("duration"))), "1");
  EXPECT_EQ(toString(a->lookup(ORV_SYM("hint"))), toString(rt::array({"boost", "altarZeus"})));
}

TEST_F(AltarTest, ThePicturesTakeThePivotTheAltarDoesNot) {
  auto a = altar();
  EXPECT_EQ(toString(a->lookup(ORV_SYM("button.broken.pivot"))), toString(pivot()));
  EXPECT_EQ(toString(a->lookup(ORV_SYM("button.normal.pivot"))), toString(pivot()));
  // Compared as text. The altar's own pivot must differ, or the offset would be applied to the
  // altar as well as to its pictures.
  EXPECT_NE(toString(a->lookup(ORV_SYM("pivot"))), toString(pivot()));
  for (const char* asset : {"animations/altars/altarZeusBroken", "animations/altars/altarZeusstd"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), asset), asked.end()) << asset;
}

}  // namespace
}  // namespace orv::game::test

/*
 * Checks a blockage that a hero clears by a job. Each test builds its blockages through
 * `blockage()`, drives them by pointer, hero and commands, and lets time run before it reads flags
 * and pictures back. The blockage is the parent and its first child is the picture, so several
 * checks compare the two to show which one a value or an effect reached.
 */
#include "game/mapItems/RCBlockage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using mapItems::RCBlockage;

class RCBlockageTest : public MapItemTest {
 protected:
  // Merges `extra` with a working firewall record, so a test names just the keys it cares about.
  // The base has no `hint` key, which lets a test tell a missing hint from a null one. The result
  // is kept in `made_` for TearDown to drop.
  Ref<RCBlockage> blockage(const Value& extra = Value()) {
    auto b = RCBlockage::create(Dynamo::m(rt::record({{"path", "guards/firewall"},
                                                       {"pos", rt::Point{200, 100}},
                                                       {"item", "firewall"},
                                                       {"duration", 0.5},
                                                       {"workerMode", "stay"}}),
                                          extra));
    made_.push_back(b);
    return b;
  }
  static Ref<Entity> picture(Entity& b) { return childrenOf(b).at(0); }
  static bool muted(Entity& b) { return toBool(b.lookup(ORV_SYM("mute"))); }
  static bool clickable(Entity& b) { return toBool(b.lookup(ORV_SYM("button.enabled"))); }
  /// Clears the blockage by a job.
  void clear(Entity& b) {
    hover(b, true);
    click(b);
    arrive(b, *hero("Vadez"));
    // 0.6 s outlasts the record's `duration` of 0.5 s, so the job is over when this returns.
    seconds(0.6);
  }
  // Blockages are dropped before the base fixture is torn down, while the surroundings they were
  // built in still stand.
  void TearDown() override {
    for (auto& b : made_) b->drop();
    made_.clear();
    MapItemTest::TearDown();
  }

 private:
  std::vector<Ref<RCBlockage>> made_;
};

TEST_F(RCBlockageTest, TheHintDecidesWhetherTheBlockageCanBeClicked) {
  struct Case {
    const char* name;
    Value entry;
    bool muted;
  };
  // A missing key and a null value are different inputs: only the explicit null mutes.
  const Case cases[] = {
      {"no hint key", rt::record({}), false},
      {"a null hint", rt::record({{"hint", Value()}}), true},
      {"a hint text", rt::record({{"hint", "hintFirewall"}}), false},
  };
  for (const Case& c : cases) {
    auto b = blockage(c.entry);
    EXPECT_EQ(muted(*b), c.muted) << c.name;
    EXPECT_EQ(clickable(*b), !c.muted) << c.name;
  }
}

TEST_F(RCBlockageTest, AMutedBlockageWakesByAHintTextOrWakeUpAndSleepsByANullHint) {
  auto b = blockage(rt::record({{"hint", Value()}}));
  b->call(ORV_SYM("hint"), Value("hintFirewall"));
  EXPECT_FALSE(muted(*b));
  EXPECT_TRUE(clickable(*b));
  b->call(ORV_SYM("hint"), Value());
  EXPECT_TRUE(muted(*b));
  EXPECT_FALSE(clickable(*b));
  // This wakes it with no hint text given, after the null hint has put it back to sleep.
  b->call(ORV_SYM("wakeUp"), Value());
  EXPECT_TRUE(clickable(*b));
  clear(*b);
  EXPECT_EQ(stateOf(*b), "disabled");

  // The level's wiring clears a muted one without a job.
  auto other = blockage(rt::record({{"hint", Value()}}));
  other->call(ORV_SYM("toDisabled"), Value());
  EXPECT_FALSE(toBool(other->lookup(ORV_SYM("blocking"))));
}

TEST_F(RCBlockageTest, ClearingMakesThePictureDisappearAndToReadyBlocksAgain) {
  auto animated = blockage(rt::record({{"disappearAnimation", true}}));
  auto faded = blockage();
  clear(*animated);
  clear(*faded);
  // The second clear returned soon after its job ended, so the fade needs this extra time to reach
  // 0.
  seconds(0.5);
  EXPECT_EQ(toString(picture(*animated)->lookup(ORV_SYM("frameSet"))), "disappear");
  EXPECT_FALSE(toBool(picture(*animated)->lookup(ORV_SYM("visible"))));
  EXPECT_EQ(picture(*faded)->lookup(ORV_SYM("alpha")).floatValue(), 0) << "no disappear sequence: a fade";
  EXPECT_EQ(faded->lookup(ORV_SYM("alpha")).floatValue(), 1) << "only the picture fades";

  // The blockage's own alpha is still 1 here, so it is moved away first; otherwise the check for 1
  // after `toReady` would prove nothing.
  faded->call(ORV_SYM("alpha"), Value(0.5));
  faded->call(ORV_SYM("toReady"), Value());
  EXPECT_TRUE(toBool(faded->lookup(ORV_SYM("blocking"))));
  EXPECT_EQ(faded->lookup(ORV_SYM("alpha")).floatValue(), 1);
  EXPECT_EQ(picture(*faded)->lookup(ORV_SYM("alpha")).floatValue(), 0) << "the picture stays as it was left";
}

TEST_F(RCBlockageTest, ThePivotDiceAndMirrorReachThePictureOnly) {
  const Value pivot = display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(Value(0.6)));
  auto b = blockage(rt::record({{"pivot", pivot}, {"dice", rt::array({3, 1})}}));
  EXPECT_EQ(toString(picture(*b)->lookup(ORV_SYM("pivot"))), toString(pivot));
  EXPECT_NE(toString(b->lookup(ORV_SYM("pivot"))), toString(pivot));
  EXPECT_EQ(picture(*b)->lookup(ORV_SYM("trapRadius")).floatValue(), 35);
}

}  // namespace
}  // namespace orv::game::test

/*
 * Strikes the legs of a colossus placed in a level and checks what follows: cracks, completion
 * delays, the timed collapse and the late call to the level. Listeners set before the strikes
 * write into logs; the tests then run the clock and compare those logs with the schedule. Times in
 * the log of hidden parts count from the latest strike made through the fixture's helper, so tests
 * that read that log must strike through it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/mapItems/Colossus.h"
#include "game/mapItems/FColossus.h"
#include "game/mapItems/SceneFixture.h"
#include "runtime/Object.h"

namespace orv::game::test {
namespace {

using rt::Point;

/// The colossus in its scene item, with a log of the level's completion delays and of the times
/// at which parts disappear. Its collapse animation lasts 10 frames at slowdown 6: 0.9 s
/// from the first to the last.
class FColossusTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Ten frames make nine steps of 6 ticks, 54 ticks in all, which is 0.9 s at 60 ticks a second.
    lengths[toString(mapItems::Colossus::prefixed(Value("destruction")))] = 10;
    values->on(ORV_SYM("completionDelay"), Value(rt::fn([this](Value v) { delays.push_back(v.floatValue()); })));
    level->on(ORV_SYM("colossusIsDone"), Value(rt::fn([this](Value) { done.push_back(now()); })));
    item = place(rt::record({{"image", "colossus"}, {"pos", Value(Point{600, 300})}}), false);
    colossus = sceneOf(*item);
    for (const char* part : {"statue", "crackLeft", "crackRight", "tower0", "tower1", "tower2", "ram"}) {
      std::string name = part;
      // The strike time is read when the part disappears, not when the listener is set, so after
      // two strikes the time counts from the second.
      colossus->on(Sym(name + ".visible"), Value(rt::fn([this, name](Value v) {
                     if (!toBool(v)) hidden[name] = now() - struck;
                   })));
    }
  }
  void TearDown() override {
    // The last test has already dropped its item and cleared the reference, hence the check.
    if (item) item->drop();
    item = nullptr;
    colossus = nullptr;
    SceneTest::TearDown();
  }
  void hit(const char* leg) {
    // Taken before the call, so that a part hidden during the strike itself would be logged at 0.
    struck = now();
    item->call(Sym(leg), Value());
  }
  [[nodiscard]] bool shows(const char* part) const { return toBool(colossus->lookup(Sym(std::string(part) + ".visible"))); }
  [[nodiscard]] int hitCount() const { return colossus->lookup(ORV_SYM("hitCount")).intValue(); }

  Ref<display::Element> item;
  Ref<display::Element> colossus;
  std::vector<double> delays;
  std::vector<double> done;
  std::map<std::string, double> hidden;
  double struck = 0;
};

TEST_F(FColossusTest, EachCountingStrikeCracksALegAndSetsTheCompletionDelay) {
  EXPECT_EQ(hitCount(), 2);
  hit("hitLeftLeg");
  EXPECT_TRUE(shows("crackLeft"));
  EXPECT_FALSE(shows("crackRight"));
  EXPECT_EQ(hitCount(), 1);
  EXPECT_EQ(delays, std::vector<double>{8}) << "the first strike counts too";
  EXPECT_EQ(playedAt("colossusCrack").size(), 1u);
  EXPECT_TRUE(shows("statue"));
}

// Three strikes crack three times but set only two delays, since the count stops at 0.
TEST_F(FColossusTest, TwoStrikesOnOneLegAlsoBringItDownAndLaterOnesChangeNothing) {
  hit("hitRightLeg");
  hit("hitRightLeg");
  EXPECT_EQ(hitCount(), 0);
  hit("hitLeftLeg");
  EXPECT_EQ(hitCount(), 0);
  EXPECT_EQ(delays, (std::vector<double>{8, 8}));
  EXPECT_EQ(playedAt("colossusCrack").size(), 3u) << "a late strike still cracks";
}

TEST_F(FColossusTest, TheSecondStrikeSilencesTheGuardsAtOnceAndTheCollapseFollowsItsSchedule) {
  hit("hitLeftLeg");
  seconds(0.5);
  hit("hitRightLeg");
  for (const char* tower : {"tower0", "tower1", "tower2"})
    EXPECT_FALSE(toBool(colossus->lookup(Sym(std::string(tower) + ".warrior.autoSwitch")))) << tower;
  EXPECT_EQ(toString(colossus->lookup(ORV_SYM("ram.frameSet"))), "anim0");
  EXPECT_TRUE(hidden.empty()) << "nothing disappears at the strike";

  seconds(7);
  const std::map<std::string, double> expected = {{"statue", 1.0}, {"crackLeft", 1.5}, {"crackRight", 1.5},
                                                   {"tower1", 3.2}, {"tower2", 4.0},    {"tower0", 6.0},
                                                   {"ram", 6.0}};
  // The sizes are compared first because hidden[part] below would insert a missing part at time 0.
  ASSERT_EQ(hidden.size(), expected.size());
  for (const auto& [part, at] : expected) EXPECT_NEAR(hidden[part], at, 1.5 / 60) << part;
  EXPECT_TRUE(shows("destruction"));
  EXPECT_EQ(colossus->lookup(ORV_SYM("destructionDust.alpha")).floatValue(), 1);
  EXPECT_EQ(playedAt("colossusBroken").size(), 1u);
  // The collapse plays 0.9 s from 1.0 s; the level hears of it one second later.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NEAR(done[0] - struck, 2.9, 1.5 / 60);
}

TEST_F(FColossusTest, APauseHoldsTheCollapseAndTheLateCall) {
  hit("hitLeftLeg");
  hit("hitRightLeg");
  seconds(0.5);
  pause(true);
  // The test's clock runs on while the game waits: the statue, due 1.0 s after the strike, goes at
  // 3.0.
  seconds(2);
  EXPECT_TRUE(shows("statue"));
  pause(false);
  seconds(2);
  EXPECT_NEAR(hidden["statue"], 3.0, 1.5 / 60) << "2 s later than without the pause";
  // 2.5 s of game time: the collapse has played, the late call waits.
  pause(true);
  seconds(4);
  EXPECT_TRUE(done.empty());
  pause(false);
  // Game time reaches 3.0 s here, just past the 2.9 s at which the call is due.
  seconds(0.5);
  EXPECT_EQ(done.size(), 1u);
}

TEST_F(FColossusTest, LeavingTheLevelMidCollapseLeavesNothingRunning) {
  // The fixture's own colossus goes first, so that the count taken below is a baseline without it.
  item->drop();
  item = nullptr;
  colossus = nullptr;
  program->frames(2);
  const int64_t before = FrameRoutine::registered();
  {
    // The reference lives in this block only, so it no longer holds the scene when the entities
    // are counted.
    auto again = place(rt::record({{"image", "colossus"}}), false);
    again->call(ORV_SYM("hitLeftLeg"), Value());
    again->call(ORV_SYM("hitRightLeg"), Value());
    seconds(1.7);  // collapsing, its animation still playing
    again->drop();
  }
  // The sounds it started are the player's and may still ring: stop them to count the scene's.
  sounds->call(ORV_SYM("forceDrop"), Value());
  program->frames(2);
  EXPECT_EQ(FrameRoutine::registered(), before) << "no routine of the scene runs on";
  for (const char* part : {"tests.orvathil.mapItems.FColossus", "tests.orvathil.mapItems.ColossusTower",
                           "tests.orvathil.mapItems.ColossusRam"})
    EXPECT_EQ(Entity::liveCount(part), 0) << part;
  seconds(8);
  EXPECT_TRUE(done.empty()) << "the next level never hears of this colossus";
}

}  // namespace
}  // namespace orv::game::test

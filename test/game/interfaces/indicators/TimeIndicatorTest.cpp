/*
 * Feeds a timer of twelve shards the level values `timeShare` and `bonusTimeExpired`, and checks
 * which shards go out and how they look. The fixture listens to each shard's `turnOff` and notes
 * its index in `turnedOff`, which `offBy` clears before it runs an action. `reset` comes before
 * the other steps of each test: it lights every shard again and sets how many are golden. The fade
 * and the frozen look are then read from the shards' child elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/interfaces/indicators/IndicatorFixture.h"
#include "framework/display/Clip.h"
#include "game/interfaces/indicators/TimeIndicator.h"
#include "game/interfaces/indicators/TimerShard.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;

class TimeIndicatorTest : public IndicatorTest {
 protected:
  void SetUp() override {
    IndicatorTest::SetUp();
    if (HasFatalFailure()) return;
    timer = show(Entity::create<TimeIndicator>(rt::record({{"x", 600}})));
    for (size_t i = 0; i < TimeIndicator::SHARD_COUNT; ++i) {
      // Child 0 is the panel, so shard i is child i + 1. The cast gives null for any other type,
      // so a changed child order stops the setup here and not in some later test.
      auto* shard = dynamic_cast<TimerShard*>(&childAt(*timer, i + 1));
      ASSERT_NE(shard, nullptr) << "shards follow the panel";
      shards.emplace_back(shard);
      // The index is captured by value because the handler runs long after the loop has moved on.
      shard->on(Sym("turnOff"), Value(rt::fn([this, i](Value) { turnedOff.push_back(static_cast<int>(i)); })));
    }
  }
  /// The shards turned off by `f`.
  template <class F>
  std::vector<int> offBy(F f) {
    // Clearing first leaves out whatever earlier steps turned off. The result is a copy, so a
    // later call does not change it.
    turnedOff.clear();
    f();
    return turnedOff;
  }
  std::string kinds() const {
    std::string out;
    // One letter for each shard, in order: "dggsssssssss" means shard 0 is a d, shards 1 and 2 are
    // g and the rest s.
    for (const auto& s : shards) out += s->kind().substr(0, 1);
    return out;
  }
  double frontAlpha(size_t i) { return child(*shards[i], "front").alpha(); }

  Ref<TimeIndicator> timer;
  std::vector<Ref<TimerShard>> shards;
  std::vector<int> turnedOff;
};

TEST_F(TimeIndicatorTest, ResetPaintsTheBonusTimeAsGoldenShards) {
  // Golden shards take the indices from 1 up to the golden count, and shard 0 keeps its own kind.
  // At share 0.5 the count is 6 and shards 1 to 6 are golden; at share 0 the count is 12 but only
  // eleven shards can show it.
  struct Case {
    double share;
    int golden;
    const char* kinds;
  } cases[] = {
      {1, 0, "dsssssssssss"},
      {0.8, 2, "dggsssssssss"},
      {0.5, 6, "dggggggsssss"},
      {7.0 / 12, 5, "dgggggssssss"},  // 12 × 7/12 is a hair above 7 as a Float
      {0, 12, "dggggggggggg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    timer->call(Sym("reset"), Value(c.share));
    EXPECT_EQ(timer->goldenCount(), c.golden);
    EXPECT_EQ(kinds(), c.kinds);
    for (int i = 0; i < TimeIndicator::SHARD_COUNT; ++i) EXPECT_TRUE(timer->lit(i)) << i;
  }
}

TEST_F(TimeIndicatorTest, EachTwelfthOfTheTimeTurnsOffTheNextShard) {
  // The bonus share changes only the kinds: the order in which shards go out must be the same for
  // all four.
  for (double s : {1.0, 0.8, 0.5, 0.0}) {
    SCOPED_TRACE(s);
    timer->call(Sym("reset"), Value(s));
    // x = 1 names no shard; x = (11 − k)/12 names shard k, and 0 the last one.
    EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(1.0)); }), std::vector<int>{});
    // With k = 11 the share is already 0 and puts out the last shard, so the same 0 sent after the
    // loop finds nothing left to do.
    for (int k = 0; k < TimeIndicator::SHARD_COUNT; ++k)
      EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value((11.0 - k) / 12)); }), std::vector<int>{k}) << "x = " << 11 - k << "/12";
    EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(0.0)); }), std::vector<int>{}) << "already out";
  }
}

TEST_F(TimeIndicatorTest, AJumpTurnsOffOnlyTheShardOfTheNewValueAndRepeatsDoNothing) {
  timer->call(Sym("reset"), Value(1));
  // 0.5 is 6/12, and (11 − k)/12 = 6/12 gives k = 5.
  EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(0.5)); }), std::vector<int>{5});
  EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(0.5)); }), std::vector<int>{});
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(timer->lit(i)) << "skipped shard " << i << " stays lit";
  // A second reset relights every shard.
  timer->call(Sym("reset"), Value(1));
  EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(0.5)); }), std::vector<int>{5});
}

TEST_F(TimeIndicatorTest, BonusExpiryTurnsOffTheLastGoldenShardAtOnce) {
  // The shard that goes out has the golden count as its index: share 0.8 gives count 2 and shard
  // 2. With no golden shards that is shard 0, and with a count of 12 there is no such shard.
  struct Case {
    double share;
    std::vector<int> off;
  } cases[] = {{1, {0}}, {0.8, {2}}, {0.5, {6}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    timer->call(Sym("reset"), Value(c.share));
    EXPECT_EQ(offBy([&] { setLevelValue("bonusTimeExpired", Value(false)); }), std::vector<int>{});
    EXPECT_EQ(offBy([&] { setLevelValue("bonusTimeExpired", Value(true)); }), c.off);
  }
  // The time share reaches that shard later and finds it out already.
  timer->call(Sym("reset"), Value(0.8));
  setLevelValue("bonusTimeExpired", Value(true));
  // 8.5/12 lies between 9/12, which names shard 2, and 8/12, which names shard 3, so it still
  // belongs to shard 2.
  EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(8.5 / 12)); }), std::vector<int>{});
  EXPECT_FALSE(timer->lit(2));
}

TEST_F(TimeIndicatorTest, SharesOffTheTableTurnNothingOff) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  timer->call(Sym("reset"), Value(0.8));
  // NaN fails every ordered comparison, and 1e300 times twelve is far beyond an int, so neither
  // can become a shard index.
  for (double x : {nan, -0.5, 1.5, inf, -inf, 1e300, -1e300}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value(x)); }), std::vector<int>{});
  }
  EXPECT_EQ(offBy([&] { setLevelValue("timeShare", Value("half")); }), std::vector<int>{});
  // A reset share off the table is taken at the nearer end; one that is no number means no bonus.
  struct Case {
    Value share;
    int golden;
  } resets[] = {{Value(nan), 0}, {Value(-1.0), 12}, {Value(3.0), 0}, {Value(), 0}, {Value(-inf), 12}};
  for (const Case& c : resets) {
    timer->call(Sym("reset"), c.share);
    EXPECT_EQ(timer->goldenCount(), c.golden) << rt::toString(c.share);
  }
}

TEST_F(TimeIndicatorTest, ATurnedOffShardFadesAfterItsAnimationAndKeepsItsLookWhenFrozen) {
  timer->call(Sym("reset"), Value(0.8));
  program->advance(0.1);
  EXPECT_EQ(frontAlpha(1), 1);
  setLevelValue("timeShare", Value(10.0 / 12));  // shard 1, golden
  program->advance(0.25);
  EXPECT_EQ(frontAlpha(1), 1) << "the fade waits 0.3 s";
  // 0.95 s after the shard was turned off, both the wait and the fade are over.
  program->advance(0.7);
  EXPECT_EQ(frontAlpha(1), 0);
  EXPECT_EQ(child(*shards[1], "frontMock").alpha(), 0) << "the still copy shares the front's alpha";
  EXPECT_EQ(child(*shards[1], "glow").alpha(), 0);

  Context::call(Sym("timerFrozen"), Value(true));
  program->frames(2);
  // Shard 1 is golden and out, shard 2 golden and lit, shard 5 an s shard and lit: freezing must
  // swap the front for its still copy in all three.
  for (size_t i : {1u, 2u, 5u}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(child(*shards[i], "front").visible());
    EXPECT_TRUE(child(*shards[i], "frontMock").visible());
    EXPECT_TRUE(child(*shards[i], "frozen").visible());
  }
  auto& frozen = static_cast<display::Clip&>(child(*shards[2], "frozen"));
  EXPECT_EQ(rt::toString(frozen.frameSet()), "golden");
  EXPECT_TRUE(frozen.playing()) << "the frozen glow loops while it shows";
  EXPECT_EQ(child(*shards[1], "frontMock").alpha(), 0) << "an unlit shard stays transparent when frozen";
  // The panel is child 0 and the shards are 1 to 12, so the overlay is child 13.
  EXPECT_TRUE(childAt(*timer, TimeIndicator::SHARD_COUNT + 1).visible()) << "the frozen overlay";

  Context::call(Sym("timerFrozen"), Value(false));
  EXPECT_TRUE(child(*shards[2], "front").visible());
  EXPECT_FALSE(child(*shards[2], "frozen").visible());
  EXPECT_FALSE(frozen.playing()) << "a hidden glow does not animate";
  EXPECT_EQ(frontAlpha(2), 1);
  EXPECT_FALSE(childAt(*timer, TimeIndicator::SHARD_COUNT + 1).visible());
}

TEST_F(TimeIndicatorTest, AResetDuringAFadeKeepsTheShardLit) {
  timer->call(Sym("reset"), Value(1));
  setLevelValue("timeShare", Value(11.0 / 12));  // shard 0 starts to go out
  // 0.4 s is past the 0.3 s wait, so the reset arrives in the middle of the fade. A fade left
  // running would take the alpha to 0 within the next second.
  program->advance(0.4);
  timer->call(Sym("reset"), Value(1));
  program->advance(1);
  EXPECT_EQ(frontAlpha(0), 1);
  EXPECT_EQ(child(*shards[0], "glow").alpha(), 1);
}

}  // namespace
}  // namespace orv::game::interfaces::test

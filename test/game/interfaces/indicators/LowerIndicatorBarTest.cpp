/*
 * Checks the lower bar's two kinds of shard timer and its row of altar indicators. The production
 * timer follows the level value "emitCycleProgress" and lights shards as a cycle runs, while an
 * altar's timer starts with all its shards lit and puts them out as its effect runs down. Altars
 * are switched by context flags such as "speedBoost", with the length read from a matching
 * "Duration" entry. Whether a shard counts as lit changes at once, but its alpha and the altars'
 * places are animated, so the program has to advance before those are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/interfaces/indicators/IndicatorFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/PlayMode.h"
#include "game/interfaces/indicators/AltarEffectIndicator.h"
#include "game/interfaces/indicators/AltarIndicator.h"
#include "game/interfaces/indicators/LowerIndicatorBar.h"
#include "game/interfaces/indicators/ProductionIndicator.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;

class LowerIndicatorBarTest : public IndicatorTest {
 protected:
  void SetUp() override {
    IndicatorTest::SetUp();
    if (HasFatalFailure()) return;
    bar = show(Entity::create<LowerIndicatorBar>(Value()));
    // The production timer is found by position, as the third child of the bar's second child. If
    // the child order changes, childAt throws or the cast gives null, and the set-up stops here.
    production = dynamic_cast<ProductionIndicator*>(&childAt(childAt(*bar, 1), 2));
    ASSERT_NE(production, nullptr);
  }
  AltarIndicator& altar(const char* name) { return static_cast<AltarIndicator&>(child(*bar, std::string("container.") + name)); }
  // The shards are the altar's third child. This cast is unchecked, so a change in the altar's
  // child order has to be followed here.
  AltarEffectIndicator& shardsOf(const char* name) { return static_cast<AltarEffectIndicator&>(childAt(altar(name), 2)); }
  std::vector<int> litShards() const {
    std::vector<int> lit;
    for (int i = 0; i < ProductionIndicator::kCount; ++i)
      if (production->lit(i)) lit.push_back(i);
    return lit;
  }

  Ref<LowerIndicatorBar> bar;
  ProductionIndicator* production = nullptr;
};

TEST_F(LowerIndicatorBarTest, ProductionValuesLightOneShardEach) {
  // The level's first value, 0, has hidden the shards already.
  for (int i = 0; i < ProductionIndicator::kCount; ++i) EXPECT_EQ(production->shard(i)->alpha(), 0);
  // The shards light at 1/16, 3/16, 5/16 and so on. 0.07 is past 0.0625 and lights shard 0, 0.2 is
  // past 0.1875 and lights shard 1, and 0.9 lies between 13/16 and 15/16, which is shard 6.
  for (double x : {0.0, 0.07, 0.2, 0.9}) setLevelValue("emitCycleProgress", Value(x));
  EXPECT_EQ(litShards(), (std::vector<int>{0, 1, 6})) << "a jump from 0.2 to 0.9 lights only shard 6";
  program->advance(0.3);
  for (int i = 0; i < ProductionIndicator::kCount; ++i)
    EXPECT_EQ(production->shard(i)->alpha(), i == 0 || i == 1 || i == 6 ? 1 : 0) << i;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values outside 0 to 1, and NaN, must change nothing. In particular, a negative one must not
  // pass for the start of a new cycle.
  for (double x : {nan, -0.5, 1.5, std::numeric_limits<double>::infinity(), -1e300}) setLevelValue("emitCycleProgress", Value(x));
  EXPECT_EQ(litShards(), (std::vector<int>{0, 1, 6}));

  // A new cycle hides every shard at once.
  setLevelValue("emitCycleProgress", Value(0));
  EXPECT_EQ(litShards(), std::vector<int>{});
  for (int i = 0; i < ProductionIndicator::kCount; ++i) EXPECT_EQ(production->shard(i)->alpha(), 0);
}

TEST_F(LowerIndicatorBarTest, EachTimerLaysItsBacksThenItsShardsOutOnItsOwnSide) {
  AltarEffectIndicator& effect = shardsOf("altarHermes");
  // Both timers go through the same checks. They differ in the sign of the step, 14 to the right
  // or 14 to the left, and in whether their clips are mirrored.
  struct Case {
    const char* name;
    display::Element& timer;
    int count;
    std::function<display::Clip&(int)> shard;
    double step;
    bool mirrored;
  };
  const Case cases[] = {
      {"production", *production, ProductionIndicator::kCount, [&](int i) -> display::Clip& { return *production->shard(i); }, 14, true},
      {"altar effect", effect, AltarEffectIndicator::kCount, [&](int i) -> display::Clip& { return *effect.shard(i); }, -14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first half of the stack holds the backs and the second half the shards, so back i lies
    // at i and shard i at count + i.
    const std::vector<Value> stack = c.timer.stackingOrder();
    ASSERT_EQ(stack.size(), static_cast<size_t>(2 * c.count)) << "a back under each shard";
    for (int i = 0; i < c.count; ++i) {
      auto* back = dynamic_cast<display::Clip*>(stack[static_cast<size_t>(i)].object());
      ASSERT_NE(back, nullptr);
      display::Clip& shard = c.shard(i);
      EXPECT_EQ(stack[static_cast<size_t>(c.count + i)].object(), &shard) << "the shards on top, in order";
      EXPECT_EQ(toString(back->lookup(ORV_SYM("name"))), "back");
      for (display::Clip* clip : {back, &shard}) {
        EXPECT_EQ(clip->pos().x, c.step * i) << i;
        EXPECT_EQ(toBool(clip->lookup(ORV_SYM("mirror"))), c.mirrored) << i;
      }
    }
  }
}

TEST_F(LowerIndicatorBarTest, ASmoothCycleLightsEachShardOnceAtItsSixteenth) {
  struct Case {
    double x;
    int shard;  // -1: none
  } cases[] = {{1.0 / 16 - 1e-6, -1}, {1.0 / 16, 0}, {3.0 / 16, 1}, {0.5, 3}, {15.0 / 16, 7}, {1.0, 7}, {17.0 / 16, -1}};
  // Shard i belongs to the threshold (2i + 1)/16, and the highest threshold reached decides. 0.5
  // is 8/16, past 7/16 but short of 9/16, so it gives shard 3. Beyond 1.0 there is none.
  for (const Case& c : cases) {
    const auto shard = ProductionIndicator::shardForProgress(c.x);
    EXPECT_EQ(shard.value_or(-1), c.shard) << c.x;
  }
  // Counts the "frame" calls on each shard. In steps of 0.01 about twelve values fall to each
  // shard, yet only the first of them may light it.
  std::vector<int> lightings(ProductionIndicator::kCount, 0);
  for (int i = 0; i < ProductionIndicator::kCount; ++i)
    production->shard(i)->on(Sym("frame"), Value(rt::fn([&lightings, i](Value) { ++lightings[static_cast<size_t>(i)]; })));
  for (int step = 0; step <= 100; ++step) setLevelValue("emitCycleProgress", Value(step / 100.0));
  EXPECT_EQ(lightings, std::vector<int>(ProductionIndicator::kCount, 1));
}

TEST_F(LowerIndicatorBarTest, AltarShardsGoOutAtTheFifthsOfTheEffectAlsoAcrossAPause) {
  // 24 seconds over five shards make 4.8 seconds each, so the first four go out at 19.2, 14.4, 9.6
  // and 4.8 seconds remaining.
  Context::call(Sym("speedBoostDuration"), Value(24));
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "with a 10 s pause" : "without a pause");
    AltarEffectIndicator& effect = shardsOf("altarHermes");
    std::vector<double> outAt;  // remaining seconds when each shard was told to play out
    std::vector<HookRef> hooks;
    for (int i = 0; i < AltarEffectIndicator::kCount; ++i)
      hooks.push_back(effect.shard(i)->on(Sym("frame"), Value(rt::fn([&outAt, &effect](Value v) {
        // "frame" is counted only when its value is a play mode. The remaining time is read inside
        // the callback, at the very moment the shard is told to go out.
        if (display::PlayMode::is(v)) outAt.push_back(effect.remaining());
      }))));
    Context::call(Sym("speedBoost"), Value(true));
    for (int i = 0; i < AltarEffectIndicator::kCount; ++i) EXPECT_TRUE(effect.lit(i));
    // 7 of 24 seconds leave 17, so the pause falls between the first shard's end at 19.2 and the
    // second's at 14.4.
    program->advance(7);
    if (pause) {
      Context::call(Sym("paused"), Value(true));
      program->advance(10);
      EXPECT_NEAR(effect.remaining(), 17, 0.05) << "the count holds during the pause";
      Context::call(Sym("paused"), Value(false));
    }
    // 7 + 18 = 25 seconds of running time, one more than the effect lasts, so every threshold has
    // been passed.
    program->advance(18);
    ASSERT_EQ(outAt.size(), 4u);
    const double expected[] = {19.2, 14.4, 9.6, 4.8};
    for (size_t k = 0; k < 4; ++k) {
      // The count moves in frames, so a shard may go out up to one frame of 1/60 second late but
      // never early. The 1e-9 allows for rounding.
      EXPECT_LE(outAt[k], expected[k]) << k;
      EXPECT_GT(outAt[k], expected[k] - 1.0 / 60 - 1e-9) << k;
    }
    EXPECT_TRUE(effect.lit(4)) << "the last shard waits for the end of the effect";
    EXPECT_EQ(effect.shard(4)->alpha(), 1);
    Context::call(Sym("speedBoost"), Value(false));
    for (int i = 0; i < AltarEffectIndicator::kCount; ++i) EXPECT_EQ(effect.shard(i)->alpha(), 0) << i;
    // The hooks write into this round's outAt, so they are dropped before it goes out of scope and
    // before the next round adds its own.
    for (auto& h : hooks) h->drop();
  }
}

TEST_F(LowerIndicatorBarTest, AnEffectWithoutADurationTurnsNothingOffAndARepeatStartsAgain) {
  AltarEffectIndicator& effect = shardsOf("altarAphrodite");
  // No duration is set yet, so there is nothing to count down and all shards stay lit.
  Context::call(Sym("goldenSheepVisible"), Value(true));
  program->advance(5);
  for (int i = 0; i < AltarEffectIndicator::kCount; ++i) EXPECT_TRUE(effect.lit(i)) << i;

  Context::call(Sym("goldenSheepVisibleDuration"), Value(10));
  Context::call(Sym("goldenSheepVisible"), Value(true));
  // A fifth of 10 seconds is 2, so shard 0 goes out at 8 remaining. After 3 seconds 7 remain, and
  // it is out.
  program->advance(3);
  EXPECT_FALSE(effect.lit(0));
  Context::call(Sym("goldenSheepVisible"), Value(true));
  EXPECT_TRUE(effect.lit(0)) << "a repeated effect relights every shard";
  EXPECT_NEAR(effect.remaining(), 10, 1e-9);
}

TEST_F(LowerIndicatorBarTest, ActiveAltarsStandInARowAndTheBarWidensToIt) {
  // altarHermes stands farthest along the row but comes first in this list.
  EXPECT_EQ(rt::toString(bar->altarIndicators().front()->lookup(Sym("name"))), "altarHermes");
  Context::call(Sym("timerFrozen"), Value(true));
  Context::call(Sym("speedBoost"), Value(true));
  program->advance(0.35);
  // Each active altar takes 120, which puts altarZeus at 120 and altarHermes at 240. The inactive
  // altarAphrodite sits 20 back from the end of altarZeus, at 100.
  EXPECT_EQ(altar("altarZeus").pos().x, 120);
  EXPECT_EQ(altar("altarHermes").pos().x, 240);
  EXPECT_EQ(altar("altarAphrodite").pos().x, 100) << "an inactive one hides under the one before";
  EXPECT_EQ(bar->dimensions().x, 240);

  // A hint only over an active indicator's panel.
  child(altar("altarAphrodite"), "back").call(Sym("mouseOver"), Value());
  EXPECT_TRUE(hints.empty());
  Element& back = child(altar("altarHermes"), "back");
  back.call(Sym("mouseOver"), Value());
  ASSERT_EQ(hints.size(), 1u);
  // The hint is placed 30 above the panel's global position, since y grows downwards.
  EXPECT_EQ(Dynamo::get(hints[0], Sym("pos")).pointValue(), (back.globalPos() + rt::Point{0, -30}));
  back.call(Sym("mouseOut"), Value());
  EXPECT_EQ(hintDrops, 1);

  Context::call(Sym("timerFrozen"), Value(false));
  Context::call(Sym("speedBoost"), Value(false));
  program->advance(0.35);
  // With no altar active the row ends at 0, so an inactive one tucks in at -20 and the bar has no
  // width.
  EXPECT_EQ(altar("altarZeus").pos().x, -20);
  EXPECT_EQ(bar->dimensions().x, 0);
}

}  // namespace
}  // namespace orv::game::interfaces::test

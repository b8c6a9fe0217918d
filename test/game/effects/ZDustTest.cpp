/*
 * Drives a dust emitter through its dynamic calls and checks how many puffs it spawns, where they
 * start and when they are hidden, reused or removed. Showing an emitter fires a burst at once,
 * after which frames add puffs at a steady rate until the duration runs out; a finished puff
 * returns to the emitter's pool but stays hidden in the "items" layer. Pausing stops both the
 * timer and emission, while muting stops the spawning alone. Exact counts rely on 60 frames a
 * second, and the random checks on the fixture's seed.
 */
#include "game/effects/ZDust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/effects/DustCloud.h"
#include "game/effects/EffectsFixture.h"

namespace orv::game::effects {
namespace {

class ZDustTest : public game::test::EffectsTest {
 protected:
  /// An emitter of the set "runDust1" with `params` over it.
  static Ref<ZDust> emitter(const Value& params = Value()) {
    Value base = rt::record({{"name", "runDust1"}, {"frames", rt::record({{"runDust1", "fx/runDust1"}})}});
    return ZDust::create(Dynamo::m(base, params));
  }

  /// The puffs in the "items" layer that are shown.
  [[nodiscard]] std::vector<Ref<Entity>> shownPuffs() const {
    // Puffs waiting in the pool are still children of the layer, so they are left out by their
    // visibility.
    std::vector<Ref<Entity>> out;
    for (const Ref<Entity>& child : childrenOf(*items))
      if (toBool(child->lookup(ORV_SYM("visible")))) out.push_back(child);
    return out;
  }
};

TEST_F(ZDustTest, TheDefaultEmitterBurstsThenSpawnsAPuffEveryFourthFrame) {
  auto dust = emitter();
  dust->call(ORV_SYM("show"), Value(Point{300, 200}));
  // 1.5 × 15 is 22.5, rounded up to 23. The burst belongs to the show call, since no frame has run
  // yet.
  EXPECT_EQ(dust->spawned(), 23) << "1.5 s of emission at 15 puffs a second, at once";
  std::vector<int64_t> steady;
  for (int i = 0; i < 8; ++i) {
    program->frames(1);
    // Taking off the burst leaves the steady puffs. At 15 a second the interval is 4 frames, so
    // the count rises on frames 4 and 8.
    steady.push_back(dust->spawned() - 23);
  }
  EXPECT_EQ(steady, (std::vector<int64_t>{0, 0, 0, 1, 1, 1, 1, 2}));
  // With the 8 frames above this makes 60, and 60 / 4 gives the fifteen steady puffs.
  program->frames(52);
  EXPECT_EQ(dust->spawned(), 23 + 15) << "fifteen puffs in the first second";
  // A puff is either shown or free, so the two counts add up to all that were made; a puff lost
  // between them would break the sum.
  EXPECT_EQ(shownPuffs().size() + static_cast<size_t>(dust->freePuffs()), dust->puffCount());
}

// Up to a thousand puffs: a rate written by name as 2147483647 asked for a million, gigabytes.
TEST_F(ZDustTest, TheBurstIsTheBoostTimesTheRateRoundedUpToAThousandAtMost) {
  // The product is rounded up, so 0.1 s at 15 is 1.5 and gives 2 puffs. A negative boost or a rate
  // that is not a number gives no burst, and huge products stop at 1000.
  struct Case {
    double startBoost;
    double rate;
    int64_t burst;
  } cases[] = {{1.5, 15, 23}, {0, 15, 0},      {1, 12, 12},           {0.1, 15, 2},       {-1, 15, 0},
               {1, 999, 999}, {1, 1000, 1000}, {1, 2147483647, 1000}, {1.5, 1e300, 1000}, {1, std::nan(""), 0}};
  for (const Case& c : cases) {
    auto dust = emitter(rt::record({{"startBoost", c.startBoost}, {"rate", c.rate}}));
    // The burst does not depend on a position: an empty value still fires it.
    dust->call(ORV_SYM("show"), Value());
    EXPECT_EQ(dust->spawned(), c.burst) << c.startBoost << " s at " << c.rate;
    dust->drop();
  }
}

TEST_F(ZDustTest, SteadyEmissionReusesItsPuffs) {
  // The worker's dust: no burst, no end.
  auto dust = emitter(rt::record({{"startBoost", 0}, {"duration", 0}}));
  dust->call(ORV_SYM("show"), Value(Point{10, 10}));
  seconds(2);
  // By two seconds the first puffs have ended and are being reused, so this count should already
  // be final.
  const size_t made = dust->puffCount();
  const int64_t live = Entity::liveCount("tests.orvathil.effects.DustCloud");
  EXPECT_GT(made, 1u);
  seconds(58);
  // 2 s and 58 s make a full minute, hence 15 × 60 = 900 puffs spawned from the few that exist.
  EXPECT_EQ(dust->spawned(), 15 * 60);
  EXPECT_EQ(dust->puffCount(), made) << "no puff made after the first seconds";
  EXPECT_EQ(Entity::liveCount("tests.orvathil.effects.DustCloud"), live);
  EXPECT_EQ(childrenOf(*items).size(), made);
  EXPECT_TRUE(dust->visible) << "duration 0 never hides the emitter";
}

TEST_F(ZDustTest, ADurationHidesTheEmitterAfterThatMuchUnpausedTime) {
  auto dust = emitter(rt::record({{"duration", 3.5}}));
  dust->call(ORV_SYM("show"), Value(Point{0, 0}));
  seconds(3.4);
  EXPECT_TRUE(dust->visible);
  Context::call(ORV_SYM("paused"), Value(true));
  const int64_t before = dust->spawned();
  // The pause starts at frame 204 of the 210 in 3.5 s and lasts 120 frames, so a timer that kept
  // running would hide the emitter here.
  seconds(2);
  EXPECT_TRUE(dust->visible) << "the timer waits while the game is paused";
  EXPECT_EQ(dust->spawned(), before) << "and so does emission";
  Context::call(ORV_SYM("paused"), Value(false));
  // Twelve more frames bring the unpaused total to 216, past the limit of 210.
  seconds(0.2);
  EXPECT_FALSE(dust->visible);
  const int64_t atEnd = dust->spawned();
  seconds(1);
  EXPECT_EQ(dust->spawned(), atEnd);
  // Hiding takes effect first and the fade follows, so alpha is checked a second later.
  EXPECT_EQ(dust->alpha, 0) << "faded out";
}

TEST_F(ZDustTest, AMutedEmitterKeepsItsClockAndSpawnsAtTheNextIntervalWhenUnmuted) {
  auto dust = emitter(rt::record({{"mute", true}}));
  dust->call(ORV_SYM("show"), Value(Point{0, 0}));
  seconds(1);
  // Muting suppresses the opening burst as well as the steady puffs.
  EXPECT_EQ(dust->spawned(), 0);
  dust->call(ORV_SYM("mute"), Value(false));
  // One interval is 4 frames, so one puff appears; the fifteen missed during the muted second are
  // not made up.
  program->frames(4);
  EXPECT_EQ(dust->spawned(), 1);
}

TEST_F(ZDustTest, ShowingAVisibleEmitterRestartsItsBurstAndItsTimer) {
  auto dust = emitter();
  dust->call(ORV_SYM("show"), Value(Point{0, 0}));
  seconds(3);
  const int64_t before = dust->spawned();
  dust->call(ORV_SYM("show"), Value(Point{50, 0}));
  // The second burst comes with the call, although the emitter was already visible.
  EXPECT_EQ(dust->spawned(), before + 23);
  EXPECT_EQ(dust->pos, (Point{50, 0}));
  // Now 6 s have passed since the first show, so a timer that had not restarted would have hidden
  // the emitter at 5 s. The next wait reaches 5.1 s from the second show.
  seconds(3);
  EXPECT_TRUE(dust->visible) << "5 s from the second show, not from the first";
  seconds(2.1);
  EXPECT_FALSE(dust->visible);
}

TEST_F(ZDustTest, EachPuffPlaysASetChosenByTheFrameSet) {
  struct Case {
    const char* name;
    Value frameSet;
    // Weights are relative and need not add up to one: 4 and 1 give "a" a share of 4 / 5 = 0.8.
    double shareOfA;
  } cases[] = {
      {"one name", "a", 1.0},
      {"a list, uniformly", rt::array({"a", "b"}), 0.5},
      {"weights", rt::record({{"a", 4}, {"b", 1}}), 0.8},
  };
  // Long enough that no puff of the burst has ended after one frame.
  lengths["fx/a"] = lengths["fx/b"] = 40;
  for (const Case& c : cases) {
    auto dust = ZDust::create(rt::record({{"frames", rt::record({{"a", "fx/a"}, {"b", "fx/b"}})},
                                          {"frameSet", c.frameSet},
                                          {"startBoost", 1},
                                          {"rate", 300}}));
    dust->call(ORV_SYM("show"), Value(Point{0, 0}));
    program->frames(1);
    std::map<std::string, int> sets;
    for (const Ref<Entity>& puff : shownPuffs()) ++sets[toString(puff->lookup(ORV_SYM("frameSet")))];
    EXPECT_EQ(sets["a"] + sets["b"], 300) << c.name;
    // The tolerance of 0.06 allows 18 puffs of 300 either way. The fixture seeds the random
    // source, so the draws repeat from run to run.
    EXPECT_NEAR(sets["a"] / 300.0, c.shareOfA, 0.06) << c.name;
    // The cases share one layer, so the emitter is dropped to take its puffs out before the next
    // count.
    dust->drop();
  }
}

TEST_F(ZDustTest, PuffsStartOnTheGroundEllipseOrInsideItBySpread) {
  // Undoes the isometric turn: the offset's distance from the centre before flattening.
  auto radius = [](Point offset, double range) {
    // Takes off the vertical gap of 5% of the range. For range 80 and offset (80, 39.56) this
    // leaves 35.56, and 2.25 times that is 80, so the halves below are 80 and 0 and the radius is
    // 80.
    const double qy = Maths::sign(offset.y) * (std::fabs(offset.y) - range * 0.05);
    return std::hypot((offset.x + 2.25 * qy) / 2, (2.25 * qy - offset.x) / 2);
  };
  for (double spread : {0.0, 1.0}) {
    auto dust = emitter(rt::record({{"range", 80}, {"spread", spread}}));
    double nearest = 80;
    for (int i = 0; i < 300; ++i) {
      // Start offsets are drawn directly, without showing the emitter, so no frames or puffs are
      // involved.
      const Point offset = dust->cGen().pointValue();
      const double r = radius(offset, 80);
      // Spread 0 puts the starts on the edge itself, while spread 1 may place them anywhere up to
      // it; the two bounds below hold for both.
      if (spread == 0) {
        EXPECT_NEAR(r, 80, 1e-6);
      }
      EXPECT_LE(r, 80 + 1e-6);
      EXPECT_GE(std::fabs(offset.y), 80 * 0.05 - 1e-9) << "kept off the centre line";
      nearest = std::min(nearest, r);
    }
    if (spread == 1) {
      EXPECT_LT(nearest, 20) << "spread 1 reaches the centre";
    }
  }
}

TEST_F(ZDustTest, ForcedInvisibilityHidesEveryPuffAndReturnsItToThePool) {
  auto dust = emitter();
  dust->call(ORV_SYM("show"), Value(Point{0, 0}));
  seconds(0.2);
  ASSERT_FALSE(shownPuffs().empty());
  Context::call(ORV_SYM("forceEffectInvisibility"), Value());
  EXPECT_TRUE(shownPuffs().empty());
  // Puffs are back in the pool within the call, before another frame has run. The emitter also
  // stops being visible at once, but its alpha reaches 0 only later.
  EXPECT_EQ(static_cast<size_t>(dust->freePuffs()), dust->puffCount());
  EXPECT_FALSE(dust->visible);
  const int64_t spawned = dust->spawned();
  seconds(1);
  EXPECT_EQ(dust->spawned(), spawned);
  EXPECT_EQ(dust->alpha, 0);
}

TEST_F(ZDustTest, PuffsFollowTheirEmitter) {
  // A boost of 0.2 s at 15 a second gives 3 puffs, enough for the loop below to have something to
  // check.
  auto dust = emitter(rt::record({{"startBoost", 0.2}}));
  dust->call(ORV_SYM("show"), Value(Point{0, 0}));
  struct Case {
    const char* key;
    Value value;
  } cases[] = {
      {"alpha", 0.3},
      {"slowdown", 5},
      {"pivot", display::Alignment::B(display::Horizontal::Left(), display::Vertical::Top())},
      {"paused", true},
  };
  for (const Case& c : cases) {
    dust->call(Sym(c.key), c.value);
    // No frame runs after the call, so a change must reach the puffs immediately. All children of
    // the layer are checked, shown or not.
    for (const Ref<Entity>& puff : childrenOf(*items))
      EXPECT_TRUE(rt::dynEquals(puff->lookup(Sym(c.key)), c.value)) << c.key;
  }
}

TEST_F(ZDustTest, PuffsGoWithTheirEmitter) {
  auto dropped = emitter();
  dropped->call(ORV_SYM("show"), Value(Point{0, 0}));
  program->frames(2);
  dropped->drop();
  EXPECT_TRUE(childrenOf(*items).empty());

  // Released without a drop, it still takes its puffs out of the layer.
  auto released = emitter();
  released->call(ORV_SYM("show"), Value(Point{0, 0}));
  program->frames(2);
  // Without puffs in the layer here, the emptiness check after the release would prove nothing.
  ASSERT_FALSE(childrenOf(*items).empty());
  released = nullptr;
  // A dropped emitter still exists while a reference holds it, so this one must go too before the
  // live counts can reach zero.
  dropped = nullptr;
  program->frames(2);
  EXPECT_TRUE(childrenOf(*items).empty());
  EXPECT_EQ(Entity::liveCount("tests.orvathil.effects.ZDust"), 0);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.effects.DustCloud"), 0);
}

}  // namespace
}  // namespace orv::game::effects

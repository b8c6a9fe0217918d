/*
 * Shows pooled effects by name and checks when they become visible, when they return to their pool
 * and what happens to them on pause, forced hiding or release of the player. Clip effects wait out
 * a delay, play their frames in a layer of their own and go back; dust effects are emitters that
 * put puffs in the shared "items" layer and go back after fading out. Frame sequences are looked
 * up while the player is being made, so a test that changes a length must do so first and then
 * make a new player.
 */
#include "game/effects/ExtraEffects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/Dynamo.h"
#include "framework/containers/Pool.h"
#include "game/effects/EffectsFixture.h"
#include "game/effects/ExtraEffect.h"
#include "game/effects/ZDust.h"
#include "support/Errors.h"

namespace orv::game::effects {
namespace {

class ExtraEffectsTest : public game::test::EffectsTest {
 protected:
  // The base set-up comes first because it defines the frames library and the layers in the
  // context; the lengths follow, and the player is made last so that it loads the short sequences.
  void SetUp() override {
    EffectsTest::SetUp();
    // Four frames at the clips' slowdown of 2 or 3: each play lasts 0.1 or 0.15 s after its delay.
    for (const char* n : {"charm", "turmoil", "rain", "lightning", "boostSparkles"})
      lengths[std::string("animations/effects/") + n] = 4;
    player = ExtraEffects::make();
  }
  // Lets go of the player while the program still exists. Left to the fixture's destructor, the
  // release would come after the base has reset the program.
  void TearDown() override {
    player = nullptr;
    EffectsTest::TearDown();
  }

  // Counts the effects waiting in a pool, not those out on show. The name must be that of an
  // existing pool.
  [[nodiscard]] int freeIn(const char* name) const {
    return Dynamo::get(player->pools, Sym(name)).as<containers::Pool>()->count();
  }
  /// The clip effects of one name, in the display layer made for them.
  [[nodiscard]] static std::vector<Ref<ExtraEffect>> clips(const char* name) {
    // The result holds references, so a clip can still be examined after it has left its layer.
    std::vector<Ref<ExtraEffect>> out;
    for (const Ref<Entity>& layer : childrenOf(*Context::e(ORV_SYM("extraEffects")))) {
      if (toString(layer->lookup(ORV_SYM("name"))) != name) continue;
      for (const Ref<Entity>& e : childrenOf(*layer))
        if (auto* clip = dynamic_cast<ExtraEffect*>(e.get())) out.emplace_back(clip);
    }
    return out;
  }
  // Idle clips stay in their layer, hidden, so visibility has to be counted rather than children.
  [[nodiscard]] static size_t shown(const char* name) {
    auto all = clips(name);
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [](const Ref<ExtraEffect>& c) {
      return toBool(c->lookup(ORV_SYM("visible")));
    }));
  }

  Ref<ExtraEffects> player;
};

TEST_F(ExtraEffectsTest, EveryEffectExistsOnceInItsPoolBeforeItIsShown) {
  EXPECT_EQ(player->effectCount(), 7u);
  for (const char* name : {"charm", "turmoil", "rain", "lightning", "buildDust", "boostDust", "boostSparkles"})
    EXPECT_EQ(freeIn(name), 1) << name;
  for (const char* name : {"charm", "turmoil", "rain", "lightning", "boostSparkles"}) {
    EXPECT_EQ(clips(name).size(), 1u) << name << " sits in its own layer";
    EXPECT_EQ(shown(name), 0u) << name;
  }
  // Nothing has been shown yet, so these requests can only come from making the player.
  for (const char* asset : {"animations/effects/charm", "animations/effects/lightning", "fx/buildDust", "fx/boostDust0",
                            "fx/boostDust1"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), asset), asked.end()) << asset;
}

TEST_F(ExtraEffectsTest, EachEffectTurnsVisibleAfterItsDelay) {
  struct Case {
    const char* name;
    double delay;
  } cases[] = {{"charm", 1}, {"lightning", 0.5}, {"turmoil", 0}, {"rain", 0}, {"boostSparkles", 0}};
  for (const Case& c : cases) {
    player->show(c.name, Value(Point{100, 100}));
    if (c.delay > 0) {
      // For charm this runs 57 frames, three short of its 1 s delay. The 4 frames that follow
      // reach frame 61, just past the delay and before its short clip ends.
      seconds(c.delay - 0.05);
      EXPECT_EQ(shown(c.name), 0u) << c.name << " still waits";
    }
    seconds(0.05 + 1.0 / 60);
    EXPECT_EQ(shown(c.name), 1u) << c.name;
    seconds(0.5);
    EXPECT_EQ(shown(c.name), 0u) << c.name << " has played";
    EXPECT_EQ(freeIn(c.name), 1) << c.name;
  }
}

TEST_F(ExtraEffectsTest, TwoCharmsPlayAtOnceAboveTheirPointsAndBothComeBack) {
  player->show("charm", Value(Point{100, 100}));
  program->frames(1);
  // The first charm is still waiting out its delay but has already left the pool, which held one,
  // so the second show has to make another: 7 + 1 = 8.
  player->show("charm", Value(Point{200, 50}));
  EXPECT_EQ(player->effectCount(), 8u) << "the pool made a second charm";
  std::vector<Point> places;
  for (const Ref<ExtraEffect>& c : clips("charm")) places.push_back(c->lookup(ORV_SYM("pos")).pointValue());
  // Sorting by x keeps the check independent of the order of clips in the layer. Each clip sits 15
  // above its point: y 100 becomes 85 and 50 becomes 35.
  std::sort(places.begin(), places.end(), [](Point a, Point b) { return a.x < b.x; });
  EXPECT_EQ(places, (std::vector<Point>{{100, 85}, {200, 35}}));
  // After 63 more frames both charms are past their 60-frame delay, and the first, one frame
  // ahead, has not finished yet.
  seconds(1.05);
  EXPECT_EQ(shown("charm"), 2u);
  for (const Ref<ExtraEffect>& c : clips("charm")) EXPECT_EQ(c->lookup(ORV_SYM("alpha")).floatValue(), 0.85);
  seconds(0.5);
  EXPECT_EQ(shown("charm"), 0u);
  EXPECT_EQ(freeIn("charm"), 2);
  player->show("charm", Value(Point{0, 0}));
  EXPECT_EQ(player->effectCount(), 8u) << "a third show reuses one of them";
  EXPECT_EQ(freeIn("charm"), 1);
}

TEST_F(ExtraEffectsTest, APlayingEffectPausesWithTheGame) {
  // Forty frames keep the clip playing through both stretches of running time; the usual four
  // would be over too early to compare frames.
  lengths["animations/effects/turmoil"] = 40;
  player = ExtraEffects::make();
  player->show("turmoil", Value(Point{0, 0}));
  seconds(0.2);
  // Replacing the player removed the earlier one's clips from the layer, so the front clip belongs
  // to the new player.
  Ref<ExtraEffect> clip = clips("turmoil").front();
  Context::call(ORV_SYM("paused"), Value(true));
  EXPECT_TRUE(toBool(clip->lookup(ORV_SYM("paused"))));
  const double at = clip->frameKey();
  seconds(1);
  EXPECT_EQ(clip->frameKey(), at);
  Context::call(ORV_SYM("paused"), Value(false));
  seconds(0.2);
  EXPECT_GT(clip->frameKey(), at);
}

TEST_F(ExtraEffectsTest, DustEffectsEmitForTheirDurationThenComeBack) {
  player->show("buildDust", Value(Point{300, 300}));
  player->show("boostDust", Value(Point{100, 100}));
  EXPECT_EQ(freeIn("buildDust"), 0);
  seconds(3.4);
  EXPECT_EQ(freeIn("buildDust"), 0) << "3.5 s of dust";
  // The 3.5 s end at frame 210 and this wait reaches frame 246, leaving about 0.6 s for the fade
  // that precedes the return.
  seconds(0.2 + 0.5);
  EXPECT_EQ(freeIn("buildDust"), 1) << "back after hiding and fading out";
  EXPECT_EQ(freeIn("boostDust"), 1);
}

TEST_F(ExtraEffectsTest, ForcedInvisibilityHidesEverythingAndReturnsItToThePools) {
  // A long charm is still on screen at 1.1 s, while lightning, with a 0.5 s delay and four frames,
  // has ended. The forced hiding thus meets both playing and finished effects.
  lengths["animations/effects/charm"] = 40;
  player = ExtraEffects::make();
  for (const char* name : {"charm", "lightning", "turmoil", "buildDust"}) player->show(name, Value(Point{10, 10}));
  seconds(1.1);
  ASSERT_EQ(shown("charm"), 1u);
  ASSERT_EQ(shown("lightning"), 0u) << "lightning has played";
  ASSERT_EQ(freeIn("charm"), 0);

  Context::call(ORV_SYM("forceEffectInvisibility"), Value());
  for (const char* name : {"charm", "lightning", "turmoil"}) {
    EXPECT_EQ(shown(name), 0u) << name;
    // No frame runs between the call and this check, so clips return within the call itself. A
    // count of 1 for lightning also shows that an effect already back is not returned twice.
    EXPECT_EQ(freeIn(name), 1) << name << " cut short, yet back in its pool";
  }
  seconds(0.6);
  EXPECT_EQ(freeIn("buildDust"), 1) << "the emitter returns once it has faded out";
  // Hidden puffs may remain children of the layer, so their visibility is checked and not the
  // number of children.
  for (const Ref<Entity>& puff : childrenOf(*items)) EXPECT_FALSE(toBool(puff->lookup(ORV_SYM("visible"))));

  player->show("charm", Value(Point{0, 0}));
  seconds(1.05);
  EXPECT_EQ(shown("charm"), 1u) << "a returned effect plays again";
  EXPECT_EQ(player->effectCount(), 7u);
}

TEST_F(ExtraEffectsTest, ABadShowRequest) {
  // A bad position is ignored without an error, unlike the unknown name below, which raises one.
  player->show("charm", Value("here"));
  EXPECT_EQ(freeIn("charm"), 1) << "a position that is not a point takes nothing from the pool";
  EXPECT_EQ(orv::test::errorOf([&] { player->show("fireworks", Value(Point{0, 0})); }),
            "Unknown extra effect: fireworks");
}

TEST_F(ExtraEffectsTest, ThePlayerTakesItsEffectsWithIt) {
  // Charm and buildDust are out of their pools when the player goes and the rest are idle, so both
  // states are covered.
  player->show("charm", Value(Point{0, 0}));
  player->show("buildDust", Value(Point{0, 0}));
  seconds(1.05);
  // These references keep the clips alive after the player is gone, so that they can be asked
  // whether they were dropped.
  std::vector<Ref<ExtraEffect>> made;
  for (const char* name : {"charm", "turmoil", "rain", "lightning", "boostSparkles"})
    for (const Ref<ExtraEffect>& c : clips(name)) made.push_back(c);
  ASSERT_EQ(made.size(), 5u);
  player = nullptr;
  for (const Ref<ExtraEffect>& c : made) EXPECT_TRUE(c->isDropped());
  for (const char* name : {"charm", "turmoil", "rain", "lightning", "boostSparkles"}) EXPECT_TRUE(clips(name).empty());
  EXPECT_TRUE(childrenOf(*items).empty());
  // Two frames pass before the live counts are taken; the layers are already empty by then.
  program->frames(2);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.effects.ZDust"), 0);
  EXPECT_EQ(Entity::liveCount("tests.orvathil.effects.DustCloud"), 0);
}

}  // namespace
}  // namespace orv::game::effects

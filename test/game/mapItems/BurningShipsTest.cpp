/*
 * Plays the burning-ships scene frame by frame and checks what an emitter entity's "disabled"
 * event sets off: a flash, then three bolts that ignite the ships in order. The fixture stands the
 * emitter on the map, places an item that names it, and listens to the scene for the end of the
 * flash and for ignitions. Strikes are seen through the sounds the player has started, and their
 * times are read against the recorded end of the flash. Further tests pause the sequence, leave
 * the emitter out, or drop the scene between two strikes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/mapItems/BurningShips.h"
#include "game/mapItems/SceneFixture.h"
#include "runtime/Object.h"

namespace orv::game::test {
namespace {

using rt::Point;

/// The scene with its emitter at (315, 300): the strikes come from (315, 200), straight above
/// ship0. The flash lasts 6 frames at slowdown 3, the bolt 4 at slowdown 2.
class BurningShipsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    lengths[prefixed("subLightning")] = 6;
    lengths[prefixed("lightning")] = 4;
    emitter = partner<Entity>("fire1", Point{315, 300});
    item = place(rt::record({{"image", "burningShips"}, {"emitter", "fire1"}, {"pos", Value(Point{400, 300})}}));
    scene = sceneOf(*item);
    // Writes of true are ignored, so the time kept is that of the latest hiding of the flash.
    scene->on(ORV_SYM("subLightning.visible"), Value(rt::fn([this](Value v) {
                if (!toBool(v)) flashEnded = now();
              })));
    for (const char* ship : {"ship0", "ship1", "ship2"}) {
      std::string name = ship;
      scene->on(Sym(name + ".ignite"), Value(rt::fn([this, name](Value) { ignited.push_back(name); })));
    }
    program->frames(1);
  }
  static std::string prefixed(const char* name) { return toString(mapItems::BurningShips::prefixed(Value(name))); }
  [[nodiscard]] bool visible(const char* path) const { return toBool(scene->lookup(Sym(path))); }

  Ref<Entity> emitter;
  Ref<display::Element> item;
  Ref<display::Element> scene;
  // Stays at -1 until the flash is hidden, which lets a test step frames until the value stops
  // being negative.
  double flashEnded = -1;
  std::vector<std::string> ignited;
};

// The fixture's entry asks for (400, 300), so reading (0, 0) shows that the scene does not take
// its place from the entry.
TEST_F(BurningShipsTest, TheItemStandsAtTheMapOrigin) { EXPECT_EQ(item->pos(), (Point{0, 0})); }

TEST_F(BurningShipsTest, TheEmittersDisablingFlashesThenStrikesEachShipInTurn) {
  EXPECT_FALSE(visible("subLightning.visible"));
  emitter->call(ORV_SYM("disabled"), Value());
  EXPECT_TRUE(visible("subLightning.visible"));
  EXPECT_EQ(scene->lookup(ORV_SYM("subLightning.pos")).pointValue(), (Point{315, 120}));

  // Five seconds outlast the whole sequence: the flash takes at most 6 * 3 = 18 ticks, or 0.3 s,
  // the last strike comes 3.7 s later and its bolt lasts under 0.2 s.
  seconds(5);
  ASSERT_GT(flashEnded, 0) << "the flash has played";
  const auto strikes = playedAt("lightning");
  ASSERT_EQ(strikes.size(), 3u);
  // Seconds from the end of the flash to each strike: the second follows the first by 1.5 s and
  // the third follows after 2 s more. The tolerance is one and a half frames.
  const double expected[] = {0.2, 1.7, 3.7};
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(strikes[i] - flashEnded, expected[i], 1.5 / 60) << "strike " << i;
  EXPECT_EQ(ignited, (std::vector<std::string>{"ship0", "ship1", "ship2"}));
  EXPECT_EQ(playedAt("shipFire").size(), 3u);
  EXPECT_FALSE(visible("lightning.visible")) << "the last bolt has gone";
}

TEST_F(BurningShipsTest, TheBoltStartsBesideTheSourceAndTurnsTowardsItsShip) {
  emitter->call(ORV_SYM("disabled"), Value());
  // Most of the flash is skipped in one go, then single frames are run so that the bolt is read in
  // the very frame its sound starts.
  seconds(0.3);
  while (playedAt("lightning").empty()) program->frames(1);
  EXPECT_TRUE(visible("lightning.visible"));
  EXPECT_EQ(scene->lookup(ORV_SYM("lightning.pos")).pointValue(), (Point{295, 200}));
  // A rotation of 0 points up, so straight down is 180. For ship1 the formula below gives 360 -
  // 149.35 = 210.65, about 31 degrees past straight down, towards the left.
  EXPECT_NEAR(scene->lookup(ORV_SYM("lightning.rotation")).floatValue(), 180, 1e-9) << "ship0 lies straight below";
  while (playedAt("lightning").size() < 2) program->frames(1);
  // ship1 at (155, 470): 160 px left and 270 px down of the source.
  EXPECT_NEAR(scene->lookup(ORV_SYM("lightning.rotation")).floatValue(), 360 + std::atan2(-160, -270) * 180 / M_PI, 1e-9);
}

TEST_F(BurningShipsTest, AnIgnitedShipBurnsOutAndItsCrewJumps) {
  emitter->call(ORV_SYM("disabled"), Value());
  while (ignited.empty()) program->frames(1);
  // Long enough for the crew's change to finish, yet well short of the 1.5 s that separate the
  // first two strikes, so ship1 must still be untouched.
  seconds(0.6);
  EXPECT_EQ(scene->lookup(ORV_SYM("ship0.warriors.alpha")).floatValue(), 0);
  EXPECT_EQ(scene->lookup(ORV_SYM("ship0.jumpingWarriors.alpha")).floatValue(), 1);
  EXPECT_EQ(scene->lookup(ORV_SYM("ship1.jumpingWarriors.alpha")).floatValue(), 0) << "not struck yet";
  seconds(3);
  EXPECT_EQ(scene->lookup(ORV_SYM("ship0.ship.alpha")).floatValue(), 0) << "burnt out";
  EXPECT_EQ(toString(scene->lookup(ORV_SYM("ship0.jumpingWarriors.frameSet"))), "float");
}

TEST_F(BurningShipsTest, APauseHoldsThePendingStrike) {
  emitter->call(ORV_SYM("disabled"), Value());
  while (flashEnded < 0) program->frames(1);
  seconds(0.1);
  pause(true);
  seconds(3);
  EXPECT_TRUE(playedAt("lightning").empty());
  pause(false);
  // Of the 0.2 s delay 0.1 s was spent before the pause. The 0.15 s run here covers the remaining
  // 0.1 s but not a fresh 0.2 s, so a restarted delay would leave no strike to find. The expected
  // time is 0.1 + 3 + 0.1 = 3.2 s.
  seconds(0.15);
  ASSERT_EQ(playedAt("lightning").size(), 1u);
  EXPECT_NEAR(playedAt("lightning")[0] - flashEnded, 3.2, 2.5 / 60) << "the rest of the delay, not all of it";
}

TEST_F(BurningShipsTest, AnEmitterMissingFromTheLevelNeverStartsTheScene) {
  auto lone = place(rt::record({{"image", "burningShips"}, {"emitter", "nowhere"}}));
  EXPECT_TRUE(sceneOf(*lone)->lookup(ORV_SYM("emitter")).isNull());
  seconds(1);
  EXPECT_TRUE(playedAt("lightning").empty());
}

TEST_F(BurningShipsTest, DroppingTheSceneMidSequenceLeavesNothingRunning) {
  // The fixture's own scene goes first, references included, so that neither its routines nor its
  // live entities enter the counts taken below.
  item->drop();
  item = nullptr;
  scene = nullptr;
  program->frames(2);
  const int64_t before = FrameRoutine::registered();
  {
    sounds->clear();
    auto again = place(rt::record({{"image", "burningShips"}, {"emitter", "fire1"}}), false);
    emitter->call(ORV_SYM("disabled"), Value());
    // One second takes in the flash and the first strike, about half a second after the event,
    // while the next strike is still about a second off.
    seconds(1);
    ASSERT_EQ(playedAt("lightning").size(), 1u) << "struck once, the next strike pending";
    again->drop();
  }
  // The sounds it started are the player's and may still ring: stop them to count the scene's.
  sounds->call(ORV_SYM("forceDrop"), Value());
  program->frames(2);
  EXPECT_EQ(FrameRoutine::registered(), before) << "no routine of the scene runs on";
  for (const char* part : {"tests.orvathil.mapItems.BurningShips", "tests.orvathil.mapItems.BurningShip"})
    EXPECT_EQ(Entity::liveCount(part), 0) << part;
  // Longer than the 3.7 s the full sequence needs, so a delay that outlived the scene would show
  // up as a second strike.
  seconds(5);
  EXPECT_EQ(playedAt("lightning").size(), 1u) << "no strike reaches a dropped scene";
}

}  // namespace
}  // namespace orv::game::test

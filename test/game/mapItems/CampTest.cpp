/*
 * Checks a camp item along with the things it works on outside itself: a roof placed beside it in
 * the layer, the sound player, the map's camp mark and the running level's values. The fixture
 * publishes stand-alone entities for these in the global context, and the tests then place a camp
 * and watch what it changes in them. The mirror setting, moving and dropping the camp, and the
 * start of the level are covered in turn.
 */
#include "game/mapItems/Camp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "game/effects/EffectsFixture.h"
#include "platform/TempFolder.h"
#include "support/framework/TonePlayer.h"

namespace orv::game::mapItems {
namespace {

// A camp in the "items" layer; the game's sound player is a real one on tones of the camp's sounds; "campMark" and the
// running level's values are plain entities.
class CampTest : public game::test::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    gameSounds = orv::test::tonePlayer(folder.path(), {"workerIn", "workerOut"});
    Context::define(ORV_SYM("gameSounds"), Value(gameSounds));
    campMark = Entity::create(rt::record({{"strict", false}}));
    Context::define(ORV_SYM("campMark"), Value(campMark));
    values = Entity::create(rt::record({{"strict", false}}));
    // The values sit one step down, in the "level" field of the context's "level" entity, so both
    // layers have to be built for the path to resolve.
    Context::define(ORV_SYM("level"), Value(Entity::create(rt::record({{"strict", false}, {"level", Value(values)}}))));
  }
  // The test lets go of its own reference to the player before the base teardown runs.
  void TearDown() override {
    gameSounds = nullptr;
    EffectsTest::TearDown();
  }
  // The entry is merged with a default position of (200, 100), so a null entry still gives a
  // placed camp. One frame runs before the camp is handed back.
  Ref<Camp> place(const Value& config) {
    auto camp = Camp::create(Dynamo::m(rt::record({{"pos", Value(rt::Point{200, 100})}}), config));
    items->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(camp)})));
    program->frames(1);
    return camp;
  }
  static Ref<Entity> child(Entity& e, const char* name) { return Ref<Entity>(e.lookup(Sym(name)).as<Entity>()); }

  platform::test::TempFolder folder;
  Ref<orv::test::NotingSounds> gameSounds;
  Ref<Entity> campMark;
  Ref<Entity> values;
};

TEST_F(CampTest, TheFireAndRoofFollowTheBodysMirror) {
  // Mirroring flips only the sign of the fire's x, from 48 to -48, and leaves its y at 16.
  for (const bool mirror : {false, true}) {
    SCOPED_TRACE(mirror);
    auto camp = place(rt::record({{"mirror", mirror}}));
    EXPECT_EQ(camp->lookup(ORV_SYM("fire.pos")).pointValue(), (rt::Point{mirror ? -48.0 : 48.0, 16}));
    EXPECT_EQ(toBool(camp->lookup(ORV_SYM("body.mirror"))), mirror);
    EXPECT_EQ(toBool(camp->roof.as<Entity>()->lookup(ORV_SYM("mirror"))), mirror);
    camp->drop();
  }
}

TEST_F(CampTest, TheRoofSitsInTheCampsLayerAndLeavesWithIt) {
  auto camp = place(Value());
  // The camp's roof is a sibling in the layer, not a child, and comes after the camp. It therefore
  // has to be moved and removed along with the camp, which the rest of the test checks.
  auto layer = childrenOf(*items);
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(layer[0].get(), camp.get());
  EXPECT_EQ(Value(layer[1]).object(), camp->roof.object());
  // 8-pixel pictures: the roof's bottom edge is the body's, 4 px below the camp's position.
  EXPECT_EQ(camp->roof.as<Entity>()->lookup(ORV_SYM("pos")).pointValue(), (rt::Point{200, 104}));
  camp->call(ORV_SYM("pos"), Value(rt::Point{50, 60}));
  EXPECT_EQ(camp->roof.as<Entity>()->lookup(ORV_SYM("pos")).pointValue(), (rt::Point{50, 64}));

  // The booked list keeps the names in booking order, while held() tells whether a booking is
  // still alive. Only the second changes when the camp goes.
  EXPECT_EQ(gameSounds->booked, (std::vector<std::string>{"workerIn", "workerOut"}));
  for (const char* name : {"workerIn", "workerOut"}) EXPECT_TRUE(gameSounds->held(name)) << name;
  camp->drop();
  program->frames(1);
  EXPECT_TRUE(childrenOf(*items).empty());
  for (const char* name : {"workerIn", "workerOut"})
    EXPECT_FALSE(gameSounds->held(name)) << name << ": the camp sounds are released with the camp";
}

TEST_F(CampTest, TheMarkerShowsOnlyWhenTheLevelStarts) {
  auto camp = place(Value());
  std::vector<Value> shown;
  campMark->on(ORV_SYM("show"), Value(rt::fn([&shown](Value v) { shown.push_back(v); })));
  // Hiding the loading screen must not be enough: a second later the mark is still transparent and
  // the map's camp mark has not been told to show.
  Context::call(ORV_SYM("hideLoadingScreen"), Value(2.5));
  auto mark = child(*camp, "mark");
  EXPECT_DOUBLE_EQ(mark->lookup(ORV_SYM("alpha")).floatValue(), 0);
  seconds(1);
  EXPECT_DOUBLE_EQ(mark->lookup(ORV_SYM("alpha")).floatValue(), 0);
  EXPECT_TRUE(shown.empty());

  // The camp's position reaches the map's mark within this call, before a frame has run. The
  // camp's own mark is opaque 0.3 s later, still opaque at 0.3 + 2.8 = 3.1 s, and gone by 3.8 s.
  values->call(ORV_SYM("started"), Value(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].pointValue(), (rt::Point{200, 100}));
  seconds(0.3);
  EXPECT_DOUBLE_EQ(mark->lookup(ORV_SYM("alpha")).floatValue(), 1);
  seconds(2.8);
  EXPECT_DOUBLE_EQ(mark->lookup(ORV_SYM("alpha")).floatValue(), 1);
  seconds(0.7);
  EXPECT_DOUBLE_EQ(mark->lookup(ORV_SYM("alpha")).floatValue(), 0);
  // No expectation follows: the call only has to go through on a camp whose mark has already
  // faded.
  camp->call(ORV_SYM("interact"), Value());
  camp->drop();
}

}  // namespace
}  // namespace orv::game::mapItems

/*
 * Checks two obstacles whose pictures change during the job itself, not after it. The bridge
 * cross-fades a broken picture into a whole one, and the bonfire fades out and is then hidden.
 * Both go through the same `start` helper, are sampled halfway through a 1 s job and again just
 * after it, and must keep blocking until the work is done.
 */
#include "game/mapItems/Bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/map/MapNode.h"
#include "game/mapItems/Bonfire.h"
#include "game/mapItems/MapItemFixture.h"
#include "game/mapItems/MapObstacle.h"

namespace orv::game::test {
namespace {

using mapItems::Bonfire;
using mapItems::Bridge;

/// The bridge and the bonfire: obstacles whose pictures follow the job.
class ClearableTest : public MapItemTest {
 protected:
  // Asset names are built from path and orientation: here "bridgeWood" and "Left" give
  // `bridgeWoodLeft`, with "Broken" appended for the damaged picture.
  Ref<Bridge> bridge(const Value& extra = Value()) {
    return keep(Bridge::create(Dynamo::m(rt::record({{"path", "animations/bridges/bridgeWood"},
                                                    {"orientation", "Left"},
                                                    {"pos", rt::Point{100, 50}},
                                                    {"duration", 1},
                                                    {"workerMode", "build"}}),
                                         extra)));
  }
  Ref<Bonfire> bonfire(const Value& extra = Value()) {
    return keep(Bonfire::create(Dynamo::m(rt::record({{"path", "animations/blockages/fire"},
                                                     {"pos", rt::Point{100, 50}},
                                                     {"duration", 1},
                                                     {"workerMode", "extinguish"}}),
                                          extra)));
  }
  // Returns one frame into the job, so callers see it running with nearly its full duration left.
  void start(Entity& item) {
    hover(item, true);
    click(item);
    arrive(item, *hero("vadez"));
    program->frames(1);
  }
  // Reads a child's property through a dotted path on the item, for example `button.alpha`, so the
  // tests need no pointer to the child.
  static double alphaOf(Entity& item, const char* child) { return item.lookup(Sym(std::string(child) + ".alpha")).floatValue(); }
  static bool shown(Entity& item, const char* child) { return toBool(item.lookup(Sym(std::string(child) + ".visible"))); }
  static bool blocking(Entity& item) { return toBool(item.lookup(ORV_SYM("blocking"))); }
  // Searches the asset names the fixture has recorded so far, so the result depends on when it is
  // called.
  [[nodiscard]] bool wasAsked(const std::string& name) const {
    return std::find(asked.begin(), asked.end(), name) != asked.end();
  }
};

TEST_F(ClearableTest, ARepairCrossFadesTheBrokenBridgeIntoTheWholeOne) {
  auto node = Entity::create<MapNode>();
  auto b = bridge();
  b->call(ORV_SYM("owned"), rt::array({Value(node)}));
  EXPECT_TRUE(wasAsked("animations/bridges/bridgeWoodLeftBroken"));
  EXPECT_TRUE(wasAsked("animations/bridges/bridgeWoodLeft"));
  // `button` shows the broken bridge and `decor` the whole one, so their alphas always tell which
  // of the two is seen.
  EXPECT_EQ(alphaOf(*b, "button"), 1);
  EXPECT_EQ(alphaOf(*b, "decor"), 0);
  EXPECT_TRUE(blocking(*b));

  start(*b);
  // Half of the 1 s job gives 0.5 for each picture. The tolerance of 0.05 absorbs the extra frame
  // `start` has already run, about 0.017 s.
  seconds(0.5);
  EXPECT_NEAR(alphaOf(*b, "button"), 0.5, 0.05);
  EXPECT_NEAR(alphaOf(*b, "decor"), 0.5, 0.05);
  EXPECT_TRUE(blocking(*b)) << "until the work is done";
  seconds(0.6);
  EXPECT_EQ(stateOf(*b), "disabled");
  EXPECT_FALSE(blocking(*b));
  EXPECT_EQ(alphaOf(*b, "button"), 0);
  EXPECT_EQ(alphaOf(*b, "decor"), 1);

  // Going back to ready must restore the broken look, not just the state.
  b->call(ORV_SYM("toReady"), Value());
  EXPECT_EQ(alphaOf(*b, "button"), 1);
  EXPECT_EQ(alphaOf(*b, "decor"), 0);
  node->drop();
}

// No job runs here: a configured state of `disabled` must by itself set the pictures, lift the
// block and tell the level that its connections changed.
TEST_F(ClearableTest, ABridgeEnteredAsDisabledStartsRepaired) {
  auto b = bridge(rt::record({{"state", "disabled"}}));
  EXPECT_EQ(stateOf(*b), "disabled");
  EXPECT_FALSE(blocking(*b));
  EXPECT_EQ(alphaOf(*b, "button"), 0);
  EXPECT_EQ(alphaOf(*b, "decor"), 1);
  EXPECT_EQ(level->log.back(), "connectionsUpdated false");
}

TEST_F(ClearableTest, APutOutBonfireFadesWithTheWorkAndThenHides) {
  auto node = Entity::create<MapNode>();
  // The pivot is a marker text that can be recognised if it lands on the item instead of staying
  // with the pictures.
  auto f = bonfire(rt::record({{"pivot", "not for the item"}}));
  f->call(ORV_SYM("owned"), rt::array({Value(node)}));
  EXPECT_TRUE(wasAsked("animations/blockages/fire"));
  EXPECT_TRUE(shown(*f, "button"));
  EXPECT_TRUE(shown(*f, "fire"));
  EXPECT_NE(toString(f->lookup(ORV_SYM("pivot"))), "not for the item");
  int disappearing = 0;
  f->on(ORV_SYM("fire.disappearStarted"), Value(rt::fn([&disappearing](Value) { ++disappearing; })));

  start(*f);
  EXPECT_EQ(stateOf(*f), "busy");
  // Asked for only one frame into the job, so the effect belongs to the start of the work and not
  // to its end.
  EXPECT_TRUE(wasAsked("fx/firedisappear")) << "the fire dies away as the work begins";
  seconds(0.5);
  EXPECT_NEAR(alphaOf(*f, "button"), 0.5, 0.05);
  EXPECT_TRUE(blocking(*f));
  seconds(0.6);
  EXPECT_EQ(stateOf(*f), "disabled");
  EXPECT_FALSE(blocking(*f));
  // Visibility is checked here rather than alpha: once the work is over the pictures are switched
  // off, not merely transparent.
  EXPECT_FALSE(shown(*f, "button"));
  EXPECT_FALSE(shown(*f, "fire"));
  node->drop();
}

}  // namespace
}  // namespace orv::game::test

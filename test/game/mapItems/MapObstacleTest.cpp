/*
 * Checks when an obstacle blocks the way: while it is ready, queued or busy, until it is disabled
 * by a finished job or directly. Each change is expected at the level as "connectionsUpdated" with
 * true or false. After its work an obstacle goes to "disabled", unless its "nextState" says
 * otherwise.
 */
#include "game/mapItems/MapObstacle.h"

#include <gtest/gtest.h>

#include "game/map/MapNode.h"
#include "game/mapItems/MapItemFixture.h"

namespace orv::game::test {
namespace {

using mapItems::MapObstacle;

class ObstacleTest : public MapItemTest {
 protected:
  Ref<display::Element> obstacle(const Value& extra = Value()) {
    return itemWith<MapObstacle>(Dynamo::m(rt::record({{"duration", 1}, {"workerMode", "axe"}}), extra));
  }
  static bool blocking(Entity& item) { return toBool(item.lookup(ORV_SYM("blocking"))); }
  /// Hovers, clicks, lets a hero arrive and runs the work to its end.
  void work(Entity& item) {
    auto h = hero("vadez");
    hover(item, true);
    click(item);
    arrive(item, *h);
    seconds(1.1);
  }
};

TEST_F(ObstacleTest, BlocksUntilItsJobIsDoneAndTellsTheLevel) {
  auto node = Entity::create<MapNode>();
  auto it = obstacle();
  it->call(ORV_SYM("owned"), rt::array({Value(node)}));
  // The master is the trait, not the element, so `blocking` can be read from it directly.
  auto* trait = node->master.as<MapObstacle>();
  ASSERT_NE(trait, nullptr) << "the owned node names the obstacle as its master";
  EXPECT_EQ(level->log.front(), "connectionsUpdated true");

  hover(*it, true);
  click(*it);
  EXPECT_TRUE(blocking(*it)) << "queued";
  auto h = hero("vadez");
  arrive(*it, *h);
  seconds(0.5);
  EXPECT_EQ(stateOf(*it), "busy");
  EXPECT_TRUE(trait->blocking);

  // Together with the 0.5 before, this passes the duration of 1 second.
  seconds(0.6);
  EXPECT_EQ(stateOf(*it), "disabled");
  EXPECT_FALSE(trait->blocking) << "the walk graph reads this through the node";
  EXPECT_EQ(level->log.back(), "connectionsUpdated false");

  it->call(ORV_SYM("toReady"), Value());
  EXPECT_TRUE(trait->blocking);
  EXPECT_EQ(level->log.back(), "connectionsUpdated true");
  // The fixture drops only the items it keeps, so the node is dropped here.
  node->drop();
}

TEST_F(ObstacleTest, ItsOwnNextStateKeepsItBlocking) {
  auto it = obstacle(rt::record({{"nextState", "ready"}}));
  work(*it);
  EXPECT_EQ(stateOf(*it), "ready");
  EXPECT_TRUE(blocking(*it));
  // Counting over the whole log also rules out a brief opening between "busy" and "ready".
  EXPECT_EQ(level->count("connectionsUpdated false"), 0);
}

TEST_F(ObstacleTest, ClearedWithoutAJobByToDisabled) {
  auto it = obstacle();
  it->call(ORV_SYM("toDisabled"), Value());
  EXPECT_FALSE(blocking(*it));
  EXPECT_EQ(level->log.back(), "connectionsUpdated false");
}

}  // namespace
}  // namespace orv::game::test

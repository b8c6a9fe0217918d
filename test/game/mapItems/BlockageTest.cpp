/*
 * Follows an obstacle from blocking a map node to being cleared, and checks how its single picture
 * behaves meanwhile. A job is started by hover, click and arrival; the end of the work unblocks
 * the path at once, while the picture fades later on its own timing. Further tests fix the random
 * draw to check the starting frame, and check which config keys go to the picture and which to the
 * item.
 */
#include "game/mapItems/Blockage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/Maths.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/map/MapNode.h"
#include "game/mapItems/MapItemFixture.h"
#include "game/mapItems/MapObstacle.h"

namespace orv::game::test {
namespace {

using display::Alignment;
using display::Clip;
using mapItems::Blockage;

class BlockageTest : public MapItemTest {
 protected:
  // The random source is shared by the whole process, so a draw fixed by one test is cleared
  // before the next one runs.
  void TearDown() override {
    Maths::setRandomSource({});
    MapItemTest::TearDown();
  }
  Ref<Blockage> blockage(const Value& extra = Value()) {
    return keep(Blockage::create(Dynamo::m(rt::record({{"path", "animations/blockages/pile"},
                                                       {"pos", rt::Point{100, 50}},
                                                       {"item", "pile"},
                                                       {"duration", 1},
                                                       {"workerMode", "axe"}}),
                                           extra)));
  }
  // Casting to a reference throws if the first child is not a Clip, so a wrong child structure
  // fails loudly.
  static Clip& picture(Entity& item) { return dynamic_cast<Clip&>(*childrenOf(item).at(0)); }
  static double alpha(Entity& item) { return picture(item).alpha(); }
  static Value bottom() { return Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(0.55)); }
};

TEST_F(BlockageTest, BlocksUntilClearedThenFadesAfterAShortPause) {
  auto node = Entity::create<MapNode>();
  auto it = blockage();
  // Arguments are passed as an array. Afterwards the node's `master` must be the obstacle.
  it->call(ORV_SYM("owned"), rt::array({Value(node)}));
  ASSERT_NE(node->master.as<mapItems::MapObstacle>(), nullptr);

  auto h = hero("vadez");
  hover(*it, true);
  click(*it);
  arrive(*it, *h);
  seconds(0.5);
  EXPECT_EQ(stateOf(*it), "busy");
  EXPECT_TRUE(toBool(it->lookup(ORV_SYM("blocking"))));
  EXPECT_EQ(alpha(*it), 1) << "the picture stays while the work runs";

  // Steps frame by frame so the fade checks below count from the very frame the item became
  // disabled. The limit of 60 frames ends the loop if that never happens; about half a second of
  // work is left.
  int frames = 0;
  while (stateOf(*it) != "disabled" && frames++ < 60) program->frames(1);
  ASSERT_EQ(stateOf(*it), "disabled");
  EXPECT_FALSE(toBool(it->lookup(ORV_SYM("blocking")))) << "clear at once";
  EXPECT_EQ(level->log.back(), "connectionsUpdated false");

  // The three steps bracket the fade: still opaque after 10 frames, partly faded after 22, gone
  // after 34.
  program->frames(10);  // 0.17 s
  EXPECT_EQ(alpha(*it), 1);
  program->frames(12);  // 0.37 s
  EXPECT_GT(alpha(*it), 0);
  EXPECT_LT(alpha(*it), 1);
  program->frames(12);  // 0.57 s
  EXPECT_EQ(alpha(*it), 0);
  node->drop();
}

TEST_F(BlockageTest, ThePictureStartsAtARandomPhaseThenLoops) {
  struct Case {
    double draw;
    int firstFrame;  // of 8
  };
  // The expected frames agree with the whole part of (1 - draw) * 8, wrapped at 8: 0.35 gives 5.2,
  // so 5; 0.0 gives 8, so 0; 0.99 gives 0.08, so 0.
  const Case cases[] = {{0.0, 0}, {0.35, 5}, {0.99, 0}};
  for (const Case& c : cases) {
    // Has to be set before the blockage is created, as the starting phase is drawn for the new
    // picture.
    Maths::setRandomSource([d = c.draw] { return d; });
    auto it = blockage();
    program->frames(1);
    Clip& clip = picture(*it);
    EXPECT_EQ(toString(clip.frameSet()), "default") << c.draw;
    EXPECT_EQ(static_cast<int>(clip.frameKey()), c.firstFrame) << c.draw;
    program->frames(40);
    EXPECT_TRUE(clip.playing()) << "looping after the first pass, draw " << c.draw;
  }
}

// Display keys such as the pivot go to the picture and must not change the item, while `pos` stays
// with the item. If the picture took it too, the offset would apply twice.
TEST_F(BlockageTest, ThePictureTakesTheDisplayKeysTheItemKeepsItsPlace) {
  auto it = blockage(rt::record({{"pivot", bottom()}, {"slowdown", 3}, {"mirror", true}}));
  Clip& clip = picture(*it);
  EXPECT_EQ(toString(clip.lookup(ORV_SYM("pivot"))), toString(bottom()));
  EXPECT_EQ(rt::numericValue(clip.lookup(ORV_SYM("slowdown"))), 3);
  EXPECT_TRUE(toBool(clip.lookup(ORV_SYM("mirror"))));
  EXPECT_NE(toString(it->lookup(ORV_SYM("pivot"))), toString(bottom()));
  EXPECT_EQ(it->lookup(ORV_SYM("pos")).pointValue().x, 100);
  EXPECT_NE(clip.lookup(ORV_SYM("pos")).pointValue().x, 100) << "the picture sits at the item, not beside it";
  EXPECT_NE(std::find(asked.begin(), asked.end(), "animations/blockages/pile"), asked.end());
}

}  // namespace
}  // namespace orv::game::test

/*
 * Plays hovering and clicking through a level whose overlay, hover panel and ground ellipse are
 * real, and checks what arrives at each. A pick given to the level fills the panel and the ellipse
 * and leaves a hook on the level; click() then fires that hook. With enough food the click orders
 * the job and takes a mark from the overlay's pool; with too little, the cost icon glows and an
 * arrow points at a producer. The pools hand out recorders, so the tests read the arguments of the
 * last "show" from them, and the size of the recorder lists tells how many marks had to be made.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/overlay/HoverFixture.h"
#include "framework/Dynamo.h"
#include "framework/containers/Pool.h"
#include "game/workers/Job.h"
#include "game/level/LevelFixture.h"
#include "game/map/Map.h"
#include "game/mapItems/MapItem.h"
#include "game/interfaces/overlay/GroundMark.h"
#include "game/interfaces/overlay/Hover.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "game/interfaces/overlay/ResourceIcon.h"
#include "runtime/Reflect.h"
#include "support/game/StraightRoad.h"

namespace orv::game::test {
namespace {

using containers::Pool;
using interfaces::GroundMark;
using interfaces::Hover;
using interfaces::MapInterface;
using rt::Point;

/// A level with the real overlay, hover panel and ground ellipse on a straight road camp (0) - 1 -
/// 2 - 3, its items standing at node 3, and recording marks in the overlay's pools.
class OverlayLevelTest : public LevelTest {
 protected:
  // The order matters: the panel and the ellipse must be in the context before the second level is
  // created, because that is when its overlay is made. The level from the base fixture is dropped
  // first, and the pools are swapped before a test can ask for a mark.
  void SetUp() override {
    LevelTest::SetUp();
    hover = Entity::create<Hover>();
    Context::define(ORV_SYM("hover"), Value(hover));
    ellipse = Entity::create<GroundMark>();
    Context::define(ORV_SYM("groundMark"), Value(ellipse));
    // The level makes its overlay from the context as it is now.
    level->drop();
    level = Entity::create<Level>(Value());
    level->level = values;
    Context::define(ORV_SYM("level"), Value(level));
    overlay = Ref<MapInterface>(Value(level->mapInterface).as<MapInterface>());
    ASSERT_TRUE(overlay) << "the level makes the real overlay";
    overlay->jobMarksPool = marks(jobMarks);
    overlay->resourceMarksPool = marks(arrows);

    map = straightRoad(4);
    level->map = map;
    level->campNode = map->nodes.array()->get(0).as<MapNode>();
  }
  // The references and recorders go before the base fixture takes down the level and the context
  // they came from.
  void TearDown() override {
    map->drop();
    overlay = nullptr;
    hover = nullptr;
    ellipse = nullptr;
    jobMarks.clear();
    arrows.clear();
    LevelTest::TearDown();
  }

  // The factory keeps a reference to the list, so the list must outlive the pool; the fixture's
  // members do. It runs when the pool has no free mark, so a reused mark adds no entry.
  static Ref<Pool> marks(std::vector<Ref<Recorder>>& made) {
    return Pool::make(Value(rt::fn([&made]() {
      made.push_back(Recorder::make());
      return Value(made.back());
    })));
  }
  // The demand becomes the panel's "minus0" icon and the two wood its "plus0" icon. The path leads
  // from node 0, the camp, to node 3.
  Ref<display::Element> item(Value demands) {
    return pickable(rt::record({{"state", "ready"},
                                {"paths", Map::everyPath(map->nodes.array()->get(0), rt::array({map->nodes.array()->get(3)}))},
                                {"groundMark", "medium"},
                                {"demands", demands},
                                {"emits", rt::record({{"wood", 2}})},
                                {"availableTo", rt::array({"Dirivo"})},
                                {"item", "logger"}}),
                    Point{300, 200});
  }
  // Gives null when the level holds no pick hook, so a click on nothing is harmless to the test.
  Value click() {
    auto* hook = level->pickHook.get();
    return hook ? hook->click() : Value();
  }
  interfaces::ResourceIcon& icon(const char* name) {
    return interfaces::test::at<interfaces::ResourceIcon>(*hover, (std::string("main.content.") + name).c_str());
  }

  Ref<Hover> hover;
  Ref<GroundMark> ellipse;
  Ref<MapInterface> overlay;
  Ref<Map> map;
  std::vector<Ref<Recorder>> jobMarks, arrows;
};

TEST_F(OverlayLevelTest, HoveringAndClickingReachThePanelTheEllipseAndTheMarks) {
  have("food", 10);
  auto logger = item(rt::record({{"food", 4}}));
  level->itemPick(Value(logger));
  EXPECT_EQ(hover->item().object(), logger.get());
  EXPECT_TRUE(icon("minus0").visible());
  EXPECT_TRUE(icon("plus0").visible());
  EXPECT_EQ(toString(ellipse->color), "green");
  EXPECT_EQ(toString(ellipse->size), "medium");
  program->advance(0.4);
  EXPECT_EQ(hover->alpha(), 1);
  EXPECT_EQ(hover->pos(), (Point{300, 120}));
  EXPECT_TRUE(ellipse->visible());
  EXPECT_EQ(ellipse->pos(), (Point{300, 200}));

  // The click queues the job with a mark at the item; the panel and the ellipse go.
  click();
  EXPECT_EQ(hover->alpha(), 0);
  EXPECT_FALSE(ellipse->visible());
  ASSERT_EQ(jobMarks.size(), 1u);
  EXPECT_EQ(toString(jobMarks[0]->last("show")), toString(Value(Point{300, 200})));
  // count() is the number of free marks: the one mark made is out on the map, so none is left.
  EXPECT_EQ(overlay->jobMarksPool->count(), 0);
  const Value mark = mapItems::MapItem::of(Value(logger))->jobMark;
  ASSERT_TRUE(closures::IHook::of(mark)) << "the item holds the mark's hook";

  // The worker drops the hook when it starts the work; the mark goes back and serves the next order.
  closures::IHook::of(mark)->drop();
  EXPECT_EQ(overlay->jobMarksPool->count(), 1);
  // 10 food covers the second item's demand of 4 as well, so this click also ends in an order and
  // needs a mark.
  have("food", 10);
  auto tree = item(rt::record({{"food", 4}}));
  level->itemPick(Value(tree));
  click();
  EXPECT_EQ(jobMarks.size(), 1u) << "no new mark";
  EXPECT_EQ(overlay->jobMarksPool->count(), 0);
}

TEST_F(OverlayLevelTest, AShortClickMarksTheShortCostAndPointsAtAProducer) {
  // 1 food against a demand of 4 makes the click fall short, so no job is ordered.
  have("food", 1);
  auto button = Recorder::make(rt::record({{"reallyVisible", true}}));
  auto farm = Recorder::make(rt::record({{"pos", Value(Point{100, 50})}, {"button", Value(button)}}));
  // Emitters are listed under the resource they yield; the arrow must appear at the position of
  // the farm found under "food".
  level->resourceEmitters = rt::record({{"food", rt::array({Value(farm)})}});
  level->itemPick(Value(item(rt::record({{"food", 4}}))));
  click();
  EXPECT_TRUE(icon("minus0").visible());
  // 0.15 s falls inside the glow, which lasts 0.6 s; a longer wait could find it ended.
  program->advance(0.15);
  EXPECT_GT(numericValue(icon("minus0").lookup(ORV_SYM("filterStrength"))), 0) << "the short cost glows";
  EXPECT_FALSE(icon("plus0").visible());
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(toString(arrows[0]->last("show")), toString(rt::record({{"pos", Value(Point{100, 50})}})));
  EXPECT_EQ(toString(ellipse->color), "red");
}

}  // namespace
}  // namespace orv::game::test

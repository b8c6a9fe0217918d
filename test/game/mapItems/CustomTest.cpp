/*
 * Covers the map item whose "image" value decides which scene it carries, and then three of those
 * scenes: the tracer, the lift and the column. The first tests look at the item itself: the child
 * it creates, its layer and position, its pause and the sound bookings its scenes hold. The later
 * ones act on a scene from outside, through the item, the level's values or a partner entity found
 * by uid, and read the result from the partner or from the scene. Timed moves are sampled part way
 * as well as at their end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/closures/ProxyHook.h"
#include "game/mapItems/Custom.h"
#include "game/mapItems/SceneFixture.h"
#include "runtime/Reflect.h"
#include "support/TraceCapture.h"

namespace orv::game::test {
namespace {

using rt::Point;

// Adds nothing of its own; it names the suite and serves as the base of the column's fixture.
class CustomTest : public SceneTest {};

TEST_F(CustomTest, TheImageChoosesTheSceneAndTheSceneGetsTheEntryLessItsPlacement) {
  struct Case {
    const char* image;
    const char* scene;  // null: no child
  } cases[] = {
      {"colossus", "tests.orvathil.mapItems.FColossus"},  // never the variant
      {"burningShips", "tests.orvathil.mapItems.BurningShips"},
      {"column", "tests.orvathil.mapItems.Column"},
      {"lift", "tests.orvathil.mapItems.Lift"},
      {"tracer", "tests.orvathil.mapItems.DebugTracer"},
      {"fountain", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image ? c.image : "no image");
    // The entries name no emitter, exit or cargo, so the column and the lift must also be
    // creatable without partners.
    const Value entry = rt::record({{"image", c.image ? Value(c.image) : Value()},
                                    {"pos", Value(Point{40, 50})},
                                    {"uid", "scene"},
                                    {"path", "animations/custom/x"}});
    auto item = place(entry);
    EXPECT_EQ(toString(item->lookup(ORV_SYM("zLayer"))), "items");
    EXPECT_EQ(toString(item->lookup(ORV_SYM("uid"))), "scene");
    auto kids = childrenOf(*item);
    // An unknown image and a null one end the same way: the item exists, with its layer and uid,
    // but has no child.
    if (!c.scene) {
      EXPECT_TRUE(kids.empty());
      continue;
    }
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0]->classInfo()->path(), c.scene);
  }
}

// Each scene that books sounds on the real player keeps the booking it is handed until it is
// dropped: the player answers a hook that only the scene holds.
TEST_F(CustomTest, EachSceneHoldsItsSoundBookingUntilItIsDropped) {
  const Ref<TimedSounds>& player = sounds;
  partner("pile1", Point{300, 300});
  partner("columnBase", Point{500, 400});
  partner("columnExit", Point{0, 0});
  const Value scenes[] = {
      rt::record({{"image", "burningShips"}, {"emitter", "pile1"}}),
      rt::record({{"image", "column"}, {"emitter", "columnBase"}, {"exit", "columnExit"}}),
      rt::record({{"image", "colossus"}}),
  };
  for (const Value& entry : scenes) {
    SCOPED_TRACE(toString(Dynamo::get(entry, ORV_SYM("image"))));
    // The list grows with every booking, so it is emptied before each scene to leave only that
    // scene's names.
    player->booked.clear();
    auto item = place(entry, false);
    program->frames(2);
    const std::vector<std::string> booked = player->booked;
    // With an empty list both loops below would pass without checking anything.
    ASSERT_FALSE(booked.empty());
    for (const std::string& name : booked)
      EXPECT_TRUE(player->held(name)) << name << ": the booking lives with the scene";
    // No frame runs between the drop and the check, so the bookings have to be released by the
    // drop itself.
    item->drop();
    for (const std::string& name : booked) EXPECT_FALSE(player->held(name)) << name << ": and goes with it";
  }
}

TEST_F(CustomTest, TheEntryPlacesTheItemAndItsLayerWinsOverItems) {
  auto item = place(rt::record({{"image", "tracer"}, {"pos", Value(Point{40, 50})}, {"zLayer", "front"}}));
  EXPECT_EQ(item->pos(), (Point{40, 50}));
  EXPECT_EQ(toString(item->lookup(ORV_SYM("zLayer"))), "front");
}

TEST_F(CustomTest, TheItemFollowsTheGamesPause) {
  auto item = place(rt::record({{"image", "tracer"}}));
  pause(true);
  EXPECT_TRUE(toBool(item->lookup(ORV_SYM("paused"))));
  pause(false);
  EXPECT_FALSE(toBool(item->lookup(ORV_SYM("paused"))));
}

TEST_F(CustomTest, TheTracerTracesEveryFiringOfEachWatchedPath) {
  orv::test::TraceCapture trace;
  place(rt::record({{"image", "tracer"}, {"watch", rt::array({"bonusTaskComplete", "pile1.state", "bonusTaskComplete"})}}));
  // The path is listed twice and fires twice, which makes 2 * 2 = 4 lines. A null value and a 3
  // leave the same text, and the path that is not watched leaves none.
  values->call(ORV_SYM("bonusTaskComplete"), Value());
  values->call(ORV_SYM("bonusTaskComplete"), Value(3));
  values->call(ORV_SYM("somethingElse"), Value());
  std::vector<std::string> fired;
  for (const auto& line : trace.lines)
    if (line.find(">> FIRED >>") != std::string::npos) fired.push_back(line);
  EXPECT_EQ(fired, std::vector<std::string>(4, " >> FIRED >> bonusTaskComplete")) << "twice per firing: listed twice";

  // An item that arrives later under a watched uid is heard too.
  auto pile = partner("pile1", Point{0, 0});
  // Emptied so that the whole trace, unfiltered this time, can be compared with the single line
  // expected from the late arrival.
  trace.lines.clear();
  pile->call(ORV_SYM("state"), Value("disabled"));
  EXPECT_EQ(trace.lines, std::vector<std::string>{" >> FIRED >> pile1.state"});
}

// A missing "watch" counts as an empty list: the scene is still placed but stays silent.
TEST_F(CustomTest, TheTracerWithoutWatchListensToNothing) {
  orv::test::TraceCapture trace;
  place(rt::record({{"image", "tracer"}}));
  values->call(ORV_SYM("bonusTaskComplete"), Value());
  EXPECT_TRUE(trace.lines.empty());
}

// ---- Lift

TEST_F(CustomTest, EachActionSlidesTheCargoByTheShiftFromWhereItStands) {
  auto cargo = partner("liftCargo", Point{100, 200});
  auto item = place(rt::record({{"image", "lift"}, {"cargo", "liftCargo"}, {"yShift", -40}}));
  program->frames(2);
  EXPECT_EQ(cargo->pos(), (Point{100, 200})) << "the resting tick is no place to go";

  item->call(ORV_SYM("action"), Value());
  seconds(0.5);
  // The exact height is kept, since the second move is measured from it. From 200 with a shift of
  // -40 it is near 180, so the cargo should end near 140; restarting from the first position would
  // give 160.
  const double half = cargo->pos().y;
  EXPECT_NEAR(half, 180, 2) << "easeInOutSine is halfway at half time";
  // A second action mid-move starts again from the current place.
  item->call(ORV_SYM("action"), Value());
  seconds(1.1);
  EXPECT_NEAR(cargo->pos().y, half - 40, 0.01);
  EXPECT_EQ(cargo->pos().x, 100);
}

// The missing shifts count as zero on both axes, so a complete move of 0.5 s ends where it began.
TEST_F(CustomTest, ALiftWithoutShiftLeavesItsCargoWhereItIs) {
  auto cargo = partner("liftCargo", Point{100, 200});
  auto item = place(rt::record({{"image", "lift"}, {"cargo", "liftCargo"}, {"duration", 0.5}}));
  item->call(ORV_SYM("action"), Value());
  seconds(0.7);
  EXPECT_EQ(cargo->pos(), (Point{100, 200}));
}

TEST_F(CustomTest, TheLiftsMovePausesWithTheGame) {
  auto cargo = partner("liftCargo", Point{0, 0});
  // With no easing the 60 px are covered evenly in one second: 30 at the pause and 45 a quarter of
  // a second after it. Two seconds of pause would have finished the move had it kept running.
  auto item = place(rt::record({{"image", "lift"}, {"cargo", "liftCargo"}, {"xShift", 60}, {"easing", "none"}}));
  item->call(ORV_SYM("action"), Value());
  seconds(0.5);
  pause(true);
  const double x = cargo->pos().x;
  seconds(2);
  EXPECT_EQ(cargo->pos().x, x);
  pause(false);
  seconds(0.25);
  EXPECT_NEAR(cargo->pos().x, 45, 2) << "on from where it stopped, without a jump";
}

// ---- Column

class ColumnTest : public CustomTest {
 protected:
  void SetUp() override {
    CustomTest::SetUp();
    emitter = partner<Entity>("columnBase", Point{500, 400});
    exit = partner("columnExit", Point{0, 0});
    // Hidden beforehand, so that finding it visible later proves the column showed it.
    exit->call(ORV_SYM("visible"), Value(false));
    // These listeners are attached before the column is placed, so a queue event sent during
    // placement would be recorded too. The key is copied into each listener because the loop's
    // string does not outlive its turn.
    for (const char* key : {"dropRestQueue", "resetBoysQueue"}) {
      std::string k = key;
      values->on(Sym(key), Value(rt::fn([this, k](Value) { heard.push_back(k); })));
    }
    item = place(rt::record({{"image", "column"}, {"emitter", "columnBase"}, {"exit", "columnExit"}, {"pos", Value(Point{70, 80})}}));
    column = sceneOf(*item);
  }
  [[nodiscard]] double y() const { return column->pos().y; }

  Ref<Entity> emitter;
  Ref<display::Element> exit;
  Ref<display::Element> item;
  Ref<display::Element> column;
  std::vector<std::string> heard;
};

// The exit hangs 150 px below the column, 153 + 150 = 303, and keeps that distance in the moving
// tests as well. The item reads (0, 0) although its entry says (70, 80).
TEST_F(ColumnTest, ItRestsAtItsStartWithTheExitBelowAndTheItemAtTheOrigin) {
  ASSERT_TRUE(column);
  EXPECT_EQ(item->pos(), (Point{0, 0}));
  EXPECT_EQ(column->pos(), (Point{524, 153}));
  EXPECT_EQ(exit->pos(), (Point{524, 303}));
  EXPECT_TRUE(exit->visible());
  EXPECT_TRUE(heard.empty()) << "nothing reaches the queue before the emitter speaks";
}

TEST_F(ColumnTest, StagesMoveItDownInTwoSecondsThenUpInOneWithItsSounds) {
  emitter->call(ORV_SYM("doneStage0"), Value());
  seconds(1);
  // The way down is 313 px, from 153 to 466. At half time an even move would stand at 309.5 and
  // easeOutSine at about 374; the bound of 340.8 lies between the two.
  EXPECT_GT(y(), 153 + 313 * 0.6) << "easeOutSine runs ahead of a straight line";
  EXPECT_LT(y(), 466);
  EXPECT_EQ(exit->pos().y, y() + 150);
  seconds(1.1);
  EXPECT_EQ(column->pos(), (Point{524, 466}));
  EXPECT_EQ(exit->pos(), (Point{524, 616}));
  EXPECT_EQ(playedAt("platformMove").size(), 1u);
  EXPECT_EQ(playedAt("platformStop").size(), 1u);

  emitter->call(ORV_SYM("doneStage1"), Value());
  seconds(1.1);
  EXPECT_EQ(column->pos(), (Point{524, 332}));
  EXPECT_EQ(playedAt("platformStop").size(), 2u);
  ASSERT_EQ(playedAt("platformMove").size(), 2u);
  // The move sound starts with the slide and the stop sound marks its end, so their distance is
  // the duration of the way up.
  EXPECT_NEAR(playedAt("platformStop")[1] - playedAt("platformMove")[1], 1.0, 0.05);
}

// With no stage 0 before it, the column goes directly from 153 to 332. The upper bound of 280.4 at
// half time rules out a detour through 466.
TEST_F(ColumnTest, StageOneFirstGoesStraightUpFromTheStart) {
  emitter->call(ORV_SYM("doneStage1"), Value());
  seconds(0.5);
  EXPECT_LT(y(), 153 + (332 - 153) * 0.6 + 20);
  EXPECT_GT(y(), 153);
  seconds(0.6);
  EXPECT_EQ(column->pos(), (Point{524, 332}));
}

// Four events leave three entries, so one of them adds nothing to the queue. The comparison fixes
// the number and the order of the entries, not which event caused which.
TEST_F(ColumnTest, ItSteersTheLevelsQueueFromTheEmittersEvents) {
  emitter->call(ORV_SYM("interact"), rt::record({{"worker", "Dirivo"}}));
  emitter->call(ORV_SYM("interact"), rt::record({{"worker", "Deradi"}}));
  emitter->call(ORV_SYM("startedStage1"), Value());
  emitter->call(ORV_SYM("startedStage2"), Value());
  EXPECT_EQ(heard, (std::vector<std::string>{"dropRestQueue", "dropRestQueue", "resetBoysQueue"}));
}

TEST_F(ColumnTest, PausingFreezesTheColumnAndItsExit) {
  emitter->call(ORV_SYM("doneStage0"), Value());
  seconds(0.5);
  pause(true);
  const double at = y();
  // Three seconds exceed the 1.5 s left of the move, so a column that ignored the pause would have
  // arrived. The 1.6 s after it are just enough to finish.
  seconds(3);
  EXPECT_EQ(y(), at);
  EXPECT_EQ(exit->pos().y, at + 150);
  pause(false);
  seconds(1.6);
  EXPECT_EQ(column->pos(), (Point{524, 466}));
}

}  // namespace
}  // namespace orv::game::test

#include "game/workers/Worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Clip.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathLink.h"
#include "framework/resources/FrameSequence.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/Package.h"
#include "game/workers/Vadez.h"
#include "game/workers/WorkerAction.h"
#include "game/workers/WorkerLevelFixture.h"
#include "game/mapItems/YOrdered.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "support/Errors.h"
#include "support/Headless.h"
#include "support/framework/TonePlayer.h"
#include "platform/TempFolder.h"

namespace orv::game {

ORV_DEFINE_CLASS(test::StandInWorkerLevel, "test.StandInWorkerLevel") {}
ORV_DEFINE_CLASS(test::StandInSite, "test.StandInSite") {}

namespace {

using rt::Point;
using A = WorkerAction;

constexpr double kFrame = 1.0 / 60;
constexpr int kFramesPerSet = 8;
// What the heroes book and play, and the camp's sounds they play on the way in and out.
constexpr const char* kHeroSounds[] = {
    "repairWooden",     "repairStone",  "repairBuilding",     "hack",     "chop",     "runningMan",
    "runningManHidden", "runningWoman", "runningWomanHidden", "workerIn", "workerOut"};

// A level's worth of surroundings for workers: the frames library (every set has eight frames), the
// map layer "items", a real sound player that notes what it is asked to play, and a level on a generated
// graph: a 5 × 5 grid, 90 px apart with jitter, camp in one corner.
class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    program->frames(1);
    auto list = rt::Array::make();
    for (int i = 0; i < kFramesPerSet; ++i)
      list->push(Value(resources::Frame::noCrop(rt::make<platform::BitmapData>(4, 4))));
    Value sequence = Value(resources::FrameSequence::make(list));
    auto* asked = &lookups;
    Context::define(ORV_SYM("frames"), rt::record({{"lookup", Value(rt::fn([sequence, asked](Value name, Value done) {
                                                      asked->push_back(toString(name));
                                                      std::vector<Value> args{sequence};
                                                      done(args);
                                                    }))}}));
    Context::define(ORV_SYM("items"), Value(mapItems::YOrdered::create()));
    gameSounds = orv::test::tonePlayer(folder.path(), {std::begin(kHeroSounds), std::end(kHeroSounds)}, 0.05);
    Context::define(ORV_SYM("gameSounds"), Value(gameSounds));
    Context::define(ORV_SYM("speedBoostValue"), Value(1));

    std::mt19937 random(23);
    std::uniform_int_distribution<int> jitter(-20, 20);
    auto nodes = rt::Array::make();
    auto edges = rt::Array::make();
    for (int i = 0; i < 25; ++i) {
      Point at{100.0 + (i % 5) * 90 + jitter(random), 100.0 + (i / 5) * 90 + jitter(random)};
      nodes->push(rt::record({{"index", i}, {"pos", rt::array({at.x, at.y})}}));
      if (i % 5 < 4) edges->push(rt::array({i, i + 1}));
      if (i < 20) edges->push(rt::array({i, i + 5}));
    }
    map = Map::make(rt::record({{"nodes", Value(nodes)}, {"edges", Value(edges)}}));
    campNode = node(0);
    camp = item(campNode, 0);
    level = test::StandInWorkerLevel::make(map, Ref<MapNode>(campNode.as<MapNode>()), Ref<Entity>(camp.as<Entity>()));
    Context::define(ORV_SYM("level"), Value(level));
  }
  void TearDown() override {
    for (auto& w : workers) w->drop();
    workers.clear();
    map->drop();
    map = nullptr;
    gameSounds = nullptr;
    program.reset();
  }

  [[nodiscard]] Value node(int i) const { return map->nodes.array()->get(static_cast<size_t>(i)); }
  static Point posOf(const Value& e) { return Dynamo::get(e, ORV_SYM("pos")).pointValue(); }

  /// A map item bound to `at`, `offset` px to the right of it, counting the "interact"s it gets.
  Value item(const Value& at, double offset, double access = 20) {
    auto counter = std::make_shared<std::vector<Value>>();
    interacts.push_back(counter);
    Point p = posOf(at);
    return Value(Entity::create(rt::record({
        {"strict", false},
        {"on", rt::record({{"interact", Value(rt::fn([counter](Value v) { counter->push_back(v); }))}})},
        {"pos", Value(Point{p.x + offset, p.y})},
        {"access", access},
        {"mapBinding", rt::array({at})},
    })));
  }

  Ref<Worker> hero(const char* cls, const Value& params = rt::record({})) {
    Value p = params;
    Value made = Value(rt::Registry::instance().create(std::string("tests.orvathil.") + cls, std::span<const Value>(&p, 1)));
    Ref<Worker> w(made.as<Worker>());
    workers.push_back(w);
    return w;
  }
  /// A hero standing hidden on the camp node.
  Ref<Worker> atCamp(const char* cls = "Vadez", const Value& params = rt::record({})) {
    auto w = hero(cls, params);
    w->order(rt::array({A::Reset(campNode)}));
    return w;
  }
  /// Frames until `done` holds, at most `limit`; -1 when it never does.
  template <class F>
  int framesUntil(F done, int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      program->frames(1);
      if (done()) return n;
    }
    return -1;
  }

  std::unique_ptr<orv::test::Headless> program;
  Ref<Map> map;
  Value campNode;
  Value camp;
  Ref<test::StandInWorkerLevel> level;
  std::vector<std::string> lookups;
  platform::test::TempFolder folder;
  Ref<orv::test::NotingSounds> gameSounds;
  std::vector<std::shared_ptr<std::vector<Value>>> interacts;
  std::vector<Ref<Worker>> workers;
};

TEST(WorkerDirections, SectorsIncludeTheirUpperBound) {
  struct Case {
    double bearing;
    const char* name;
  } cases[] = {{0, "1"},       {22.5, "1"},  {22.50001, "2"}, {67.5, "2"},  {67.50001, "3"}, {112.5, "3"},
               {157.5, "4"},   {180, "5"},   {202.5, "5"},    {247.5, "6"}, {292.5, "7"},    {337.5, "8"},
               {337.5001, "1"}, {360, "1"}};
  for (const Case& c : cases) EXPECT_EQ(Worker::directionOfBearing(c.bearing), c.name) << c.bearing;
}

TEST(WorkerDirections, VectorsOnTheScreen) {
  struct Case {
    Point to;
    const char* name;
  } cases[] = {{{0, -1}, "1"}, {{1, -1}, "2"}, {{1, 0}, "3"},  {{1, 1}, "4"},   {{0, 1}, "5"},
               {{-1, 1}, "6"}, {{-1, 0}, "7"}, {{-1, -1}, "8"}, {{0, 0}, "5"}, {{0.1, -10}, "1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Worker::dirName({0, 0}, c.to), c.name) << c.to.x << "," << c.to.y;
    // Only the difference counts, the zero vector included.
    EXPECT_EQ(Worker::dirName({5.5, -3}, {5.5 + c.to.x, -3 + c.to.y}), c.name) << c.to.x << "," << c.to.y;
  }
}

TEST_F(WorkerTest, OrdersAreAnEnumerationWithFixedArgumentCounts) {
  auto& registry = rt::Registry::instance();
  Value busy = registry.createEnum("tests.orvathil.WorkerAction", ORV_SYM("Busy"), std::vector<Value>{true});
  EXPECT_TRUE(A::is(busy));
  EXPECT_EQ(orv::test::errorOf([&] {
              (void)registry.createEnum("tests.orvathil.WorkerAction", ORV_SYM("Run"), std::vector<Value>{true});
            }),
            "Invalid constructor");
  EXPECT_EQ(orv::test::errorOf([&] {
              (void)registry.createEnum("tests.orvathil.WorkerAction", ORV_SYM("WalkTo"), std::vector<Value>{"run"});
            }),
            "Invalid Arg Count");

  // Orders print by case name alone, whatever they carry.
  const std::pair<Value, const char*> texts[] = {
      {A::Play("stay", Value(), 2), "WorkerAction.Play"}, {A::WalkTo("run", Value()), "WorkerAction.WalkTo"},
      {A::Reset(Value()), "WorkerAction.Reset"},          {busy, "WorkerAction.Busy"},
      {A::Delay(1), "WorkerAction.Delay"},
  };
  for (const auto& [order, text] : texts) EXPECT_EQ(rt::toString(order), text);
}

TEST_F(WorkerTest, AHeroRunsAlongTheCheapestPathAndHandsOverOnce) {
  auto w = atCamp();
  Value target = item(node(24), 60);
  Value path = map->shortestPathOrObstacle(campNode, Dynamo::get(target, ORV_SYM("mapBinding")));
  std::vector<Value> links = path.as<graphs::Path>()->links().array()->items();
  ASSERT_GE(links.size(), 2u);

  // The walk: node to node, then straight from the node before the last to the point `access` px
  // short of the item, towards the last node.
  Point tp = posOf(target);
  Point lastNode = posOf(links.back().as<graphs::PathLink>()->node);
  double toNode = std::hypot(lastNode.x - tp.x, lastNode.y - tp.y);
  Point arrival{tp.x + 20 * (lastNode.x - tp.x) / toNode, tp.y + 20 * (lastNode.y - tp.y) / toNode};
  double length = 0;
  Point at = posOf(campNode);
  for (size_t i = 0; i + 1 < links.size(); ++i) {
    Point next = posOf(links[i].as<graphs::PathLink>()->node);
    length += std::hypot(next.x - at.x, next.y - at.y);
    at = next;
  }
  length += std::hypot(arrival.x - at.x, arrival.y - at.y);

  bool arrived = false;
  bool ran = false;
  w->on(ORV_SYM("running"), Value(rt::fn([&](Value v) {
          ran = ran || toBool(v);
          arrived = arrived || (ran && !toBool(v));
        })));
  w->order(rt::array({A::Busy(true), A::WalkTo("run", target, Value(), Value())}));
  EXPECT_TRUE(w->busy());
  int frames = framesUntil([&] { return arrived; });
  double expected = 0.1 + length / 250;
  EXPECT_NEAR(frames * kFrame, expected, (static_cast<double>(links.size()) + 1) * kFrame)
      << "walked " << length << " px over " << links.size() << " segments";
  EXPECT_NEAR(w->pos().x, arrival.x, 1e-6);
  EXPECT_NEAR(w->pos().y, arrival.y, 1e-6);
  EXPECT_EQ(w->currentNode(), links[links.size() - 2].as<graphs::PathLink>()->node.as<MapNode>());

  program->frames(30);
  const auto& got = *interacts[1];
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Dynamo::get(got[0], ORV_SYM("worker")).object(), static_cast<rt::Object*>(w.get()));
  EXPECT_TRUE(interacts[0]->empty()) << "the camp was not the target";
  // Leaving the camp node is heard once, the run sound with it.
  ASSERT_GE(gameSounds->handed.size(), 2u);
  EXPECT_EQ(toString(gameSounds->handed[0]), "workerOut");
  EXPECT_EQ(toString(Dynamo::get(gameSounds->handed[1], ORV_SYM("name"))), "runningWoman");
}

TEST_F(WorkerTest, PausingMidSegmentFreezesAndResumingGoesOnWithoutAJump) {
  auto w = atCamp();
  Value target = item(node(24), 60);
  w->order(rt::array({A::WalkTo("run", target, Value(), Value())}));
  program->frames(10);
  Context::define(ORV_SYM("paused"), Value(true));
  Point frozen = w->pos();
  program->frames(90);
  EXPECT_TRUE(w->pos().equals(frozen));
  Context::define(ORV_SYM("paused"), Value(false));
  program->frames(1);
  double moved = std::hypot(w->pos().x - frozen.x, w->pos().y - frozen.y);
  EXPECT_GT(moved, 0);
  EXPECT_LE(moved, 250 * kFrame + 1e-6);
  EXPECT_NE(framesUntil([&] { return interacts[1]->size() == 1; }), -1);
}

TEST_F(WorkerTest, ASpeedChangeAppliesFromTheNextSegment) {
  auto w = atCamp();
  Value target = item(node(24), 60);
  Value path = map->shortestPathOrObstacle(campNode, Dynamo::get(target, ORV_SYM("mapBinding")));
  std::vector<Value> links = path.as<graphs::Path>()->links().array()->items();
  ASSERT_GE(links.size(), 3u);
  auto nodeAt = [&](size_t i) { return i == 0 ? campNode : links[i - 1].as<graphs::PathLink>()->node; };
  auto length = [&](size_t i) {
    Point a = posOf(nodeAt(i));
    Point b = posOf(nodeAt(i + 1));
    return std::hypot(b.x - a.x, b.y - a.y);
  };

  // The frames at which the worker sets out for the first, second and third node.
  std::vector<int> setOut;
  int frame = 0;
  w->on(ORV_SYM("currentNode"), Value(rt::fn([&](Value) { setOut.push_back(frame); })));
  w->order(rt::array({A::WalkTo("run", target, Value(), Value())}));
  for (frame = 1; frame <= 3; ++frame) program->frames(1);
  Context::define(ORV_SYM("speedBoostValue"), Value(2));
  for (; frame < 2000 && setOut.size() < 3; ++frame) program->frames(1);
  ASSERT_EQ(setOut.size(), 3u);
  EXPECT_NEAR((setOut[1] - setOut[0]) * kFrame, length(0) / 250, 1.01 * kFrame) << "the boost waits for the node";
  EXPECT_NEAR((setOut[2] - setOut[1]) * kFrame, length(1) / 500, 1.01 * kFrame);
}

// How long each order holds the list before the next one ("build" marks it) starts.
TEST_F(WorkerTest, EachOrderHandsOnAfterItsTime) {
  struct Case {
    const char* name;
    Value order;
    double seconds;
  } cases[] = {
      {"Busy", A::Busy(true), 0.1},
      {"Delay(0)", A::Delay(0), 0.1},
      {"Delay(-1)", A::Delay(-1), 0.1},
      {"Delay(null)", A::Delay(Value()), 0.1},
      {"Delay(2)", A::Delay(2), 2},
      {"Play for 4 s", A::Play("stay", "5", 4), 4},
  };
  for (const Case& c : cases) {
    auto w = atCamp();
    w->order(rt::array({c.order, A::Play("build", "3", 0)}));
    int frames = framesUntil([&] { return toString(w->mode()) == "build"; }, 600);
    EXPECT_NEAR(frames * kFrame, c.seconds, 1.01 * kFrame) << c.name;
  }
}

TEST_F(WorkerTest, PlayWithoutADurationNeverHandsOn) {
  auto w = atCamp();
  Value target = item(node(6), 0);
  w->order(rt::array({A::Play("build", target, 0), A::Play("pick", "5", 0)}));
  program->frames(600);
  EXPECT_EQ(toString(w->mode()), "build");
  EXPECT_EQ(toString(w->direction()), Worker::dirName(w->pos(), posOf(target)));
  EXPECT_EQ(toString(w->body()->frameSet()), "build_" + toString(w->direction()));
}

TEST_F(WorkerTest, ASecondPerformCancelsTheFirst) {
  auto w = atCamp();
  std::vector<std::string> modes;
  w->on(ORV_SYM("mode"), Value(rt::fn([&](Value m) { modes.push_back(toString(m)); })));
  Value target = item(node(12), 0);
  w->order(rt::array({A::Delay(1), A::Play("pick", "5", 0)}));
  program->frames(30);
  w->order(rt::array({A::Delay(2), A::Play("build", "3", 0)}));
  program->frames(200);
  EXPECT_EQ(modes, (std::vector<std::string>{"build"}));

  // A walk in progress stops where it is; its item is never reached.
  w->order(rt::array({A::WalkTo("run", target, Value(), Value())}));
  program->frames(20);
  w->order(rt::array({A::Play("stay", "5", 0)}));
  Point stopped = w->pos();
  program->frames(600);
  EXPECT_TRUE(w->pos().equals(stopped));
  EXPECT_TRUE(interacts[1]->empty());
  EXPECT_FALSE(w->running()) << "the play order stopped the run";
}

// Each leg of a walk runs on the routine and parameters of the one before: a walk cut short must
// not finish through them, and a walk after a finished one must not repeat its ending.
TEST_F(WorkerTest, WalksOneAfterAnotherEachEndOnceAtTheirOwnItem) {
  auto w = atCamp();
  Value first = item(node(24), 60);
  Value second = item(node(4), 30);
  int firstDone = 0, secondDone = 0;
  Value noteFirst = Value(rt::fn([&firstDone] { ++firstDone; }));
  Value noteSecond = Value(rt::fn([&secondDone] { ++secondDone; }));

  w->order(rt::array({A::WalkTo("run", first, noteFirst, Value())}));
  program->frames(20);
  ASSERT_TRUE(w->running());
  w->order(rt::array({A::WalkTo("run", second, noteSecond, Value())}));
  ASSERT_NE(framesUntil([&] { return interacts[2]->size() == 1; }), -1);
  program->frames(300);
  EXPECT_TRUE(interacts[1]->empty()) << "the cut walk reached its item";
  EXPECT_EQ(interacts[2]->size(), 1u);
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(secondDone, 1);

  // Back to the first item, then the second again, each walk from a finished one.
  w->order(rt::array({A::WalkTo("run", first, noteFirst, Value())}));
  ASSERT_NE(framesUntil([&] { return interacts[1]->size() == 1; }), -1);
  w->order(rt::array({A::WalkTo("run", second, noteSecond, Value())}));
  ASSERT_NE(framesUntil([&] { return interacts[2]->size() == 2; }), -1);
  program->frames(300);
  EXPECT_EQ(interacts[1]->size(), 1u);
  EXPECT_EQ(interacts[2]->size(), 2u);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 2);
  // The item kept each request it got: each still names the worker, and none was handed out again.
  const auto& got = *interacts[2];
  EXPECT_FALSE(got[0].same(got[1]));
  for (const Value& request : got) EXPECT_EQ(Dynamo::get(request, ORV_SYM("worker")).object(), static_cast<rt::Object*>(w.get()));
  EXPECT_FALSE(w->running());
  EXPECT_TRUE(w->actionHook().isNull() || w->actionHook().as<FrameRoutine>()->dropped());
}

// An item may keep the request it got until the next worker arrives, and may write into it. A kept
// request is never filled again under its item; one let go is, but only while it carries nothing an
// item wrote into it.
TEST_F(WorkerTest, ARequestAnItemKeptOrWroteIntoIsNotHandedOutAgainAsItWas) {
  auto w = atCamp();
  struct Got {
    size_t keys;
    bool ownWorker;
    bool heldElsewhere;
  };
  std::vector<Got> got;
  Value heldA, heldB;
  auto keeper = [&](const Value& at, double offset, Value* held, const Value* other, bool writes) {
    Point p = posOf(at);
    return Value(Entity::create(rt::record({
        {"strict", false},
        {"on", rt::record({{"interact", Value(rt::fn([&got, &w, held, other, writes](Value v) {
                              got.push_back({v.dict()->size(),
                                             Dynamo::get(v, ORV_SYM("worker")).object() == static_cast<rt::Object*>(w.get()),
                                             v.same(*other)});
                              if (writes) v.dict()->set(ORV_SYM("stamp"), Value(1));
                              *held = v;  // kept until this item's next arrival
                            }))}})},
        {"pos", Value(Point{p.x + offset, p.y})},
        {"access", 20},
        {"mapBinding", rt::array({at})},
    })));
  };
  Value keepsA = keeper(node(24), 60, &heldA, &heldB, false);
  Value writesB = keeper(node(4), 30, &heldB, &heldA, true);
  for (int round = 0; round < 4; ++round) {
    for (const Value& target : {keepsA, writesB}) {
      const size_t before = got.size();
      w->order(rt::array({A::WalkTo("run", target, Value(), Value())}));
      ASSERT_NE(framesUntil([&] { return got.size() > before; }), -1);
      // The other item's kept request is as it got it.
      const bool atA = target.same(keepsA);
      const Value& other = atA ? heldB : heldA;
      if (!other.isNull()) {
        EXPECT_EQ(Dynamo::get(other, ORV_SYM("worker")).object(), static_cast<rt::Object*>(w.get()));
        EXPECT_EQ(other.dict()->size(), atA ? 2u : 1u);
      }
    }
  }
  ASSERT_EQ(got.size(), 8u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].keys, 1u) << "request " << i << " carried what an item wrote into an earlier one";
    EXPECT_TRUE(got[i].ownWorker) << "request " << i;
    EXPECT_FALSE(got[i].heldElsewhere) << "request " << i << " was still kept by the other item";
  }
}

// The lists of paths are kept for the map's life, the blocking is not: a road closed since the last
// walk between two places is walked around, and a road opened again is taken again.
TEST_F(WorkerTest, AClosedRoadIsWalkedAroundAndAReopenedOneTakenAgain) {
  auto w = atCamp();
  Value there = item(node(4), 30);
  std::vector<int> passed;
  w->on(ORV_SYM("currentNode"), Value(rt::fn([&passed](Value n) {
          if (auto* node = n.as<MapNode>()) passed.push_back(node->index);
        })));
  // The nodes passed on a walk to the item `which` (0 the camp, 1 the one at node 4), from `from`.
  auto walk = [&](const Value& from, const Value& target, size_t which) {
    w->order(rt::array({A::Reset(from)}));
    passed.clear();
    const size_t before = interacts[which]->size();
    w->order(rt::array({A::WalkTo("run", target, Value(), Value())}));
    EXPECT_NE(framesUntil([&] { return interacts[which]->size() > before; }), -1);
    return passed;
  };
  const std::vector<int> open = walk(campNode, there, 1);
  ASSERT_GE(open.size(), 2u);
  EXPECT_EQ(walk(node(4), camp, 0).size(), open.size());

  // A node of that road closes: the same questions now lead around it, both ways.
  const int closed = open[open.size() / 2];
  auto gate = Entity::create(rt::record({{"strict", false}, {"blocking", true}}));
  node(closed).as<MapNode>()->master = Value(gate);
  const std::vector<int> around = walk(campNode, there, 1);
  EXPECT_EQ(std::count(around.begin(), around.end(), closed), 0) << "walked through the closed node";
  EXPECT_NE(around, open);
  const std::vector<int> back = walk(node(4), camp, 0);
  EXPECT_EQ(std::count(back.begin(), back.end(), closed), 0) << "walked back through the closed node";

  // Open again: the cheapest road is taken again.
  gate->call(ORV_SYM("blocking"), Value(false));
  EXPECT_EQ(walk(campNode, there, 1), open);
  EXPECT_EQ(interacts[1]->size(), 3u);
}

// A list that has run out is filled again by the next `perform`: nothing of it may run again.
TEST_F(WorkerTest, OrdersGivenAfterAListRanOutRunOnlyThemselves) {
  auto w = atCamp();
  std::vector<std::string> modes;
  w->on(ORV_SYM("mode"), Value(rt::fn([&](Value m) { modes.push_back(toString(m)); })));
  w->order(rt::array({A::Play("build", "3", 0.2), A::Play("pick", "5", 0.2)}));
  program->advance(1);
  EXPECT_EQ(modes, (std::vector<std::string>{"build", "pick"}));
  modes.clear();
  w->order(rt::array({A::Delay(0.2), A::Play("stay", "5", 0)}));
  program->advance(0.1);
  // Given while the last list still waits: the rest of that one is cancelled.
  w->order(rt::array({A::Play("build", "1", 0.2)}));
  program->advance(1);
  EXPECT_EQ(modes, (std::vector<std::string>{"build"}));
  EXPECT_EQ(toString(w->direction()), "1");
}

// The level hands out a job from inside the worker's "busy" event while the worker is being sent
// home: the new job's orders win, the walk home never starts.
TEST_F(WorkerTest, AJobHandedOutFromInsideBusyFalseKeepsControl) {
  Value target = item(node(14), 30);
  Worker* self = nullptr;
  bool pending = true;
  Value onBusy = Value(rt::fn([&](Value busy) {
    if (toBool(busy) || !pending || !self) return;
    pending = false;
    self->order(rt::array({A::Busy(true), A::WalkTo("run", target, Value(), Value())}));
  }));
  auto w = hero("Deradi", rt::record({{"on", rt::record({{"busy", onBusy}})}}));
  self = w.get();
  w->order(rt::array({A::Reset(node(12))}));
  w->order(Value());
  EXPECT_FALSE(pending);
  EXPECT_NE(framesUntil([&] { return interacts[1]->size() == 1; }), -1);
  program->frames(300);
  EXPECT_TRUE(interacts[0]->empty()) << "never went home";
  EXPECT_TRUE(w->busy());
  EXPECT_EQ(interacts[1]->size(), 1u);
}

TEST_F(WorkerTest, AWalkToTheCampEndsHiddenWithTheSoundOfComingIn) {
  auto w = atCamp();
  w->order(rt::array({A::Reset(node(7))}));
  w->order(rt::array({A::Busy(false), A::WalkTo("run", camp, Value(), Value())}));
  EXPECT_NE(framesUntil([&] { return interacts[0]->size() == 1; }), -1);
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(toString(gameSounds->handed.back()), "workerIn");
}

TEST_F(WorkerTest, AWalkThatFindsABlockerFreesTheWorkerWhereItStands) {
  auto w = atCamp();
  Value target = item(node(24), 0);
  // Every way into the corner passes one of its two neighbours.
  auto blocker = Entity::create(rt::record({{"strict", false}, {"blocking", true}}));
  node(19).as<MapNode>()->master = Value(blocker);
  node(23).as<MapNode>()->master = Value(blocker);
  Value complete = Value(rt::fn([](Value) { ADD_FAILURE() << "no completion without arriving"; }));
  w->order(rt::array({A::Busy(true), A::WalkTo("run", target, complete, Value())}));
  program->frames(10);
  EXPECT_FALSE(w->busy());
  Point stood = w->pos();
  program->frames(300);
  EXPECT_TRUE(w->pos().equals(stood));
  EXPECT_TRUE(interacts[1]->empty());
  EXPECT_EQ(toString(w->mode()), "run");
}

// The item decides what becomes of the job (its own tests); the hero only hands itself back, once,
// to the site it could not reach, and stays free where it stopped.
TEST_F(WorkerTest, AWalkThatFindsABlockerHandsItselfBackToTheSite) {
  struct Case {
    const char* name;
    bool blocked;
    int givenBack;
    int arrivals;
  };
  const Case cases[] = {{"the road cut", true, 1, 0}, {"the road open", false, 0, 1}};
  for (const Case& c : cases) {
    auto w = atCamp();
    auto site = Entity::create<test::StandInSite>();
    Value target = Value(Entity::create(rt::record({{"strict", false},
                                                    {"traits", rt::array({Value(site)})},
                                                    {"pos", Value(posOf(node(24)))},
                                                    {"access", 0},
                                                    {"mapBinding", rt::array({node(24)})}})));
    auto blocker = Entity::create(rt::record({{"strict", false}, {"blocking", c.blocked}}));
    node(19).as<MapNode>()->master = Value(blocker);
    node(23).as<MapNode>()->master = Value(blocker);
    int sentHome = 0;
    w->on(ORV_SYM("perform"), Value(rt::fn([&sentHome](Value orders) { sentHome += orders.isNull() ? 1 : 0; })));

    w->order(rt::array({A::Busy(true), A::WalkTo("run", target, Value(), Value())}));
    framesUntil([&] { return !site->givenBack.empty() || site->arrivals > 0; }, 600);
    EXPECT_EQ(static_cast<int>(site->givenBack.size()), c.givenBack) << c.name;
    if (!site->givenBack.empty()) EXPECT_EQ(site->givenBack[0], w.get()) << c.name;
    EXPECT_EQ(site->arrivals, c.arrivals) << c.name;
    if (c.blocked) {
      EXPECT_FALSE(w->busy()) << c.name;
      EXPECT_EQ(sentHome, 0) << c.name << ": the worker stays free where it stands";
    }
    node(19).as<MapNode>()->master = Value();
    node(23).as<MapNode>()->master = Value();
  }
}

TEST_F(WorkerTest, HeroesCarryTheirConfiguration) {
  struct Case {
    const char* hero;
    const char* runSound;
    size_t frameSets;
    const char* someSet;
  } cases[] = {
      {"Vadez", "runningWoman", 57, "animations/workers/Vadez_happy"},
      {"Zevuz", "runningWoman", 32, "animations/workers/Zevuz_pray_8"},
      {"Deradi", "runningMan", 57, "animations/workers/Deradi_axe_1"},
      {"Dirivo", "runningMan", 59, "animations/workers/Dirivo_hammer_left"},
  };
  for (const Case& c : cases) {
    lookups.clear();
    gameSounds->handed.clear();
    auto w = atCamp(c.hero);
    // The hero's own pictures; its dust asks for its puffs ("fx/...") besides.
    const auto own = std::count_if(lookups.begin(), lookups.end(), [](const std::string& n) { return n.rfind("fx/", 0) != 0; });
    EXPECT_EQ(static_cast<size_t>(own), c.frameSets) << c.hero;
    EXPECT_NE(std::find(lookups.begin(), lookups.end(), c.someSet), lookups.end()) << c.hero;
    EXPECT_EQ(w->walkSpeed(), 250) << c.hero;
    w->order(rt::array({A::WalkTo("run", item(node(2), 0), Value(), Value())}));
    Value run;
    for (const Value& s : gameSounds->handed)
      if (s.isTree()) run = s;
    EXPECT_EQ(toString(Dynamo::get(run, ORV_SYM("name"))), c.runSound) << c.hero;
    EXPECT_EQ(Dynamo::get(run, ORV_SYM("count")).intValue(), 100) << c.hero;
    // The work sounds of the worker stay.
    EXPECT_EQ(Dynamo::get(Dynamo::get(w->lookup(ORV_SYM("soundModes")), ORV_SYM("chop")), ORV_SYM("delay")).floatValue(), 0.35);
  }
  EXPECT_EQ(hero("Dirivo", rt::record({{"walkSpeed", 100}}))->walkSpeed(), 100);
  Value classes = Worker::classMap();
  EXPECT_EQ(Dynamo::keyList(classes).size(), 4u);
  EXPECT_EQ(Dynamo::get(classes, ORV_SYM("Vadez")).object(), Vadez::staticClass().value().object());
  EXPECT_EQ(toString(Worker::defaultList()), toString(rt::array({"Dirivo", "Deradi", "Zevuz"})));
}

TEST_F(WorkerTest, AWorkerHoldsTheBookingsOfItsSoundsUntilItGoes) {
  // Each booking's hook is held by nobody but the worker that asked for it.
  auto w = hero("Dirivo");
  const std::vector<std::string> booked = gameSounds->booked;
  ASSERT_FALSE(booked.empty());
  for (const std::string& name : booked) EXPECT_TRUE(gameSounds->held(name)) << name;
  w->drop();
  for (const std::string& name : booked) EXPECT_FALSE(gameSounds->held(name)) << name << " is still booked";
}

TEST_F(WorkerTest, ZevuzPraysOnceThenStandsWhileVadezKeepsBuilding) {
  auto zevuz = atCamp("Zevuz");
  auto vadez = atCamp("Vadez");
  zevuz->order(rt::array({A::Play("pray", "5", 0)}));
  vadez->order(rt::array({A::Play("build", "5", 0)}));
  program->frames(1);
  EXPECT_EQ(toString(zevuz->body()->frameSet()), "pray_5");
  // Eight frames at 2.5 engine frames each, and a frame either side.
  int frames = framesUntil([&] { return toString(zevuz->mode()) == "stay"; }, 200);
  EXPECT_NEAR(frames + 1, kFramesPerSet * 2.5, 3);
  program->frames(1);
  EXPECT_EQ(toString(zevuz->body()->frameSet()), "stay_5");
  program->frames(600);
  EXPECT_EQ(toString(zevuz->mode()), "stay");
  EXPECT_EQ(toString(vadez->mode()), "build");
  EXPECT_EQ(toString(vadez->body()->frameSet()), "build_5");
  EXPECT_TRUE(vadez->body()->playing());
}

// A pose seen before comes back as it was, never as the one shown last: a once-only pose ends in
// the stand every time, and a turn changes the picture even between poses met earlier.
TEST_F(WorkerTest, PosesSeenBeforeComeBackWithTheirOwnDirectionAndEnd) {
  auto zevuz = atCamp("Zevuz");
  for (const char* d : {"3", "7", "3"}) {
    zevuz->order(rt::array({A::Play("pray", d, 0)}));
    program->frames(1);
    EXPECT_EQ(toString(zevuz->body()->frameSet()), std::string("pray_") + d);
    EXPECT_NE(framesUntil([&] { return toString(zevuz->mode()) == "stay"; }, 200), -1) << d;
    program->frames(1);
    EXPECT_EQ(toString(zevuz->body()->frameSet()), std::string("stay_") + d);
  }

  // Running, a turn shows its direction once the lap under way ends: by the next node at the latest.
  auto w = atCamp();
  std::vector<std::string> wrong;
  std::string heading;
  w->on(ORV_SYM("currentNode"), Value(rt::fn([&](Value) {
          const std::string shown = toString(w->body()->frameSet());
          if (!heading.empty() && shown != "run_" + heading) wrong.push_back(shown + " heading " + heading);
          heading = toString(w->direction());
        })));
  for (int target : {24, 0, 24}) {
    heading.clear();
    Value there = item(node(target), 0);
    w->order(rt::array({A::WalkTo("run", there, Value(), Value())}));
    ASSERT_NE(framesUntil([&] { return interacts.back()->size() == 1; }), -1);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

// A running pose is kept for each speed boost; one that comes back runs at its own pace, never
// at the pace of the boost shown last.
TEST_F(WorkerTest, ARunningPoseComesBackWithThePaceOfItsOwnBoost) {
  auto w = atCamp();
  std::vector<double> paces;
  int target = 24;
  for (int boost : {1, 2, 1, 2}) {
    Context::define(ORV_SYM("speedBoostValue"), Value(boost));
    Value there = item(node(target), 0);
    target = 24 - target;
    w->order(rt::array({A::WalkTo("run", there, Value(), Value())}));
    ASSERT_NE(framesUntil([&] { return interacts.back()->size() == 1; }), -1) << boost;
    paces.push_back(w->body()->slowdown());
  }
  EXPECT_EQ(paces, (std::vector<double>{2, 1, 2, 1}));
}

// Workers share the play modes of their loops and runs, and make their poses when they are made:
// a pose never carries another worker's pace or end, nor a table replaced since it was made.
TEST_F(WorkerTest, SharedPosesKeepEachWorkersOwnPaceAndEnd) {
  struct Case {
    const char* what;
    const char* hero;
    Value firstParams;      // the second worker is made with none
    Value firstSlowdowns;   // written on the first worker once both are made, unless null
    bool dropFirst;         // the first worker goes before they play
    const char* mode;
    int loops[2];           // engine frames per loop of each worker; 0: plays once, then stands; -1: not looked at
  };
  const Case cases[] = {
      // Eight frames make seven steps, each of `slowdown` engine frames.
      {"one pose at two paces", "Vadez", rt::record({{"slowdowns", rt::record({{"build", 1}})}}), Value(), false, "build", {7, 14}},
      {"a table replaced after both were made", "Vadez", rt::record({}), rt::record({{"build", 1}}), false, "build", {7, 14}},
      {"a once-only pose ends its own worker", "Zevuz", rt::record({}), Value(), false, "pray", {0, 0}},
      {"and ends when the other worker is gone", "Zevuz", rt::record({}), Value(), true, "pray", {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Worker> pair[2] = {atCamp(c.hero, c.firstParams), atCamp(c.hero)};
    if (!c.firstSlowdowns.isNull()) pair[0]->call(ORV_SYM("slowdowns"), c.firstSlowdowns);
    if (c.dropFirst) pair[0]->drop();
    // Shared with the listeners, which outlive the case.
    struct Seen {
      int frame = 0;
      std::vector<int> starts[2];
    };
    auto seen = std::make_shared<Seen>();
    const auto& starts = seen->starts;
    for (int i = 0; i < 2; ++i) {
      if (c.dropFirst && i == 0) continue;
      pair[i]->body()->on(ORV_SYM("loopStart"), Value(rt::fn([seen, i](Value) { seen->starts[i].push_back(seen->frame); })));
      pair[i]->order(rt::array({A::Play(c.mode, "5", 0)}));
    }
    for (; seen->frame < 80; ++seen->frame) program->frames(1);
    for (int i = 0; i < 2; ++i) {
      if (c.loops[i] < 0) continue;
      if (c.loops[i] == 0) {
        EXPECT_EQ(toString(pair[i]->mode()), "stay") << "worker " << i;
        EXPECT_EQ(toString(pair[i]->body()->frameSet()), "stay_5") << "worker " << i;
        continue;
      }
      ASSERT_GE(starts[i].size(), 3u) << "worker " << i;
      EXPECT_NEAR(starts[i][2] - starts[i][1], c.loops[i], 1) << "worker " << i;
    }
  }
}

// Poses and sounds follow the tables they come from when those are replaced during play.
TEST_F(WorkerTest, ReplacedSlowdownsAndSoundModesApplyFromTheNextPlay) {
  auto w = atCamp("Deradi");
  int loops = 0;
  w->body()->on(ORV_SYM("loopStart"), Value(rt::fn([&](Value) { ++loops; })));
  auto loopLength = [&] {
    w->order(rt::array({A::Play("stay", "5", 0)}));
    w->order(rt::array({A::Play("build", "4", 0)}));
    loops = 0;
    framesUntil([&] { return loops == 1; }, 400);
    return framesUntil([&] { return loops == 2; }, 400);
  };
  w->call(ORV_SYM("slowdowns"), rt::record({{"build", 1}}));
  const int quick = loopLength();
  w->call(ORV_SYM("slowdowns"), rt::record({{"build", 3}}));
  const int slow = loopLength();
  EXPECT_NEAR(quick, kFramesPerSet, 1);
  EXPECT_NEAR(slow, kFramesPerSet * 3, 4);

  auto lastDelay = [&] { return Dynamo::get(gameSounds->handed.back(), ORV_SYM("delay")).floatValue(); };
  w->call(ORV_SYM("soundMode"), Value("repairWooden"));
  ASSERT_FALSE(gameSounds->handed.empty());
  EXPECT_EQ(lastDelay(), 0.35);
  w->call(ORV_SYM("soundModes"), rt::record({{"repairWooden", rt::record({{"delay", 0.5}})}}));
  w->call(ORV_SYM("soundMode"), Value());
  w->call(ORV_SYM("soundMode"), Value("repairWooden"));
  EXPECT_EQ(lastDelay(), 0.5);
  EXPECT_EQ(toString(Dynamo::get(gameSounds->handed.back(), ORV_SYM("name"))), "repairWooden");
}

TEST_F(WorkerTest, AWorkerStartsInTheItemsLayerWhateverItIsGiven) {
  auto w = hero("Vadez", rt::record({{"layer", "front"}}));
  EXPECT_EQ(toString(w->layer()), "items");
  EXPECT_EQ(w->parent(), Context::lookup(ORV_SYM("items")).as<Entity>());
}

TEST_F(WorkerTest, TheEndOfTheLevelStopsTheWorkerWhereItIs) {
  auto w = atCamp();
  w->order(rt::array({A::WalkTo("run", item(node(24), 0), Value(), Value())}));
  program->frames(20);
  level->call(ORV_SYM("levelComplete"), Value());
  Point stopped = w->pos();
  program->frames(300);
  EXPECT_TRUE(w->pos().equals(stopped));
  EXPECT_FALSE(w->isDropped()) << "stopped, not dropped";
  w->order(rt::array({A::Play("stay", "5", 0)}));
  EXPECT_EQ(toString(w->mode()), "stay");
}

// The work sound starts with the work, again at every loop of the work picture, and stops (with
// the sound mode) when the worker stands.
TEST_F(WorkerTest, TheWorkSoundFollowsTheWorkAnimation) {
  auto w = atCamp("Deradi");
  auto workSounds = [&] {
    int n = 0;
    for (const Value& s : gameSounds->handed) n += toString(Dynamo::get(s, ORV_SYM("name"))) == "repairWooden";
    return n;
  };
  w->call(ORV_SYM("soundMode"), Value("repairWooden"));
  w->order(rt::array({A::Play("build", "4", 0)}));
  program->frames(1);
  int started = workSounds();
  ASSERT_GE(started, 1);
  EXPECT_EQ(Dynamo::get(gameSounds->handed.back(), ORV_SYM("delay")).floatValue(), 0.35);
  // Eight frames at half the frame rate make a loop of 16 engine frames.
  program->frames(16 * 3);
  EXPECT_EQ(workSounds() - started, 3);
  w->order(rt::array({A::Play("stay", "5", 0)}));
  EXPECT_TRUE(w->lookup(ORV_SYM("soundMode")).isNull());
  int stood = workSounds();
  program->frames(16 * 3);
  EXPECT_EQ(workSounds(), stood);
}

TEST_F(WorkerTest, ResetAndHideLeaveTheWorkerOutOfSight) {
  auto w = atCamp();
  EXPECT_TRUE(w->pos().equals(posOf(campNode)));
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(toString(w->mode()), "stay");
  EXPECT_FALSE(w->busy());

  w->order(rt::array({A::Play("build", "2", 0)}));
  EXPECT_TRUE(w->visible());
  w->call(ORV_SYM("hide"), Value(true));
  EXPECT_TRUE(w->busy());
  program->frames(7);
  EXPECT_FALSE(w->visible());
  EXPECT_TRUE(w->mode().isNull());
}

// Called home while working: free at once, and on its way 0.1 s later.
TEST_F(WorkerTest, PerformNothingSendsTheWorkerHome) {
  auto w = atCamp();
  Value target = item(node(2), 0, 0);
  w->order(rt::array({A::Busy(true), A::WalkTo("run", target, Value(), Value())}));
  ASSERT_NE(framesUntil([&] { return interacts[1]->size() == 1; }), -1);
  EXPECT_TRUE(w->pos().equals(posOf(target))) << "an item without access is walked onto";
  w->order(rt::array({A::Play("build", target, 0)}));
  w->order(Value());
  EXPECT_FALSE(w->busy());
  program->frames(5);
  EXPECT_FALSE(w->running());
  program->frames(2);
  EXPECT_TRUE(w->running());
  EXPECT_NE(framesUntil([&] { return interacts[0]->size() == 1; }), -1);
}

}  // namespace
}  // namespace orv::game

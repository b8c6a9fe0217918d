/*
 * Tests the way from pointing at a map item to a queued job: hover panels, click outcomes, hints
 * at producers and the ways a pick ends. itemPick reads the item's MapItem controller and shows a
 * panel on the overlay; a click on level->pickHook then either queues a Job or is refused.
 * PickingTest puts a four-node road under the level, and the tests steer the outcome with the
 * resource counters and the obstacle's "blocking" flag. `panel` looks only at the overlay's latest
 * "show", so each check has to come before the next step that shows something.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "framework/Dynamo.h"
#include "framework/Machine.h"
#include "framework/graphs/Path.h"
#include "game/workers/Job.h"
#include "game/workers/StandInHero.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "support/SameData.h"
#include "support/game/StraightRoad.h"

namespace orv::game::test {
namespace {

using orv::test::sameData;
using rt::Point;

// A straight road camp (0) - 1 - 2 - 3; items stand at node 3, an obstacle can sit on node 1.
class PickingTest : public LevelTest {
 protected:
  // The base SetUp comes first, because it makes the level and the values entity used here. The 10
  // food cover the default price of 4 with some to spare.
  void SetUp() override {
    LevelTest::SetUp();
    map = straightRoad(4);
    level->map = map;
    level->campNode = node(0).as<MapNode>();
    obstacle = Recorder::make(rt::record({{"blocking", false}, {"pos", Value(Point{100, 5})}}));
    // As the master of node 1 the obstacle decides whether the road is open: once its "blocking"
    // is true, node 3 is out of reach of the camp.
    node(1).as<MapNode>()->master = Value(obstacle);
    have("food", 10);
  }
  // The map is dropped while the program still runs; the base TearDown ends that program.
  void TearDown() override {
    map->drop();
    LevelTest::TearDown();
  }

  Value node(int i) const { return map->nodes.array()->get(static_cast<size_t>(i)); }
  // The defaults give an item that can be worked: a path from the camp, a price of 4 food and
  // "Dirivo" allowed. Tests later overwrite single keys on the element, and the pick follows them.
  Ref<display::Element> item(const char* state, Value demands = rt::record({{"food", 4}})) {
    return pickable(rt::record({{"state", state},
                                {"paths", Map::everyPath(node(0), rt::array({node(3)}))},
                                {"groundMark", 2},
                                {"demands", demands},
                                {"emits", rt::record({{"wood", 2}})},
                                {"availableTo", rt::array({"Dirivo"})},
                                {"item", "logger"}}),
                    Point{300, 0});
  }
  static mapItems::MapItem& controller(const Ref<display::Element>& item) {
    return *mapItems::MapItem::of(Value(item));
  }
  // Counts the writes of `key` on the item from now on.
  static std::shared_ptr<int> heard(display::Element& item, const char* key) {
    auto n = std::make_shared<int>(0);
    item.on(Sym(key), Value(rt::fn([n](Value) { ++*n; })));
    return n;
  }
  // The enum case and arguments of the last panel shown, and its ground mark colour (or "").
  [[nodiscard]] std::string panel() const {
    // A hidden panel reads as "none" too, since the overlay notes a hide as a show of null.
    const Value shown = overlay->last("show");
    if (shown.isNull()) return "none";
    auto* hover = Dynamo::get(shown, ORV_SYM("hover")).enumValue();
    const Value mark = Dynamo::get(shown, ORV_SYM("groundMark"));
    std::string out = hover ? hover->caseName().str() : "?";
    if (hover && (hover->caseName().str() == "ItemBlocked")) out += toBool(hover->arg(5)) ? "(clicked)" : "(hover)";
    if (!mark.isNull()) out += " " + toString(Dynamo::get(mark, ORV_SYM("color")));
    return out;
  }
  Value click() {
    // Null stands both for a refused click and for no pick at all, so tests that expect null also
    // look at marks, sounds or the log.
    auto* hook = level->pickHook.get();
    return hook ? hook->click() : Value();
  }

  Ref<Map> map;
  Ref<Recorder> obstacle;
};

// The item asks for 4 food, so a stock of 10 gives a green ground mark and 3 a red one. A busy
// item still gets a panel and a handle, while a disabled one gets neither.
TEST_F(PickingTest, HoverPanelsFollowTheItemsState) {
  const struct {
    const char* what;
    const char* state;
    double food;
    bool blocked;
    const char* panel;
    bool picked;
  } cases[] = {
      {"ready", "ready", 10, false, "ItemReady green", true},
      {"ready but short", "ready", 3, false, "ItemReady red", true},
      {"ready behind an obstacle", "ready", 10, true, "ItemBlocked(hover) red", true},
      {"busy", "busy", 10, false, "ItemBusy", true},
      {"disabled", "disabled", 10, false, "none", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    have("food", c.food);
    // Written in every case, as the obstacle is shared and would otherwise stay blocking for the
    // next one.
    obstacle->call(ORV_SYM("blocking"), Value(c.blocked));
    auto target = item(c.state);
    // No panel, no handle: the pick has ended before it is answered.
    const Value hook = level->itemPick(Value(target));
    EXPECT_EQ(panel(), c.panel);
    EXPECT_EQ(hook.isNull(), !c.picked);
    if (c.picked) {
      EXPECT_EQ(hook.as<PickHook>()->item.object(), target.get());
    }
    EXPECT_EQ(level->pickHook == nullptr, !c.picked);
    // Picking null ends the current pick: the panel is hidden and the reach kept for it is
    // cleared.
    level->itemPick(Value());
    EXPECT_EQ(panel(), "none");
    EXPECT_TRUE(level->connectedStatus.isNull());
  }
}

TEST_F(PickingTest, TheReadyPanelCarriesTheItemsValues) {
  auto target = item("ready");
  target->call(ORV_SYM("isWorking"), Value(true));
  // Written on the element and not among the controller's parameters; the panel carries it as
  // argument 2, in place of the kind name "logger".
  target->call(ORV_SYM("hint"), Value("loggerHint"));
  level->itemPick(Value(target));
  const Value shown = overlay->last("show");
  auto* hover = Dynamo::get(shown, ORV_SYM("hover")).enumValue();
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->info().path(), "tests.orvathil.interfaces.HoverParams");
  EXPECT_EQ(hover->arg(0).object(), target.get());
  EXPECT_TRUE(hover->arg(1).isNull());
  EXPECT_EQ(toString(hover->arg(2)), "loggerHint");
  EXPECT_TRUE(sameData(hover->arg(3), rt::record({{"food", 4}})));
  EXPECT_TRUE(sameData(hover->arg(4), rt::record({{"wood", 2}})));
  EXPECT_TRUE(sameData(hover->arg(5), Value("")));
  // The size is the item's groundMark of 2, and the place is the element's own position.
  EXPECT_TRUE(sameData(Dynamo::get(shown, ORV_SYM("groundMark")),
                       rt::record({{"size", 2}, {"color", "green"}, {"pos", Value(Point{300, 0})}})));

  // Without "emits" and "hint" the panel shows the work mode and the kind name.
  auto plain = pickable(rt::record({{"state", "ready"},
                                    {"paths", Map::everyPath(node(0), rt::array({node(2)}))},
                                    {"workerMode", "chop"},
                                    {"item", "tree"}}));
  level->itemPick(Value(plain));
  hover = Dynamo::get(overlay->last("show"), ORV_SYM("hover")).enumValue();
  EXPECT_EQ(hover->caseName().str(), "ItemReady");
  EXPECT_EQ(toString(hover->arg(4)), "chop");
  EXPECT_EQ(toString(hover->arg(2)), "tree");
  EXPECT_TRUE(hover->arg(5).isNull());
}

// The panel follows the item's job controller: another trait of the item that answers the same
// keys (a decoration's own machine, ahead of the controller) does not stand in for it, and the
// pick by name finds the controller from the item or takes the controller itself.
TEST_F(PickingTest, ThePickReadsTheItemsJobController) {
  auto decoration = Entity::create<Machine>(rt::record(
      {{"states", rt::record({{"idle", rt::record({})}})}, {"state", "idle"}}));
  auto job = mapItems::MapItem::create(rt::record({{"state", "ready"},
                                                  {"paths", Map::everyPath(node(0), rt::array({node(3)}))},
                                                  {"demands", rt::record({{"food", 4}})},
                                                  {"availableTo", rt::array({"Dirivo"})},
                                                  {"item", "logger"}}));
  auto logger = Entity::create<display::Element>(
      rt::record({{"pos", Point{300, 0}}, {"traits", rt::array({Value(decoration), Value(job)})}}));
  const struct {
    const char* what;
    Value picked;
  } cases[] = {{"the item", Value(logger)}, {"its job controller", Value(job)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    level->call(ORV_SYM("itemPick"), c.picked);
    EXPECT_EQ(panel(), "ItemReady green");
    ASSERT_TRUE(level->pickHook);
    EXPECT_EQ(level->pickHook->item.object(), logger.get()) << "the item, not its controller";
    EXPECT_EQ(level->lookup(ORV_SYM("_item")).object(), logger.get());
    ASSERT_NE(click().as<Job>(), nullptr);
    EXPECT_EQ(level->jobs.back()->params.target.get(), logger.get());
    // Empties the queue for the next case. The first click leaves 6 of the 10 food, enough for the
    // second price of 4 even if nothing is paid back.
    level->resetJobQueue(Value());
  }

  // Anything else picks nothing.
  level->itemPick(Value(item("ready")));
  // The obstacle is a plain recorder without a job controller. An item is picked just before, so
  // this also shows that a wrong target ends the pick in progress.
  level->call(ORV_SYM("itemPick"), Value(obstacle));
  EXPECT_EQ(panel(), "none");
  EXPECT_TRUE(level->lookup(ORV_SYM("_item")).isNull());
  EXPECT_FALSE(level->pickHook);
}

TEST_F(PickingTest, ThePanelIsRebuiltOnlyWhenReachOrResourcesChange) {
  // With 3 food against a price of 4 the panel starts red. The number of shows is compared as
  // well, because a needless rebuild would leave the last panel looking the same.
  have("food", 3);
  level->itemPick(Value(item("ready")));
  const size_t shows = overlay->said("show").size();
  level->updatePopup(Value());
  level->updatePopup(Value());
  EXPECT_EQ(overlay->said("show").size(), shows);
  EXPECT_EQ(panel(), "ItemReady red");

  // 3 + 1 = 4 just meets the price, so an equal stock counts as enough.
  level->addResources(rt::record({{"food", 1}}), Value(), Value());
  level->updatePopup(Value());
  EXPECT_EQ(panel(), "ItemReady green");
  // Reach comes before resources: the price is still covered, yet the panel changes to
  // ItemBlocked.
  obstacle->call(ORV_SYM("blocking"), Value(true));
  level->updatePopup(Value());
  EXPECT_EQ(panel(), "ItemBlocked(hover) red");
}

// One level goes through all the outcomes, so the counts of marks and sounds run on from part to
// part. The first click takes 4 of the 10 food; the 6 left cover the price of each later item, so
// no later refusal is a matter of resources.
TEST_F(PickingTest, ClickOutcomes) {
  // A queued job: the panel goes, the job mark is handed to the item, the menu click sounds.
  auto ready = item("ready");
  level->itemPick(Value(ready));
  click();
  EXPECT_EQ(panel(), "none");
  EXPECT_EQ(overlay->said("jobMark").size(), 1u);
  EXPECT_TRUE(closures::IHook::of(controller(ready).jobMark));
  // The job carries what the panel was built from; nobody is idle, so it waits in the queue.
  ASSERT_EQ(level->jobs.size(), 1u);
  const Job::Params& queued = level->jobs.back()->params;
  EXPECT_EQ(queued.target.get(), ready.get());
  EXPECT_EQ(queued.pos, (Point{300, 0}));
  EXPECT_TRUE(sameData(queued.availableTo, rt::array({"Dirivo"})));
  EXPECT_TRUE(sameData(queued.demands, rt::record({{"food", 4}})));
  // The job and the item's controller hold the same mark hook; the cast brings the pointer to the
  // common base for the comparison.
  EXPECT_EQ(static_cast<rt::Object*>(queued.jobMark.get()), controller(ready).jobMark.object());
  EXPECT_TRUE(queued.onStart.isFunction());
  EXPECT_EQ(menuSounds->last(), "buttonClick");
  EXPECT_TRUE(gameSounds->names.empty());
  EXPECT_TRUE(noMark->said("show").empty());

  // Nobody may work there: the refusal mark and "wrongClick", nothing else.
  auto closed = item("ready");
  closed->call(ORV_SYM("availableTo"), Value());
  level->itemPick(Value(closed));
  // Taken after the pick, whose own panel would otherwise be counted against the click.
  const size_t shows = overlay->said("show").size();
  EXPECT_TRUE(click().isNull());
  EXPECT_EQ(overlay->said("show").size(), shows);
  EXPECT_TRUE(sameData(noMark->last("show"), Value(Point{300, 0})));
  EXPECT_EQ(gameSounds->last(), "wrongClick");

  // Behind an obstacle: its position is pointed out and the blocked panel says it follows a click.
  obstacle->call(ORV_SYM("blocking"), Value(true));
  level->itemPick(Value(item("ready")));
  EXPECT_TRUE(click().isNull());
  EXPECT_TRUE(sameData(overlay->last("demonstrateBlocking"), Value(Point{100, 5})));
  EXPECT_EQ(panel(), "ItemBlocked(clicked)");
  // One refusal mark from the closed item and one from this blocked one.
  EXPECT_EQ(noMark->said("show").size(), 2u);
  EXPECT_EQ(gameSounds->names.size(), 2u);

  // No path at all: blocked as well, with no obstacle to point at.
  obstacle->call(ORV_SYM("blocking"), Value(false));
  auto lost = item("ready");
  lost->call(ORV_SYM("paths"), rt::array({}));
  level->itemPick(Value(lost));
  EXPECT_EQ(panel(), "ItemBlocked(hover) red");
  EXPECT_TRUE(click().isNull());
  EXPECT_EQ(panel(), "ItemBlocked(clicked)");
  EXPECT_EQ(overlay->said("demonstrateBlocking").size(), 1u);
  EXPECT_EQ(gameSounds->last(), "wrongClick");

  // A busy item ignores clicks.
  level->itemPick(Value(item("busy")));
  // The size of the whole log is compared, so an overlay call of any name would be noticed.
  const size_t before = overlay->log.size();
  EXPECT_TRUE(click().isNull());
  EXPECT_EQ(overlay->log.size(), before);
  EXPECT_EQ(menuSounds->names.size(), 1u);
}

// The item hears "jobStarted" when a hero takes its job, not when the click queues it, and once.
TEST_F(PickingTest, TheItemHearsItsJobStartWhenAHeroTakesIt) {
  // The name matches the item's availableTo, but a busy hero takes no job, so the click can only
  // queue it.
  auto hero = StandInHero::make("Dirivo");
  hero->call(ORV_SYM("busy"), Value(true));
  auto heroes = rt::Dict::makeRecord();
  heroes->set(ORV_SYM("Dirivo"), Value(hero));
  level->setWorkers(Value(heroes));
  auto ready = item("ready");
  const auto started = heard(*ready, "jobStarted");
  level->itemPick(Value(ready));
  const Value job = click();
  ASSERT_NE(job.as<Job>(), nullptr);
  EXPECT_EQ(*started, 0) << "queued, nobody took it yet";
  hero->call(ORV_SYM("busy"), Value(false));
  level->dispatchJobs(Value(false));
  EXPECT_EQ(job.as<Job>()->worker.get(), hero.get());
  EXPECT_EQ(*started, 1);
  // The job already has its worker, so another dispatch must not announce the start again.
  level->dispatchJobs(Value(false));
  EXPECT_EQ(*started, 1);
  level->setWorkers(Value());
}

// Producers of short resources: the visible, enabled, unmuted ones, at most the two with the
// cheapest paths per resource, each once.
TEST_F(PickingTest, AShortClickPointsAtTheTwoCheapestProducers) {
  // The x coordinate serves as the producer's identity when the marks are read back. The path has
  // no links; its cost is set by hand.
  auto producer = [&](double cost, double x, bool visible = true, const char* state = "ready") {
    auto path = graphs::Path::fromLinks(rt::array({}));
    path->cost = cost;
    return Recorder::make(rt::record({{"button", Value(Recorder::make(rt::record({{"reallyVisible", visible}})))},
                                      {"state", state},
                                      {"paths", rt::array({Value(path)})},
                                      {"pos", Value(Point{x, 0})}}));
  };
  auto far = producer(50, 1), dear = producer(30, 2), cheap = producer(10, 3), also = producer(30, 4);
  // Each of these costs 1 and would win on price, so their absence below shows that they are
  // sorted out before the cheapest two are chosen.
  auto hidden = producer(1, 5, false), off = producer(1, 6, true, "disabled"), muted = producer(1, 7);
  muted->call(ORV_SYM("mute"), Value(true));
  level->resourceEmitters =
      rt::record({{"food", rt::array({Value(far), Value(dear), Value(hidden), Value(cheap), Value(off), Value(also),
                                      Value(muted)})},
                  {"wood", rt::array({Value(cheap), Value(far)})}});

  have("food", 1);
  have("wood", 0);
  // Short by 1 - 4 = -3 food and 0 - 1 = -1 wood, the amounts the ItemShortage panel carries.
  level->itemPick(Value(item("ready", rt::record({{"food", 4}, {"wood", 1}}))));
  EXPECT_TRUE(click().isNull());
  std::vector<double> xs;
  for (const Value& mark : rt::itemsOf(overlay->last("demonstrateEmitters")))
    xs.push_back(Dynamo::get(mark, ORV_SYM("pos")).pointValue().x);
  // Food gives cheap (cost 10, x 3) and dear (cost 30, x 2); the producer at x 4 also costs 30 but
  // is listed later. Wood gives cheap again, which is not repeated, and far (cost 50, x 1), too
  // expensive to be chosen for food.
  EXPECT_EQ(xs, (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(gameSounds->last(), "wrongClick");
  EXPECT_TRUE(sameData(noMark->last("show"), Value(Point{300, 0})));
  const Value shown = overlay->last("show");
  auto* hover = Dynamo::get(shown, ORV_SYM("hover")).enumValue();
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->caseName().str(), "ItemShortage");
  EXPECT_TRUE(sameData(hover->arg(0), rt::record({{"food", -3.0}, {"wood", -1.0}})));
  EXPECT_EQ(panel(), "ItemShortage red");
  EXPECT_TRUE(menuSounds->names.empty());
}

// The hook and the pick end together: dropping the hook clears the level's pick, and a pause that
// clears the pick drops the hook.
TEST_F(PickingTest, DroppingTheHookOrPausingEndsThePick) {
  level->itemPick(Value(item("ready")));
  // The test keeps its own reference, because the level clears pickHook and the hook is still
  // asked afterwards in the second part.
  Ref<PickHook> hook = level->pickHook;
  hook->drop();
  EXPECT_EQ(panel(), "none");
  EXPECT_FALSE(level->pickHook);
  EXPECT_TRUE(level->connectedStatus.isNull());

  level->itemPick(Value(item("ready")));
  hook = level->pickHook;
  Context::call(ORV_SYM("paused"), Value(true));
  EXPECT_EQ(panel(), "none");
  EXPECT_FALSE(level->item);
  EXPECT_TRUE(hook->dropped());
}

// The queries take only the targets; the start is the level's campNode. With node 1 closed the
// straight road offers no way round to node 3.
TEST_F(PickingTest, ReachQueriesStartAtTheCamp) {
  EXPECT_TRUE(level->connected(rt::array({node(3)})));
  obstacle->call(ORV_SYM("blocking"), Value(true));
  EXPECT_FALSE(level->connected(rt::array({node(3)})));
  // The answer is the road node that holds the obstacle, not the obstacle itself.
  EXPECT_EQ(level->shortestPathOrObstacle(rt::array({node(3)})).object(), node(1).object());
  const Value mark = level->taskMark(rt::record({{"pos", Value(Point{1, 1})}, {"size", 2}}));
  EXPECT_EQ(overlay->said("taskMark").size(), 1u);
  ASSERT_NE(closures::IHook::of(mark), nullptr) << "the caller gets the mark's hook to take it away";
}

}  // namespace
}  // namespace orv::game::test

/*
 * Drives a map item's job controller through "ready", "queued", "busy" and "disabled" and checks
 * what it asks of the level and of the hero. The usual path is hover, click, arrival, then time:
 * the hover obtains the pick without which a click does nothing, the click queues a `Job`, and the
 * arrival starts the work. Results are read from two text logs, `level->log` for calls on the
 * level and `orderLog` for orders to heroes. Both keep growing during a test, so loops over cases
 * clear the ones they read and drop their item at the end of a pass.
 */
#include "game/mapItems/MapItem.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/Tween.h"
#include "game/mapItems/MapItemFixture.h"
#include "runtime/Trace.h"

namespace orv::game::test {

ORV_DEFINE_CLASS(StandInLevel, "test.mapItems.StandInLevel") {
  // `connectionsUpdated` is declared without `override`, so a caller that knows only `ItemLevel`
  // can reach it by this name alone.
  c.field("level", &StandInLevel::level)
      .field("camp", &StandInLevel::camp)
      .method("connectionsUpdated", &StandInLevel::connectionsUpdated);
}

namespace {

using mapItems::MapItem;

class JobControllerTest : public MapItemTest {
 protected:
  // The base item takes 2 seconds to work, which is why the tests step to 2.1 to see the end.
  // Fields in `extra` are merged in, and a null `extra` adds none.
  Ref<display::Element> item(const Value& extra = Value()) {
    return itemWith<MapItem>(Dynamo::m(rt::record({{"duration", 2}, {"workerMode", "axe"}, {"item", "pile"}}), extra));
  }
  // True only for a stored hook that has not been dropped; an empty field counts as no pick.
  static bool pickAlive(Entity& item) {
    auto* h = closures::IHook::of(item.lookup(ORV_SYM("pickHook")));
    return h && !h->dropped();
  }
};

// Leaving must do two things: drop the hook, which the level logs through the drop callback it
// gave, and clear the field.
TEST_F(JobControllerTest, HoverAsksTheLevelForOnePickAndLeavingDropsIt) {
  auto it = item();
  hover(*it, true);
  hover(*it, true);
  EXPECT_TRUE(pickAlive(*it));
  EXPECT_EQ(level->count("itemPick"), 1) << "a live pick is kept";
  hover(*it, false);
  EXPECT_EQ(level->count("pick dropped"), 1);
  EXPECT_TRUE(it->lookup(ORV_SYM("pickHook")).isNull());
}

TEST_F(JobControllerTest, ClicksMoveTheItemBetweenReadyAndQueued) {
  struct Case {
    const char* name;
    bool hovered;
    bool refuseJob;
    int clicks;
    const char* state;
    int refunds;
    bool pickAlive;
  };
  // The third row, traced: the first click queues the job and closes the pick, the repeated hover
  // makes a new pick, and the second click drops the job. Its "onDrop" logs one "refund", and the
  // item is "ready" with a live pick.
  const Case cases[] = {
      {"refused job: the panel stays", true, true, 1, "ready", 0, true},
      {"granted job: queued, the panel closes", true, false, 1, "queued", 0, false},
      {"second click cancels with a refund; the panel opens again", true, false, 2, "ready", 1, true},
      {"no pick hook: nothing", false, false, 1, "ready", 0, false},
  };
  for (const Case& c : cases) {
    level->log.clear();
    level->refuseJob = c.refuseJob;
    auto it = item();
    std::vector<std::string> traced;
    // The sink writes into `traced` by reference, so the previous sink has to be back before this
    // pass ends and `traced` is destroyed.
    auto previous = rt::setTraceSink([&](std::string_view, int, std::string_view m) { traced.emplace_back(m); });
    if (c.hovered) hover(*it, true);
    for (int i = 0; i < c.clicks; ++i) {
      // The pointer stays over the item: a second click needs the panel the hover makes.
      if (i > 0) hover(*it, true);
      click(*it);
    }
    rt::setTraceSink(previous);
    EXPECT_EQ(stateOf(*it), c.state) << c.name;
    EXPECT_EQ(level->count("refund"), c.refunds) << c.name;
    EXPECT_EQ(pickAlive(*it), c.pickAlive) << c.name;
    // The hovered cases may trace other things, so the exact text is compared only where the click
    // found no pick.
    if (!c.hovered) {
      EXPECT_EQ(traced, std::vector<std::string>{"There is no pick hook!"}) << c.name;
    }
    it->drop();
  }
}

TEST_F(JobControllerTest, WorkLastsTheDurationOverTheBoostReadAtTheStart) {
  struct Case {
    const char* name;
    Value boost;
    double boostDuringWork;
    double seconds;
  };
  // `seconds` is the duration of 2 divided by the boost at arrival. The third case has boost 1
  // then and 4 afterwards: dividing by the later value would give 0.5, but the work still takes 2.
  const Case cases[] = {
      {"no boost", Value(1), 1, 2},
      {"boost 2 halves it", Value(2), 2, 1},
      {"a boost that starts during the work does not shorten it", Value(1), 4, 2},
      {"a missing boost counts as none", Value(), 1, 2},
  };
  for (const Case& c : cases) {
    level->log.clear();
    orderLog.clear();
    Context::define(ORV_SYM("speedBoostValue"), c.boost);
    auto it = item(rt::record({{"emits", rt::record({{"wood", 2}})}, {"extraEffects", rt::array({"charm"})}}));
    auto h = hero("vadez");
    hover(*it, true);
    click(*it);
    arrive(*it, *h);
    // The element has no "name", so `ordersText` prints it as "item".
    EXPECT_EQ(orderLog, std::vector<std::string>{"vadez: Play(axe, item, 0)"}) << c.name;
    // Set after the arrival, so it can only affect work that has already started.
    Context::define(ORV_SYM("speedBoostValue"), Value(c.boostDuringWork));
    // The two steps bracket the end: for 2 seconds the item is still busy at 1.9 with nothing
    // handed out, and ready at 2.1 with the resources added once.
    seconds(c.seconds - 0.1);
    EXPECT_EQ(stateOf(*it), "busy") << c.name;
    EXPECT_EQ(level->count("addResources wood=2 with sound"), 0) << c.name;
    seconds(0.2);
    EXPECT_EQ(stateOf(*it), "ready") << c.name;
    EXPECT_EQ(level->count("addResources wood=2 with sound"), 1) << c.name;
    EXPECT_EQ(level->count("showExtraEffects [charm]"), 1) << c.name;
    it->drop();
  }
}

// A hero that arrives hands itself over: the work starts with the hero as handed, not as a request
// names it, and whoever listens to the item hears "interact" with the request as it came, queued
// or not.
TEST_F(JobControllerTest, AnArrivingHeroIsHandedOverAndItsArrivalIsHeard) {
  auto it = item();
  std::vector<Value> heard;
  it->on(ORV_SYM("interact"), Value(rt::fn([&heard](Value v) { heard.push_back(v); })));
  auto h = hero("vadez");
  WorkSite* site = WorkSite::of(Value(it));
  // The site is the item's own `MapItem` trait seen through its `WorkSite` base, not a separate
  // object.
  ASSERT_EQ(site, static_cast<WorkSite*>(MapItem::of(Value(it))));
  EXPECT_EQ(WorkSite::of(Value(camp)), nullptr) << "no job controller, no site";
  // The worker is null here, so the hero in the expected orders can only come from the first
  // argument of `arrive`.
  const Value request = rt::record({{"worker", Value()}});

  // This arrival comes before any click: it starts no work, yet it is the first of the two
  // requests the listener counts below.
  site->arrive(*h, request);
  EXPECT_EQ(stateOf(*it), "ready");
  EXPECT_TRUE(orderLog.empty()) << "nothing queued, no work";
  hover(*it, true);
  click(*it);
  site->arrive(*h, request);
  EXPECT_EQ(orderLog, std::vector<std::string>{"vadez: Play(axe, item, 0)"});
  seconds(0.1);
  EXPECT_EQ(stateOf(*it), "busy");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].same(request) && heard[1].same(request));
}

TEST_F(JobControllerTest, ReturnOrdersFollowTheReturnMode) {
  values->call(ORV_SYM("well"), Value(Entity::create<Entity>(rt::record({{"strict", false}, {"name", "well"}}))));
  struct Case {
    Value mode;
    std::string orders;
  };
  // The place of Busy(false) is the point of the first two rows: with "run" the hero is free
  // before it walks, with "walk" only after it has walked back.
  const Case cases[] = {
      {Value("run"), "Busy(false), WalkTo(run, well, null, null)"},
      {Value("walk"), "WalkTo(walk, well, null, null), Busy(false)"},
      // Free at once, a pause facing down, then home: the return target is not used.
      {Value(), "Busy(false), Play(stay, 5, 4), WalkTo(run, camp, null, null)"},
  };
  for (const Case& c : cases) {
    orderLog.clear();
    auto it = item(rt::record({{"returnMode", c.mode}, {"returnTarget", "well"}}));
    auto h = hero("vadez");
    hover(*it, true);
    click(*it);
    arrive(*it, *h);
    seconds(2.1);
    // The first entry is the Play order given on arrival, so the return orders are the second. The
    // assertion stops the test before a missing entry is indexed.
    ASSERT_EQ(orderLog.size(), 2u) << toString(c.mode);
    EXPECT_EQ(orderLog[1], "vadez: " + c.orders) << toString(c.mode);
    it->drop();
  }
}

TEST_F(JobControllerTest, AFinishedJobIsForgottenAndItsLaterDropUndoesNothing) {
  auto it = item(rt::record({{"nextState", "ready"}}));
  auto h = hero("vadez");
  hover(*it, true);
  click(*it);
  ASSERT_EQ(level->jobs.size(), 1u);
  Ref<Job> job = level->jobs[0];
  job->worker = h;
  arrive(*it, *h);
  seconds(2.1);
  EXPECT_TRUE(job->finished);
  EXPECT_TRUE(it->lookup(ORV_SYM("jobHook")).isNull());
  const size_t orders = orderLog.size();
  // The job is dropped both through the item and directly. As it is finished, neither way may
  // refund or add an order.
  it->call(ORV_SYM("dropJob"), Value());
  job->drop();
  EXPECT_EQ(level->count("refund"), 0);
  EXPECT_EQ(orderLog.size(), orders) << "the hero is not sent home again";

  // "startJob" works again once the first job is done.
  it->call(ORV_SYM("startJob"), Value());
  EXPECT_EQ(stateOf(*it), "queued");
  EXPECT_EQ(level->jobs.size(), 2u);
  // The item is queued with a live job at this point, so the call must leave the list at two.
  it->call(ORV_SYM("startJob"), Value());
  EXPECT_EQ(level->jobs.size(), 2u) << "a live job is not doubled";
}

TEST_F(JobControllerTest, NewOrdersInterruptTheWorkWithoutResourcesAndOnlyOnce) {
  auto it = item(rt::record({{"emits", rt::record({{"wood", 2}})}}));
  auto first = hero("vadez");
  hover(*it, true);
  click(*it);
  Ref<Job> job = level->jobs.at(0);
  job->worker = first;
  // A negative start tells "nothing reported yet" apart from the 0 that the interruption is
  // expected to write.
  double progress = -1;
  it->on(ORV_SYM("progress"), Value(rt::fn([&progress](Value p) { progress = rt::numericValue(p); })));
  arrive(*it, *first);
  seconds(0.5);
  // After 0.5 of 2 seconds an even progress stands near 0.25, so the bound of 0.2 leaves room for
  // the size of a frame.
  EXPECT_GT(progress, 0.2);
  ASSERT_EQ(stateOf(*it), "busy");
  first->call(ORV_SYM("perform"), Value());  // called away
  EXPECT_EQ(stateOf(*it), "ready");
  EXPECT_DOUBLE_EQ(progress, 0.0);
  EXPECT_TRUE(job->finished);
  // Brings the time since arrival to 2.5 seconds, past the point where the uninterrupted work
  // would have paid out.
  seconds(2);
  EXPECT_EQ(level->count("addResources wood=2 with sound"), 0);

  // A second hero works the item; new orders for the first one leave that work alone.
  auto second = hero("zevuz");
  hover(*it, false);
  hover(*it, true);
  click(*it);
  arrive(*it, *second);
  seconds(0.5);
  // The first hero's work is over, so the item must no longer react to that hero; if it did, the
  // second hero's work would end here.
  first->call(ORV_SYM("perform"), Value());
  EXPECT_EQ(stateOf(*it), "busy");
  seconds(2);
  EXPECT_EQ(stateOf(*it), "ready");
  // One in total: the interrupted work gave nothing and the second gave its yield once.
  EXPECT_EQ(level->count("addResources wood=2 with sound"), 1);
  EXPECT_EQ(orderLog.back(), "zevuz: Busy(false), Play(stay, 5, 4), WalkTo(run, camp, null, null)");
}

// Whoever gives a working hero new orders, the item hears them and ends the work without its
// yield: the key "perform", the typed call, a script hiding the hero, its job dropped.
TEST_F(JobControllerTest, EveryWayOfOrderingAWorkingHeroEndsTheWork) {
  // `heard` is the text the hero logs for the new orders. Null orders print as "home", while
  // hiding gives the hero real orders, which are printed as such.
  const struct {
    const char* how;
    std::function<void(StandInHero&, Job&)> order;
    const char* heard;
  } cases[] = {
      {"the key", [](StandInHero& h, Job&) { h.call(ORV_SYM("perform"), Value()); }, "vadez: home"},
      {"order", [](StandInHero& h, Job&) { h.order(Value()); }, "vadez: home"},
      {"hidden", [](StandInHero& h, Job&) { h.call(ORV_SYM("hide"), Value()); }, "vadez: Busy(true), Play(null, null, 0)"},
      {"job dropped", [](StandInHero&, Job& j) { j.drop(); }, "vadez: home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    level->log.clear();
    orderLog.clear();
    auto it = item(rt::record({{"emits", rt::record({{"wood", 2}})}}));
    auto h = hero("vadez");
    hover(*it, true);
    click(*it);
    // The level's job list is not cleared between passes, so the job of this pass is the one at
    // the back.
    Ref<Job> job = level->jobs.back();
    job->worker = h;
    arrive(*it, *h);
    seconds(0.5);
    ASSERT_EQ(stateOf(*it), "busy");
    c.order(*h, *job);
    EXPECT_EQ(stateOf(*it), "ready");
    EXPECT_TRUE(job->finished);
    seconds(2);
    EXPECT_EQ(level->count("addResources wood=2 with sound"), 0);
    // Comparing the whole log shows that the new orders are the last thing the hero hears: the
    // ending work adds none of its own.
    EXPECT_EQ(orderLog, (std::vector<std::string>{"vadez: Play(axe, item, 0)", c.heard})) << "no return orders";
    it->drop();
  }
}

// An item keeps what each work hands out for the next one: the second work ends with its own
// hero, job, amounts and way back, and a list the first hero kept is not filled again.
TEST_F(JobControllerTest, EachWorkEndsWithItsOwnHeroJobAmountsAndReturn) {
  auto it = item(rt::record({{"emits", rt::record({{"wood", 2}})}}));
  auto first = hero("vadez");
  Value keptOrders;
  // A second listener beside the one from `hero`. It keeps the first list of orders it is given
  // and ignores later ones, so the item's next work meets a list that is still held.
  first->on(ORV_SYM("perform"), Value(rt::fn([&keptOrders](Value orders) {
              if (keptOrders.isNull()) keptOrders = orders;
            })));
  hover(*it, true);
  click(*it);
  Ref<Job> firstJob = level->jobs.at(0);
  arrive(*it, *first);
  seconds(2.1);
  ASSERT_TRUE(firstJob->finished);
  EXPECT_EQ(level->count("addResources wood=2 with sound"), 1);

  // Amounts, mode and return are changed between the works, so anything left over from the first
  // would show in the second.
  it->call(ORV_SYM("emits"), rt::record({{"stone", 1}}));  // merged into the amounts
  it->call(ORV_SYM("workerMode"), Value("chop"));
  it->call(ORV_SYM("returnMode"), Value("walk"));
  auto second = hero("zevuz");
  hover(*it, false);
  hover(*it, true);
  click(*it);
  Ref<Job> secondJob = level->jobs.at(1);
  arrive(*it, *second);
  seconds(1);
  EXPECT_FALSE(secondJob->finished);
  first->call(ORV_SYM("perform"), Value());  // the first hero's orders are not this work's business
  EXPECT_EQ(stateOf(*it), "busy");
  // 1 and 1.1 seconds make 2.1, just past the duration; the first hero's new orders neither
  // shortened nor restarted the work.
  seconds(1.1);
  EXPECT_TRUE(secondJob->finished);
  // `count` compares whole lines, so the second yield, "wood=2 stone=1", does not match this one.
  // The count stays at 1 unless the old amounts are handed out again.
  EXPECT_EQ(level->count("addResources wood=2 with sound"), 1);
  EXPECT_EQ(level->count("addResources wood=2 stone=1 with sound"), 1) << "the amounts as they stand now";
  EXPECT_EQ(orderLog, (std::vector<std::string>{
                          "vadez: Play(axe, item, 0)",
                          "vadez: Busy(false), Play(stay, 5, 4), WalkTo(run, camp, null, null)",
                          "zevuz: Play(chop, item, 0)",
                          "vadez: home",
                          "zevuz: WalkTo(walk, camp, null, null), Busy(false)",
                      }));
  // Had the item refilled this list for a later order, the kept value would now show that order
  // instead of the first.
  EXPECT_EQ(ordersText(keptOrders), "Play(axe, item, 0)");
}

// The progress tween is set again for the next work only while nobody kept it: one kept by a
// guard of the item keeps its duration, and each work lasts its own.
TEST_F(JobControllerTest, AProgressTweenSomeoneKeptKeepsItsDuration) {
  // By address: a reference of the test's own, strong or weak, would keep a tween from being
  // filled again.
  std::vector<const rt::EnumValue*> tweens;
  bool keepNext = false;
  Value kept;
  Value guard = rt::fn([&](Value tween) {
    if (!Tween::is(tween)) return Value();  // the animation's own writes
    tweens.emplace_back(tween.enumValue());
    // Copying into `kept` adds a reference to the tween, unlike the bare pointers in `tweens`.
    if (keepNext) kept = tween;
    return Value();
  });
  // The element is built by hand because `itemWith` takes no "guards"; `keep` then leaves the
  // dropping to the fixture.
  auto button = Entity::create<display::Element>(
      rt::record({{"name", "button"}, {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}}));
  auto it = keep(Entity::create<display::Element>(rt::record(
      {{"guards", rt::record({{"progress", guard}})},
       {"traits", rt::array({Value(Entity::create<Realtime>()),
                             Value(MapItem::create(rt::record({{"duration", 2}, {"workerMode", "axe"}})))})},
       {"children", rt::array({Value(button)})}})));
  auto h = hero("vadez");
  // The options record with the duration is the third argument of the tween value.
  auto durationOf = [](const Value& tween) {
    return Dynamo::get(tween.enumValue()->arg(2), ORV_SYM("duration")).floatValue();
  };
  // One work of `seconds`: busy until just before its end, ready just after.
  auto work = [&](double seconds) {
    it->call(ORV_SYM("duration"), Value(seconds));
    hover(*it, false);
    hover(*it, true);
    click(*it);
    arrive(*it, *h);
    this->seconds(seconds - 0.1);
    EXPECT_EQ(stateOf(*it), "busy") << seconds;
    this->seconds(0.2);
    EXPECT_EQ(stateOf(*it), "ready") << seconds;
  };

  // The four works last 2, 1, 3 and 0.5 seconds. The first three are expected to share one tween;
  // it is kept during the third, so the fourth needs another.
  work(2);
  work(1);
  ASSERT_EQ(tweens.size(), 2u);
  EXPECT_EQ(tweens[1], tweens[0]) << "nobody kept it";
  keepNext = true;
  work(3);
  keepNext = false;
  work(0.5);
  ASSERT_EQ(tweens.size(), 4u);
  EXPECT_EQ(tweens[2], tweens[0]);
  EXPECT_EQ(tweens[2], kept.enumValue());
  // The comparison by address is sound because `kept` still holds the third tween, so its memory
  // cannot have been given to the fourth.
  EXPECT_NE(tweens[3], tweens[2]) << "the guard kept it";
  // Read after the work of 0.5 seconds, so a refilled tween would show 0.5 here.
  EXPECT_EQ(durationOf(kept), 3);
}

TEST_F(JobControllerTest, OrdersBeforeTheFirstFrameOfWorkStillEndIt) {
  auto it = item(rt::record({{"emits", rt::record({{"wood", 2}})}}));
  auto h = hero("vadez");
  hover(*it, true);
  click(*it);
  arrive(*it, *h);
  // No time has passed since the arrival, so the item must already be listening to the hero before
  // its first frame of work.
  h->call(ORV_SYM("perform"), Value());
  EXPECT_EQ(stateOf(*it), "ready");
  seconds(3);
  EXPECT_EQ(level->count("addResources wood=2 with sound"), 0);
  // The two entries are the Play order and the "home" just given.
  EXPECT_EQ(orderLog.size(), 2u) << "no return orders";
}

TEST_F(JobControllerTest, HoverOverAQueuedItemWhoseJobIsGoneMakesItReady) {
  auto it = item();
  hover(*it, true);
  click(*it);
  hover(*it, false);
  level->jobs.at(0)->drop();  // the level reset its queue
  // Dropping the job from outside does not move the item by itself; the next hover notices that
  // the job is gone.
  EXPECT_EQ(stateOf(*it), "queued");
  hover(*it, true);
  EXPECT_EQ(stateOf(*it), "ready");
  // The refund comes from the drop above, and the hover must not add a second one.
  EXPECT_EQ(level->count("refund"), 1);
}

// A hero whose road is cut hands itself back: only the job that hero took goes, refunded, and the
// hero, free where it stopped, is not sent home.
TEST_F(JobControllerTest, AHeroThatCannotReachGivesItsJobBack) {
  struct Case {
    const char* name;
    bool takenByIt;
    bool finished;
    int refunds;
    const char* state;
  };
  const Case cases[] = {
      {"its own job", true, false, 1, "ready"},
      {"another hero's job", false, false, 0, "queued"},
      {"a job already finished", true, true, 0, "queued"},
  };
  for (const Case& c : cases) {
    level->log.clear();
    orderLog.clear();
    auto it = item();
    auto walker = hero("vadez");
    auto other = hero("zevuz");
    hover(*it, true);
    click(*it);
    ASSERT_EQ(stateOf(*it), "queued") << c.name;
    Ref<Job> job = level->jobs.back();
    // `giveBack` is judged by the job's worker, so this assignment separates the first two cases.
    job->worker = c.takenByIt ? walker : other;
    // Finishing the job directly leaves the item "queued", and giving a finished job back must
    // neither refund it nor change that state.
    if (c.finished) job->finish();

    WorkSite::of(Value(it))->giveBack(*walker);
    EXPECT_EQ(level->count("refund"), c.refunds) << c.name;
    EXPECT_EQ(job->dropped(), c.refunds == 1) << c.name;
    EXPECT_EQ(stateOf(*it), c.state) << c.name;
    EXPECT_TRUE(orderLog.empty()) << c.name << ": nobody is sent home";
    it->drop();
  }
}

TEST_F(JobControllerTest, DisabledItemsTakeNoClicksAndAnnounceThemselvesByUid) {
  for (bool withUid : {true, false}) {
    level->log.clear();
    auto it = item(withUid ? rt::record({{"uid", "pile1"}}) : Value());
    int announced = 0;
    it->on(ORV_SYM("disabled"), Value(rt::fn([&announced](Value) { ++announced; })));
    hover(*it, true);
    // The pointer is over the item, so the live pick has to be dropped by the change of state
    // rather than by leaving.
    it->call(ORV_SYM("toDisabled"), Value());
    EXPECT_EQ(announced, withUid ? 1 : 0);
    EXPECT_EQ(level->count("pick dropped"), 1);
    // The item takes no pick while disabled but still has to follow the pointer: enabling it below
    // asks for a pick without another hover.
    hover(*it, false);
    hover(*it, true);
    click(*it);
    EXPECT_EQ(level->count("itemPick"), 1) << "no pick over a disabled item";
    EXPECT_EQ(stateOf(*it), "disabled");
    it->call(ORV_SYM("toEnabled"), Value());
    EXPECT_EQ(stateOf(*it), "ready");
    EXPECT_EQ(level->count("itemPick"), 2) << "the pointer is still over it";
    it->drop();
  }
}

// Muting reaches the child button through "button.enabled", and the open pick goes too although
// the pointer never left.
TEST_F(JobControllerTest, MuteDisablesTheButtonAndDropsThePick) {
  auto it = item();
  hover(*it, true);
  it->call(ORV_SYM("shutUp"), Value());
  EXPECT_FALSE(toBool(it->lookup(ORV_SYM("button.enabled"))));
  EXPECT_EQ(level->count("pick dropped"), 1);
  it->call(ORV_SYM("wakeUp"), Value());
  EXPECT_TRUE(toBool(it->lookup(ORV_SYM("button.enabled"))));
}

TEST_F(JobControllerTest, TaskMarksFollowTheTaskPanel) {
  auto it = item(rt::record({{"groundMark", "small"}}));
  EXPECT_EQ(toString(it->lookup(ORV_SYM("taskGroup"))), "pile") << "the item's kind by default";
  // The item follows the context value "showTaskItems", so nothing is called on the item itself.
  // The logged "small" is the `size` field of what it passes to `taskMark`.
  Context::call(ORV_SYM("showTaskItems"), Value("pile"));
  EXPECT_EQ(level->count("taskMark small"), 1);
  Context::call(ORV_SYM("showTaskItems"), Value("logger"));
  EXPECT_EQ(level->count("task mark dropped"), 0) << "another group leaves the mark";
  Context::call(ORV_SYM("showTaskItems"), Value());
  EXPECT_EQ(level->count("task mark dropped"), 1);
}

// An item holds the level it was made in weakly: the level goes once nobody else holds it, and the
// item then asks it for nothing.
TEST_F(JobControllerTest, AnItemLetsItsLevelGoAndThenAsksNothing) {
  auto it = item(rt::record({{"groundMark", "small"}}));
  const rt::Weak<StandInLevel> made(level);
  Context::define(ORV_SYM("level"), Value());
  level = nullptr;
  EXPECT_EQ(made.get(), nullptr) << "the item kept its level";
  hover(*it, true);
  EXPECT_TRUE(it->lookup(ORV_SYM("pickHook")).isNull());
  it->call(ORV_SYM("startJob"), Value());
  EXPECT_EQ(stateOf(*it), "ready");
  Context::call(ORV_SYM("showTaskItems"), Value("pile"));
  EXPECT_TRUE(it->lookup(ORV_SYM("taskHook")).isNull());
}

}  // namespace
}  // namespace orv::game::test

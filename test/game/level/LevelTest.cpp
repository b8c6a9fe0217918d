/*
 * Runs a real level frame by frame and checks its countdown, the result number it hands to the
 * profile, its task counters and its job queue. The base fixture wires the level to a values
 * entity, a silent sound player and a recording profile, and the tests read the outcome from the
 * values, from hooks and from the shared `log`. The queue fixture builds on it with three workers
 * whose orders go to the same log. Work done while wiring also writes there, so both fixtures
 * clear the log as their last step.
 */
#include "game/level/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/workers/Job.h"
#include "game/workers/StandInHero.h"
#include "framework/resources/FrameSequence.h"
#include "game/Package.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"
#include "support/framework/Recorder.h"
#include "support/framework/TonePlayer.h"
#include "support/StubFrames.h"

namespace orv::game {
namespace {

// Length of one program frame at the fixture's usual rate. The tolerances are given in it, as a
// change of state is seen at a frame and not between two.
constexpr double kFrame = 1.0 / 60;

using orv::test::Recorder;

/// A level with a fresh values entity, a sound player without sounds and a recording stand-in for
/// the current profile, both writing to `log`; the program's clock is driven frame by frame.
class LevelRunTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    game::registerPackage();
    // Player and profile hold a pointer to the same `log`, so their calls end up in one list in
    // the order they were made.
    Context::define(ORV_SYM("gameSounds"), Value(orv::test::silentPlayer("sounds", &log)));
    Context::define(ORV_SYM("currentProfile"), Value(Recorder::make("profile", &log)));
    Context::define(ORV_SYM("gameplayMode"), Value("normalMode"));
    // Every picture the level's effects ask for is one tiny frame.
    Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
    level = Entity::create<Level>();
    Context::define(ORV_SYM("level"), Value(level));
    values = Entity::create(rt::record({{"strict", false}, {"bonusTimeExpired", false}}));
    level->call(ORV_SYM("level"), Value(values));
    log.clear();
  }
  // The level is dropped and both references are released before the base class takes the
  // framework down. The null check covers a set-up that stopped before the level was created.
  void TearDown() override {
    if (level) level->drop();
    level = nullptr;
    values = nullptr;
    FrameworkTest::TearDown();
  }

  [[nodiscard]] double now() const { return program->clock.now(); }
  /// Runs frames until `done` holds or `limit` seconds have passed.
  template <class F>
  void runUntil(double limit, F done) {
    // The condition is tested before each frame, so one that already holds runs no frame. Reaching
    // the limit is not reported, so callers have to check the outcome themselves.
    const double end = now() + limit;
    while (!done() && now() < end) program->frames(1);
  }
  // Searching backwards from position 0 can match at the start of the line only, so "profile."
  // picks out each call made on the profile.
  std::vector<std::string> logOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  Ref<Level> level;
  Ref<Entity> values;
  // Lines have the form "name.key=value", for example "profile.applyLevelResults=3".
  std::vector<std::string> log;
};

// ---- The timer

TEST_F(LevelRunTest, TheTimerMarksTheBonusTheWarningAndTheEndWithinAFrame) {
  // The timer gets 100 basic and 20 bonus seconds, 120 in all. The bonus is over once less than
  // 100 s are left, which is after 20 s; the warning comes when less than 15 s are left, after 105
  // s; the end comes after 120 s.
  double bonusAt = -1, warnedAt = -1, expiredAt = -1;
  int expiries = 0;
  values->on(ORV_SYM("bonusTimeExpired"), Value(rt::fn([&](Value v) {
               // A write of false is a reset and no expiry, so it must not set the time.
               if (toBool(v)) bonusAt = now();
             })));
  level->on(ORV_SYM("zeroIncoming"), Value(rt::fn([&](Value) { warnedAt = now(); })));
  level->on(ORV_SYM("timeExpired"), Value(rt::fn([&](Value) {
              expiredAt = now();
              ++expiries;
            })));
  // Leaves one main task open, which is why the time-out below yields result 0.
  level->call(ORV_SYM("taskAdded"), Value(false));
  program->frames(1);
  const double start = now();
  level->initTimer(Value(100), Value(20));
  runUntil(125, [&] { return expiredAt >= 0; });
  EXPECT_GT(bonusAt - start, 20.0);
  EXPECT_LT(bonusAt - start, 20.0 + 2 * kFrame);
  EXPECT_GT(warnedAt - start, 105.0);
  EXPECT_LT(warnedAt - start, 105.0 + 2 * kFrame);
  EXPECT_NEAR(expiredAt - start, 120.0, 2 * kFrame);
  // Another second gives a timer that failed to stop the chance to expire a second time, which the
  // counter would show.
  program->advance(1);
  EXPECT_EQ(expiries, 1) << "the timer ends with the time";
  EXPECT_TRUE(level->timerHook == nullptr || level->timerHook->dropped());
  EXPECT_EQ(logOf("sounds.playSound"), std::vector<std::string>{"sounds.playSound=bonusTimeExpired"});
  EXPECT_EQ(logOf("profile.applyLevelResults"), std::vector<std::string>{"profile.applyLevelResults=0"})
      << "the end of the time ends the level";
}

// 1/64 is a power of two, so subtracting frames from the time left causes no rounding and equality
// with a mark can be tested. Both cases start at 20 s: 15 s are left after 5 * 64 = 320 frames and
// 10 s after 640.
TEST_F(LevelRunTest, TheTimerComparesStrictlyAndAWarningFrameLeavesTheBonusToTheNext) {
  // Frames of 1/64 s, so the time left meets each mark exactly.
  program->stage().setFrameRate(64);
  const struct {
    const char* what;
    double basic, bonus;
    std::vector<std::string> marks;  // what happened, by frame
  } cases[] = {
      // 15 s left after frame 320 and the basic 10 s after frame 640: neither counts yet.
      {"exactly 15 s left, exactly the basic time left", 10, 10, {"zeroIncoming@321", "bonusTimeExpired@641"}},
      // Frame 321 drops below both marks: the warning is sent and the bonus waits one frame.
      {"one frame below both marks", 15, 5, {"zeroIncoming@321", "bonusTimeExpired@322"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fresh = Entity::create(rt::record({{"strict", false}, {"bonusTimeExpired", false}}));
    level->call(ORV_SYM("level"), Value(fresh));
    int frame = 0;
    std::vector<std::string> marks;
    // The level outlives the case while this handler refers to the case's own `frame` and `marks`,
    // so the hook is kept in order to be dropped at the end of the loop body.
    HookRef warned = level->on(ORV_SYM("zeroIncoming"), Value(rt::fn([&](Value) {
                                 marks.push_back("zeroIncoming@" + std::to_string(frame));
                               })));
    fresh->on(ORV_SYM("bonusTimeExpired"), Value(rt::fn([&](Value v) {
                if (toBool(v)) marks.push_back("bonusTimeExpired@" + std::to_string(frame));
              })));
    program->frames(1);
    level->initTimer(Value(c.basic), Value(c.bonus));
    // The counter is the variable the handlers captured, and it is set before its frame runs, so a
    // mark carries the number of the frame that caused it.
    for (frame = 1; frame <= 700; ++frame) program->frames(1);
    EXPECT_EQ(marks, c.marks);
    // 700 frames take 10.9375 s, so 9.0625 of the 20 s are left in both cases.
    EXPECT_NEAR(fresh->lookup(ORV_SYM("time")).floatValue(), c.basic + c.bonus - 700.0 / 64, 1e-9);
    warned->drop();
    // Without this the old countdown would still tick in the frame that the next case runs before
    // it starts its own timer.
    level->timerHook->drop();
  }
}

TEST_F(LevelRunTest, TheTimerPublishesTheTimeAndHoldsWhilePausedOrFrozen) {
  level->initTimer(Value(50), Value(50));
  program->advance(10);
  EXPECT_NEAR(values->lookup(ORV_SYM("time")).floatValue(), 90, 2 * kFrame);
  // The share is the time left over basic and bonus time together: 90 / (50 + 50) = 0.9.
  EXPECT_NEAR(values->lookup(ORV_SYM("timeShare")).floatValue(), 0.9, 0.001);
  for (const char* key : {"paused", "timerFrozen"}) {
    Context::define(Sym(key), Value(true));
    const double held = values->lookup(ORV_SYM("time")).floatValue();
    program->advance(5);
    // Compared for exact equality: while either key is set, not even one tick may get through in
    // five seconds.
    EXPECT_EQ(values->lookup(ORV_SYM("time")).floatValue(), held) << key;
    Context::define(Sym(key), Value(false));
    program->advance(1);
    EXPECT_LT(values->lookup(ORV_SYM("time")).floatValue(), held) << key;
  }
}

TEST_F(LevelRunTest, TheTimerReachesListenersOnTheLevelAndValuesThatComeLate) {
  // Listeners hooked on the level through the path hear every tick.
  int heard = 0;
  level->on(ORV_SYM("level.timeShare"), Value(rt::fn([&heard](Value) { ++heard; })));
  level->initTimer(Value(50), Value(50));
  program->frames(30);
  // One tick per frame, each of them heard through the path.
  EXPECT_EQ(heard, 30);
  const double time = values->lookup(ORV_SYM("time")).floatValue();
  // A level whose values are replaced writes to the new ones from the next tick on.
  auto fresh = Entity::create(rt::record({{"strict", false}, {"bonusTimeExpired", false}}));
  level->call(ORV_SYM("level"), Value(fresh));
  program->frames(1);
  EXPECT_NEAR(fresh->lookup(ORV_SYM("time")).floatValue(), time - kFrame, 1e-6);
  EXPECT_NEAR(values->lookup(ORV_SYM("time")).floatValue(), time, 1e-6) << "the old values are left alone";
  // Ticks while there are no values reach the values that come next.
  level->call(ORV_SYM("level"), Value());
  // The level goes on counting without values. With the one frame that went to `fresh`, three
  // frames have passed since `time` was read.
  program->frames(2);
  auto late = Entity::create(rt::record({{"strict", false}, {"bonusTimeExpired", false}}));
  level->call(ORV_SYM("level"), Value(late));
  // No frame runs between the assignment and this check, so handing over the values must itself
  // bring them up to date.
  EXPECT_NEAR(late->lookup(ORV_SYM("time")).floatValue(), time - 3 * kFrame, 1e-6);
}

TEST_F(LevelRunTest, ANewTimerReplacesTheRunningOne) {
  level->initTimer(Value(10), Value(0));
  // Held separately because `timerHook` stands for the current timer, and the next call puts
  // another one in its place.
  const auto first = level->timerHook;
  level->initTimer(Value(100), Value(0));
  EXPECT_TRUE(first->dropped());
  // One second past the end of the first timer, with 89 s still to go on the second.
  program->advance(11);
  EXPECT_TRUE(logOf("profile.").empty()) << "the replaced timer no longer runs out";
}

// ---- The result

TEST_F(LevelRunTest, TheResultFollowsTheModeTheTasksAndTheBonusTime) {
  struct Case {
    const char* mode;
    int mainLeft;
    int bonusLeft;
    bool bonusTimeOver;
    int result;
  };
  // The rows also fix the precedence. An open main task gives 0; after that, expired bonus time or
  // the mode without a time limit gives 1, even with a bonus task open as in the last row; an open
  // bonus task gives 2; with everything done the result is 3 in normal and 4 in expert mode.
  const std::vector<Case> cases = {
      {"normalMode", 1, 0, false, 0},      {"expertMode", 1, 0, false, 0}, {"normalMode", 0, 0, true, 1},
      {"noTimeLimitMode", 0, 0, false, 1}, {"normalMode", 0, 1, false, 2}, {"expertMode", 0, 1, false, 2},
      {"normalMode", 0, 0, false, 3},      {"expertMode", 0, 0, false, 4}, {"expertMode", 0, 1, true, 1},
  };
  for (const Case& c : cases) {
    log.clear();
    Context::define(ORV_SYM("gameplayMode"), Value(c.mode));
    // The counters are set directly, so no task completion can end the level before
    // `levelComplete` is called.
    level->mainTasksToDo = c.mainLeft;
    level->bonusTasksToDo = c.bonusLeft;
    values->call(ORV_SYM("bonusTimeExpired"), Value(c.bonusTimeOver));
    level->call(ORV_SYM("levelComplete"), Value());
    EXPECT_EQ(logOf("profile."), std::vector<std::string>{"profile.applyLevelResults=" + std::to_string(c.result)})
        << c.mode << " main " << c.mainLeft << " bonus " << c.bonusLeft << " over " << c.bonusTimeOver;
  }
}

// ---- Task accounting

TEST_F(LevelRunTest, TheLastMainTaskEndsTheLevelAfterItsDelayAndStopsTheTimer) {
  values->call(ORV_SYM("completionDelay"), Value(0));
  // False adds a main task and true a bonus task, the same meaning the value has for
  // `taskComplete`.
  for (bool bonus : {false, false, true}) level->call(ORV_SYM("taskAdded"), Value(bonus));
  EXPECT_EQ(level->mainTasksToDo, 2);
  EXPECT_EQ(level->bonusTasksToDo, 1);
  level->initTimer(Value(100), Value(20));
  const auto timer = level->timerHook;
  bool mainDone = false;
  values->on(ORV_SYM("mainTasksComplete"), Value(rt::fn([&](Value) { mainDone = true; })));

  level->call(ORV_SYM("taskComplete"), Value(true));
  level->call(ORV_SYM("taskComplete"), Value(false));
  // Two seconds are longer than the delay measured below, so a result that was wrongly started
  // would have arrived.
  program->advance(2);
  EXPECT_TRUE(logOf("profile.").empty()) << "a bonus task or an open main task never ends the level";
  EXPECT_FALSE(timer->dropped());

  level->call(ORV_SYM("taskComplete"), Value(false));
  const double doneAt = now();
  EXPECT_TRUE(mainDone);
  // The timer has to stop with the last task and not with the result, or it could run out during
  // the delay between them.
  EXPECT_TRUE(timer->dropped()) << "no time-out can follow";
  double resultAt = -1;
  // The predicate stores the time of the first frame after which the profile has been called, and
  // then ends the run.
  runUntil(2, [&] {
    if (resultAt < 0 && !logOf("profile.").empty()) resultAt = now();
    return resultAt >= 0;
  });
  // With `completionDelay` at zero there are still 0.75 s between the last task and the result.
  EXPECT_NEAR(resultAt - doneAt, 0.75, 2 * kFrame);
  EXPECT_EQ(logOf("profile."), std::vector<std::string>{"profile.applyLevelResults=3"});
}

TEST_F(LevelRunTest, APauseHoldsBackTheResult) {
  values->call(ORV_SYM("completionDelay"), Value(1));
  level->call(ORV_SYM("taskAdded"), Value(false));
  level->call(ORV_SYM("taskComplete"), Value(false));
  // The pause begins after the last task is done, so it has to stop a result that is already on
  // its way. The result must then survive the pause and come once, after its end.
  Context::define(ORV_SYM("paused"), Value(true));
  program->advance(3);
  EXPECT_TRUE(logOf("profile.").empty());
  Context::define(ORV_SYM("paused"), Value(false));
  program->advance(2);
  EXPECT_EQ(logOf("profile."), std::vector<std::string>{"profile.applyLevelResults=3"});
}

// ---- The job queue

/// Workers that record the orders they get; a worker is busy while its key "busy" is true.
class LevelQueueTest : public LevelRunTest {
 protected:
  void SetUp() override {
    // Has to come first, since the workers are handed to the level created there.
    LevelRunTest::SetUp();
    auto heroes = rt::Dict::makeRecord();
    // Two workers share a position, so jobs can be equally far from both; the third stands apart
    // and can win by distance.
    for (const auto& [name, x] :
         std::vector<std::pair<const char*, double>>{{"Dirivo", 100}, {"Deradi", 100}, {"Zevuz", 50}}) {
      auto worker = test::StandInHero::make(name);
      worker->apply(rt::record({{"busy", false}, {"pos", Value(rt::Point{x, 0})}}));
      const std::string who = name;
      worker->on(ORV_SYM("perform"), Value(rt::fn([this, who](Value orders) {
                   log.push_back(who + ".perform=" + toString(orders));
                 })));
      heroes->set(Sym(name), Value(worker));
    }
    level->setWorkers(Value(heroes));
    log.clear();
  }
  Worker& worker(const char* name) { return *level->hero(Sym(name)); }
  void setBusy(const char* name, bool busy) {
    // The key is written before the dispatch, which looks at it to find idle workers. The flag is
    // passed along too: true, a worker becoming busy, dispatches nothing.
    worker(name).call(ORV_SYM("busy"), Value(busy));
    level->dispatchJobs(Value(busy));
  }
  Value add(Value availableTo, rt::Point pos, int* started = nullptr) {
    // The counter is captured as a bare pointer, so it has to outlive the start of the job.
    // Without a counter the job gets a null `onStart`.
    Value onStart = started ? Value(rt::fn([started] { ++*started; })) : Value();
    return level->addJob(rt::record({{"availableTo", std::move(availableTo)},
                                     {"pos", Value(pos)},
                                     {"onStart", onStart}}));
  }
  static std::string takenBy(const Value& job) {
    // The worker of a job stays null until the job is taken. The value has to hold a `Job`, as the
    // cast is not checked here.
    const Worker* w = job.as<Job>()->worker.get();
    return w ? toString(w->name()) : "nobody";
  }
  /// The workers given orders, in order.
  std::vector<std::string> ordered() const {
    // Takes the part before the first dot, so "Zevuz.perform=..." gives "Zevuz".
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.find(".perform=") != std::string::npos) out.push_back(line.substr(0, line.find('.')));
    return out;
  }
  size_t queued() const { return level->jobs.size(); }
};

// Adding a job tries to hand it out at once, so each case is decided within `add`. In the third
// case the job at 40 is 10 away from Zevuz at 50 and 60 away from Dirivo at 100, so list order
// counts only between equals.
TEST_F(LevelQueueTest, AJobGoesToTheNearestIdleAllowedWorkerTiesInListOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> busy;
    Value availableTo;
    rt::Point pos;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"equal distance: the first of the list", {}, rt::array({"Dirivo", "Deradi"}), {100, 10}, "Dirivo"},
      {"equal distance, other list order", {}, rt::array({"Deradi", "Dirivo"}), {100, 10}, "Deradi"},
      {"nearest wins over list order", {}, rt::array({"Dirivo", "Zevuz"}), {40, 0}, "Zevuz"},
      {"first allowed busy: the second", {"Dirivo"}, rt::array({"Dirivo", "Deradi"}), {100, 0}, "Deradi"},
      {"nobody allowed is idle", {"Zevuz"}, rt::array({"Zevuz"}), {0, 0}, "nobody"},
      {"an unknown hero waits", {}, rt::array({"Nobody"}), {0, 0}, "nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written to the workers directly instead of through `setBusy`, which would dispatch a job
    // still waiting from the case before.
    for (const char* name : {"Dirivo", "Deradi", "Zevuz"}) worker(name).call(ORV_SYM("busy"), Value(false));
    for (const char* name : c.busy) worker(name).call(ORV_SYM("busy"), Value(true));
    // Jobs nobody took are still queued from earlier cases and would spoil the count. The log is
    // cleared after the reset, so orders given by the reset do not count either.
    level->resetJobQueue(Value());
    log.clear();
    int started = 0;
    const Value job = add(c.availableTo, c.pos, &started);
    ASSERT_NE(job.as<Job>(), nullptr);
    EXPECT_EQ(takenBy(job), c.expected);
    const bool taken = std::string(c.expected) != "nobody";
    // `onStart` runs once when a worker takes the job and not when the job is merely queued.
    EXPECT_EQ(started, taken ? 1 : 0);
    EXPECT_EQ(queued(), taken ? 0u : 1u);
    EXPECT_EQ(ordered(), taken ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
  }
}

TEST_F(LevelQueueTest, AFreedWorkerTakesTheFirstJobItMayDoOneJobPerDispatch) {
  for (const char* name : {"Dirivo", "Deradi", "Zevuz"}) worker(name).call(ORV_SYM("busy"), Value(true));
  const Value forZevuz = add(rt::array({"Zevuz"}), {0, 0});
  const Value first = add(rt::array({"Dirivo", "Deradi"}), {0, 0});
  const Value second = add(rt::array({"Dirivo"}), {0, 0});
  EXPECT_EQ(queued(), 3u);
  setBusy("Dirivo", true);
  EXPECT_EQ(queued(), 3u) << "becoming busy dispatches nothing";
  // The queue is searched from the front: the first job is for Zevuz only and is passed over, the
  // second goes to Dirivo, and the third waits although he may do it as well.
  setBusy("Dirivo", false);
  EXPECT_EQ(takenBy(first), "Dirivo");
  EXPECT_EQ(takenBy(second), "nobody") << "one job per dispatch";
  EXPECT_EQ(takenBy(forZevuz), "nobody");
  second.as<Job>()->drop();
  EXPECT_EQ(queued(), 2u) << "a dropped job leaves the queue at the next dispatch only";
  // This dispatch clears out the dropped job. The one left is reserved for Zevuz, so Deradi gets
  // nothing.
  setBusy("Deradi", false);
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(takenBy(forZevuz), "nobody");
}

// The orders of a dispatch are handed out in a list kept for the next one: each worker gets only
// its own job's orders, and a list a worker kept is never filled again.
TEST_F(LevelQueueTest, EachDispatchHandsOutOnlyItsOwnJobsOrders) {
  // Turns a list of orders into text such as "Busy WalkTo(b)"; the target entity is argument 1 of
  // `WalkTo`.
  auto text = [](const Value& orders) {
    std::string out;
    rt::forEachItem(orders, [&](const Value& o) {
      auto* e = o.enumValue();
      out += (out.empty() ? "" : " ") + e->caseName().str();
      if (e->caseName().str() == "WalkTo") out += "(" + toString(Dynamo::get(e->arg(1), ORV_SYM("name"))) + ")";
    });
    return out;
  };
  std::vector<Value> kept;
  std::vector<std::string> read;
  // The two workers differ on purpose: Deradi keeps the list itself, to be read after all
  // dispatches, while Dirivo turns it into text during the call and keeps no reference.
  worker("Deradi").on(ORV_SYM("perform"), Value(rt::fn([&kept](Value orders) { kept.push_back(orders); })));
  worker("Dirivo").on(ORV_SYM("perform"), Value(rt::fn([&read, &text](Value orders) { read.push_back(text(orders)); })));
  std::vector<Ref<Entity>> targets;
  auto add = [&](const char* who, const char* target) {
    targets.push_back(Entity::create(rt::record({{"strict", false}, {"name", target}})));
    return level->addJob(rt::record(
        {{"availableTo", rt::array({who})}, {"pos", Value(rt::Point{0, 0})}, {"target", Value(targets.back())}}));
  };
  // Jobs a and b find their worker idle and are handed out at once. Both workers are then marked
  // busy by hand, so c and d wait until `setBusy` frees them one after the other.
  add("Deradi", "a");
  worker("Deradi").call(ORV_SYM("busy"), Value(true));
  add("Dirivo", "b");
  worker("Dirivo").call(ORV_SYM("busy"), Value(true));
  add("Dirivo", "c");
  add("Deradi", "d");
  setBusy("Dirivo", false);
  setBusy("Deradi", false);
  EXPECT_EQ(read, (std::vector<std::string>{"Busy WalkTo(b)", "Busy WalkTo(c)"}));
  ASSERT_EQ(kept.size(), 2u);
  // Read after three further dispatches, so a list that was filled again would show a later target
  // here.
  EXPECT_EQ(text(kept[0]), "Busy WalkTo(a)");
  EXPECT_EQ(text(kept[1]), "Busy WalkTo(d)");
  EXPECT_EQ(queued(), 0u);
}

TEST_F(LevelQueueTest, TheDisabledQueueKeepsItsJobs) {
  // Starts from false, so the true found below has to come from the `level.disableQueue` call.
  values->call(ORV_SYM("disabledQueue"), Value(false));
  level->call(ORV_SYM("level.disableQueue"), Value());
  EXPECT_TRUE(toBool(values->lookup(ORV_SYM("disabledQueue"))));
  const Value job = add(rt::array({"Dirivo"}), {0, 0});
  EXPECT_EQ(takenBy(job), "nobody");
  EXPECT_EQ(queued(), 1u);
  values->call(ORV_SYM("disabledQueue"), Value(false));
  // A null value dispatches just as false does; of the values used here only true holds the
  // dispatch back.
  level->dispatchJobs(Value());
  EXPECT_EQ(takenBy(job), "Dirivo");
}

TEST_F(LevelQueueTest, QueueResetsDropTheWaitingJobsAndCallWorkersBack) {
  struct Case {
    const char* event;
    std::vector<std::string> calledBack;
  };
  const std::vector<Case> cases = {
      {"level.dropRestQueue", {}},
      {"level.resetQueue", {"Deradi", "Dirivo", "Zevuz"}},
      {"level.resetBoysQueue", {"Deradi", "Dirivo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // With every worker busy the job has to wait, so it is in the queue when the event comes.
    for (const char* name : {"Dirivo", "Deradi", "Zevuz"}) worker(name).call(ORV_SYM("busy"), Value(true));
    int marks = 0;
    const Value mark = Value(rt::fn([] {}));
    const Value job = level->addJob(rt::record({{"availableTo", rt::array({"Dirivo"})},
                                                {"pos", Value(rt::Point{0, 0})},
                                                {"onDrop", Value(rt::fn([&marks] { ++marks; }))},
                                                {"jobMark", mark}}));
    log.clear();
    // Each of the three events drops the waiting job. They differ in who then gets orders through
    // `perform`: nobody, all three workers, or Deradi and Dirivo only, and being busy does not
    // spare a worker.
    level->call(Sym(c.event), Value());
    EXPECT_TRUE(job.as<Job>()->dropped());
    EXPECT_EQ(marks, 0) << "the queue puts its own drop in place of the caller's";
    EXPECT_EQ(queued(), 0u);
    std::vector<std::string> got = ordered();
    // The order in which workers are called back is left open, so the names are sorted to match
    // the alphabetical lists in the cases.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.calledBack);
  }
}

}  // namespace
}  // namespace orv::game

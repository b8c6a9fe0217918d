/*
 * Checks how a job and a pick hook end, mostly by the order of effects written into one shared
 * log. The fixture defines the frames and the level, then makes a hero, a mark and a job whose
 * callbacks write to that log, so one comparison covers which effects happened, how often and in
 * what sequence. The table of drop cases rebuilds the fixture for each row; the pick hook cases
 * count callbacks in local variables instead.
 */
#include "game/workers/Job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/closures/ProxyHook.h"
#include "game/Package.h"
#include "game/workers/StandInHero.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"
#include "support/StubFrames.h"

namespace orv::game {
namespace {

/// A job with a mark, a refund and (optionally) a worker that records its orders; the level's
/// values entity is a plain entity so that "disabledQueue" can be set.
class JobTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The stand-in hero is a worker: it makes its dust effect and its body's pictures.
    game::registerPackage();
    // Must be in the context before the hero is made below, since its pictures are looked up
    // there.
    Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
    values = Entity::create<Entity>(rt::record({{"strict", false}}));
    auto level = Entity::create<Entity>(rt::record({{"strict", false}}));
    level->call(ORV_SYM("level"), Value(values));
    Context::define(ORV_SYM("level"), Value(level));
    worker = test::StandInHero::make("hero");
    // Notes only whether the orders were null, which is how a drop sends the worker home.
    worker->on(ORV_SYM("perform"), Value(rt::fn([this](Value orders) {
                 log.push_back(orders.isNull() ? "perform(null)" : "perform(list)");
               })));
    mark = closures::ProxyHook::make(Value(rt::fn([this] { log.push_back("mark dropped"); })));
    job = Job::make(rt::record({{"jobMark", Value(mark)},
                                {"onDrop", Value(rt::fn([this] { log.push_back("refund"); }))}}));
  }

  /// A fresh program and fixture for the next case of a table.
  void restart() {
    // The references go before TearDown ends the program, and the log is cleared after them so
    // that a note written during their release does not reach the next row.
    job = nullptr;
    mark = nullptr;
    worker = nullptr;
    values = nullptr;
    log.clear();
    TearDown();
    SetUp();
  }

  Ref<Entity> values;
  Ref<test::StandInHero> worker;
  Ref<closures::ProxyHook> mark;
  Ref<Job> job;
  std::vector<std::string> log;
};

TEST_F(JobTest, DropSendsTheWorkerHomeDropsTheMarkAndRefundsOnce) {
  struct Case {
    const char* name;
    bool withWorker;
    bool queueDisabled;
    std::vector<std::string> expected;
    bool finished = false;
  };
  const std::vector<Case> cases = {
      {"taken", true, false, {"perform(null)", "mark dropped", "refund"}},
      {"still queued", false, false, {"mark dropped", "refund"}},
      {"queue disabled", true, true, {"mark dropped", "refund"}},
      // Paid for and done: the worker has moved on and nothing is given back.
      {"finished", true, false, {"mark dropped"}, true},
  };
  for (const Case& c : cases) {
    restart();
    if (c.withWorker) job->worker = worker;
    values->call(ORV_SYM("disabledQueue"), Value(c.queueDisabled));
    if (c.finished) job->finish();
    EXPECT_FALSE(job->dropped()) << c.name;
    job->drop();
    // The second call must add nothing: the "taken" row still expects exactly three entries, with
    // the refund last.
    job->drop();
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_TRUE(job->dropped()) << c.name;
    EXPECT_TRUE(rt::getField(Value(job), ORV_SYM("params")).isNull()) << c.name << ": no description by name";
    // Compares presence only: set in the rows that gave a worker, null in "still queued".
    EXPECT_EQ(!job->worker, !c.withWorker) << c.name << ": the worker is kept";
  }
}

TEST_F(JobTest, AMarkThatIsNoHookAndADropThatIsNoFunctionAreIgnored) {
  // Letting go of the fixture's job without dropping it must stay silent too, or the log would not
  // be empty below.
  job = Job::make(rt::record({{"jobMark", 3}, {"onDrop", "refund"}}));
  job->drop();
  EXPECT_TRUE(job->dropped());
  EXPECT_TRUE(log.empty());
}

TEST_F(JobTest, APickHookCountsAsDroppedUntilItHasAnItem) {
  int drops = 0;
  int clicks = 0;
  auto hook = PickHook::make(Value(), Value(), Value(rt::fn([&drops] { ++drops; })));
  EXPECT_TRUE(hook->dropped());
  EXPECT_TRUE(hook->click().isNull());
  hook->drop();
  EXPECT_EQ(drops, 0) << "nothing to end yet";

  hook = PickHook::make(Value(), Value(), Value(rt::fn([&drops] { ++drops; })));
  hook->item = Value(worker);
  hook->clickRoutine = Value(rt::fn([&clicks, this] {
    ++clicks;
    return Value(job);
  }));
  EXPECT_FALSE(hook->dropped());
  EXPECT_EQ(hook->click().as<Job>(), job.get());
  hook->drop();
  hook->drop();
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(hook->dropped());
  EXPECT_TRUE(hook->click().isNull());
  EXPECT_EQ(clicks, 1) << "a dropped hook runs nothing";
}

TEST_F(JobTest, AClickThatQueuedNothingAnswersNull) {
  // The hook has an item, so it does not count as dropped; the null comes from the routine's 7 not
  // being a job.
  auto hook = PickHook::make(Value(worker), Value(rt::fn([] { return Value(7); })), Value(rt::fn([] {})));
  EXPECT_TRUE(hook->click().isNull());
}

}  // namespace
}  // namespace orv::game

/*
 * Runs queued jobs frame by frame on a simulated clock and checks which job ran in which frame.
 * The jobs made by `job` push that clock forward, so how much fits into a batch follows from their
 * stated milliseconds and not from real speed. Job names collect in `ran` and queue events in
 * `events`, and the tests read both between frames. Frame counts matter: a free frame follows a
 * batch, so a job left over runs two frames after the batch before it.
 */
#include "framework/closures/Async.h"

#include <gtest/gtest.h>

#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::closures {
namespace {

using rt::fn;

class AsyncTest : public test::TimedTest {
 protected:
  /// A job that takes `ms` of clock time.
  Value job(double ms, const std::string& name) {
    // Moving the clock inside the job is what uses up the batch's time; without it a job would
    // seem to take none.
    return Value(fn([this, ms, name] {
      program->clock.advanceBy(ms / 1000.0);
      ran.push_back(name);
    }));
  }
  std::vector<std::string> ran;
  std::vector<std::string> events;
};

TEST_F(AsyncTest, BatchesThenAFreeFrame) {
  auto queue = Entity::create<Async>();
  queue->on("toDo", Value(fn([this](Value v) { events.push_back("toDo " + toString(v)); })));
  queue->on("complete", Value(fn([this](Value) { events.push_back("complete"); })));
  for (const char* name : {"a", "b", "c"}) queue->addJob(job(10, name));
  // `addJob` reports the new count at once, before a frame has run.
  EXPECT_EQ(events, (std::vector<std::string>{"toDo 1", "toDo 2", "toDo 3"}));
  events.clear();
  std::vector<size_t> perFrame;
  for (int i = 0; i < 5; ++i) {
    program->loop.frame();
    perFrame.push_back(ran.size());
  }
  // Two jobs fill the first batch, the next frame is free, the third job runs, then "complete".
  EXPECT_EQ(perFrame, (std::vector<size_t>{2, 2, 3, 3, 3}));
  EXPECT_EQ(events, (std::vector<std::string>{"toDo 1", "toDo 0", "complete"}));
  EXPECT_TRUE(queue->lookup("_hook").isNull());
}

TEST_F(AsyncTest, ALongJobRunsAloneAndNewJobsJoinTheBatch) {
  auto queue = Entity::create<Async>();
  queue->addJob(job(100, "long"));
  queue->addJob(Value(fn([&] {
    ran.push_back("queuer");
    // Added while its batch is running, so it still runs in that third frame: the first went to
    // the long job and the second was free.
    queue->addJob(job(1, "late"));
  })));
  program->loop.frame();
  EXPECT_EQ(ran, std::vector<std::string>{"long"});
  program->loop.frame();
  program->loop.frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"long", "queuer", "late"}));
}

TEST_F(AsyncTest, DroppedJobsAndDroppedQueuesRunNothing) {
  auto queue = Entity::create<Async>();
  HookRef cancelled = queue->addJob(job(1, "cancelled"));
  queue->addJob(job(1, "kept"));
  cancelled->drop();
  program->frames(3);
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});

  auto doomed = Entity::create<Async>(rt::record({{"on", rt::record({{"dropped", Value(fn([](Value) {}))}})}}));
  doomed->on("complete", Value(fn([this](Value) { events.push_back("complete"); })));
  doomed->addJob(job(1, "never"));
  doomed->drop();  // a caller's own "dropped" handler does not stop the clean-up
  program->frames(4);
  // Unchanged from before: the dropped queue neither ran its job nor reported completion.
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});
  EXPECT_TRUE(events.empty());
}

TEST_F(AsyncTest, PausingHoldsTheBatches) {
  std::vector<std::string> heard;
  Value callersHandler = fn([&](Value v) { heard.push_back(toString(v)); });
  struct Case {
    const char* name;
    Value params;
  } cases[] = {{"the queue's own handling", Value()},
               {"beside a caller's own paused handler", rt::record({{"on", rt::record({{"paused", callersHandler}})}})}};
  for (const auto& c : cases) {
    ran.clear();
    heard.clear();
    auto queue = Entity::create<Async>(c.params);
    queue->addJob(job(1, "a"));
    program->loop.frame();
    queue->addJob(job(1, "b"));
    program->loop.frame();  // free frame
    // The free frame has passed, so "b" would run in the next one if the pause did not hold it.
    queue->call("paused", true);
    program->frames(4);
    EXPECT_EQ(ran, std::vector<std::string>{"a"}) << c.name;
    queue->call("paused", false);
    program->frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << c.name;
    if (!c.params.isNull()) {
      EXPECT_EQ(heard, (std::vector<std::string>{"true", "false"})) << c.name;
    }
  }
}

}  // namespace
}  // namespace orv::closures

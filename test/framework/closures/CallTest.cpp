/*
 * Checks the helpers that call functions later, repeatedly, over a list or in a chain. Timed calls
 * are driven by advancing the simulated clock, while list and chain helpers get steps that store
 * their continuation, so a test decides when and in which order each step finishes. Calls made
 * through `logger` leave one line each in `log`, which shows both order and arguments. A returned
 * hook cancels what is still to come; a null one means that nothing was left to wait for when the
 * helper returned.
 */
#include "framework/closures/Call.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/closures/Async.h"
#include "framework/closures/ProxyHook.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Headless.h"

namespace orv::closures {
namespace {

using rt::array;
using rt::fn;

class CallTest : public test::TimedTest {
 protected:
  std::vector<std::string> log;
  // Joins the tag and the arguments with spaces: `logger("f")` called with 1 and 2 logs "f 1 2",
  // and with no arguments just "f".
  Value logger(const std::string& tag) {
    return Value(fn([this, tag](rt::Args a) {
      std::string line = tag;
      for (const auto& v : a) line += " " + toString(v);
      log.push_back(line);
    }));
  }
};

TEST_F(CallTest, DelayedFiresOnceAfterItsDelayWithATwentyMillisecondFloor) {
  // The 5 ms asked for are raised to 20 ms, so nothing has fired at 19 ms and the call is through
  // by 21 ms. The array is spread into separate arguments.
  HookRef token = Call::delayed(logger("f"), 0.005, array({1, 2}));
  program->advance(0.019);
  EXPECT_TRUE(log.empty());
  program->advance(0.002);
  EXPECT_EQ(log, std::vector<std::string>{"f 1 2"});
  EXPECT_TRUE(token->dropped());
  program->advance(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(CallTest, DelayedTokenAndImmediateCases) {
  HookRef token;
  // Starts as true, so reading false later also proves that the callback ran. The token is
  // declared before it because the callback looks at it when it fires.
  bool droppedInside = true;
  token = Call::delayed(Value(fn([&] { droppedInside = token->dropped(); })), 1.5);
  program->advance(1.6);
  EXPECT_FALSE(droppedInside);
  EXPECT_TRUE(token->dropped());

  EXPECT_EQ(Call::delayed(logger("now"), 0), nullptr);
  EXPECT_EQ(Call::delayed(logger("now"), -1), nullptr);
  // A value that is no function is ignored: the two "now" calls above ran at once, and this one
  // adds no line, so the log holds two.
  EXPECT_EQ(Call::delayed(Value(5), 1), nullptr);
  EXPECT_EQ(log.size(), 2u);

  HookRef cancelled = Call::delayed(logger("never"), 0.5);
  cancelled->drop();
  cancelled->drop();
  program->advance(1);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(CallTest, RecurringCountsItsCalls) {
  HookRef three = Call::recurring(logger("r"), 0.5, 3);
  // Three calls at half-second steps are due by 1.5 s; a fourth would be due at 2 s, but the count
  // has already dropped the hook.
  program->advance(2);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(three->dropped());
  log.clear();
  HookRef endless = Call::recurring(logger("e"), 0.5);
  // Calls fall due at 0.5, 1.0, 1.5 and 2.0 s; the extra 0.1 s keeps the fourth clear of the
  // boundary.
  program->advance(2.1);
  EXPECT_EQ(log.size(), 4u);
  endless->drop();
  program->advance(2);
  EXPECT_EQ(log.size(), 4u);
  // An interval of 0 calls once, immediately, and leaves nothing to cancel.
  EXPECT_EQ(Call::recurring(logger("once"), 0), nullptr);
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(CallTest, LaterRunsInALaterFrame) {
  Call::later(logger("later"));
  EXPECT_TRUE(log.empty());
  program->frames(1);
  EXPECT_EQ(log.size(), 1u);
  Call::later(logger("cancelled"))->drop();
  program->frames(3);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(CallTest, GroupedReportsInItemOrderAndLeavesTheCallersArrayAlone) {
  std::vector<Value> completions;
  Value step = fn([&](Value item, Value done) { completions.push_back(fn([item, done] { done(item.intValue() * 10); })); });
  Value results;
  Value items = array({1, 2, 3});
  Call::grouped(step, items, Value(fn([&](Value r) { results = r; })));
  // The steps finish as 30, 10, 20, yet each result lands at its item's index, giving [10,20,30].
  for (int i : {2, 0, 1}) completions[static_cast<size_t>(i)]();
  EXPECT_EQ(toString(results), "[10,20,30]");

  Value single = array({7});
  Value seen;
  // With several functions and one item, each function gets that item. The item list must not be
  // stretched in place to match, which the check on `single` guards.
  Call::grouped(array({logger("g1"), logger("g2"), logger("g3")}), single, Value());
  EXPECT_EQ(log, (std::vector<std::string>{"g1 7 <function>", "g2 7 <function>", "g3 7 <function>"}));
  EXPECT_EQ(toString(single), "[7]");

  Value empty;
  // With nothing to wait for, completion comes during the call, with an empty array.
  EXPECT_EQ(Call::grouped(array(), array(), Value(fn([&](Value r) { empty = r; }))), nullptr);
  EXPECT_EQ(toString(empty), "[]");
}

TEST_F(CallTest, ACancelledGroupNeverReportsCompletion) {
  // Steps that start no hooks of their own: the group can still be cancelled.
  std::vector<Value> pending;
  Value step = fn([&](Value, Value done) { pending.push_back(done); });
  int completed = 0;
  HookRef h = Call::grouped(step, array({1, 2}), Value(fn([&](Value) { ++completed; })));
  ASSERT_NE(h, nullptr);
  h->drop();
  // Steps may still report after the cancellation; their continuations stay callable but no longer
  // count towards completion.
  for (auto& d : pending) d(0);
  EXPECT_EQ(completed, 0);

  // Left alone, the same group completes once.
  pending.clear();
  h = Call::grouped(step, array({1, 2}), Value(fn([&](Value) { ++completed; })));
  for (auto& d : pending) d(0);
  EXPECT_EQ(completed, 1);
  h->drop();
  EXPECT_EQ(completed, 1);
}

TEST_F(CallTest, IterateCompletesOnceAndCanBeCancelled) {
  int completed = 0;
  Value count = fn([&] { ++completed; });
  // Null items count as an empty list, so completion comes at once and the null step is never
  // called.
  EXPECT_EQ(Call::iterate(Value(), Value(), count), nullptr);
  EXPECT_EQ(completed, 1);

  Call::iterate(array({1, 2}), Value(fn([](Value, Value done) { done(); })), count);
  EXPECT_EQ(completed, 2);

  std::vector<Value> pending;
  HookRef h = Call::iterate(array({1, 2}), Value(fn([&](Value, Value done) { pending.push_back(done); })), count);
  h->drop();
  for (auto& d : pending) d();
  EXPECT_EQ(completed, 2);
}

TEST_F(CallTest, SequenceRunsStepByStep) {
  Value next;
  Value step = fn([&](Value item, Value n) {
    log.push_back("step " + toString(item));
    next = n;
  });
  HookRef h = Call::sequence(array({"a", "b"}), step, logger("done"));
  EXPECT_EQ(log, std::vector<std::string>{"step a"});
  // The first call starts "b"; the second finds no step left and runs the completion.
  next();
  next();
  EXPECT_EQ(log, (std::vector<std::string>{"step a", "step b", "done"}));

  log.clear();
  HookRef stopped = Call::sequence(array({"a", "b"}), step, logger("done"));
  stopped->drop();
  next();
  EXPECT_EQ(log, std::vector<std::string>{"step a"});
}

TEST_F(CallTest, ASequenceOfStepsThatGoOnAtOnceRunsAsALoop) {
  // 100,000 steps that each call their continuation at once: nested calls would exhaust the stack.
  constexpr int kSteps = 100000;
  auto items = rt::Array::make();
  for (int i = 0; i < kSteps; ++i) items->push(i);
  int expected = 0;
  bool inOrder = true;
  Value step = fn([&](Value item, Value next) {
    // Once an item is out of order, `expected` stops counting as well, because `&&` skips the
    // increment.
    inOrder = inOrder && item.intValue() == expected++;
    next();
  });
  int completed = 0;
  HookRef h = Call::sequence(Value(items), step, Value(fn([&] { ++completed; })));
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, kSteps);
  EXPECT_EQ(completed, 1);

  // A step that calls its continuation twice advances twice; later steps wait for theirs.
  log.clear();
  Value later;
  Value twice = fn([&](Value item, Value next) {
    log.push_back("step " + toString(item));
    if (toString(item) == "a") {
      next();
      next();
    } else {
      later = next;
    }
  });
  HookRef pending = Call::sequence(array({"a", "b", "c", "d"}), twice, logger("done"));
  // "a" went on twice, which started both "b" and "c"; `later` now holds the continuation of "c",
  // the last to store one.
  EXPECT_EQ(log, (std::vector<std::string>{"step a", "step b", "step c"}));
  later();
  EXPECT_EQ(log, (std::vector<std::string>{"step a", "step b", "step c", "step d"}));
  pending->drop();
  later();
  EXPECT_EQ(log.size(), 4u);
  later = Value();
}

TEST_F(CallTest, StaticsAreReachableByName) {
  Value cls = Call::staticClass().value();
  for (const char* name : {"call", "later", "delayed", "recurring", "grouped", "iterate", "sequence", "cps"})
    EXPECT_TRUE(rt::getField(cls, name).isFunction()) << name;
  EXPECT_TRUE(rt::getField(cls, "_deferredBlocks").isNull());  // made by the first `later`
  EXPECT_EQ(toString(rt::callField(cls, "call", std::vector<Value>{logger("f"), array({1, 2})})), "null");
  rt::callField(cls, "later", std::vector<Value>{logger("later")});
  EXPECT_TRUE(rt::getField(cls, "_deferredBlocks").as<Async>() != nullptr);
  rt::callField(cls, "sequence",
                std::vector<Value>{array({"x"}), Value(fn([&](Value item, Value next) {
                                     log.push_back("seq " + toString(item));
                                     next();
                                   })),
                                   logger("seq done")});
  program->frames(1);
  // The sequence ran within its own call, while "later" waited for the frame although it was asked
  // for first.
  EXPECT_EQ(log, (std::vector<std::string>{"f 1 2", "seq x", "seq done", "later"}));
}

TEST_F(CallTest, CpsHandsValuesOn) {
  Value f1 = fn([&](Value x, Value next) {
    log.push_back("f1 " + toString(x));
    next(Value());
  });
  Value f2 = fn([&](Value a, Value b) { log.push_back("f2 " + toString(a) + " " + toString(b)); });
  HookRef h = Call::cps(array({f1, f2}), false, 7);
  // The start value 7 comes before the continuation in `f1`. `f1` hands on null, so `f2` gets the
  // continuation as its first argument and its second stays null.
  EXPECT_EQ(log, (std::vector<std::string>{"f1 7", "f2 <function> null"}));
  h->drop();

  Value later;
  Value counter = fn([&](Value x, Value next) {
    log.push_back("c " + toString(x));
    // Kept instead of called, so that the test starts each round itself; the value grows by 1 a
    // round.
    later = fn([next, x] { next(x.intValue() + 1); });
  });
  log.clear();
  // With true the chain starts over after its last function, so this single function is called
  // again with what it handed on: 1, 2, 3.
  HookRef looping = Call::cps(array({counter}), true, 1);
  later();
  later();
  EXPECT_EQ(log, (std::vector<std::string>{"c 1", "c 2", "c 3"}));
  looping->drop();
  later();
  EXPECT_EQ(log.size(), 3u);
  later = Value();
}

TEST_F(CallTest, ACpsChainThatRanToItsEndIsFreedWithoutADrop) {
  // Stopped at its end or at a step that is no function: either way nothing may keep the chain.
  for (bool stopsAtNonFunction : {false, true}) {
    // Counts the owners of the step's closure: the step holds a copy, so a count of 1 at the end
    // means that the closure is gone.
    auto alive = std::make_shared<int>(0);
    Value step = fn([alive](Value next) { next(Value()); });
    {
      // The value 1 in the middle ends the chain before its third entry. The hook goes out of
      // scope without a drop, so the chain has to let go by itself.
      HookRef h = Call::cps(stopsAtNonFunction ? array({step, Value(1), step}) : array({step, step}), false, Value());
    }
    // Gives up the test's own hold on the step; after this, just a chain that was kept alive could
    // raise the count.
    step = Value();
    EXPECT_EQ(alive.use_count(), 1) << (stopsAtNonFunction ? "stopped at a value" : "ran to the end");
  }
}

}  // namespace
}  // namespace orv::closures

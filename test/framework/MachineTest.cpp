/*
 * Exercises a state machine entity purely through writes to its keys, reads of them and the text
 * of the verdicts a write returns. Most tests build a machine from a record of states, hang
 * listeners on its keys and compare the strings those listeners push into a shared log with an
 * exact expected order. A request for a state is written to the "state" key, optionally with a
 * transit value that reaches "enterState". Requests made while the machine is already handling an
 * event are answered as delayed and land before the outermost write returns, so several tests
 * check both the inner verdict and the final state.
 */
#include "framework/Machine.h"

#include <gtest/gtest.h>

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"
#include "support/FrameworkTest.h"

namespace orv {
namespace {

using rt::array;
using rt::fn;
using rt::record;

// Each test gets a fresh fixture, so the log starts empty and the listeners of one test cannot
// write into another's.
class MachineTest : public test::FrameworkTest {
 protected:
  std::vector<std::string> log;

  // Returns a listener that appends "tag:value", so a write of blue to "color" becomes
  // "color:blue" and a null becomes "tag:null". It captures the fixture itself, so it must not be
  // called after the test has ended.
  Value logger(const std::string& tag) {
    return Value(fn([this, tag](Value v) { log.push_back(tag + ":" + toString(v)); }));
  }

  // The shared starting point: the machine is already in a when it is returned, and entering a or
  // b writes a different "color". The extra record is merged into the parameters before creation,
  // which is how a test adds triggers or a master.
  Ref<Machine> twoStates(Value extra = Value()) {
    Value params = Dynamo::m(record({{"strict", false},
                                     {"states", record({{"a", record({{"apply", record({{"color", "red"}})}})},
                                                        {"b", record({{"apply", record({{"color", "blue"}})}})}})},
                                     {"state", "a"}}),
                             extra);
    return Entity::create<Machine>(params);
  }
};

TEST_F(MachineTest, AChangeRunsExitStateStateEntryValuesThenEnterState) {
  auto m = twoStates();
  // The listeners are added after creation, so the initial entry into a leaves nothing in the log.
  for (const char* k : {"exitState", "state", "color", "enterState"}) m->on(k, logger(k));
  // Reads the state in the middle of a change: while "exitState" runs the machine still reports
  // the old state, which is why the log has "exit sees a" on the way to b.
  m->on("exitState", Value(fn([&](Value) { log.push_back("exit sees " + toString(m->state())); })));
  EXPECT_EQ(toString(m->call("state", "b")), "Constrained(b,State changed)");
  // The machine's own entry handler runs before listeners registered later.
  EXPECT_EQ(log, (std::vector<std::string>{"exitState:null", "exit sees a", "color:blue", "enterState:null", "state:b"}));
  log.clear();
  // The array form pairs the state with a transit value. The write of "state" itself is logged
  // last, so the "enterState" entry is looked for one place before the end.
  m->call("state", array({"a", 42}));
  EXPECT_EQ(log[log.size() - 2], "enterState:42");
}

// A request that names a state is refused by a returned verdict, while a value that cannot
// describe a state, such as 5, raises an error. Neither kind of refusal may move the machine out
// of a.
TEST_F(MachineTest, Verdicts) {
  auto m = twoStates();
  EXPECT_EQ(toString(m->call("state", "a")), "Invalid(Already in that state)");
  EXPECT_EQ(toString(m->call("state", "c")), "Invalid(There is no such state)");
  EXPECT_EQ(test::errorOf([&] { m->call("state", 5); }), "Invalid state description: 5");
  EXPECT_EQ(toString(m->state()), "a");
}

TEST_F(MachineTest, AGlobalTriggerWrittenDuringAnEventIsDelayedThenLands) {
  // A trigger record maps the target state to the key that asks for it, so here a truthy "ready"
  // asks for b. Given at the top level, it is not tied to the current state.
  auto m = twoStates(record({{"triggers", record({{"b", "ready"}})}}));
  Value verdict;
  m->on("state", Value(fn([&](Value v) { log.push_back("state:" + toString(v)); })));
  m->call("ready", true);
  // The change has landed by the time the write of "ready" returns, and the log's single entry
  // shows it landed once and not a second time.
  EXPECT_EQ(toString(m->state()), "b");
  EXPECT_EQ(log, std::vector<std::string>{"state:b"});
}

// "ready" is true before state a is entered, so a trigger that evaluated its key on entry would
// jump straight to b. The test requires the machine to stay in a until the key is written again.
TEST_F(MachineTest, AStateLocalTriggerIsPassiveOnEntry) {
  auto m = Entity::create<Machine>(record({{"strict", false},
                                           {"ready", true},
                                           {"states", record({{"idle", Value()},
                                                              {"a", record({{"triggers", record({{"b", "ready"}})}})},
                                                              {"b", Value()}})},
                                           {"state", "idle"}}));
  m->call("state", "a");
  EXPECT_EQ(toString(m->state()), "a");
  // The value is the same true as before: it is the new write that fires the trigger, not a change
  // of value.
  m->call("ready", true);
  EXPECT_EQ(toString(m->state()), "b");
}

// The machine starts in b, so the wire from "speed" to "label" and the handler that belong to a
// have to be switched on by entering a and off by leaving it.
TEST_F(MachineTest, StateWiresAndHandlersActOnlyInTheirState) {
  auto m = Entity::create<Machine>(record(
      {{"strict", false},
       {"speed", 3},
       {"states", record({{"a", record({{"wires", record({{"label", "speed"}})}, {"on", record({{"enterState", logger("enterA")}})}})},
                          {"b", Value()}})},
       {"state", "b"}}));
  EXPECT_TRUE(m->lookup("label").isNull());
  m->call("state", "a");
  // Entering a passes on the current speed of 3 at once, without waiting for the next write to
  // "speed".
  EXPECT_EQ(m->lookup("label").intValue(), 3);
  m->call("speed", 4);
  EXPECT_EQ(m->lookup("label").intValue(), 4);
  m->call("state", "b");
  m->call("speed", 5);
  // Leaving a cuts the wire but does not undo what it wrote: "label" keeps 4 although "speed" is
  // now 5.
  EXPECT_EQ(m->lookup("label").intValue(), 4);
  EXPECT_EQ(log, std::vector<std::string>{"enterA:null"});
}

// A function among the entry values is called and its result written, so "count" becomes 3 and not
// the function. Under the key "_" the returned record is itself applied, which is where "x" comes
// from. Both happen during creation, since a is the initial state.
TEST_F(MachineTest, EntryValuesCallFunctionsAndTheUnderscoreAction) {
  auto m = Entity::create<Machine>(record(
      {{"strict", false},
       {"states", record({{"a", record({{"apply", record({{"count", Value(fn([] { return 3; }))},
                                                           {"_", Value(fn([] { return record({{"x", 1}}); }))}})}})}})},
       {"state", "a"}}));
  EXPECT_EQ(m->lookup("count").intValue(), 3);
  EXPECT_EQ(m->lookup("x").intValue(), 1);
}

TEST_F(MachineTest, EachEntryWritesOnlyItsOwnStatesValues) {
  auto m = Entity::create<Machine>(
      record({{"strict", false},
              {"states", record({{"a", record({{"apply", record({{"color", "red"}, {"size", 1}})}})},
                                 {"b", record({{"apply", record({{"shape", "round"}})}})},
                                 {"c", record({{"apply", record({})}})}})},
              {"state", "a"}}));
  // Registered after creation so that the first entry into a, which already wrote "color" and
  // "size", is not counted.
  for (const char* k : {"color", "size", "shape"}) m->on(k, logger(k));
  struct Step {
    const char* state;
    // The exact writes expected on entry, in order; an empty list means that entering the state
    // must not touch the watched keys.
    std::vector<std::string> writes;
  } steps[] = {{"b", {"shape:round"}}, {"c", {}}, {"a", {"color:red", "size:1"}}, {"b", {"shape:round"}}};
  // The steps form one walk through a single machine, so their order matters. The second visit to
  // b expects "shape:round" again although "shape" still holds round: entry values are written on
  // each entry, not just when they differ.
  for (const Step& s : steps) {
    log.clear();
    m->call("state", s.state);
    EXPECT_EQ(log, s.writes) << s.state;
  }
}

// The path "state.visits" resolves against the current state, so the 1 written in a reads as null
// in b and is found again on returning to a.
TEST_F(MachineTest, StatePathsNameEachStatesScratchKeys) {
  auto m = twoStates();
  m->call("state.visits", 1);
  m->call("state", "b");
  EXPECT_TRUE(m->lookup("state.visits").isNull());
  m->call("state", "a");
  EXPECT_EQ(m->lookup("state.visits").intValue(), 1);
}

TEST_F(MachineTest, DottedListenersShareOneForwardingListener) {
  auto m = twoStates();
  auto other = Entity::create(record({{"strict", false}, {"hp", 7}}));
  m->call("other", Value(other));
  m->lookFor("other.hp", logger("first"));
  // The log has no "second:7": the first listener on the path receives the current value at once,
  // while the second joins the forwarding listener already there and hears from the next write on.
  m->lookFor("other.hp", logger("second"));
  other->call("hp", 8);
  EXPECT_EQ(log, (std::vector<std::string>{"first:7", "first:8", "second:8"}));
  Value proxies = m->lookup("_proxyListeners");
  EXPECT_TRUE(proxies.dict()->exists("proxy_other_hp"));
  EXPECT_EQ(proxies.dict()->size(), 2u);  // with the machine's own listener of master.dropped
}

TEST_F(MachineTest, AChangeAskedForByAnExitStateListenerWaitsForTheChangeInProgress) {
  auto m = Entity::create<Machine>(record(
      {{"strict", false}, {"states", record({{"a", Value()}, {"b", Value()}, {"c", Value()}})}, {"state", "a"}}));
  bool asked = false;
  m->on("exitState", Value(fn([&](Value) {
          // The change to c fires "exitState" again, so the flag keeps the listener from asking a
          // second time. The state test pins the request to the moment when a is being left.
          if (!asked && toString(m->state()) == "a") {
            asked = true;
            log.push_back(toString(m->call("state", "c")));
          }
        })));
  m->on("enterState", Value(fn([&](Value) { log.push_back("enter " + toString(m->state())); })));
  m->call("state", "b");
  // The delayed request neither replaces nor interrupts the change in progress: b is fully entered
  // first, then c, all within the one outer write.
  EXPECT_EQ(log, (std::vector<std::string>{"Invalid(State change delayed)", "enter b", "enter c"}));
  EXPECT_EQ(toString(m->state()), "c");
}

// A change delayed for the one in progress asks for its own state and transit, whether it waits
// as the change the machine kept from the last delay or, beside one still waiting, as its own.
TEST_F(MachineTest, EachDelayedChangeCarriesOnlyItsOwnRequest) {
  auto m = Entity::create<Machine>(record({{"strict", false},
                                           {"states", record({{"a", Value()}, {"b", Value()}, {"c", Value()}, {"d", Value()}})},
                                           {"state", "a"}}));
  Value asks;  // what the next "exitState" asks for, in order
  m->on("exitState", Value(fn([&](Value) {
          // The requests are taken out and the variable emptied before they are made. Each delayed
          // change fires "exitState" again, and with the requests still in place it would ask for
          // them anew.
          const Value pending = std::move(asks);
          asks = Value();
          if (!pending.isNull())
            rt::forEachItem(pending, [&](const Value& r) { log.push_back(toString(m->call("state", r))); });
        })));
  m->on("enterState", Value(fn([&](Value transit) {
          log.push_back("enter " + toString(m->state()) + " " + toString(transit));
        })));
  const std::string delayed = "Invalid(State change delayed)";
  struct Row {
    Value change;
    Value asks;
    std::vector<std::string> log;
  };
  // The rows run on one machine, each starting where the last one ended: a to b to c, c to d to a,
  // a to b to c to d, d to a to b. Reordering them could turn a request into one for the current
  // state. A transit given to one change, such as 7 for b, must not appear in the entry of
  // another.
  const Row rows[] = {
      {Value("b"), array({array({"c", 1})}), {delayed, "enter b null", "enter c 1"}},
      {Value("d"), array({"a"}), {delayed, "enter d null", "enter a null"}},
      {array({"b", 7}), array({array({"c", 2}), "d"}), {delayed, delayed, "enter b 7", "enter c 2", "enter d null"}},
      {Value("a"), array({array({"b", 3})}), {delayed, "enter a null", "enter b 3"}},
  };
  for (const Row& row : rows) {
    log.clear();
    asks = row.asks;
    m->call("state", row.change);
    EXPECT_EQ(log, row.log) << toString(row.change);
  }
}

// Asking through test must return the same verdict a real write would, including the delayed one
// during an event, yet leave the state at a and emit nothing.
TEST_F(MachineTest, TestingAStateRequestCommitsNothingAndLeavesTheMachineFree) {
  auto m = twoStates();
  m->on("exitState", logger("exitState"));
  struct Case {
    const char* request;
    bool duringAnEvent;
    std::string verdict;
  } cases[] = {{"b", false, "Constrained(b,State changed)"},
               {"a", false, "Invalid(Already in that state)"},
               {"c", false, "Invalid(There is no such state)"},
               {"b", true, "Invalid(State change delayed)"}};
  for (const auto& c : cases) {
    HookRef probe;
    Value verdict;
    if (c.duringAnEvent) {
      // Testing from inside a "ping" listener puts the machine in the middle of an event. The
      // listener refers to locals of this loop pass, so it is dropped before they go out of scope.
      probe = m->on("ping", Value(fn([&](Value) { verdict = m->test("state", c.request); })));
      m->call("ping", 1);
      probe->drop();
    } else {
      verdict = m->test("state", c.request);
    }
    EXPECT_EQ(toString(verdict), c.verdict) << c.request;
    EXPECT_EQ(toString(m->state()), "a") << c.request;
  }
  // Nothing was emitted or queued, and the next real change goes through at once.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(toString(m->call("state", "b")), "Constrained(b,State changed)");
  EXPECT_EQ(toString(m->state()), "b");
}

TEST_F(MachineTest, AnErrorRaisedByADelayedChangeReachesTheWriter) {
  auto m = Entity::create<Machine>(record(
      {{"strict", false}, {"states", record({{"a", Value()}, {"b", Value()}, {"c", Value()}})}, {"state", "a"}}));
  bool fail = true;
  // Entering b asks for c, which is delayed until the change to b has finished; entering c fails.
  m->on("enterState", Value(fn([&](Value) {
          if (toString(m->state()) == "b") log.push_back(toString(m->call("state", "c")));
          if (toString(m->state()) == "c" && fail) throw rt::Error("c failed");
        })));
  // The failing change was asked for by a nested write that had already returned its delayed
  // verdict. Its error therefore surfaces from the outer write of b, the call during which the
  // delayed change ran.
  try {
    m->call("state", "b");
    FAIL() << "expected the delayed change's error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.text(), "c failed");
  }
  EXPECT_EQ(log, std::vector<std::string>{"Invalid(State change delayed)"});
  EXPECT_EQ(toString(m->state()), "c");  // committed before its listener failed
  fail = false;
  // A normal verdict here shows that the failure left no change marked as in progress.
  EXPECT_EQ(toString(m->call("state", "a")), "Constrained(a,State changed)");
}

TEST_F(MachineTest, DroppingTheMasterDropsTheMachineAndItsScratchEntities) {
  auto master = Entity::create();
  auto m = twoStates(record({{"master", Value(master)}}));
  m->call("state.x", 1);
  // Writing "state.x" created the scratch entity of state a. Holding a strong reference to it lets
  // the test ask whether it was dropped after the machine has let go.
  Ref<Entity> pad(m->lookup("_scratchpad").dict()->get("a").as<Entity>());
  ASSERT_TRUE(pad);
  master->drop();
  EXPECT_TRUE(m->isDropped());
  EXPECT_TRUE(pad->isDropped());
}

// An error thrown halfway through a change must not leave the machine believing it is still busy,
// or later requests would be answered as delayed.
TEST_F(MachineTest, AnErrorInAListenerDoesNotLeaveTheMachineLocked) {
  auto m = twoStates();
  bool fail = true;
  m->on("enterState", Value(fn([&](Value) {
          if (fail) throw rt::Error("boom");
        })));
  EXPECT_THROW(m->call("state", "b"), rt::Error);
  fail = false;
  // The verdict also proves that b had been committed before the listener threw: a machine still
  // in a would have answered "Already in that state".
  EXPECT_EQ(toString(m->call("state", "a")), "Constrained(a,State changed)");
}

}  // namespace
}  // namespace orv

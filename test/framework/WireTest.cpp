/*
 * Checks wire conditions, first on their own and then attached to an Entity. The plain tests
 * normalize a condition with strictWireIn, list its keys with wireInKeys, and evaluate it against
 * a map of known values and a fetch function for the rest. The entity tests attach a wire with
 * wire, write keys with call, and read the result with lookup. They concentrate on state that
 * could leak between firings: nested firings, argument records that are kept or changed, and
 * inputs held too long.
 */
#include "framework/Wire.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/FrameworkTest.h"

namespace orv {
namespace {

using rt::array;
using rt::fn;

TEST(Wire, StrictWireInForms) {
  EXPECT_EQ(toString(Wire::strictWireIn("hp")), "WireIn.Let");
  Value c = Wire::strictWireIn(array({"a", WireIn::On("b"), "c"}));
  // Plain strings are named p0, p1 and so on in order. The On entry has no argument name and uses
  // up no number, so "c" becomes p1, not p2.
  EXPECT_EQ(toString(Wire::wireInKeys(c)), "{a => p0, b => null, c => p1}");
  // A key that occurs twice gives one entry, and the name from Let wins over the nameless On.
  EXPECT_EQ(toString(Wire::wireInKeys(WireIn::Or(array({WireIn::On("x"), WireIn::Let("x", "v")})))), "{x => v}");
  EXPECT_EQ(toString(Wire::wireInKeys(WireIn::Passive(WireIn::On("x")))), "{}");
  EXPECT_THROW(Wire::strictWireIn(5), rt::Error);
}

TEST(Wire, Evaluation) {
  Value store = rt::hash({{"n", 10}, {"max", 11}, {"a", 2}, {"b", 2.0}, {"s", "abcd"}});
  Value fetch = fn([store](Sym k) { return store.dict()->get(k); });
  // The default argument is evaluated anew for each call, so no case sees values known to an
  // earlier one.
  auto holds = [&](Value c, Value known = rt::hash()) { return Wire::evaluateWireIn(c, known, fetch); };
  struct Case {
    const char* name;
    Value condition;
    bool expect;
  } cases[] = {
      {">= at the limit", WireIn::Threshold("n", ">=", 10), true},
      {"< against another key", WireIn::Threshold("n", "<", "max"), true},
      {"> with a function limit", WireIn::Threshold("n", ">", Value(fn([] { return 10; }))), false},
      {"null key never holds", WireIn::Threshold("missing", ">", -1), false},
      {"exact match", WireIn::Match("s", "abcd"), true},
      {"partial text is no exact match", WireIn::Match("s", "bc"), false},
      {"Int equals Float", WireIn::MatchKeys("a", "b"), true},
      {"two nulls are equal", WireIn::MatchKeys("x", "y"), true},
      {"a value and null differ", WireIn::MatchKeys("a", "y"), false},
      {"empty And holds", WireIn::And(array()), true},
      {"empty Or does not", WireIn::Or(array()), false},
      {"Not", WireIn::Not(WireIn::On("missing")), true},
      {"absent key", WireIn::On("missing"), false},
  };
  // A text limit names another key, so n < max compares 10 with 11. The missing key is tested
  // against -1 because a null counted as 0 would pass there.
  for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.expect) << c.name;
  // The key being written is present even when its value is null.
  EXPECT_TRUE(holds(WireIn::On("k"), rt::hash({{"k", Value()}})));
  EXPECT_THROW(holds(WireIn::Threshold("n", "=>", 1)), rt::Error);
}

TEST(Wire, MalformedInputsAreErrorsNotCrashes) {
  // Builds two cycles: a list whose second element is itself, and an And condition whose member
  // list contains that condition.
  auto self = rt::Array::make();
  self->push("a");
  self->push(Value(self));
  auto members = rt::Array::make();
  Value loop = WireIn::And(Value(members));
  members->push(loop);
  Value fetch = fn([](Sym) { return Value(); });
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string error;
  } cases[] = {
      {"a list that contains itself", [&] { Wire::strictWireIn(Value(self)); },
       "Invalid wire condition: a list that contains itself"},
      {"a condition that contains itself", [&] { Wire::wireInKeys(loop); },
       "Invalid wire condition: a condition that contains itself"},
      {"no known map", [&] { Wire::evaluateWireIn(WireIn::On("k"), Value(), fetch); }, "Invalid known map: null"},
      {"a known map that is no map", [&] { Wire::evaluateWireIn(WireIn::On("k"), Value(3), fetch); },
       "Invalid known map: 3"},
  };
  for (const auto& c : cases) {
    // Only rt::Error is caught here, and its text must match in full.
    try {
      c.run();
      ADD_FAILURE() << c.name << ": expected an error";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.text(), c.error) << c.name;
    }
  }
  self->clear();  // break the cycles
  members->clear();
}

TEST(Wire, OrStopsEarlyAndSkippedInputsArriveNull) {
  int fetched = 0;
  Value fetch = fn([&](Sym) {
    ++fetched;
    return Value(1);
  });
  Value known = rt::hash({{"a", 5}});
  // "a" is already known, so Or holds at its first member. "b" is then neither fetched, which
  // would have given 1, nor entered in the known map.
  EXPECT_TRUE(Wire::evaluateWireIn(WireIn::Or(array({WireIn::Let("a", "p0"), WireIn::Let("b", "p1")})), known, fetch));
  EXPECT_EQ(fetched, 0);
  EXPECT_FALSE(known.dict()->exists("b"));
}

class WireOnEntity : public test::FrameworkTest {};

TEST_F(WireOnEntity, NotAndValueWires) {
  auto e = Entity::create(rt::record({{"strict", false}}));
  e->wire("hidden", Value(Wire::not_("visible")));
  e->call("visible", true);
  EXPECT_FALSE(toBool(e->lookup("hidden")));
  e->call("visible", false);
  EXPECT_TRUE(toBool(e->lookup("hidden")));
  e->wire("state", Value(Wire::value(WireIn::On("go"), "ready")));
  // Writing null still fires the wire, because On asks whether the key is present, not whether it
  // has a value.
  e->call("go", Value());
  EXPECT_EQ(toString(e->lookup("state")), "ready");
}

TEST_F(WireOnEntity, EachFiringSeesTheInputsOfItsOwnMomentAlsoWhenItsReactionFiresItAgain) {
  auto e = Entity::create(rt::record({{"strict", false}}));
  Value sum = fn([](Value args) {
    return Value(rt::numericValue(Dynamo::get(args, "p0")) + rt::numericValue(Dynamo::get(args, "p1")));
  });
  e->wire("sum", rt::record({{"on", array({"a", "b"})}, {"pass", sum}}));
  struct Step {
    const char* key;
    int value;
    double sum;
  } steps[] = {{"a", 1, 0}, {"b", 2, 3}, {"a", 5, 7}, {"b", 10, 15}, {"a", -5, 5}};
  for (const Step& s : steps) {
    e->call(s.key, s.value);
    // A sum of 0 marks a step that is not checked: after a = 1, "b" has no value yet.
    if (s.sum != 0) {
      EXPECT_EQ(rt::numericValue(e->lookup("sum")), s.sum) << s.key << " = " << s.value;
    }
  }
  // A reaction that writes an input again: the firing inside it and the one around it each sum
  // the values of their own moment, and the last write wins.
  e->on("sum", fn([&e](Value v) {
    if (rt::numericValue(v) < 20) e->call("a", rt::numericValue(e->lookup("a")) + 4);
  }));
  // With a = -5 the sum is 7, below 20, so the reaction raises a by 4 again and again: the sums
  // run 7, 11, 15, 19, 23, and a stops at 11.
  e->call("b", 12);
  EXPECT_EQ(rt::numericValue(e->lookup("a")), 11);
  EXPECT_EQ(rt::numericValue(e->lookup("sum")), 23);
}

// A listener keeps one map of known values per depth of firings nested in each other: a nested
// firing must read the inputs of its own moment, never what an earlier firing at its depth knew.
TEST_F(WireOnEntity, NestedFiringsReadTheirOwnInputsAtAnyDepthAndEveryTime) {
  auto e = Entity::create(rt::record({{"strict", false}}));
  Value sum = fn([](Value args) {
    return Value(rt::numericValue(Dynamo::get(args, "p0")) + rt::numericValue(Dynamo::get(args, "p1")));
  });
  e->wire("sum", rt::record({{"on", array({"a", "b"})}, {"pass", sum}}));
  int again = 0;  // how many more times a reaction writes "a" from inside the firing
  e->on("sum", fn([&](Value) {
    if (again > 0) {
      --again;
      e->call("a", rt::numericValue(e->lookup("a")) + 1);
    }
  }));
  const struct {
    int nested;  // firings of "a" nested in the first
    int b;
    double sum;
  } rounds[] = {{1, 1, 3}, {0, 50, 53}, {1, 50, 55}, {6, 7, 19}, {6, 100, 119}, {2, -1, 21}};
  int a = 0;
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.nested);
    e->call("b", r.b);
    // Set only after "b" is written, since that write can fire the wire too and its reaction would
    // use up the count. In the fourth round b = 7 and a goes from 6 through six nested writes to
    // 12, which gives 19.
    again = r.nested;
    e->call("a", ++a);
    a += r.nested;
    EXPECT_EQ(rt::numericValue(e->lookup("a")), a);
    EXPECT_EQ(rt::numericValue(e->lookup("sum")), r.sum);
  }
}

TEST_F(WireOnEntity, AReactionsArgumentsAreItsOwnWhenItKeepsOrChangesThem) {
  auto e = Entity::create(rt::record({{"strict", false}}));
  std::vector<Value> kept;
  bool sawLeftover = false;
  Value keep = fn([&](Value args) {
    // A reaction may keep its record, or write into it and let it go.
    sawLeftover = sawLeftover || args.dict()->exists("scribble");
    if (rt::numericValue(Dynamo::get(args, "p0")) < 0) {
      args.dict()->set("scribble", Value(true));
    } else {
      kept.push_back(args);
    }
    return Dynamo::get(args, "p0");
  });
  e->wire("copy", rt::record({{"on", array({"a"})}, {"pass", keep}}));
  // Negative values mark their record and drop it, positive ones keep it. Two marked firings in a
  // row come before the last kept one, which would expose a reused record.
  for (int v : {1, -1, 2, -2, -3, 3}) e->call("a", v);
  ASSERT_EQ(kept.size(), 3u);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(rt::numericValue(Dynamo::get(kept[i], "p0")), double(i + 1));
    // Only p0 may be in a kept record; later firings must not have added to it or overwritten it.
    EXPECT_EQ(kept[i].dict()->size(), 1u);
  }
  EXPECT_FALSE(sawLeftover);
  EXPECT_EQ(rt::numericValue(e->lookup("copy")), 3);
}

TEST_F(WireOnEntity, AFiringLeavesNothingOfItsInputsBehind) {
  auto e = Entity::create(rt::record({{"strict", false}}));
  // Returns 0 or 1 rather than the input, so that "seen" does not itself keep the entity alive.
  Value count = fn([](Value args) { return Value(Dynamo::get(args, "p0").isNull() ? 0 : 1); });
  e->wire("seen", rt::record({{"on", array({"in", WireIn::Threshold("n", ">", 0)})}, {"pass", count}}));
  e->call("n", 1);
  rt::Weak<Entity> gone;
  {
    auto input = Entity::create();
    gone = rt::Weak<Entity>(input.get());
    e->call("in", Value(input));
    EXPECT_EQ(rt::numericValue(e->lookup("seen")), 1);
  }
  // Neither write below fires the wire, so nothing of the wire's own may still hold the input.
  e->call("n", 0);
  e->call("in", Value());
  EXPECT_EQ(gone.get(), nullptr);
}

}  // namespace
}  // namespace orv

/*
 * Checks the dynamic value type together with the containers and functions it can carry: kinds,
 * text form, equality, truth, conversion, ordering, key lookup and argument passing. Many tests
 * walk a table of cases and put the failing value or a case name into the message, so new
 * behaviour is usually covered by one more row. The text form also serves as the yardstick for the
 * sorting and function tests, so a change to its format breaks those checks as well.
 */
#include "runtime/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "support/Errors.h"

namespace orv::rt {
namespace {

TEST(Value, KindsStayApart) {
  EXPECT_EQ(Value().kind(), Kind::Null);
  EXPECT_EQ(Value(2).kind(), Kind::Int);
  EXPECT_EQ(Value(2.0).kind(), Kind::Float);
  EXPECT_EQ(Value(true).kind(), Kind::Bool);
  EXPECT_EQ(Value("x").kind(), Kind::String);
  EXPECT_EQ(Value(Point{1, 2}).kind(), Kind::Point);
  EXPECT_EQ(record().kind(), Kind::Record);
  EXPECT_EQ(hash().kind(), Kind::Hash);
  EXPECT_EQ(array().kind(), Kind::Array);
  EXPECT_EQ(list().kind(), Kind::List);
  // A null C string becomes the null value, not a string, so callers can pass an optional `const
  // char*` straight through.
  EXPECT_EQ(Value(static_cast<const char*>(nullptr)).kind(), Kind::Null);
  // Pins the size in bytes: a new or wider member that grows every value fails here first.
  EXPECT_EQ(sizeof(Value), 24u);
}

TEST(Value, TextForm) {
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(-7), "-7"},
      {Value(2.0), "2"},
      {Value(0.5), "0.5"},
      {Value(1.0 / 3.0), "0.3333333333"},
      {Value(1e21), "1e+21"},
      {Value(std::nan("")), "NaN"},
      {Value(-INFINITY), "-Infinity"},
      {Value("abc"), "abc"},
      {array({1, 2.5, "x", Value()}), "[1,2.5,x,null]"},
      {list({1, 2}), "{1, 2}"},
      {record({{"a", 1}, {"b", record({{"c", true}})}}), "{a: 1, b: {c: true}}"},
      {hash({{"k", "v"}}), "{k => v}"},
      {Value(Point{1, 2.5}), "(x=1, y=2.5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(c.v), c.text);
}

TEST(Value, TextFormOfAContainerHoldingItselfEnds) {
  // Each container prints once per path; meeting it again on its own path prints a marker.
  auto a = Array::make();
  // The same array sits in both slots, so the expected text has two markers: the printer has to
  // treat each slot as a fresh meeting with an array still being printed.
  a->push(Value(a));
  a->push(Value(a));
  auto r = Dict::makeRecord();
  r->set("self", Value(r));
  r->set("list", list({Value(r), 1}));
  auto shared = Array::make({1, 2});
  struct Case {
    const char* name;
    Value v;
    const char* text;
  } cases[] = {
      {"an array holding itself twice", Value(a), "[<cycle>,<cycle>]"},
      {"a record reached again through a list", Value(r), "{self: <cycle>, list: {<cycle>, 1}}"},
      {"a part shared on two paths is no cycle", array({Value(shared), Value(shared)}), "[[1,2],[1,2]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(c.v), c.text) << c.name;
  a->clear();  // break the cycles
  r->clear();
}

TEST(Value, TextFormOfAWidelySharedStructureIsBounded) {
  // Forty levels, each holding the level below twice: 2^40 paths to the bottom.
  Value level = array({1});
  // Each pass wraps the previous array twice, so printing without a limit would double the text
  // forty times over.
  for (int i = 0; i < 40; ++i) level = array({level, level});
  std::string text = toString(level);
  // The limit is 70 * 1024 = 71680 characters. The cut must show as "...", and the text must still
  // open with the outermost brackets.
  EXPECT_LE(text.size(), 70u * 1024u);
  EXPECT_NE(text.find("..."), std::string::npos);
  // `rfind` with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(text.rfind("[[[[", 0), 0u);
}

TEST(Value, DynamicEquality) {
  // Kept in a variable so that one row can compare the record with itself. Records are equal by
  // identity, so another record with the same content is not equal, while two separate points with
  // the same coordinates are.
  Value rec = record({{"a", 1}});
  struct Case {
    Value a, b;
    bool equal;
  } cases[] = {
      {Value(), Value(), true},
      {Value(2), Value(2.0), true},
      {Value(2), Value(3), false},
      {Value("ab"), Value(std::string("ab")), true},
      {Value("1"), Value(1), false},
      {Value(true), Value(1), false},
      {Value(true), Value(true), true},
      {rec, rec, true},
      {rec, record({{"a", 1}}), false},
      {Value(Point{1, 2}), Value(Point{1, 2}), true},
      {Value(), Value(0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(dynEquals(c.a, c.b), c.equal) << toString(c.a) << " vs " << toString(c.b);
}

TEST(Value, TruthAsNumberAndAsFlag) {
  struct Case {
    Value v;
    double number;
    bool flag;
  } cases[] = {
      {Value(), 0, false},          {Value(true), 1, true},       {Value(false), 0, false},
      {Value(3), 3, true},          {Value(-0.5), -0.5, true},    {Value("12px"), 12, true},
      {Value("  -2.5e1x"), -25, true}, {Value("px"), 0, true},    {Value(""), 0, false},
      {Value("inf"), 0, true},      {record(), 0, true},
  };
  // Number and flag are separate readings: "px" and a record give 0 yet count as true, while ""
  // gives 0 and false. Text is read as far as it forms a number, after leading spaces, so "
  // -2.5e1x" gives -2.5 * 10 = -25. "inf" is not taken as infinity.
  for (const auto& c : cases) {
    EXPECT_EQ(numericValue(c.v), c.number) << toString(c.v);
    EXPECT_EQ(toBool(c.v), c.flag) << toString(c.v);
  }
}

TEST(Value, IntConversionWrapsInsteadOfOverflowing) {
  // Fractions are cut towards zero, on both sides of it.
  EXPECT_EQ(Value(3.9).intValue(), 3);
  EXPECT_EQ(Value(-3.9).intValue(), -3);
  // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1. NaN has no integer value and
  // becomes 0.
  EXPECT_EQ(Value(4294967297.0).intValue(), 1);
  EXPECT_EQ(Value(std::nan("")).intValue(), 0);
}

TEST(Value, Compare) {
  EXPECT_EQ(compare(Value(1), Value(2.5)), -1);
  EXPECT_EQ(compare(Value("b"), Value("a")), 1);
  EXPECT_EQ(compare(Value(2), Value(2.0)), 0);
  // Mixed kinds order by kind, so sorting a mixed list is well defined.
  std::vector<Value> mixed = {Value("10"), Value(9), Value(), Value(true), Value(std::nan("")), Value("9"), Value(-1)};
  // `std::sort` needs a strict weak ordering, which a plain `<` on NaN would not give. The
  // expected result places NaN before the other numbers, and "10" before "9" because strings
  // compare as text.
  std::sort(mixed.begin(), mixed.end(), [](const Value& x, const Value& y) { return compare(x, y) < 0; });
  EXPECT_EQ(toString(array({mixed[0], mixed[1], mixed[2], mixed[3], mixed[4], mixed[5], mixed[6]})),
            "[null,true,NaN,-1,9,10,9]");
  // Swapping the operands must flip the sign. The pairs include each value with itself, which
  // forces 0 there, for NaN too.
  for (const auto& x : mixed)
    for (const auto& y : mixed) EXPECT_EQ(compare(x, y), -compare(y, x)) << toString(x) << " vs " << toString(y);
}

TEST(Dict, KeepsInsertionOrderAndTellsNullFromAbsent) {
  auto d = Dict::makeHash();
  const char* keys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"};
  // Inserted from k11 down to k0, so that insertion order differs from the numbering: entry i
  // holds k(11 - i), which puts k5 at index 6.
  for (int i = 11; i >= 0; --i) d->set(Sym(keys[i]), Value(i));
  d->set(Sym("k5"), Value());  // overwrite keeps the place
  ASSERT_EQ(d->size(), 12u);
  EXPECT_EQ(d->entries()[0].key, Sym("k11"));
  EXPECT_EQ(d->entries()[6].key, Sym("k5"));
  EXPECT_TRUE(d->exists(Sym("k5")));
  EXPECT_TRUE(d->get(Sym("k5")).isNull());
  EXPECT_FALSE(d->exists(Sym("nope")));
  // Removal below and above the indexed size keeps every other key reachable.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(d->remove(Sym(keys[i])));
    for (int j = i + 1; j < 12; ++j) EXPECT_TRUE(d->exists(Sym(keys[j]))) << i << " " << j;
  }
  // Removing a key a second time reports false instead of failing.
  EXPECT_FALSE(d->remove(Sym("k0")));
}

TEST(Dict, FindsEveryKeyItHoldsAndNoneItDoesNotThroughRemovalsAndClearing) {
  // More keys than a map's quick "not here" answer has room to tell apart: each must still be found.
  std::vector<Sym> keys;
  // At most 151 of these keys are ever put into one map; the others serve as absent keys that
  // every check looks up too.
  for (int i = 0; i < 300; ++i) keys.emplace_back("key" + std::to_string(i));
  auto held = [](const Ref<Dict>& d, const std::vector<Sym>& all, auto&& expected) {
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(d->exists(all[i]), expected(i)) << all[i].str();
  };
  for (size_t size : {1u, 5u, 150u}) {
    SCOPED_TRACE(size);
    auto d = Dict::makeHash();
    for (size_t i = 0; i < size; ++i) d->set(keys[i], Value(int(i)));
    held(d, keys, [&](size_t i) { return i < size; });
    // Takes out the even indices: of five keys, 1 and 3 stay, and of a single key nothing does.
    for (size_t i = 0; i < size; i += 2) d->remove(keys[i]);
    held(d, keys, [&](size_t i) { return i < size && i % 2 == 1; });
    d->clearKeepingRoom();
    held(d, keys, [](size_t) { return false; });
    // `keys[size]` has not been in this map before, so finding any other key here would mean that
    // the clearing left something behind.
    d->set(keys[size], Value(1));
    held(d, keys, [&](size_t i) { return i == size; });
    d->clear();
    held(d, keys, [](size_t) { return false; });
    // This key was set and removed earlier, so it also shows that a key can return after both
    // kinds of clearing.
    d->set(keys[0], Value(1));
    held(d, keys, [](size_t i) { return i == 0; });
  }
}

TEST(Function, MissingArgumentsArriveAsNullAndExtrasAreIgnored) {
  Value seen;
  Value f = fn([&](Value a, Value b) { seen = array({a, b}); });
  f(1);
  EXPECT_EQ(toString(seen), "[1,null]");
  f(1, 2, 3);
  EXPECT_EQ(toString(seen), "[1,2]");
  Value typed = fn([](double x, bool flag) { return flag ? x * 2 : x; });
  // Null reaches a `double` parameter as 0, so the doubled result is 0 as well.
  EXPECT_EQ(typed(Value(), true).floatValue(), 0);
  EXPECT_EQ(typed(2, true).floatValue(), 4);
  // An `Args` parameter receives the whole argument list, so nothing is dropped as it is with
  // fixed parameters.
  Value all = fn([](Args a) { return static_cast<int>(a.size()); });
  EXPECT_EQ(all(1, 2, 3).intValue(), 3);
}

TEST(Function, CallingAnythingElseFails) {
  EXPECT_EQ(test::errorOf([] { Value()(); }), "Null function call");
  EXPECT_THROW(Value(3)(), Error);
  Value wantsArray = fn([](Ref<Array> a) { return a; });
  // An argument of the wrong kind throws when the parameter is a typed reference.
  EXPECT_THROW(wantsArray(Value("not an array")), Error);
}

}  // namespace
}  // namespace orv::rt

// Dynamo on every kind of holder: access, writing, merging, conversions, queries and tree paths.
#include "framework/Dynamo.h"

#include <gtest/gtest.h>

#include "support/Errors.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/GResult.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

using rt::array;
using rt::hash;
using rt::list;
using rt::record;
using rt::toString;

/// A small registered class: two fields, a property with a setter and a method.
class Widget : public rt::Object {
  ORV_CLASS(Widget, rt::Object)

 public:
  // The default of 0 and the empty label are what a Widget holds until the helper `widget` or a
  // write through Dynamo changes them.
  int size = 0;
  std::string label;
  // The area has no storage of its own and is derived from `size` at each read, so size 3 reads as
  // 9. A copy of the members taken earlier keeps the old number when `size` changes later.
  [[nodiscard]] int area() const { return size * size; }
  // The setter stores half of the given number and turns a negative one into 0. Writing 10 gives
  // size 5, a result that a plain store into a field could not produce, so a test can tell that
  // the setter ran.
  void setArea(int a) { size = a < 0 ? 0 : static_cast<int>(a / 2); }
  // Changes the object and answers the new size, so a second call on the same Widget starts from
  // the first one's result.
  int grow(int by) { return size += by; }
};

ORV_DEFINE_CLASS(Widget, "test.dynamo.Widget") {
  // The order of registration matters: the key and iteration tests expect `size,label,area,grow`,
  // and the converted maps print their entries in the same order. A member added or moved here
  // changes those expected strings.
  c.field("size", &Widget::size)
      .field("label", &Widget::label)
      .property("area", &Widget::area, &Widget::setArea)
      .method("grow", &Widget::grow);
}

/// A leaf with its own `clone`, counting how often it was copied.
class Sheep : public rt::Object {
  ORV_CLASS(Sheep, rt::Object)

 public:
  std::string name;
  int generation = 0;
  // Builds a separate object and leaves the original as it was. The raised generation marks the
  // copy, so generation 1 in a cloned tree means that this method ran exactly once for that leaf.
  rt::Ref<Sheep> cloneSelf() const {
    auto copy = rt::make<Sheep>();
    copy->name = name;
    copy->generation = generation + 1;
    return copy;
  }
};

ORV_DEFINE_CLASS(Sheep, "test.dynamo.Sheep") {
  // The method is registered as `clone`, unlike its C++ name `cloneSelf`. That registered name is
  // the one the tree copy depends on; a leaf without such a member is shared instead.
  c.field("name", &Sheep::name).field("generation", &Sheep::generation).method("clone", &Sheep::cloneSelf);
}

// The tests build verdicts by case index: 0 is Valid without arguments, 1 is Constrained with the
// replacement value first and a reason second, 2 is Invalid with a reason. Reordering the cases of
// the enum would break the calls to `make`.
const rt::EnumInfo& verdicts() { return GResult::info(); }

/// The entity placeholder: keyed data behind `lookup`, a declared member `hp`, and a write
/// pipeline that records every write and asks an optional guard for its verdict.
class FakeEntity : public rt::Object, public IEntity {
  ORV_CLASS(FakeEntity, rt::Object)

 public:
  // This member is separate from `data`. Tests give it a value to show which operations look at
  // the class members and which go through `lookup`.
  int hp = 0;
  // A string-keyed map that keeps insertion order, so the printed contents also show the order in
  // which writes were accepted.
  rt::Ref<rt::Dict> data = rt::Dict::makeHash();
  // Holds the values as they were asked for, as "key=value" text, including writes that the guard
  // then refuses.
  std::vector<std::string> writes;
  // Holds one item for each call of `apply`, so a test can tell a single merged write from several
  // separate ones.
  std::vector<Value> applied;
  /// Answers a verdict for a write; null means accept as given.
  std::function<Value(Sym, const Value&)> guard;

  // Reads from `data` alone, so asking for `hp` answers null even while the member has a value.
  Value lookup(Sym key) override { return data->get(key); }

  // Keeps the whole argument first, then sends each of its entries through `call`, so every entry
  // is logged and put before the guard. The individual verdicts are dropped and the answer is
  // null.
  Value apply(const Value& d) override {
    applied.push_back(d);
    Dynamo::iterate(d, [&](Sym k, const Value& v) { call(k, v); });
    return {};
  }

  // Logs the write, asks the guard, then stores. Invalid returns before `data` is touched;
  // Constrained stores its first argument in place of the given value; Valid, a null verdict or a
  // missing guard stores the value as given. With the guard used below, `capped` = 50 is logged as
  // 50 and stored as 10.
  Value call(Sym key, const Value& value) override {
    writes.push_back(key.str() + "=" + toString(value));
    Value verdict = guard ? guard(key, value) : Value();
    // This pointer is null when the verdict is no enum value, as with a guard that answers null,
    // so both later uses test it first.
    rt::EnumValue* e = verdict.enumValue();
    if (e && e->caseName() == Sym("Invalid")) return verdict;
    data->set(key, e && e->caseName() == Sym("Constrained") ? e->arg(0) : value);
    return verdict;
  }
};

ORV_DEFINE_CLASS(FakeEntity, "test.dynamo.FakeEntity") {
  // `hp` is the one registered member. Key lists, `hasField` and iteration therefore show `hp` for
  // an entity and nothing of `data`, `writes` or `applied`.
  c.field("hp", &FakeEntity::hp);
}

/// Runs a call and answers the text of the error it throws, or "" when it throws none.
using test::errorOf;

// Fills the fields directly, without going through the setter of `area`, so the size is exactly
// the one asked for.
Value widget(int size, const char* label = "") {
  auto w = rt::make<Widget>();
  w->size = size;
  w->label = label;
  return Value(w);
}

// Seeds `data` directly instead of through `call`, so the starting entries appear neither in
// `writes` nor before a guard. It returns the typed reference because tests go on to set `hp` or
// `guard` and read the logs.
rt::Ref<FakeEntity> entity(std::initializer_list<std::pair<Sym, Value>> data = {}) {
  auto e = rt::make<FakeEntity>();
  for (const auto& [k, v] : data) e->data->set(k, v);
  return e;
}

// Builds a map with integer keys, a different kind of holder from the string-keyed `hash`: string
// lookups on it find nothing.
Value intHash(std::initializer_list<std::pair<int, Value>> entries) {
  auto h = rt::IntHash::make();
  for (const auto& [k, v] : entries) h->set(k, v);
  return Value(h);
}

// Joins names with commas and puts none before the first, so an empty list gives "". The same text
// can then be compared with the contents of a printed array.
std::string names(const std::vector<Sym>& syms) {
  std::string out;
  for (Sym s : syms) out += (out.empty() ? "" : ",") + s.str();
  return out;
}

/// Collects "key=value" for every entry that `iterate` visits.
std::string visited(const Value& holder) {
  std::string out;
  Dynamo::iterate(holder, [&](Sym k, const Value& v) {
    // Functions are shortened to "f" here, where `toString` would print `<function>`. A Widget of
    // size 2 and label w thus reads `size=2,label=w,area=4,grow=f`.
    out += (out.empty() ? "" : ",") + k.str() + "=" + (v.isFunction() ? "f" : toString(v));
  });
  return out;
}

// ---- Reading

TEST(DynamoAccess, GetReadsEveryKindOfHolder) {
  auto ent = entity({{"gold", 12}});
  // With `hp` at 40, a `get` that read class members would print 40 where the table expects null.
  ent->hp = 40;
  // The class itself as a value. `size` belongs to instances, so reading it from the class has to
  // give null.
  Value cls = Widget::staticClass().value();
  struct Case {
    const char* name;
    Value holder;
    const char* key;
    const char* expected;
  } cases[] = {
      {"record field", record({{"a", 1}, {"b", Value()}}), "a", "1"},
      {"record absent", record({{"a", 1}}), "z", "null"},
      {"map entry", hash({{"a", "x"}}), "a", "x"},
      {"map absent", hash({{"a", "x"}}), "b", "null"},
      {"instance field", widget(3, "w"), "label", "w"},
      {"instance property", widget(3), "area", "9"},
      {"instance undeclared", widget(3), "nope", "null"},
      {"entity data", Value(ent), "gold", "12"},
      {"entity reads data, not members", Value(ent), "hp", "null"},
      {"int map has no string entries", intHash({{1, "one"}}), "1", "null"},
      {"array member", array({1, 2, 3}), "length", "3"},
      {"string member", Value("abcd"), "length", "4"},
      {"point coordinate", Value(rt::Point{2, 5}), "y", "5"},
      {"null", Value(), "a", "null"},
      {"int", Value(5), "a", "null"},
      {"class value has no statics here", cls, "size", "null"},
  };
  // Results are compared as text, where a null value and the string "null" look the same. The case
  // name is printed on failure because the loop shares one line.
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::get(c.holder, Sym(c.key))), c.expected) << c.name;
}

TEST(DynamoAccess, DefaultsAndExistence) {
  Value r = record({{"a", 1}, {"n", Value()}});
  // A key that is present with null counts like a missing one, so the default 7 replaces it, while
  // the stored 1 under `a` is kept.
  EXPECT_EQ(toString(Dynamo::getWithDefault(r, "n", 7)), "7");
  EXPECT_EQ(toString(Dynamo::getWithDefault(r, "a", 7)), "1");
  EXPECT_EQ(toString(Dynamo::withDefault(Value(false), 7)), "false");  // only null is replaced

  std::vector<std::string> seen;
  // Records the value it is handed. After the three calls below it holds a single "1": the first
  // call ran it, the null under `n` did not, and the last call was given no function.
  Value f = rt::fn([&](Value v) { seen.push_back(toString(v)); });
  EXPECT_TRUE(Dynamo::ifExists(r, "a", f));
  EXPECT_FALSE(Dynamo::ifExists(r, "n", f));
  EXPECT_TRUE(Dynamo::ifExists(r, "a", Value()));  // a null function is simply not called
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
}

TEST(DynamoAccess, IfExistSpreadsValuesAndStopsAtTheFirstMissingKey) {
  // Two keys are present and `z` is absent, so a key list can fail in the middle, after a value
  // has already been found.
  Value r = record({{"a", 1}, {"b", "two"}});
  std::string got;
  int calls = 0;
  // Two parameters show that the values arrive spread, one argument per key in the order asked
  // for, and not as one array.
  Value f = rt::fn([&](Value a, Value b) {
    ++calls;
    got = toString(a) + "," + toString(b);
  });
  // `a` is found and `z` is not, so the answer is false and the function is not called at all, not
  // even with the values collected so far.
  EXPECT_FALSE(Dynamo::ifExist(r, array({"a", "z", "b"}), f));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Dynamo::ifExist(r, array({"a", "b"}), f));
  EXPECT_EQ(got, "1,two");
  EXPECT_TRUE(Dynamo::ifExist(r, array({"a"}), Value(3)));  // not a function: true, nothing called
  // The list of keys must itself be iterable; a number in its place is an error rather than an
  // empty list.
  EXPECT_EQ(errorOf([&] { Dynamo::ifExist(r, Value(5), f); }), "Missing iterator");
}

TEST(DynamoAccess, KeysFieldsAndHasFieldPerHolder) {
  auto ent = entity({{"gold", 1}});
  struct Case {
    const char* name;
    Value holder;
    const char* keys;
  } cases[] = {
      {"map in insertion order", hash({{"z", 1}, {"a", 2}}), "z,a"},
      {"record in field order", record({{"b", 1}, {"a", Value()}}), "b,a"},
      {"instance members, methods included", widget(1), "size,label,area,grow"},
      {"entity: class members, not data", Value(ent), "hp"},
      {"null", Value(), ""},
      {"number", Value(2.5), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(Dynamo::keyList(c.holder)), c.keys) << c.name;
    // An array prints as its items joined by commas inside brackets, so the expected keys can be
    // reused: `z,a` becomes `[z,a]`. This ties `fields` to the same names and order as `keyList`.
    EXPECT_EQ(toString(Dynamo::fields(c.holder)), "[" + std::string(c.keys) + "]") << c.name;
    std::string fromIterator;
    // `keys` answers an iterator rather than a list, so the names have to be drained from it
    // before they can be compared.
    rt::drainIterator(Dynamo::keys(c.holder), [&](const Value& k) {
      fromIterator += (fromIterator.empty() ? "" : ",") + toString(k);
    });
    EXPECT_EQ(fromIterator, c.keys) << c.name;
  }
  std::vector<Sym> statics = Dynamo::keyList(Dynamo::staticClass().value());
  // The class has many other static members, so the test looks for one name and does not fix the
  // whole list.
  EXPECT_NE(std::find(statics.begin(), statics.end(), Sym("PATH_DELIMITER")), statics.end());

  EXPECT_TRUE(Dynamo::hasField(hash({{"a", Value()}}), "a"));  // present with null
  EXPECT_FALSE(Dynamo::hasField(hash({{"a", 1}}), "get"));     // a map's methods are not its keys
  EXPECT_TRUE(Dynamo::hasField(record({{"a", Value()}}), "a"));
  EXPECT_TRUE(Dynamo::hasField(widget(1), "grow"));
  EXPECT_FALSE(Dynamo::hasField(widget(1), "nope"));
  // For an entity `hasField` agrees with the key list, not with `get`: `hp` exists although `get`
  // answers null for it, and `gold` does not exist although `get` finds it in the data.
  EXPECT_TRUE(Dynamo::hasField(Value(ent), "hp"));
  EXPECT_FALSE(Dynamo::hasField(Value(ent), "gold"));
  EXPECT_FALSE(Dynamo::hasField(Value(), "a"));
  EXPECT_FALSE(Dynamo::hasField(Value(true), "a"));
}

TEST(DynamoAccess, IterateVisitsEntriesOfEachHolder) {
  auto ent = entity({{"gold", 1}});
  // The 9 shows that iteration reads the member of the class; `gold`, held in the data, must not
  // turn up in the result.
  ent->hp = 9;
  struct Case {
    const char* name;
    Value holder;
    const char* entries;
  } cases[] = {
      {"map", hash({{"b", 1}, {"a", Value()}}), "b=1,a=null"},
      {"record", record({{"x", "s"}}), "x=s"},
      {"int map keys as decimal text", intHash({{30, "c"}, {-2, "m"}}), "30=c,-2=m"},
      {"instance through getters", widget(2, "w"), "size=2,label=w,area=4,grow=f"},
      {"entity: its class members", Value(ent), "hp=9"},
      {"null", Value(), ""},
      {"bool", Value(true), ""},
      {"function", Value(rt::fn([] {})), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(visited(c.holder), c.entries) << c.name;

  // The function-value form passes the key as a String.
  std::string out;
  // Joining key and value as text gives "k1" for the single entry, which checks both arguments and
  // their order in one comparison.
  Dynamo::iterate(record({{"k", 1}}), Value(rt::fn([&](Value k, Value v) { out = toString(k) + toString(v); })));
  EXPECT_EQ(out, "k1");
}

// ---- Writing

TEST(DynamoWrite, SetAnswersWhetherTheWriteWasAccepted) {
  // A record accepts a field it did not have and is changed in place, so the same value shows `b`
  // afterwards.
  Value rec = record({{"a", 1}});
  EXPECT_TRUE(Dynamo::set(rec, "b", 2));
  EXPECT_EQ(toString(rec), "{a: 1, b: 2}");

  Value map = hash();
  // Storing null creates an entry rather than removing one. The next line asks `exists`, because
  // reading the key would give null either way.
  EXPECT_TRUE(Dynamo::set(map, "k", Value()));
  EXPECT_TRUE(map.dict()->exists("k"));

  Value w = widget(1);
  EXPECT_TRUE(Dynamo::set(w, "label", "new"));
  // The setter halves 10, so size 5 below proves that the write went through it.
  EXPECT_TRUE(Dynamo::set(w, "area", 10));  // through the setter
  EXPECT_EQ(w.as<Widget>()->size, 5);
  // An undeclared member is refused with false and raises no error, unlike `eMerge` without
  // exclusions.
  EXPECT_FALSE(Dynamo::set(w, "undeclared", 1));
  EXPECT_EQ(w.as<Widget>()->label, "new");

  // A null holder answers true although nothing can be stored, while a plain number answers false.
  // A caller cannot take true as proof that the value was kept.
  EXPECT_TRUE(Dynamo::set(Value(), "a", 1));
  EXPECT_FALSE(Dynamo::set(Value(3), "a", 1));
  EXPECT_FALSE(Dynamo::set(Value(rt::Point{1, 2}), "x", 5));  // a copy could not be written back
  // Writes the delimiter that is already in place, so this shared static is unchanged for the path
  // tests.
  EXPECT_TRUE(Dynamo::set(Dynamo::staticClass().value(), "PATH_DELIMITER", "."));
}

TEST(DynamoWrite, SetOnAnEntityGoesThroughItsPipelineAndReportsItsVerdict) {
  const rt::EnumInfo& g = verdicts();
  auto ent = entity();
  // Each key stands for one verdict: `locked` is refused, `capped` is cut to 10 when the number is
  // above 10, `plain` gets an explicit Valid, and other keys get null, which accepts.
  ent->guard = [&](Sym key, const Value& v) -> Value {
    if (key == Sym("locked")) return g.make(2, {Value("no")});
    if (key == Sym("capped") && v.floatValue() > 10) return g.make(1, {Value(10), Value("cap")});
    if (key == Sym("plain")) return g.make(0);
    return {};
  };
  // This value refers to the same entity as `ent`, so writes made through it can be checked in
  // `ent->data` and `ent->writes`.
  Value e(ent);
  EXPECT_TRUE(Dynamo::set(e, "gold", 5));        // no guard: accepted
  EXPECT_TRUE(Dynamo::set(e, "plain", 1));       // Valid
  EXPECT_TRUE(Dynamo::set(e, "capped", 50));     // Constrained still counts as accepted
  EXPECT_FALSE(Dynamo::set(e, "locked", 1));     // Invalid
  // The stored data shows the result of the verdicts: `capped` holds 10 instead of 50 and `locked`
  // is missing.
  EXPECT_EQ(toString(Value(ent->data)), "{gold => 5, plain => 1, capped => 10}");
  // The log shows what was asked for, so it has 50 for `capped` and also the refused `locked`.
  EXPECT_EQ(ent->writes, (std::vector<std::string>{"gold=5", "plain=1", "capped=50", "locked=1"}));
  EXPECT_TRUE(Dynamo::set(e, Sym(), 1));  // a null key writes nothing
  // The count is still 4, so the null key did not even reach the entity's `call`, although `set`
  // answered true.
  EXPECT_EQ(ent->writes.size(), 4u);
}

TEST(DynamoAccess, CallRunsFunctionEntriesOnly) {
  std::vector<std::string> log;
  // Logs its arguments before adding them, so a missing argument is visible as null. Called with
  // the single value 4 it logs "4+null" and answers 4, the null adding nothing to the sum.
  Value adder = rt::fn([&](Value a, Value b) {
    log.push_back(toString(a) + "+" + toString(b));
    return a.floatValue() + b.floatValue();
  });
  // One Widget serves two rows of the table. `grow` with 2 takes it from size 1 to 3, and the
  // later row for `size` still expects null because a field that holds a number is not run.
  Value w = widget(1);
  auto ent = entity();
  struct Case {
    const char* name;
    Value holder;
    const char* key;
    Value args;
    const char* result;
  } cases[] = {
      {"map entry, array spreads", hash({{"f", adder}}), "f", array({1, 2}), "3"},
      {"record field, single argument", record({{"f", adder}}), "f", Value(4), "4"},
      {"instance method", w, "grow", array({2}), "3"},
      {"map entry that is no function", hash({{"f", 1}}), "f", array({1}), "null"},
      {"absent key", record({}), "f", Value(), "null"},
      {"instance field that is no function", w, "size", Value(), "null"},
      {"null holder", Value(), "f", Value(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::call(c.holder, Sym(c.key), c.args)), c.result) << c.name;
  // Two entries for seven rows: entries that are no function, absent keys and the null holder ran
  // nothing and raised no error.
  EXPECT_EQ(log, (std::vector<std::string>{"1+2", "4+null"}));
  EXPECT_TRUE(Dynamo::call(hash({{"f", adder}}), Sym(), Value()).isNull());

  // An entity writes the arguments as the key's value.
  Dynamo::call(Value(ent), "gold", array({1}));
  // The array is kept whole as the written value. For functions the same argument would be spread
  // into separate parameters.
  EXPECT_EQ(ent->writes, std::vector<std::string>{"gold=[1]"});
}

TEST(DynamoAccess, KeyOfAndSmallPredicates) {
  // For an array or a list the key is the index counted from 0, so 8 in [7, 8] is found at 1. No
  // match gives null, not -1.
  EXPECT_EQ(toString(Dynamo::keyOf(array({7, 8}), 8)), "1");
  EXPECT_TRUE(Dynamo::keyOf(array({7, 8}), 9).isNull());
  EXPECT_EQ(toString(Dynamo::keyOf(list({"a", 2.0}), 2)), "1");  // Int equals Float
  // Both `y` and `x` hold 2; the answer is the one inserted first.
  EXPECT_EQ(toString(Dynamo::keyOf(hash({{"z", 1}, {"y", 2}, {"x", 2}}), 2)), "y");
  // A record has named fields but is not iterable in this sense, so it is an error where a map
  // would be searched.
  EXPECT_EQ(errorOf([] { Dynamo::keyOf(record({{"a", 1}}), 1); }), "Missing iterator");

  EXPECT_EQ(toString(Dynamo::singleKey("k", 1)), "{k => 1}");
  // A null key gives an empty map, so no entry is made under a null name.
  EXPECT_EQ(toString(Dynamo::singleKey(Sym(), 1)), "{}");

  struct Case {
    const char* name;
    Value v;
    bool single;
  } cases[] = {
      {"map with one value", hash({{"a", 1}}), true},
      {"map whose only value is null", hash({{"a", Value()}}), false},
      {"empty map", hash(), false},
      {"map with two", hash({{"a", 1}, {"b", 2}}), false},
      {"record with one field", record({{"a", Value()}}), true},
      {"record with two", record({{"a", 1}, {"b", 1}}), false},
      {"array", array({1}), false},
      {"null", Value(), false},
  };
  // The table shows a difference between kinds: a record with one null field counts as single,
  // while a map whose only value is null does not.
  for (const auto& c : cases) EXPECT_EQ(Dynamo::isSingleKeyHash(c.v), c.single) << c.name;

  EXPECT_TRUE(Dynamo::isAnonymous(record()));
  // A class value counts as anonymous along with records, while a map and an instance do not. Code
  // that branches on this must expect classes.
  EXPECT_TRUE(Dynamo::isAnonymous(Widget::staticClass().value()));
  EXPECT_FALSE(Dynamo::isAnonymous(hash()));
  EXPECT_FALSE(Dynamo::isAnonymous(widget(1)));
  EXPECT_FALSE(Dynamo::isAnonymous(Value()));
  EXPECT_TRUE(Dynamo::isAtomic(1));
  EXPECT_TRUE(Dynamo::isAtomic(1.5));
  EXPECT_TRUE(Dynamo::isAtomic("s"));
  EXPECT_TRUE(Dynamo::isAtomic(false));
  EXPECT_FALSE(Dynamo::isAtomic(Value()));
  EXPECT_FALSE(Dynamo::isAtomic(array()));
  EXPECT_TRUE(Dynamo::isIterable(array()));
  EXPECT_TRUE(Dynamo::isIterable(hash()));
  // A record becomes iterable by having a function under `iterator`; the next line shows that a
  // field of that name holding a number is not enough.
  EXPECT_TRUE(Dynamo::isIterable(record({{"iterator", Value(rt::fn([] { return Value(); }))}})));
  EXPECT_FALSE(Dynamo::isIterable(record({{"iterator", 1}})));
  // A string has a length but is treated as one atom, not as a sequence of characters.
  EXPECT_FALSE(Dynamo::isIterable(Value("abc")));
  EXPECT_FALSE(Dynamo::isIterable(Value()));
}

TEST(DynamoAccess, GetEnumData) {
  const rt::EnumInfo& g = verdicts();
  // Index 1 is Constrained, so its two arguments come back together as the array [3,why].
  Value constrained = g.make(1, {Value(3), Value("why")});
  EXPECT_EQ(toString(Dynamo::getEnumData(constrained, "Constrained")), "[3,why]");
  // A matching case without arguments gives an empty array, which keeps it apart from null, the
  // answer for another case or for a value that is no enum.
  EXPECT_EQ(toString(Dynamo::getEnumData(g.make(0), "Valid")), "[]");
  EXPECT_TRUE(Dynamo::getEnumData(constrained, "Invalid").isNull());
  EXPECT_TRUE(Dynamo::getEnumData(Value(), "Valid").isNull());
  EXPECT_TRUE(Dynamo::getEnumData(record(), "Valid").isNull());
}

TEST(DynamoWrite, ExcludeAndExtractCopyShallowAndLeaveTheInputAlone) {
  Value inner = record({{"q", 1}});
  Value map = hash({{"a", 1}, {"sub", inner}, {"n", Value()}});
  // The text is taken before any call and compared again at the end of the test, to show that none
  // of the operations wrote into the map.
  std::string before = toString(map);

  // Null exclusions remove nothing, but the result is still a new map, as the object comparison
  // below shows.
  Value all = Dynamo::exclude(map, Value());
  EXPECT_EQ(toString(all), before);
  EXPECT_NE(all.object(), map.object());
  EXPECT_EQ(all.dict()->get("sub").object(), inner.object());  // shallow

  EXPECT_EQ(toString(Dynamo::exclude(map, array({"a", "n"}))), "{sub => {q: 1}}");
  // The result is a map even for a record, which is why it prints with `=>`, and the names to
  // leave out may come as a list or an array.
  EXPECT_EQ(toString(Dynamo::exclude(record({{"a", 1}, {"b", 2}}), list({"b"}))), "{a => 1}");
  // For an instance the members include properties and methods, so `area` and `grow` have to be
  // named to leave just the fields.
  EXPECT_EQ(toString(Dynamo::exclude(widget(2, "w"), array({"grow", "area"}))), "{size => 2, label => w}");
  EXPECT_EQ(toString(Dynamo::exclude(Value(), array({"a"}))), "{}");

  struct Case {
    const char* name;
    Value holder;
    const char* result;
  } cases[] = {
      {"record", record({{"a", 1}, {"n", Value()}}), "{a => 1, n => null}"},
      {"map", hash({{"z", 3}, {"a", 1}, {"n", Value()}}), "{a => 1, z => 3, n => null}"},
      {"instance", widget(4), "{}"},
      {"null", Value(), "{}"},
  };
  // The result follows the order of the requested keys, not of the holder: the map holds z, a, n
  // and gives a, z, n. Absent keys are left out, while a key present with null is kept.
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::extract(c.holder, array({"a", "z", "n"}))), c.result) << c.name;
  // `area` is read through its getter, giving 16 for size 4, and the undeclared `nope` is skipped
  // without an error.
  EXPECT_EQ(toString(Dynamo::extract(widget(4, "w"), array({"label", "area", "nope"}))), "{label => w, area => 16}");
  EXPECT_EQ(toString(map), before);
}

TEST(DynamoWrite, MergeWritesIntoTheTargetByItsKind) {
  // `extra` is not declared by Widget, so the same source shows both what a map takes and what an
  // instance leaves out.
  Value source = record({{"size", 7}, {"label", "m"}, {"extra", true}});

  Value map = hash({{"size", 1}});
  // The target is changed in place and returned; comparing the objects proves that no copy was
  // made.
  EXPECT_EQ(Dynamo::merge(map, source).object(), map.object());
  EXPECT_EQ(toString(map), "{size => 7, label => m, extra => true}");

  Value rec = record();
  Dynamo::merge(rec, hash({{"b", 2}, {"a", 1}}));
  EXPECT_EQ(toString(rec), "{b: 2, a: 1}");

  Value w = widget(1);
  EXPECT_EQ(Dynamo::merge(w, source).object(), w.object());  // undeclared "extra" is skipped
  EXPECT_EQ(w.as<Widget>()->size, 7);
  EXPECT_EQ(w.as<Widget>()->label, "m");

  // A point cannot be changed in place, so the merged point is the return value and callers must
  // use it. `y` becomes 9 and the unknown coordinate `z` is ignored.
  Value p = Dynamo::merge(Value(rt::Point{1, 2}), record({{"y", 9}, {"z", 1}}));
  EXPECT_EQ(toString(p), "(x=1, y=9)");

  Value untouched = record({{"a", 1}});
  EXPECT_EQ(Dynamo::merge(untouched, Value()).object(), untouched.object());
  // Targets that cannot hold entries come back unchanged: the number stays 5 and null stays null.
  EXPECT_EQ(toString(Dynamo::merge(Value(5), source)), "5");
  EXPECT_TRUE(Dynamo::merge(Value(), source).isNull());
  EXPECT_EQ(toString(untouched), "{a: 1}");
}

// ---- Tree merges

struct MergeCase {
  const char* name;
  // On a conflict of plain values the second one wins. Either may be null, which then contributes
  // nothing.
  Value defaults, params;
  // Braces with `=>` are a map, braces around bare items are a list and brackets are an array, so
  // this text also fixes which container the merge builds.
  const char* result;
};

TEST(DynamoMerge, ParametersOverrideDefaultsKeyByKey) {
  // Two separate functions, which print alike but are not equal. In the last case `handlerA`
  // appears on both sides and is kept once, so three handlers in total become two.
  Value handlerA = rt::fn([] {}), handlerB = rt::fn([] {});
  MergeCase cases[] = {
      {"nested records merge", record({{"a", 1}, {"sub", record({{"x", 1}, {"y", 2}})}}),
       record({{"sub", record({{"y", 3}})}}), "{a => 1, sub => {x => 1, y => 3}}"},
      {"a null parameter overrides", record({{"a", 1}}), record({{"a", Value()}}), "{a => null}"},
      {"lists join without repeats", record({{"tags", array({1, 2})}}), record({{"tags", array({2, 3})}}),
       "{tags => {1, 2, 3}}"},
      {"a value joins a list", record({{"tags", 1}}), record({{"tags", array({2})}}), "{tags => {1, 2}}"},
      {"a list takes a value", record({{"tags", list({1})}}), record({{"tags", 2}}), "{tags => {1, 2}}"},
      {"nulls inside lists are dropped", record({{"tags", array({Value(), 1})}}), record({{"tags", array({1, Value()})}}),
       "{tags => {1}}"},
      {"a list and a later null keep the list", record({{"tags", array({1})}}), record({{"tags", Value()}}),
       "{tags => {1}}"},
      {"a tree replaces a value", record({{"sub", 5}}), record({{"sub", record({{"x", 1}})}}), "{sub => {x => 1}}"},
      {"a value replaces a tree", record({{"sub", record({{"x", 1}})}}), record({{"sub", 5}}), "{sub => 5}"},
      {"maps and records mix", hash({{"sub", hash({{"x", 1}})}}), record({{"sub", record({{"y", 2}})}}),
       "{sub => {x => 1, y => 2}}"},
      {"null defaults", Value(), record({{"a", 1}}), "{a => 1}"},
      {"null parameters", record({{"a", 1}}), Value(), "{a => 1}"},
      {"both null", Value(), Value(), "{}"},
      {"an instance contributes its members", record({{"size", 0}, {"k", 1}}), widget(2, "w"),
       "{size => 2, k => 1, label => w, area => 4, grow => <function>}"},
      {"equal handlers are not repeated", record({{"on", record({{"x", array({handlerA})}})}}),
       record({{"on", record({{"x", array({handlerA, handlerB})}})}}), "{on => {x => {<function>, <function>}}}"},
  };
  for (const auto& c : cases) {
    // The trees are shared objects that a merge could write into, so their text is taken before
    // the call and compared after it.
    std::string d = toString(c.defaults), p = toString(c.params);
    EXPECT_EQ(toString(Dynamo::m(c.defaults, c.params)), c.result) << c.name;
    EXPECT_EQ(toString(c.defaults), d) << c.name << ": defaults changed";
    EXPECT_EQ(toString(c.params), p) << c.name << ": params changed";
  }
}

TEST(DynamoMerge, HandlerListsKeepTheBaseHandlerFirst) {
  Value base = rt::fn([] {}), sub = rt::fn([] {});
  // The base handler is a plain value and the other sits in an array, so this also covers a single
  // value growing into a list.
  Value merged = Dynamo::m(record({{"on", record({{"drop", base}})}}), record({{"on", record({{"drop", array({sub})}})}}));
  Value handlers = merged.dict()->get("on").dict()->get("drop");
  ASSERT_TRUE(handlers.isList());
  ASSERT_EQ(handlers.list()->size(), 2u);
  // Both functions print as `<function>`, so the order has to be checked by object identity.
  EXPECT_EQ(handlers.list()->items()[0].object(), base.object());
  EXPECT_EQ(handlers.list()->items()[1].object(), sub.object());
}

TEST(DynamoMerge, MergeTreesReplacesListsUnlessDeep) {
  // Kept in a variable so that the result can be compared with this very array and not just with
  // its text.
  Value second = array({2});
  Value trees = array({record({{"tags", array({1})}}), record({{"tags", second}})});
  Value shallow = Dynamo::mergeTrees(trees);
  EXPECT_EQ(shallow.dict()->get("tags").object(), second.object());  // the second array itself
  // With the flag set, the tags 1 and 2 are joined into a new list. `mergeTrees` replaces unless
  // told otherwise, whereas `m` joins unless its third argument is false, as the next line shows.
  EXPECT_EQ(toString(Dynamo::mergeTrees(trees, true)), "{tags => {1, 2}}");
  EXPECT_EQ(toString(Dynamo::m(trees.array()->get(0), trees.array()->get(1), false)), "{tags => [2]}");

  // Later trees win; null items contribute nothing; subtrees still merge when not deep.
  Value three = list({record({{"a", 1}, {"s", record({{"x", 1}})}}), Value(),
                      hash({{"a", 2}, {"s", record({{"y", 2}})}}), record({{"b", 3}})});
  // `a` goes from 1 to 2, the null item changes nothing, both records under `s` are combined, and
  // `b` is added last.
  EXPECT_EQ(toString(Dynamo::mergeTrees(three)), "{a => 2, s => {x => 1, y => 2}, b => 3}");
}

TEST(DynamoMerge, MergeTreesOfOneTreeIsADeepCopyOfMaps) {
  Value leafArray = array({1});
  Value rec = record({{"a", record({{"b", record({{"c", 1}})}})}, {"arr", leafArray}});
  // A record passed directly counts as the one tree itself, not as a sequence of trees.
  Value copy = Dynamo::mergeTrees(rec);
  EXPECT_EQ(toString(copy), "{a => {b => {c => 1}}, arr => [1]}");
  EXPECT_EQ(copy.dict()->get("arr").object(), leafArray.object());  // leaves are shared

  Value inner = hash({{"x", 1}});
  Value map = hash({{"in", inner}});
  Value mapCopy = Dynamo::mergeTrees(map);
  EXPECT_NE(mapCopy.object(), map.object());
  EXPECT_NE(mapCopy.dict()->get("in").object(), inner.object());
  // Writes into the copy at the second level; `inner` still reading 1 proves that nested maps are
  // copied too, and not just the outer one.
  mapCopy.dict()->get("in").dict()->set("x", 2);
  EXPECT_EQ(toString(inner), "{x => 1}");
}

TEST(DynamoMerge, MergeTreesOfNonTrees) {
  EXPECT_EQ(toString(Dynamo::mergeTrees(Value())), "{}");
  EXPECT_EQ(toString(Dynamo::mergeTrees(Value(4))), "{}");
  // An instance passed directly is an error, though the same Widget is accepted as an item of an
  // array in the next check.
  EXPECT_EQ(errorOf([] { Dynamo::mergeTrees(widget(1)); }), "Missing iterator");
  // Members are read from the instance before the later record overrides them: `size` ends as 5
  // but `area` stays 1, the value computed from the original size.
  EXPECT_EQ(toString(Dynamo::mergeTrees(array({widget(1, "a"), record({{"size", 5}})}))),
            "{size => 5, label => a, area => 1, grow => <function>}");
}

TEST(DynamoMerge, EMergeIntoEachKindOfTarget) {
  // An entity applies the merge of the items once and ignores the exclusions.
  auto ent = entity();
  // The items are merged first, so `a` reaches the entity once, as 3. It is written although it is
  // named in the exclusions.
  Dynamo::eMerge(Value(ent), array({record({{"a", 1}}), record({{"b", 2}, {"a", 3}})}), array({"a"}));
  ASSERT_EQ(ent->applied.size(), 1u);
  EXPECT_EQ(toString(ent->applied[0]), "{a => 3, b => 2}");
  EXPECT_EQ(ent->writes, (std::vector<std::string>{"a=3", "b=2"}));

  Value map = hash({{"keep", 0}});
  // `keep` is excluded and stays 0 in the target, `new` is added, and the map itself is returned.
  EXPECT_EQ(Dynamo::eMerge(map, record({{"keep", 1}, {"new", 2}}), array({"keep"})).object(), map.object());
  EXPECT_EQ(toString(map), "{keep => 0, new => 2}");

  Value rec = record();
  Dynamo::eMerge(rec, list({record({{"only", 1}})}));  // one item: that item
  EXPECT_EQ(toString(rec), "{only: 1}");
  Dynamo::eMerge(rec, array());  // no items: nothing
  EXPECT_EQ(toString(rec), "{only: 1}");

  // With exclusions, an instance takes only what it declares; without, an undeclared key fails.
  Value w = widget(1);
  // `size` is written, `label` is held back by the exclusion, and the undeclared `bogus` is
  // dropped silently because exclusions were given.
  Dynamo::eMerge(w, record({{"size", 5}, {"label", "x"}, {"bogus", 1}}), array({"label"}));
  EXPECT_EQ(w.as<Widget>()->size, 5);
  EXPECT_EQ(w.as<Widget>()->label, "");
  // Entries are written one after another, so `size` is already 6 when `bogus` fails. The check
  // after this one confirms that nothing is rolled back.
  EXPECT_EQ(errorOf([&] { Dynamo::eMerge(w, record({{"size", 6}, {"bogus", 1}})); }), "Undeclared member bogus");
  EXPECT_EQ(w.as<Widget>()->size, 6);

  EXPECT_EQ(toString(Dynamo::eMerge(Value(3), record({{"a", 1}}))), "3");
  EXPECT_EQ(toString(Dynamo::eMerge(rec, Value())), "{only: 1}");
  // Null items are accepted and change nothing, but a number is neither a tree nor a sequence and
  // raises an error.
  EXPECT_EQ(errorOf([&] { Dynamo::eMerge(rec, Value(5)); }), "Missing iterator");
}

TEST(DynamoMerge, UniqueListsAndThePush) {
  // Repeats are judged by equality across number types, so 2.0 is dropped as a repeat of 2. The
  // first occurrence keeps its place and nulls are left out.
  EXPECT_EQ(toString(Dynamo::concatenateUnique(array({1, 2, Value(), 1}), list({2.0, 3}))), "{1, 2, 3}");
  EXPECT_EQ(toString(Dynamo::concatenateUnique(Value(), array({1}))), "{1}");
  EXPECT_EQ(toString(Dynamo::listUnique(array({"a", "b", "a", Value()}))), "{a, b}");
  // Null is an error here, although `concatenateUnique` treats a null side as empty.
  EXPECT_EQ(errorOf([] { Dynamo::listUnique(Value()); }), "Missing iterator");

  Value arr = array({1});
  EXPECT_FALSE(Dynamo::pushUnique(arr, 1.0));
  // Unlike the unique lists above, `pushUnique` accepts null as an item, once: the second attempt
  // answers false.
  EXPECT_TRUE(Dynamo::pushUnique(arr, Value()));
  EXPECT_FALSE(Dynamo::pushUnique(arr, Value()));
  EXPECT_EQ(toString(arr), "[1,null]");
  Value lst = list({1});
  EXPECT_TRUE(Dynamo::pushUnique(lst, 2));
  EXPECT_EQ(toString(lst), "{1, 2}");  // a list grows at its end

  std::vector<std::string> pushed;
  // A record with a function named `push` is accepted as a container, so the item is handed to
  // that function.
  Value custom = record({{"push", Value(rt::fn([&](Value v) { pushed.push_back(toString(v)); }))}});
  Dynamo::push(custom, 4);
  EXPECT_EQ(pushed, std::vector<std::string>{"4"});
  // The message contains the printed holder, so a change in how maps are printed would break this
  // text as well.
  EXPECT_EQ(errorOf([] { Dynamo::push(hash({{"a", 1}}), 1); }), "There is no push method in {a => 1}");
  EXPECT_EQ(errorOf([] { Dynamo::push(Value(), 1); }), "There is no push method in null");
  EXPECT_EQ(errorOf([] { Dynamo::pushUnique(Value(7), 1); }), "There is no push method in 7");
}

// ---- Conversions

TEST(DynamoConvert, ToHash) {
  Value map = hash({{"a", 1}});
  // A map is returned as it is, not copied. Writing into the result therefore writes into the
  // argument.
  EXPECT_EQ(Dynamo::toHash(map).object(), map.object());

  Value inner = record({{"q", 1}});
  Value rec = record({{"p", inner}, {"m", hash({{"z", 0}})}});
  Value shallow = Dynamo::toHash(rec, false);
  // Without depth the outer record becomes a map, while the nested record stays the same shared
  // object.
  EXPECT_EQ(shallow.dict()->get("p").object(), inner.object());
  Value deep = Dynamo::toHash(rec);
  EXPECT_EQ(toString(deep), "{p => {q => 1}, m => {z => 0}}");
  // The nested record still prints with a colon, so the deep conversion built new maps and did not
  // convert the input in place.
  EXPECT_EQ(toString(rec), "{p: {q: 1}, m: {z => 0}}");

  // Values without entries give null rather than an empty map, so a caller has to check before
  // using the result.
  EXPECT_TRUE(Dynamo::toHash(5).isNull());
  EXPECT_TRUE(Dynamo::toHash(Value()).isNull());
  EXPECT_EQ(toString(Dynamo::toHash(Value(rt::Point{1, 2.5}))), "{x => 1, y => 2.5}");
  EXPECT_EQ(toString(Dynamo::toHash(widget(3, "w"))), "{size => 3, label => w, area => 9, grow => <function>}");
}

TEST(DynamoConvert, ToAnonymousIsDeep) {
  Value map = hash({{"items", array({hash({{"a", 1}}), 2})}, {"l", list({hash()})}});
  Value anon = Dynamo::toAnonymous(map);
  // Maps become records inside arrays and lists as well, and the list under `l` comes out as an
  // array.
  EXPECT_EQ(toString(anon), "{items: [{a: 1},2], l: [{}]}");
  EXPECT_TRUE(anon.dict()->get("l").array()->get(0).isRecord());
  EXPECT_EQ(toString(map), "{items => [{a => 1},2], l => {{}}}");
  Value w = widget(1);
  // An instance is passed through as the same object; its members are not unpacked into a record.
  EXPECT_EQ(Dynamo::toAnonymous(w).object(), w.object());
  EXPECT_EQ(toString(Dynamo::toAnonymous(Value("s"))), "s");
  EXPECT_TRUE(Dynamo::toAnonymous(Value()).isNull());
}

TEST(DynamoConvert, ASelfContainingTreeFailsInsteadOfOverflowing) {
  auto loop = rt::Dict::makeRecord();
  // The record is now its own child, so a walk without a depth limit would go down until the stack
  // ran out. Each operation below has to stop with an error that can be caught.
  loop->set("self", Value(loop));
  EXPECT_EQ(errorOf([&] { Dynamo::mergeTrees(Value(loop)); }), "Nesting too deep");
  EXPECT_EQ(errorOf([&] { Dynamo::toAnonymous(Value(loop)); }), "Nesting too deep");
  EXPECT_EQ(errorOf([&] { Dynamo::clone(Value(loop)); }), "Nesting too deep");
  EXPECT_EQ(errorOf([&] { Dynamo::flatTree(Value(loop)); }), "Nesting too deep");
  loop->clear();  // break the cycle
}

// ---- Queries

TEST(DynamoQuery, MatchQuery) {
  Value rec = record({{"a", 1}, {"b", 2}});
  auto ent = entity({{"gold", 1}});
  // The member holds 3, yet the table expects a query for `hp` with null to match. The key is
  // found among the class members, but the compared value is not the member's.
  ent->hp = 3;
  struct Case {
    const char* name;
    Value item, query;
    bool match;
  } cases[] = {
      {"null query matches anything", rec, Value(), true},
      {"equal atoms", Value(5), Value(5), true},
      {"different atoms", Value(5), Value(6), false},
      {"an array is no query", rec, array({1}), false},
      {"record subset", rec, record({{"a", 1}}), true},
      {"map query on a record", rec, hash({{"a", 1.0}}), true},
      {"wrong value", rec, record({{"a", 2}}), false},
      {"absent key even with a null value", record({{"a", 1}}), record({{"a", 1}, {"b", Value()}}), false},
      {"present null matches null", record({{"b", Value()}}), record({{"b", Value()}}), true},
      {"map item", hash({{"a", 1}, {"b", 2}}), record({{"b", 2}}), true},
      {"map item lacking the key", hash({{"a", 1}}), hash({{"b", Value()}}), false},
      {"instance members", widget(2, "w"), record({{"label", "w"}, {"area", 4}}), true},
      {"instance undeclared", widget(2), record({{"other", Value()}}), false},
      {"entity sees class members", Value(ent), record({{"hp", Value()}}), true},
      {"entity data is not seen", Value(ent), record({{"gold", 1}}), false},
      {"atom item", Value(3), record({{"a", 1}}), false},
      {"nested records match by identity only", record({{"s", record()}}), record({{"s", record()}}), false},
      {"the same record", rec, rec, true},
  };
  // A query is a subset test: each of its keys must be present in the item with an equal value,
  // and extra keys in the item do not matter. Nested records compare by identity, so two empty
  // ones do not match.
  for (const auto& c : cases) EXPECT_EQ(Dynamo::matchQuery(c.item, c.query), c.match) << c.name;
}

TEST(DynamoQuery, FilterAndQuerySingle) {
  // The parameter is a double, so the integer items are converted on the way in: 2 and 3 pass, 1
  // does not.
  Value gt1 = rt::fn([](double x) { return x > 1; });
  // The input is an array but the result prints as a list, with braces.
  EXPECT_EQ(toString(Dynamo::filter(array({1, 2, 3}), gt1)), "{2, 3}");
  Value people = array({record({{"n", "p"}}), record({{"n", "q"}, {"age", 3}}), record({{"n", "r"}})});
  // A map as the filter is a query, so it picks the item by `n` and returns it whole, with `age`.
  EXPECT_EQ(toString(Dynamo::filter(people, hash({{"n", "q"}}))), "{{n: q, age: 3}}");
  EXPECT_EQ(toString(Dynamo::filter(Value(), gt1)), "{}");
  // A function answer counts only when it converts to true.
  EXPECT_EQ(toString(Dynamo::filter(array({0, 1, 2}), Value(rt::fn([](Value x) { return x.intValue() == 1 ? Value() : x; })))),
            "{2}");

  // The first match comes back as a record of its key and the item. For an array the key is the
  // index, here 1; for a map it is the entry's name.
  EXPECT_EQ(toString(Dynamo::querySingle(people, record({{"n", "q"}}))), "{key: 1, item: {n: q, age: 3}}");
  EXPECT_TRUE(Dynamo::querySingle(people, record({{"n", "zz"}})).isNull());
  EXPECT_EQ(toString(Dynamo::querySingle(hash({{"x", 1}, {"y", 5}}), gt1)), "{key: y, item: 5}");
  // A plain value as the query matches by equality. Here a record is searched by its fields, while
  // the instance in the last check is refused as not iterable.
  EXPECT_EQ(toString(Dynamo::querySingle(record({{"x", 1}, {"y", 5}}), 1)), "{key: x, item: 1}");
  EXPECT_TRUE(Dynamo::querySingle(Value(), gt1).isNull());
  // A matching null item answers null.
  EXPECT_TRUE(Dynamo::querySingle(array({Value(), 1}), Value(rt::fn([](Value) { return true; }))).isNull());
  EXPECT_EQ(errorOf([&] { Dynamo::querySingle(widget(1), gt1); }), "Missing iterator");
}

TEST(DynamoQuery, Match) {
  Value seq = array({1, 2, 3});
  struct Case {
    const char* name;
    Value value, pattern, exact;
    bool match;
  } cases[] = {
      {"substring", "abcd", "bc", Value(), true},
      {"exact string", "abcd", "bc", true, false},
      {"exact equal string", "bc", "bc", true, true},
      {"number against its text", 12, "12", Value(), true},
      {"null against text", Value(), "null", Value(), true},
      {"equal numbers", 2, 2.0, Value(), true},
      {"contained items", seq, array({3, 1}), Value(), true},
      {"contained items, exact count", seq, array({3, 1}), true, false},
      {"same items, exact", seq, list({3, 2, 1}), true, true},
      {"record pattern only by identity", record({{"k", 1}}), record({{"k", 1}}), Value(), false},
      {"map pattern is a query", record({{"k", 1}, {"j", 2}}), hash({{"k", 1}}), Value(), true},
      {"predicate", 5, Value(rt::fn([](double x) { return x > 4; })), Value(), true},
      {"predicate answering null", 5, Value(rt::fn([](Value) { return Value(); })), Value(), false},
      {"null value and iterable pattern", Value(), array(), Value(), false},
      {"atom against iterable", 1, array({1}), Value(), false},
  };
  // A null in `exact` asks for the loose form. For text that means substring and for sequences
  // containment in any order; the exact form needs equal strings or the same number of items.
  for (const auto& c : cases) EXPECT_EQ(Dynamo::match(c.value, c.pattern, c.exact), c.match) << c.name;

  // A keyed data object is matched by its lookup of a null key: null for the placeholder.
  EXPECT_TRUE(Dynamo::match(Value(entity()), Value()));
  // The null from the lookup is compared as its text, the same way the table matches a null value
  // against "null".
  EXPECT_TRUE(Dynamo::match(Value(entity()), "null"));
}

// ---- Tree paths, walks and copies

TEST(DynamoTree, DigFollowsPathsThroughEveryHolder) {
  auto ent = entity({{"deep", record({{"v", 9}})}});
  Value data = record({
      {"a", record({{"b", 1}})},
      {"items", array({"i0", "i1"})},
      {"list", list({record({{"name", "m"}}), record({{"name", "n"}, {"item", "x"}})})},
      {"ints", intHash({{4, "four"}})},
      {"map", hash({{"k", record({{"w", widget(2, "wl")}})}})},
      {"ent", Value(ent)},
      {"pt", Value(rt::Point{3, 4})},
  });
  // Serves as the expected text of the empty path, whose case keeps a pointer into this string,
  // and as the check that walking did not change the tree. It must stay alive and unchanged while
  // `cases` is used.
  const std::string before = toString(data);
  struct Case {
    const char* name;
    Value path;
    const char* result;
  } cases[] = {
      {"dotted", "a.b", "1"},
      {"array of steps", array({"a", "b"}), "1"},
      {"missing first step", "zz.b", "null"},
      {"empty path step", "a..b", "null"},
      {"array index", array({"items", 1}), "i1"},
      {"array index as integral float", array({"items", 1.0}), "i1"},
      {"array index out of range", array({"items", 5}), "null"},
      {"negative array index", array({"items", -1}), "null"},
      {"query step gives key and item", array({"list", record({{"name", "n"}})}), "{key: 1, item: {name: n, item: x}}"},
      {"then its item", array({"list", record({{"name", "n"}}), "item"}), "{name: n, item: x}"},
      {"query without a match", array({"list", record({{"name", "zz"}}), "item"}), "null"},
      {"int map", array({"ints", 4}), "four"},
      {"map then record then instance field", "map.k.w.label", "wl"},
      {"entity lookup", "ent.deep.v", "9"},
      {"point field", "pt.y", "4"},
      {"single step", "items", "[i0,i1]"},
      {"empty array path", array(), before.c_str()},
  };
  // A string path is split at the dots, while an array path keeps the type of each step, so
  // integers and queries can be used. A missing step ends the walk with null.
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::dig(data, c.path)), c.result) << c.name;
  EXPECT_EQ(toString(data), before);

  EXPECT_TRUE(Dynamo::dig(Value(), "a.b").isNull());
  // A bare number is a path of one step, here the index 1 of the array.
  EXPECT_EQ(toString(Dynamo::dig(array({5, 6}), 1)), "6");
  // Wrong kinds of step for their holders.
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, "items.1"); }), "Invalid cast");
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, array({"items", 0.5})); }), "Invalid cast");
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, array({"ints", "4"})); }), "Invalid cast");
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, array({"map", 1})); }), "Invalid cast");
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, array({"ent", 1})); }), "Invalid cast");
}

TEST(DynamoTree, DigUsesTheGetterForTheLastStepOnly) {
  std::vector<std::string> calls;
  // Receives the holder reached so far and the last key, and its answer becomes the result of the
  // whole walk.
  Value getter = rt::fn([&](Value holder, Value key) {
    calls.push_back(toString(holder) + "/" + toString(key));
    return Value("got");
  });
  Value data = record({{"a", record({{"b", 1}})}});
  EXPECT_EQ(toString(Dynamo::dig(data, "a.b", getter)), "got");
  EXPECT_EQ(toString(Dynamo::dig(data, "a", getter)), "got");
  EXPECT_EQ(toString(Dynamo::dig(data, array(), getter)), "got");
  // For `a.b` the first step is read normally and the getter sees the inner record with `b`. An
  // empty path has no last key, so the getter gets the whole tree and null.
  EXPECT_EQ(calls, (std::vector<std::string>{"{b: 1}/b", "{a: {b: 1}}/a", "{a: {b: 1}}/null"}));
  EXPECT_EQ(errorOf([&] { Dynamo::dig(data, "a.b", Value(3)); }), "Invalid call");
}

TEST(DynamoTree, PathJoinsSteps) {
  EXPECT_EQ(Dynamo::path(array({"a", "b", "c"})), "a.b.c");
  EXPECT_EQ(Dynamo::path(array()), "");
  // Numbers are turned into text, so the joined form loses the type of the step. For an array such
  // text cannot be given back to `dig`, which refuses "1" as an index.
  EXPECT_EQ(Dynamo::path(array({"list", 2})), "list.2");
  EXPECT_EQ(Dynamo::PATH_DELIMITER(), ".");
}

TEST(DynamoTree, WalksVisitLeavesDepthFirst) {
  Value w = widget(1);
  // Kept in a variable so that the leaf can be recognised by identity in the flattened list.
  Value ints = intHash({{1, "i"}});
  Value tree = record({{"x", array({1, list({2, Value()})})}, {"y", 3}, {"m", hash({{"w", w}, {"ih", ints}})}});
  std::vector<std::string> leaves;
  Dynamo::iterateTree(tree, Value(rt::fn([&](Value v) { leaves.push_back(toString(v)); })));
  // The null in the inner list is skipped. The instance and the integer map are each visited as
  // one leaf and are not entered.
  EXPECT_EQ(leaves, (std::vector<std::string>{"1", "2", "3", "test.dynamo.Widget", "{1 => i}"}));

  Value flat = Dynamo::flatTree(tree);
  ASSERT_EQ(flat.list()->size(), 5u);
  EXPECT_EQ(flat.list()->items()[0].object(), ints.object());  // the last leaf visited comes first
  EXPECT_EQ(toString(Dynamo::flatTree(record({{"x", array({1, 2})}, {"y", 3}}))), "{3, 2, 1}");
  EXPECT_EQ(toString(Dynamo::flatTree(Value())), "{}");
  // A single atom is a tree with one leaf, while null has none.
  EXPECT_EQ(toString(Dynamo::flatTree(7)), "{7}");
}

TEST(DynamoTree, MapTreeCopiesContainersAndTransformsLeaves) {
  Value tree = record({{"r", record({{"a", 1}})}, {"arr", array({2, Value()})}, {"n", Value()}, {"s", "t"}});
  std::string before = toString(tree);
  int nulls = 0;
  // Counts the nulls it receives, because `mapTree` passes null leaves to the function, unlike the
  // walk in `iterateTree`.
  Value f = rt::fn([&](Value v) -> Value {
    if (v.isNull()) {
      ++nulls;
      return "nil";
    }
    return v.isNumber() ? Value(v.floatValue() * 10) : v;
  });
  // The record becomes a map and the array a list, so the result need not have the container types
  // of the input.
  EXPECT_EQ(toString(Dynamo::mapTree(tree, f)), "{r => {a => 10}, arr => {20, nil}, n => nil, s => t}");
  // One null comes from the array and one from the field `n`.
  EXPECT_EQ(nulls, 2);
  EXPECT_EQ(toString(tree), before);
  // The keys of an integer map are lost: the value 5 becomes the only item, 50, of a list.
  EXPECT_EQ(toString(Dynamo::mapTree(intHash({{1, 5}}), f)), "{50}");  // other iterables become lists
}

TEST(DynamoTree, CloneCopiesLeavesThatKnowHowAndSharesTheRest) {
  auto dolly = rt::make<Sheep>();
  dolly->name = "dolly";
  Value w = widget(1);
  Value tree = record({{"flock", array({Value(dolly), w})}, {"n", 1}, {"p", Value(rt::Point{1, 2})}});
  Value copy = Dynamo::clone(tree);
  // The array has become a list in the copy. This is a reference into that list, so `copy` has to
  // stay alive for the checks below.
  const auto& flock = copy.dict()->get("flock").list()->items();
  ASSERT_EQ(flock.size(), 2u);
  auto* cloned = flock[0].as<Sheep>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, dolly.get());
  EXPECT_EQ(cloned->name, "dolly");
  // A generation of 1 shows that the Sheep was copied through its own method and just once; the
  // last check shows that the original stayed at 0.
  EXPECT_EQ(cloned->generation, 1);
  EXPECT_EQ(flock[1].object(), w.object());  // no clone member: shared
  EXPECT_EQ(toString(copy.dict()->get("p")), "(x=1, y=2)");
  EXPECT_EQ(dolly->generation, 0);
}

// ---- Names

TEST(DynamoRegistry, EveryOperationIsReachableByName) {
  // Touches the class before the registry is asked for it by name, so the lookup does not rely on
  // an earlier test having used it.
  Dynamo::staticClass();
  const rt::ClassInfo* info = rt::Registry::instance().findClass("Dynamo");
  ASSERT_NE(info, nullptr);
  // These are the names by which the operations are looked up at run time. A renamed C++ method
  // that keeps its registered name passes; a changed registered name fails.
  const char* ops[] = {
      "get", "getWithDefault", "withDefault", "ifExists", "ifExist", "set", "keys", "fields", "iterate", "hasField",
      "call", "keyOf", "singleKey", "isSingleKeyHash", "isAnonymous", "isAtomic", "isIterable", "getEnumData",
      "exclude", "extract", "merge", "mergeTrees", "m", "eMerge", "concatenateUnique", "pushUnique", "listUnique",
      "toHash", "toAnonymous", "array", "genArray", "genHash", "iteratorToArray", "iteratorToList", "reversedList",
      "siList", "first", "iterLast", "hasSingleItem", "listOrArray", "asDArray", "rangedSeq", "rearrange", "or",
      "without", "killIfAny", "contains", "difference", "subSequence", "matchASymbol", "matchPair", "ordered",
      "rankedCompare", "zip", "unzip", "map", "combine", "compact", "substrUtf8", "capitalizeFirst", "cutExtension",
      "multiSplit", "byteArrayToBytes", "matchQuery", "filter", "querySingle", "match", "dig", "path", "iterateTree", "flatTree",
      "mapTree", "clone"};
  for (const char* op : ops) {
    const rt::StaticMember* s = info->staticMember(Sym(op));
    // This has to stop the test on a missing name, because the next line reads through the
    // pointer. The name is printed to show which one is missing.
    ASSERT_NE(s, nullptr) << op;
    EXPECT_EQ(s->kind, rt::MemberKind::Method) << op;
  }

  Value cls = info->value();
  Value m = rt::getField(cls, "m");
  ASSERT_TRUE(m.isFunction());
  EXPECT_EQ(toString(m(record({{"a", array({1})}}), record({{"a", 2}}))), "{a => {1, 2}}");  // missing deep: true
  // The first item that is not null is chosen, so 0 wins over 5 although it would count as false.
  EXPECT_EQ(toString(rt::getField(cls, "or")(array({Value(), 0, 5}))), "0");
  // Position and length count characters, not bytes: from character 1, two characters are the
  // two-byte é and one l, three bytes in all.
  EXPECT_EQ(toString(rt::getField(cls, "substrUtf8")("h\xC3\xA9llo", 1, 2)), "\xC3\xA9l");
  EXPECT_EQ(toString(rt::getField(cls, "set")(record(), "k", 1)), "true");

  EXPECT_EQ(toString(rt::getField(cls, "PATH_DELIMITER")), ".");
  // The delimiter is shared by the whole process, so this write affects each later path until it
  // is put back.
  rt::setField(cls, "PATH_DELIMITER", "/");
  EXPECT_EQ(Dynamo::PATH_DELIMITER(), "/");
  // Restores the dot that the path tests rely on. The check before it does not end the test when
  // it fails, so this line still runs.
  rt::setField(cls, "PATH_DELIMITER", ".");
}

}  // namespace
}  // namespace orv

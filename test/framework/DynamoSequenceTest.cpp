// Dynamo on sequences and strings: copies, orders, comparisons, combinations and UTF-8 cutting.
#include <gtest/gtest.h>

#include "support/Errors.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "platform/io/ByteArray.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

using rt::array;
using rt::hash;
using rt::list;
using rt::record;
using rt::toString;

using test::errorOf;

/// An iterator known only by its dynamic `hasNext` and `next` members, counting down from n.
Value countdown(int n) {
  // Both closures copy what they capture, so the count sits behind a shared pointer: next must
  // lower the same number that hasNext tests. A start of 3 gives 3, 2, 1 and then ends, and a
  // second walk finds nothing left.
  auto left = std::make_shared<int>(n);
  return record({{"hasNext", Value(rt::fn([left] { return *left > 0; }))},
                 {"next", Value(rt::fn([left] { return (*left)--; }))}});
}

/// An iterable known only by its `iterator` member.
Value iterableOf(Value items) {
  // An iterator is asked for at each call, so unlike the countdown this value does not carry the
  // state of a walk itself.
  return record({{"iterator", Value(rt::fn([items] { return Value(rt::iteratorOf(items)); }))}});
}

TEST(DynamoSequence, CopiesAndConversions) {
  Value src = list({1, "b", Value()});
  // The text taken here is compared again after the conversions, so one that changed its source,
  // such as a reversal in place, would show.
  std::string before = toString(src);
  EXPECT_EQ(toString(Dynamo::array(src)), "[1,b,null]");
  EXPECT_EQ(toString(Dynamo::array(iterableOf(array({1, 2})))), "[1,2]");
  EXPECT_EQ(toString(Dynamo::array(hash({{"a", 1}, {"b", 2}}))), "[1,2]");  // a map gives its values
  EXPECT_EQ(toString(Dynamo::genArray(array({1, 2}), Value(rt::fn([](double x) { return x * 3; })))), "[3,6]");
  EXPECT_EQ(toString(Dynamo::genHash(array({"a", "b"}), Value(rt::fn([](std::string k) { return k + k; })))),
            "{a => aa, b => bb}");
  EXPECT_EQ(toString(Dynamo::iteratorToArray(countdown(3))), "[3,2,1]");
  EXPECT_EQ(toString(Dynamo::iteratorToList(countdown(2))), "{2, 1}");
  EXPECT_EQ(toString(Dynamo::iteratorToArray(Dynamo::keys(record({{"x", 1}, {"y", 2}})))), "[x,y]");
  EXPECT_EQ(toString(Dynamo::reversedList(src)), "{null, b, 1}");
  // A null is wrapped as an item, so the list holds one null and is not empty.
  EXPECT_EQ(toString(Dynamo::siList(Value())), "{null}");
  EXPECT_EQ(toString(src), before);

  Value arr = array({1}), lst = list();
  // Identity is compared here, not text: an array or a list must come back as the same object, so
  // a change made through the answer reaches the original. A map is neither and gives null.
  EXPECT_EQ(Dynamo::listOrArray(arr).object(), arr.object());
  EXPECT_EQ(Dynamo::listOrArray(lst).object(), lst.object());
  EXPECT_TRUE(Dynamo::listOrArray(hash()).isNull());
  EXPECT_EQ(Dynamo::asDArray(arr).object(), arr.object());

  // Anything that is no iterator or iterable fails the way a missing member call does.
  EXPECT_EQ(errorOf([] { Dynamo::array(Value()); }), "Missing iterator");
  EXPECT_EQ(errorOf([] { Dynamo::array(Value("abc")); }), "Missing iterator");
  // An array can be walked but is not itself an iterator, so it is refused here although
  // Dynamo::array takes it. The message also differs from the one for null below.
  EXPECT_EQ(errorOf([] { Dynamo::iteratorToArray(array({1})); }), "Null function call");
  EXPECT_EQ(errorOf([] { Dynamo::iteratorToList(Value()); }), "Missing iterator");
}

TEST(DynamoSequence, FirstLastAndSingleItem) {
  // A sequence whose only item is null and an empty one both read as null at either end. Only
  // hasSingleItem tells them apart, which is why both have a row.
  struct Case {
    const char* name;
    Value seq;
    const char* first;
    const char* last;
    bool single;
  } cases[] = {
      {"array", array({4, 5, 6}), "4", "6", false},
      {"one item", list({"x"}), "x", "x", true},
      {"one null item", array({Value()}), "null", "null", true},
      {"empty", array(), "null", "null", false},
      {"dynamic iterable", iterableOf(array({7, 8})), "7", "8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toString(Dynamo::first(c.seq)), c.first) << c.name;
    EXPECT_EQ(toString(Dynamo::iterLast(c.seq)), c.last) << c.name;
    EXPECT_EQ(Dynamo::hasSingleItem(c.seq), c.single) << c.name;
  }
  // Null passes for an empty sequence in first and hasSingleItem, but iterLast fails on it. A
  // plain number fails in first as well.
  EXPECT_TRUE(Dynamo::first(Value()).isNull());
  EXPECT_FALSE(Dynamo::hasSingleItem(Value()));
  EXPECT_EQ(errorOf([] { Dynamo::iterLast(Value()); }), "Missing iterator");
  EXPECT_EQ(errorOf([] { Dynamo::first(Value(3)); }), "Missing iterator");
}

TEST(DynamoSequence, RangesRearrangingAndOr) {
  // The end is left out, so 0 to 3 gives 0, 1, 2. A start equal to the end or past it, as in 5 to
  // 2, gives an empty array and no error.
  struct Range {
    int from, to;
    const char* result;
  } ranges[] = {{3, 3, "[]"}, {0, 3, "[0,1,2]"}, {5, 2, "[]"}, {-2, 1, "[-2,-1,0]"}};
  for (const auto& r : ranges) EXPECT_EQ(toString(Dynamo::rangedSeq(r.from, r.to)), r.result) << r.from << ".." << r.to;
  // A whole Float prints like an Int, so the texts above cannot show which kind the items are.
  EXPECT_TRUE(Dynamo::rangedSeq(0, 2).array()->get(0).isInt());

  // The second argument lists positions in the first. 2, 0 and 2.0 pick c, a and c, so a position
  // may repeat or be a whole Float, while 7 and -1 lie outside and give null.
  EXPECT_EQ(toString(Dynamo::rearrange(array({"a", "b", "c"}), array({2, 0, 2.0, 7, -1}))), "[c,a,c,null,null]");
  EXPECT_EQ(toString(Dynamo::rearrange(list({"a", "b"}), list({1}))), "[b]");
  // Digits in a string are not read as a position, and a null source fails with the same message.
  EXPECT_EQ(errorOf([] { Dynamo::rearrange(array({1}), array({"0"})); }), "Invalid cast");
  EXPECT_EQ(errorOf([] { Dynamo::rearrange(Value(), array({0})); }), "Invalid cast");

  // The answer is the first item that is not null. A record counts as a sequence when its length
  // is a number: with length 3, place 0 is missing, so b at place 1 comes before c at place 2.
  // With length 1 only place 0 is looked at and b is not reached. Other kinds give null without an
  // error.
  struct Or {
    const char* name;
    Value v;
    const char* result;
  } ors[] = {
      {"0 is not null", array({Value(), 0, 5}), "0"},
      {"all null", array({Value(), Value()}), "null"},
      {"empty", array(), "null"},
      {"list", list({Value(), "x"}), "x"},
      {"array-like record", record({{"length", 3}, {"2", "c"}, {"1", "b"}}), "b"},
      {"beyond its length", record({{"length", 1}, {"1", "b"}}), "null"},
      {"length is no number", record({{"length", "2"}, {"0", "a"}}), "null"},
      {"no length", record({{"0", "a"}}), "null"},
      {"null", Value(), "null"},
      {"number", Value(3), "null"},
  };
  for (const auto& c : ors) EXPECT_EQ(toString(Dynamo::or_(c.v)), c.result) << c.name;
}

TEST(DynamoSequence, WithoutAndKillIfAny) {
  // 1.0 equals 1 here, so both go. Every match is left out and the answer is a new list, while the
  // source keeps its four items.
  Value src = array({1, 2, 1.0, 3});
  EXPECT_EQ(toString(Dynamo::without(src, 1)), "{2, 3}");
  EXPECT_EQ(toString(src), "[1,2,1,3]");

  Value arr = array({1, 2, 2});
  // Unlike without, this changes the sequence it is given and takes out one match at most. The
  // answer tells whether something was removed.
  EXPECT_TRUE(Dynamo::killIfAny(arr, 2));
  EXPECT_EQ(toString(arr), "[1,2]");  // only the first
  EXPECT_FALSE(Dynamo::killIfAny(arr, 9));
  EXPECT_EQ(toString(arr), "[1,2]");
  Value lst = list({"a", "b"});
  EXPECT_TRUE(Dynamo::killIfAny(lst, "a"));
  EXPECT_FALSE(Dynamo::killIfAny(lst, "a"));
  EXPECT_EQ(toString(lst), "{b}");
  // A map or a null gives an error here, so false can be read as "the item was not there".
  EXPECT_EQ(errorOf([] { Dynamo::killIfAny(hash({{"a", 1}}), 1); }), "Removing not supported");
  EXPECT_EQ(errorOf([] { Dynamo::killIfAny(Value(), 1); }), "Removing not supported");
}

TEST(DynamoSequence, ContainsAndSubSequence) {
  // The order of items does not matter, but their number does: [1] does not contain [1,1] although
  // each item is found. With exact set, two items against three fail, while the same three in
  // another order pass. A null on either side gives false, even against an empty array.
  struct Case {
    Value a, b, exact;
    bool result;
  } cases[] = {
      {array({1, 2, 3}), array({3, 1}), Value(), true},
      {array({1, 2, 3}), array({3, 1}), true, false},
      {array({1, 2, 3}), list({3, 1, 2}), true, true},
      {array({1}), array({1, 1}), Value(), false},  // b has more items
      {array({1, 2}), array({1, 1}), Value(), true},  // repeats may share one item
      {array({1, 2}), array(), Value(), true},
      {array({"a"}), array({"b"}), Value(), false},
      {Value(), array(), Value(), false},
      {array(), Value(), Value(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dynamo::contains(c.a, c.b, c.exact), c.result)
        << toString(c.a) << " " << toString(c.b) << " exact " << toString(c.exact);

  // The items of b must stand side by side in a. For [1,3] in [1,2,1,3] the match begins at place
  // 0, and 2 against 3 ends it with false. An empty b is found at once.
  struct Sub {
    Value a, b;
    bool result;
  } subs[] = {
      {array({1, 2, 3}), array({2, 3}), true},
      {array({1, 2, 3}), array({2}), true},
      {array({1, 2, 1, 3}), array({1, 3}), false},  // only the first 1 is tried
      {array({1}), array(), true},
      {array(), array({1}), false},
      {array({1, 2}), array({2, 3}), false},  // a runs out
      {array({1, 2, 3, 4}), array({1, 2}), true},
      {array({1, 2}), array({9}), false},
  };
  for (const auto& c : subs) EXPECT_EQ(Dynamo::subSequence(c.a, c.b), c.result) << toString(c.a) << " " << toString(c.b);
}

TEST(DynamoSequence, DifferenceConsumesOneMatchPerItem) {
  Value a = array({1, 2, 2, 3});
  // Each item of b can pair with one item of a. The first 2 uses up the only 2 in b, so the second
  // 2 counts as unique, and 4 finds no partner and is absent.
  Value d = Dynamo::difference(a, array({2, 4}));
  EXPECT_EQ(toString(d), "{unique: {1, 2, 3}, common: {2}, absent: {4}}");
  EXPECT_EQ(toString(a), "[1,2,2,3]");
  // The same holds the other way round: one x pairs, and the extra x of b is left as absent.
  EXPECT_EQ(toString(Dynamo::difference(list({"x"}), list({"x", "x"}))), "{unique: {}, common: {x}, absent: {x}}");
}

TEST(DynamoSequence, MatchASymbolAndMatchPair) {
  // Items are compared by their text form, so the Int 1 matches "1" and, below, a null item
  // matches the text "null".
  EXPECT_TRUE(Dynamo::matchASymbol(array({",", 1}), "1"));
  EXPECT_FALSE(Dynamo::matchASymbol(array({",", 1}), ";"));
  EXPECT_TRUE(Dynamo::matchASymbol(array({Value()}), "null"));

  // The score prefers items close to x; equal scores keep the earlier item.
  Value closeness = rt::fn([](double item, double x) { return -std::abs(item - x); });
  // For x = 10 the items 1, 9 and 30 score -9, -1 and -20, so 9 wins, while 4 and 16 both score
  // -6. The item 10 would score 0 and beat them all, so x itself must be passed over. A null in
  // first place gives null even though 3 follows it.
  struct Case {
    const char* name;
    Value x, items;
    const char* best;
  } cases[] = {
      {"closest", 10, array({1, 9, 30}), "9"},
      {"never x itself", 10, array({10, 4, 16}), "4"},  // 4 and 16 tie: the earlier stays
      {"x first and alone", 10, array({10}), "null"},
      {"empty", 10, array(), "null"},
      {"null first item", 10, array({Value(), 3}), "null"},
      {"tie keeps the earlier", 5, array({3, 7}), "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::matchPair(c.x, c.items, closeness)), c.best) << c.name;

  Value equal = rt::fn([] { return 1; });
  EXPECT_EQ(toString(Dynamo::matchPair("x", array({"x", "p", "q"}), equal)), "p");
  EXPECT_EQ(errorOf([] { Dynamo::matchPair(1, array({2, 3}), Value()); }), "Null function call");
}

TEST(DynamoSequence, OrderedPutsListedItemsFirst) {
  // Items found in the order take their places from it, and the others follow as they came: z and
  // y stay in that sequence behind a and b. In the last row 1.0 takes the place of the Int 1.
  struct Case {
    Value items, order;
    const char* result;
  } cases[] = {
      {array({"c", "x", "a", "b"}), array({"a", "b", "c"}), "{a, b, c, x}"},
      {array({"b", "z", "a", "y"}), array({"a", "b"}), "{a, b, z, y}"},
      {array({"z", "y"}), array(), "{z, y}"},
      {array({"a", "a2", "a"}), array({"a"}), "{a, a2}"},  // a later item at the same place replaces the earlier
      {array(), array({"a"}), "{}"},
      {array({2, 1.0}), array({1, 2}), "{1, 2}"},
  };
  for (const auto& c : cases) {
    // The items are passed as an iterator, so each row gets its own. The last check of this test
    // passes a bare array and fails.
    Value it = Value(rt::iteratorOf(c.items));
    EXPECT_EQ(toString(Dynamo::ordered(it, c.order)), c.result) << toString(c.items);
  }
  // Only 1 is listed, so it moves to the front, and 3 and 2 keep the sequence in which the
  // countdown gave them.
  EXPECT_EQ(toString(Dynamo::ordered(countdown(3), array({1}))), "{1, 3, 2}");
  EXPECT_EQ(errorOf([] { Dynamo::ordered(array({1}), array()); }), "Null function call");
}

TEST(DynamoSequence, RankedCompareSortsUnlistedFirst) {
  Value order = array({"a", "b"});
  // An item that is not in the order acts as if it stood before the first place, so zz sorts ahead
  // of a. Two such items compare as equal whatever their texts are.
  struct Case {
    Value a, b;
    int result;
  } cases[] = {
      {"a", "b", -1}, {"b", "a", 1}, {"a", "a", 0}, {"zz", "a", -1}, {"b", "zz", 1}, {"zz", "yy", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dynamo::rankedCompare(c.a, c.b, order), c.result) << toString(c.a) << " vs " << toString(c.b);
  // Positions are found by text form.
  EXPECT_EQ(Dynamo::rankedCompare(2, 1, array({"1", "2"})), 1);
  EXPECT_EQ(Dynamo::rankedCompare(2, 1, array({1, 2})), 0);  // Ints are not their text
}

TEST(DynamoSequence, ZipUnzipAndMap) {
  // The shorter side sets the length: c finds no partner and is dropped, as z is in the next
  // check, where a null also serves as a key.
  EXPECT_EQ(toString(Dynamo::zip(array({"a", "b", "c"}), list({1, 2}))), "{a => 1, b => 2}");
  EXPECT_EQ(toString(Dynamo::zip(array({1, Value()}), array({"x", "y", "z"}))), "{1 => x, null => y}");
  // The two arrays run in step, so a key and its value share one index. A null value therefore
  // keeps its place and is not skipped.
  EXPECT_EQ(toString(Dynamo::unzip(record({{"k", 1}, {"j", Value()}}))), "{keys: [k,j], values: [1,null]}");
  EXPECT_EQ(toString(Dynamo::unzip(Value())), "{keys: [], values: []}");
  Value joined = rt::fn([](std::string k, Value v) { return k + "=" + toString(v); });
  EXPECT_EQ(toString(Dynamo::map(hash({{"a", 1}, {"b", 2}}), joined)), "{a => a=1, b => b=2}");
}

TEST(DynamoSequence, CombineReversesAtEveryLevel) {
  // The order of the results is fixed along with their texts. The first part runs backwards in
  // each row that has several choices there. The last part runs backwards with one part (c, b, a),
  // forwards with two (b_x, b_y) and backwards again with three (b.x.2, b.x.1), as each level
  // turns round what the level below it gave.
  struct Case {
    const char* name;
    Value items, separator;
    const char* result;
  } cases[] = {
      {"two parts", array({array({"a", "b"}), array({"x", "y"})}), "_", "{b_x, b_y, a_x, a_y}"},
      {"one part", array({array({"a", "b", "c"})}), "_", "{c, b, a}"},
      {"empty choice adds no separator", array({array({"a", ""}), array({"x"})}), "_", "{x, a_x}"},
      {"no separator", array({array({"a"}), list({"x", "y"})}), Value(), "{ax, ay}"},
      {"no parts", array(), "_", "{}"},
      {"a null part ends the walk", array({array({"a"}), Value(), array({"x"})}), "-", "{a}"},
      {"three parts", array({array({"a", "b"}), array({"x"}), array({"1", "2"})}), ".",
       "{b.x.2, b.x.1, a.x.2, a.x.1}"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(Dynamo::combine(c.items, c.separator)), c.result) << c.name;
  // The empty prefix alone stands for no parts.
  EXPECT_EQ(Dynamo::combine(array(), Value()).list()->size(), 1u);
}

TEST(DynamoSequence, CompactIsCanonical) {
  // Equal contents must give equal text, so fields are sorted by name and items by value before
  // joining. 1, 2.5, 3, 10 is the order of numbers; sorted as text, 10 would come before 2.5. A
  // null separator means a bar, and nulls go last.
  struct Case {
    const char* name;
    Value v, separator;
    const char* result;
  } cases[] = {
      {"record in any field order", record({{"b", 2}, {"a", 1}}), Value(), "a:1|b:2"},
      {"same record reordered", record({{"a", 1.0}, {"b", 2}}), Value(), "a:1|b:2"},
      {"map entries", hash({{"z", Value()}, {"y", "s"}}), ",", "y:s,z:null"},
      {"numbers by value", array({10, 3, 1, 2.5}), Value(), "1|2.5|3|10"},
      {"strings by bytes", list({"b", "B", "a"}), Value(), "B|a|b"},
      {"single item", array({7}), Value(), "7"},
      {"empty record", record(), Value(), ""},
      {"empty array", array(), Value(), ""},
      {"nulls last", array({Value(), 2, Value(), 1}), Value(), "1|2|null|null"},
      {"null value", Value(), Value(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Dynamo::compact(c.v, c.separator), c.result) << c.name;

  // Kinds that the ordering cannot rank consistently still sort without harm.
  std::vector<Value> mixed;
  // This gives 67 Ints, 67 strings and 66 nulls, mixed in turn.
  for (int i = 0; i < 200; ++i) {
    mixed.emplace_back(i % 3 == 0 ? Value(i) : (i % 3 == 1 ? Value(std::to_string(i) + "x") : Value()));
  }
  auto arr = rt::Array::make(mixed);
  std::string out = Dynamo::compact(Value(arr));
  // No item holds a bar itself, so 199 bars mean that 200 items came out of the sort. Their order
  // is left open.
  EXPECT_EQ(std::count(out.begin(), out.end(), '|'), 199);
}

TEST(DynamoString, SubstrUtf8CountsCharacters) {
  const std::string e2 = "\xC3\xA9";  // a two-byte character
  const std::string e3 = "\xE2\x82\xAC";
  const std::string e4 = "\xF0\x9F\x98\x80";
  // Position and length count characters. In the first row position 1 steps over both bytes of the
  // leading character and gives ab, where counting bytes would cut that character in half. The
  // length runs from the position as given: three characters from -2 end before place 1, so only a
  // is left. In the last row the lead byte announces three bytes, so a and b are taken as part of
  // it unchecked, and place 1 is c.
  struct Case {
    const char* name;
    std::string s;
    int pos;
    Value len;
    std::string result;
  } cases[] = {
      {"after a two-byte character", e2 + "abc", 1, 2, "ab"},
      {"null length runs to the end", e2 + "abc", 1, Value(), "abc"},
      {"zero length", e2 + "abc", 0, 0, ""},
      {"negative length runs to the end", "abcd", 2, -1, "cd"},
      {"multi-byte characters kept whole", "a" + e3 + e4 + "b", 1, 2, e3 + e4},
      {"byte 127 is one character", "\x7F" "b", 1, 1, "b"},
      {"past the end", "ab", 5, 2, ""},
      {"length past the end", "ab", 1, 9, "b"},
      {"a negative position starts at 0", "abc", -2, 3, "a"},
      {"empty string", "", 0, 3, ""},
      // A lead byte that announces more bytes than remain never reads past the end.
      {"truncated four-byte character", "a\xF0\x9F", 1, 1, "\xF0\x9F"},
      {"lone lead byte at the end", "ab\xE2", 2, Value(), "\xE2"},
      {"four-byte lead at the end", "\xF8", 0, 5, "\xF8"},
      {"continuation skipped inside a character", "\xE2" "ab" "c", 1, 1, "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dynamo::substrUtf8(c.s, c.pos, c.len), c.result) << c.name;

  EXPECT_EQ(errorOf([] { Dynamo::substrUtf8("\x80" "abc", 1, 1); }), "Invalid UTF-8 character");
  // An empty text from errorOf means that nothing was thrown.
  EXPECT_EQ(errorOf([&] { Dynamo::substrUtf8("a" + e2, 2, 1); }), "");  // the end stops the walk
  // The first two bytes are one whole character, so the extra A9 stands where a new one should
  // begin.
  EXPECT_EQ(errorOf([] { Dynamo::substrUtf8("\xC3\xA9\xA9" "b", 0, 3); }), "Invalid UTF-8 character");
  // The same byte fails above when the walk has to step over it. With length 0 the answer is ready
  // before a byte is looked at.
  EXPECT_EQ(errorOf([] { Dynamo::substrUtf8("\x80", 0, 0); }), "");  // nothing to count
}

TEST(DynamoString, SubstrUtf8NeverReadsOutsideArbitraryBytes) {
  // Random bytes, positions and lengths: the answer is a piece of the input or the error.
  std::mt19937 rng(7);
  // The fixed seed gives the same inputs on each run, so a failure can be repeated. Strings have 0
  // to 11 bytes, while positions and lengths run from -2 to 13, which covers values below zero and
  // past the end. About one length in four is null.
  for (int round = 0; round < 3000; ++round) {
    std::string s(rng() % 12, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() % 256);
    int pos = static_cast<int>(rng() % 16) - 2;
    Value len = rng() % 4 == 0 ? Value() : Value(static_cast<int>(rng() % 16) - 2);
    std::string out;
    std::string error = errorOf([&] { out = Dynamo::substrUtf8(s, pos, len); });
    if (error.empty()) {
      // An empty answer is found in any string, so this check catches an answer with bytes that
      // the input does not hold in that sequence.
      EXPECT_NE(s.find(out), std::string::npos);
    } else {
      EXPECT_EQ(error, "Invalid UTF-8 character");
    }
  }
}

TEST(DynamoString, CapitalizeAndCutExtension) {
  // Through the registry, as texts and names reach it.
  const Value dynamo = Dynamo::staticClass().value();
  // The change is made to one whole character, not to its first byte, and its size may change: the
  // dotless i takes two bytes and its upper case one, so the rest of the text has to move up.
  // Broken bytes at the start come back as they were, where substrUtf8 may report an error.
  struct Cap {
    const char* in;
    const char* out;
  } caps[] = {
      {"hello", "Hello"}, {"Hello", "Hello"}, {"", ""}, {"1a", "1a"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},        // "été": only the first character
      {"\xC3\xBC" "ber", "\xC3\x9C" "ber"},                 // "über"
      {"\xCF\x89\xCE\xBC", "\xCE\xA9\xCE\xBC"},           // Greek "ωμ"
      {"\xD1\x91\xD0\xBB", "\xD0\x81\xD0\xBB"},           // Cyrillic "ёл"
      {"\xC4\xB1z", "Iz"},                               // dotless "ı": the upper case is shorter
      {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\x80x"},         // a four-byte character
      {"\xC3\x9F" "a", "\xC3\x9F" "a"},                     // "ß" has no one-character upper case
      {"\xC3", "\xC3"}, {"\x80" "abc", "\x80" "abc"}, {"\xC3" "a", "\xC3" "a"},  // no character to change
  };
  for (const auto& c : caps) {
    EXPECT_EQ(Dynamo::capitalizeFirst(c.in), c.out) << c.in;
    EXPECT_EQ(toString(rt::callField(dynamo, "capitalizeFirst", std::vector<Value>{Value(c.in)})), c.out) << c.in;
  }

  // The cut falls at the first dot, not the last, so a.b.png gives a. A dot in first place does
  // not start an extension: .hidden stays whole and does not become empty.
  struct Cut {
    const char* in;
    const char* out;
  } cuts[] = {{"a.b.png", "a"}, {"sheet.png", "sheet"}, {".hidden", ".hidden"}, {"plain", "plain"}, {"", ""},
              {"dot.", "dot"}};
  for (const auto& c : cuts) EXPECT_EQ(Dynamo::cutExtension(c.in), c.out) << c.in;
}

TEST(DynamoString, MultiSplitKeepsOrDropsSeparators) {
  // Separators are items of the result unless drop is true. The first row gives four items, a, two
  // commas and b, which print with three more commas between them. No empty piece appears between
  // neighbouring separators or at the ends. The two bytes of one character, given as separators,
  // split nothing, as the text is compared by whole characters.
  struct Case {
    const char* s;
    Value separators, drop;
    const char* result;
  } cases[] = {
      {"a,,b", array({","}), Value(), "[a,,,,,b]"},
      {"a,,b", array({","}), true, "[a,b]"},
      {"one two,three", list({" ", ","}), Value(), "[one, ,two,,,three]"},
      {",lead and trail,", array({","}), true, "[lead and trail]"},
      {"", array({","}), Value(), "[]"},
      {"none", array({","}), Value(), "[none]"},
      {"a1b", array({1}), Value(), "[a,1,b]"},  // separators compare by text form
      // Characters, not bytes: any character separates, and none matches part of another.
      {"na\xC3\xAFve caf\xC3\xA9", array({" "}), Value(), "[na\xC3\xAFve, ,caf\xC3\xA9]"},
      {"a\xE2\x80\x94" "b", array({"\xE2\x80\x94"}), Value(), "[a,\xE2\x80\x94,b]"},
      {"\xE4\xB8\x80\xE3\x80\x81\xE4\xBA\x8C", array({"\xE3\x80\x81"}), true, "[\xE4\xB8\x80,\xE4\xBA\x8C]"},
      {"\xC3\xA9\xC3\xA9", array({"\xA9", "\xC3"}), Value(), "[\xC3\xA9\xC3\xA9]"},
      {"x\xFF" "y", array({"\xFF"}), true, "[x,y]"},  // a stray byte is a character of its own
  };
  const Value dynamo = Dynamo::staticClass().value();
  for (const auto& c : cases) {
    EXPECT_EQ(toString(Dynamo::multiSplit(c.s, c.separators, c.drop)), c.result) << c.s << " drop " << toString(c.drop);
    EXPECT_EQ(toString(rt::callField(dynamo, "multiSplit", std::vector<Value>{Value(c.s), c.separators, c.drop})),
              c.result)
        << c.s;
  }
  // A null in place of the separators is an error, not a request to keep the text in one piece.
  EXPECT_EQ(errorOf([] { Dynamo::multiSplit("a,b", Value()); }), "Missing iterator");
}

TEST(DynamoStrings, ByteArrayToBytesCopiesAllBytesFromTheStartAndLeavesThePositionAtTheEnd) {
  // The function is fetched as a value from the class, so its calls below take and return plain
  // Values, and the result has to be cast back to a byte array.
  const Value toBytes = rt::getField(Dynamo::staticClass().value(), "byteArrayToBytes");
  ASSERT_TRUE(toBytes.isFunction());
  auto source = platform::ByteArray::make({0x00, 0xFF, 'a', 0x80});
  source->setPosition(3);  // a half-read array still gives all its bytes
  Value copy = toBytes(Value(source));
  auto* bytes = copy.as<platform::ByteArray>();
  ASSERT_NE(bytes, nullptr);
  // Handing back the source itself would pass the byte check that follows, but a later write to
  // one would then show in the other.
  EXPECT_NE(bytes, source.get());
  EXPECT_EQ(std::vector<uint8_t>(bytes->bytes().begin(), bytes->bytes().end()),
            (std::vector<uint8_t>{0x00, 0xFF, 'a', 0x80}));
  // The position moves from 3 to 4, the length of the source. A caller that still needs its old
  // place must save it first and set it again.
  EXPECT_EQ(source->position(), 4);

  // An empty source gives an empty byte array, not null, so the result can be used without a
  // check.
  EXPECT_EQ(toBytes(Value(platform::ByteArray::make())).as<platform::ByteArray>()->length(), 0);
  EXPECT_EQ(errorOf([&] { toBytes(Value("text")); }), "Not a byte array");
}

}  // namespace
}  // namespace orv

/*
 * Checks how localisation keys become text, and how the test-mode flag is taken from the same
 * table. Each test defines the table as "loc" in the Context, or leaves it undefined, then calls
 * the localisation functions, which take no table argument. The order therefore matters: a table
 * must be defined before the call that is to see it.
 */
#include "game/shell/Localisation.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/Context.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using rt::Sym;

class Loc : public test::FrameworkTest {};

TEST_F(Loc, LooksKeysUpInTheTable) {
  // "a.b" exists both as a member and as a path through "a", so splitting at the dot would give
  // "nested" instead of "dotted".
  Context::define(Sym("loc"), platform::Json::parse(R"({
    "hello": "Hello", "a.b": "dotted", "a": {"b": "nested"}, "n": 5, "f": 1.5, "t": true,
    "nothing": null, "": "the empty member"})"));
  struct Case {
    const char* what;
    Value key;
    // Null and "" are different results here: an empty array must give a string.
    Value text;         // null: the null string
    const char* error;  // or the error raised
  } cases[] = {
      {"a string member", "hello", "Hello", nullptr},
      {"the empty key is the empty text, whatever the table holds", "", "", nullptr},
      {"a dot is part of the name", "a.b", "dotted", nullptr},
      {"a missing key is the null string", "missing", Value(), nullptr},
      {"a member holding null is the null string", "nothing", Value(), nullptr},
      {"an Int member in its text form", "n", "5", nullptr},
      {"a Float member in its text form", "f", "1.5", nullptr},
      {"a Bool member in its text form", "t", "true", nullptr},
      {"an array joins with one space", rt::array({"hello", "a.b"}), "Hello dotted", nullptr},
      {"nested arrays are expanded", rt::array({"hello", rt::array({"n", rt::array({"t"})})}), "Hello 5 true", nullptr},
      {"a missing key in an array adds no text", rt::array({"missing", "hello", "missing"}), " Hello ", nullptr},
      {"an empty array is the empty text", rt::array({}), "", nullptr},
      {"null", Value(), Value(), "Invalid loc key null"},
      {"an Int", 5, Value(), "Invalid loc key 5"},
      {"a Float", 2.5, Value(), "Invalid loc key 2.5"},
      {"a Bool", true, Value(), "Invalid loc key true"},
      {"an invalid key inside an array", rt::array({"hello", Value()}), Value(), "Invalid loc key null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Error rows leave `text` null as well, so they must be handled before the null-text check
    // below.
    if (c.error) {
      EXPECT_EQ(test::errorOf([&] { (void)localisation::loc(c.key); }), c.error);
      continue;
    }
    const Value got = localisation::loc(c.key);
    if (c.text.isNull()) {
      EXPECT_TRUE(got.isNull()) << toString(got);
    } else {
      // Checked before str() is read: the number 5 must come back as the string "5". A failure
      // here ends the whole test, not just this row.
      ASSERT_TRUE(got.isString()) << toString(got);
      EXPECT_EQ(got.str(), c.text.str());
    }
  }
}

TEST_F(Loc, BeforeTheTableArrivesKeysHaveNoText) {
  EXPECT_TRUE(localisation::loc("hello").isNull());
  EXPECT_EQ(localisation::loc("").str(), "");
  // Neither key has text, so only the separator between them remains.
  EXPECT_EQ(localisation::loc(rt::array({"a", "b"})).str(), " ");
}

TEST_F(Loc, TestModeFollowsTheTableAndIsOffWithoutIt) {
  localisation::applyTestMode();
  EXPECT_EQ(toString(Context::lookup(Sym("testMode"))), "false") << "no table";
  Context::define(Sym("loc"), platform::Json::parse(R"({"hello": "Hello"})"));
  localisation::applyTestMode();
  EXPECT_EQ(toString(Context::lookup(Sym("testMode"))), "false") << "no member";
  // The flag is false up to here, so true can only come from this table's member.
  Context::define(Sym("loc"), platform::Json::parse(R"({"testMode": true})"));
  localisation::applyTestMode();
  EXPECT_EQ(toString(Context::lookup(Sym("testMode"))), "true");
}

}  // namespace
}  // namespace orv::game

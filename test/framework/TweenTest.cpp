/*
 * Checks Tween values, which are enum values with the cases To, FromTo, Now and Sequence. Tweens
 * are built by the C++ constructors or by name through the registry, then inspected with caseOf,
 * params, withParams and is.
 */
#include "framework/Tween.h"

#include <gtest/gtest.h>

#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv {
namespace {

TEST(TweenTest, CasesKeepTheirIndexAndAreCreatedByName) {
  (void)Tween::info();
  Value params = rt::record({{"duration", 1}});
  std::vector<Value> args{0, 10, params};
  Value byName = rt::Registry::instance().createEnum("Tween", "FromTo", args);
  EXPECT_EQ(Tween::caseOf(byName), Tween::Case::FromTo);
  EXPECT_EQ(Tween::caseOf(Tween::To(1)), Tween::Case::To);
  EXPECT_EQ(Tween::caseOf(Tween::Now(1)), Tween::Case::Now);
  EXPECT_EQ(Tween::caseOf(Tween::Sequence(Value())), Tween::Case::Sequence);
  // Creation by name wants the full argument list, so one argument is too few here although
  // Tween::To(1) compiles without params.
  std::vector<Value> tooFew{1};
  EXPECT_THROW((void)rt::Registry::instance().createEnum("Tween", "To", tooFew), rt::Error);
  EXPECT_THROW((void)rt::Registry::instance().createEnum("Tween", "Later", {}), rt::Error);
}

TEST(TweenTest, ParamsAreReadAndReplacedForEveryCaseThatHasThem) {
  Value p = rt::record({{"duration", 2}});
  Value q = rt::record({{"rate", 5}});
  const Value tweens[] = {Tween::To(10, p), Tween::FromTo(0, 10, p), Tween::Sequence(rt::array({1}), p)};
  for (const Value& t : tweens) {
    SCOPED_TRACE(toString(t));
    EXPECT_TRUE(Tween::params(t).same(p));
    Value replaced = Tween::withParams(t, q);
    EXPECT_EQ(Tween::caseOf(replaced), Tween::caseOf(t));
    EXPECT_TRUE(Tween::params(replaced).same(q));
    // The other arguments travel unchanged.
    const auto& before = t.enumValue()->args();
    const auto& after = replaced.enumValue()->args();
    // The params record is the last argument, so the loop stops one short of it: FromTo compares
    // two arguments, Sequence one.
    for (size_t i = 0; i + 1 < before.size(); ++i) EXPECT_TRUE(before[i].same(after[i]));
  }
  Value now = Tween::Now(5);
  EXPECT_TRUE(Tween::params(now).isNull());
  // Now carries no params, so withParams hands back the same value instead of failing.
  EXPECT_TRUE(Tween::withParams(now, q).same(now));
}

TEST(TweenTest, OtherValuesAreNoTweens) {
  EXPECT_FALSE(Tween::is(Value()));
  EXPECT_FALSE(Tween::is(Value(3)));
  EXPECT_FALSE(Tween::is(rt::record({{"To", 1}})));
  // For a value that is no tween caseOf throws, while params just gives null.
  EXPECT_THROW((void)Tween::caseOf(Value(3)), rt::Error);
  EXPECT_TRUE(Tween::params(Value("x")).isNull());
}

}  // namespace
}  // namespace orv

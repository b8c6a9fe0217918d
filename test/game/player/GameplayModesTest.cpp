/*
 * Checks the context values that follow from the gameplay mode: expertMode gives an emit cycle of
 * 15 and durations of 16, other modes 12 and 24. The definitions are installed in SetUp, before a
 * profile exists. The tests then make a profile current, write its mode directly or through the
 * context path, and read the derived values back from the context.
 */
#include "game/player/GameplayModes.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "runtime/Dict.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using rt::Value;

class GameplayModesTest : public test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    GameplayModes::define();
  }
  static Ref<Entity> profileIn(const char* mode) {
    return Entity::create(rt::record({{"strict", false}, {"gameplayMode", mode}}));
  }
  static Value ctx(const char* key) { return Context::lookup(rt::Sym(key)); }
  // The three durations are expected to share one number, and the key in the message tells which
  // of them differs.
  static void expectValues(const char* mode, int cycle, int duration) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(toString(ctx("gameplayMode")), mode);
    EXPECT_EQ(toString(ctx("emitCycle")), std::to_string(cycle));
    for (const char* key : {"timerFrozenDuration", "goldenSheepVisibleDuration", "speedBoostDuration"})
      EXPECT_EQ(toString(ctx(key)), std::to_string(duration)) << key;
  }
};

TEST_F(GameplayModesTest, FixedValuesAndNothingModeDependentBeforeAProfile) {
  Value modes = ctx("modes");
  ASSERT_TRUE(modes.isArray());
  EXPECT_EQ(toString(modes), toString(rt::array({"noTimeLimitMode", "normalMode", "expertMode"})));
  EXPECT_EQ(toString(ctx("normalModeTimeAddition")), std::to_string(90));
  for (const char* key :
       {"gameplayMode", "emitCycle", "timerFrozenDuration", "goldenSheepVisibleDuration", "speedBoostDuration"})
    EXPECT_TRUE(ctx(key).isNull()) << key;
}

TEST_F(GameplayModesTest, ValuesFollowTheCurrentProfileAndItsModeChanges) {
  Ref<Entity> expert = profileIn("expertMode");
  Ref<Entity> normal = profileIn("normalMode");
  Context::call(ORV_SYM("currentProfile"), Value(expert));
  expectValues("expertMode", 15, 16);
  Context::call(ORV_SYM("currentProfile"), Value(normal));
  expectValues("normalMode", 12, 24);
  // The difficulty dialog writes through the context path.
  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
  expectValues("expertMode", 15, 16);
  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("noTimeLimitMode"));
  expectValues("noTimeLimitMode", 12, 24);
  // The earlier profile no longer drives the values.
  expert->call(ORV_SYM("gameplayMode"), Value("normalMode"));
  // The old profile ends on expertMode, whose 15 and 16 differ from the 12 and 24 of the current
  // one. A handler still attached to the old profile would therefore show up in the check below.
  expert->call(ORV_SYM("gameplayMode"), Value("expertMode"));
  expectValues("noTimeLimitMode", 12, 24);
}

TEST_F(GameplayModesTest, AnyModeOtherThanExpertGivesTheNormalValues) {
  Ref<Entity> p = profileIn("expertMode");
  Context::call(ORV_SYM("currentProfile"), Value(p));
  // The match is exact: "ExpertMode" with a capital, an empty string, a number and null are
  // treated like normalMode.
  for (Value mode : {Value("normalMode"), Value("ExpertMode"), Value(""), Value(3), Value()}) {
    SCOPED_TRACE(toString(mode));
    p->call(ORV_SYM("gameplayMode"), mode);
    EXPECT_EQ(toString(ctx("emitCycle")), std::to_string(12));
    EXPECT_EQ(toString(ctx("speedBoostDuration")), std::to_string(24));
    // Going back to 15 before the next round means that its 12 must come from the new write and
    // not from the round before.
    p->call(ORV_SYM("gameplayMode"), Value("expertMode"));
    EXPECT_EQ(toString(ctx("emitCycle")), std::to_string(15));
  }
}

TEST_F(GameplayModesTest, RewritingTheSameModeRunsTheDurationHandlerAgain) {
  Context::call(ORV_SYM("currentProfile"), Value(profileIn("expertMode")));
  // Puts a foreign 1 over the derived 16. The mode written next is the one already set, so 16 can
  // come back only if the handler runs without a change of value.
  Context::call(ORV_SYM("timerFrozenDuration"), Value(1));
  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
  EXPECT_EQ(toString(ctx("timerFrozenDuration")), std::to_string(16));
}

TEST_F(GameplayModesTest, SpeedBoostValueIsTwoOnlyWhileTheBoostIsOn) {
  EXPECT_EQ(toString(ctx("speedBoostValue")), std::to_string(1));
  const struct {
    Value boost;
    int expected;
  } cases[] = {{Value(true), 2}, {Value(false), 1}, {Value(true), 2}, {Value(), 1}};
  // Both false and null come right after a true, so each has to bring the value from 2 back to 1.
  for (const auto& c : cases) {
    Context::call(ORV_SYM("speedBoost"), c.boost);
    EXPECT_EQ(toString(ctx("speedBoostValue")), std::to_string(c.expected)) << toString(c.boost);
  }
}

}  // namespace
}  // namespace orv::game

/*
 * Publishes the mode list on the context and derives timing values from the current profile's
 * mode. The emitCycle wire is set up before gameplayMode is itself wired to the profile, and a
 * later mode write feeds both that wire and the handler for the three durations. The static
 * functions hold the numbers and depend on nothing but their argument.
 */
#include "game/player/GameplayModes.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game {

namespace {
// Null or a non-string value counts as not expert, so emitCycle gives 12 and effectDuration 24 for
// it.
bool isExpert(const rt::Value& mode) { return mode.isString() && toString(mode) == "expertMode"; }
}  // namespace

rt::Value GameplayModes::names() { return rt::array({"noTimeLimitMode", "normalMode", "expertMode"}); }

int GameplayModes::emitCycle(const rt::Value& mode) { return isExpert(mode) ? 15 : 12; }

int GameplayModes::effectDuration(const rt::Value& mode) { return isExpert(mode) ? 16 : 24; }

// The type is tested before the value is read: null, a number or false gives 1, and only a Bool
// true gives 2.
int GameplayModes::speedBoostValue(const rt::Value& speedBoost) {
  return speedBoost.isBool() && toBool(speedBoost) ? 2 : 1;
}

void GameplayModes::define() {
  Context::define(ORV_SYM("modes"), names());

  // The level writes "speedBoost" only once a Hermes altar fires; until then the factor is 1.
  Context::call(ORV_SYM("speedBoostValue"), rt::Value(1));
  Context::wire(
      ORV_SYM("speedBoostValue"),
      rt::record({{"on", "speedBoost"}, {"pass", rt::Value(rt::fn([](rt::Value args) {
                                           // p0 carries the value of the source named in "on",
                                           // here speedBoost.
                                           return rt::Value(speedBoostValue(Dynamo::get(args, ORV_SYM("p0"))));
                                         }))}}));

  Context::wire(ORV_SYM("emitCycle"),
                rt::record({{"on", "gameplayMode"}, {"pass", rt::Value(rt::fn([](rt::Value args) {
                                                       return rt::Value(emitCycle(Dynamo::get(args, ORV_SYM("p0"))));
                                                     }))}}));

  Context::wire(ORV_SYM("gameplayMode"), rt::Value("currentProfile.gameplayMode"));

  // Runs on every write, also of the same mode: the durations appear with the first current profile.
  Context::on(ORV_SYM("gameplayMode"), rt::Value(rt::fn([](rt::Value mode) {
                rt::Value d(effectDuration(mode));
                Context::call(ORV_SYM("timerFrozenDuration"), d);
                Context::call(ORV_SYM("goldenSheepVisibleDuration"), d);
                Context::call(ORV_SYM("speedBoostDuration"), d);
              })));

  Context::define(ORV_SYM("normalModeTimeAddition"), rt::Value(90));
}

}  // namespace orv::game

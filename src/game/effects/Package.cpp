/*
 * Asks each of the four effect classes for its class object, which registers it under its
 * "tests.orvathil.effects" name.
 */
#include "game/effects/Package.h"

#include "game/effects/DustCloud.h"
#include "game/effects/ExtraEffect.h"
#include "game/effects/ExtraEffects.h"
#include "game/effects/ZDust.h"

namespace orv::game::effects {

void registerPackage() {
  ZDust::staticClass();
  DustCloud::staticClass();
  ExtraEffect::staticClass();
  ExtraEffects::staticClass();
}

}  // namespace orv::game::effects

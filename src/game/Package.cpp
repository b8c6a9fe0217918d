#include "game/Package.h"

#include "game/AnimationLayouts.h"
#include "game/mapItems/Package.h"

namespace orv::game {

void registerPackage() {
  AnimationLayouts::staticClass();
  mapItems::registerPackage();
}

}  // namespace orv::game

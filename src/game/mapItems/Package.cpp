#include "game/mapItems/Package.h"

#include "game/mapItems/Decor.h"
#include "game/mapItems/GRules.h"

namespace orv::game::mapItems {

void registerPackage() {
  GRules::staticClass();
  Decor::staticClass();
}

}  // namespace orv::game::mapItems

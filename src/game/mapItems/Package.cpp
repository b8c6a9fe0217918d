#include "game/mapItems/Package.h"

#include "game/mapItems/GRules.h"

namespace orv::game::mapItems {

void registerPackage() { GRules::staticClass(); }

}  // namespace orv::game::mapItems

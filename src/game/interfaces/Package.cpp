#include "game/interfaces/Package.h"

namespace orv::game::interfaces {

void registerPackage() {}

}  // namespace orv::game::interfaces

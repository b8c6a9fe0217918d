#include "game/interfaces/Package.h"

#include "game/interfaces/Atlant.h"
#include "game/interfaces/LevelMark.h"
#include "game/interfaces/LevelPicker.h"

namespace orv::game::interfaces {

void registerPackage() {
  Atlant::staticClass();
  LevelMark::staticClass();
  LevelPicker::staticClass();
}

}  // namespace orv::game::interfaces

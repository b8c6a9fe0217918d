#include "game/interfaces/Package.h"

#include "game/interfaces/Atlant.h"
#include "game/interfaces/LevelMark.h"
#include "game/interfaces/LevelPicker.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RubberPanel.h"

namespace orv::game::interfaces {

void registerPackage() {
  Atlant::staticClass();
  LevelMark::staticClass();
  LevelPicker::staticClass();
  RubberPanel::staticClass();
  ProgressBar::staticClass();
  MenuButton::staticClass();
}

}  // namespace orv::game::interfaces

#include "game/interfaces/Package.h"

#include "game/interfaces/MenuButton.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RubberPanel.h"

namespace orv::game::interfaces {

void registerPackage() {
  RubberPanel::staticClass();
  ProgressBar::staticClass();
  MenuButton::staticClass();
}

}  // namespace orv::game::interfaces

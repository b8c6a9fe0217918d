#include "game/interfaces/Package.h"

#include "game/interfaces/Eyes.h"
#include "game/interfaces/LevelScreen.h"
#include "game/interfaces/LoadingScreen.h"
#include "game/interfaces/MainMenu.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RubberPanel.h"

namespace orv::game::interfaces {

void registerPackage() {
  RubberPanel::staticClass();
  ProgressBar::staticClass();
  MenuButton::staticClass();
  MainMenu::staticClass();
  Eyes::staticClass();
  LevelScreen::staticClass();
  LoadingScreen::staticClass();
}

}  // namespace orv::game::interfaces

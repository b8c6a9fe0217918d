#include "game/interfaces/Package.h"

#include "game/interfaces/Eyes.h"
#include "game/interfaces/LevelScreen.h"
#include "game/interfaces/LoadingScreen.h"
#include "game/interfaces/MainMenu.h"
#include "game/interfaces/ConfirmationDialog.h"
#include "game/interfaces/LevelMenu.h"
#include "game/interfaces/LevelStatistics.h"
#include "game/interfaces/InputField.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/NewPlayer.h"
#include "game/interfaces/PickPlayer.h"
#include "game/interfaces/PlayerProfile.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RubberPanel.h"
#include "game/interfaces/Slide.h"
#include "game/interfaces/Star.h"
#include "game/interfaces/StoryViewer.h"
#include "game/interfaces/ScoreTable.h"

namespace orv::game::interfaces {

void registerPackage() {
  InputField::staticClass();
  NewPlayer::staticClass();
  PickPlayer::staticClass();
  PlayerProfile::staticClass();
  ScoreTable::staticClass();
  RubberPanel::staticClass();
  ProgressBar::staticClass();
  MenuButton::staticClass();
  MainMenu::staticClass();
  Eyes::staticClass();
  LevelScreen::staticClass();
  LoadingScreen::staticClass();
  LevelMenu::staticClass();
  LevelStatistics::staticClass();
  Star::staticClass();
  ConfirmationDialog::staticClass();
  StoryViewer::staticClass();
  Slide::staticClass();
}

}  // namespace orv::game::interfaces

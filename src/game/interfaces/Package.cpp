#include "game/interfaces/Package.h"

#include "game/interfaces/InputField.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/NewPlayer.h"
#include "game/interfaces/PickPlayer.h"
#include "game/interfaces/PlayerProfile.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RubberPanel.h"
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
}

}  // namespace orv::game::interfaces

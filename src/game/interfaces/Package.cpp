#include "game/interfaces/Package.h"

#include "game/interfaces/Eyes.h"
#include "game/interfaces/LevelScreen.h"
#include "game/interfaces/LoadingScreen.h"
#include "game/interfaces/MainMenu.h"
#include "game/interfaces/ConfirmationDialog.h"
#include "game/interfaces/LevelMenu.h"
#include "game/interfaces/LevelStatistics.h"
#include "game/interfaces/InputField.h"
#include "game/interfaces/Atlant.h"
#include "game/interfaces/LevelMark.h"
#include "game/interfaces/LevelPicker.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/NewPlayer.h"
#include "game/interfaces/PickPlayer.h"
#include "game/interfaces/PlayerProfile.h"
#include "game/interfaces/CheckBox.h"
#include "game/interfaces/DebugLevelPicker.h"
#include "game/interfaces/Options.h"
#include "game/interfaces/PickDifficulty.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RadioBox.h"
#include "game/interfaces/RubberPanel.h"
#include "game/interfaces/Slide.h"
#include "game/interfaces/Star.h"
#include "game/interfaces/StoryViewer.h"
#include "game/interfaces/ScoreTable.h"
#include "game/interfaces/Slider.h"
#include "game/interfaces/AltarEffectIndicator.h"
#include "game/interfaces/AltarIndicator.h"
#include "game/interfaces/BonusTaskIndicator.h"
#include "game/interfaces/IndicatorBar.h"
#include "game/interfaces/LowerIndicatorBar.h"
#include "game/interfaces/ProductionIndicator.h"
#include "game/interfaces/ResourceIndicator.h"
#include "game/interfaces/SingleTaskIndicator.h"
#include "game/interfaces/TaskIndicators.h"
#include "game/interfaces/TimeIndicator.h"
#include "game/interfaces/TimerShard.h"
#include "game/interfaces/Headline.h"
#include "game/interfaces/Hover.h"
#include "game/interfaces/MapInterface.h"
#include "game/interfaces/ResourceIcon.h"
#include "game/interfaces/StatusBar.h"
#include "game/interfaces/JobMark.h"
#include "game/interfaces/TaskMark.h"
#include "game/interfaces/BlockerMark.h"
#include "game/interfaces/ResourceMark.h"
#include "game/interfaces/ResourceEmission.h"
#include "game/interfaces/GroundMark.h"
#include "game/interfaces/NoMark.h"
#include "game/interfaces/CampMark.h"
#include "game/interfaces/MiniHint.h"

namespace orv::game::interfaces {

void registerPackage() {
  InputField::staticClass();
  NewPlayer::staticClass();
  PickPlayer::staticClass();
  PlayerProfile::staticClass();
  ScoreTable::staticClass();
  Atlant::staticClass();
  LevelMark::staticClass();
  LevelPicker::staticClass();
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
  CheckBox::staticClass();
  Slider::staticClass();
  RadioBox::staticClass();
  PickDifficulty::staticClass();
  Options::staticClass();
  DebugLevelPicker::staticClass();
  TaskIndicators::staticClass();
  SingleTaskIndicator::staticClass();
  BonusTaskIndicator::staticClass();
  IndicatorBar::staticClass();
  ResourceIndicator::staticClass();
  TimeIndicator::staticClass();
  TimerShard::staticClass();
  LowerIndicatorBar::staticClass();
  ProductionIndicator::staticClass();
  AltarIndicator::staticClass();
  AltarEffectIndicator::staticClass();
  MapInterface::staticClass();
  Hover::staticClass();
  ResourceIcon::staticClass();
  StatusBar::staticClass();
  Headline::staticClass();
  JobMark::staticClass();
  TaskMark::staticClass();
  BlockerMark::staticClass();
  ResourceMark::staticClass();
  ResourceEmission::staticClass();
  GroundMark::staticClass();
  NoMark::staticClass();
  CampMark::staticClass();
  MiniHint::staticClass();
}

}  // namespace orv::game::interfaces

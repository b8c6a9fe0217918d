/*
 * Makes the screen, dialog, widget, indicator and overlay classes known to the class registry in
 * one pass. Each class describes its own fields, methods and constructor in its own source, and
 * the function here only asks for the class object and discards it. Code that creates instances
 * from a path, such as `createByPath`, finds the real class only after its registration, so this
 * pass belongs before such code runs.
 */
#include "game/interfaces/Package.h"

#include "game/interfaces/menus/Eyes.h"
#include "game/interfaces/menus/LevelScreen.h"
#include "game/interfaces/menus/LoadingScreen.h"
#include "game/interfaces/menus/MainMenu.h"
#include "game/interfaces/dialogs/ConfirmationDialog.h"
#include "game/interfaces/dialogs/LevelMenu.h"
#include "game/interfaces/dialogs/LevelStatistics.h"
#include "game/interfaces/dialogs/Notice.h"
#include "game/interfaces/widgets/InputField.h"
#include "game/interfaces/menus/Atlant.h"
#include "game/interfaces/menus/LevelMark.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "game/interfaces/dialogs/NewPlayer.h"
#include "game/interfaces/dialogs/PickPlayer.h"
#include "game/interfaces/dialogs/PlayerProfile.h"
#include "game/interfaces/widgets/CheckBox.h"
#include "game/interfaces/menus/DebugLevelPicker.h"
#include "game/interfaces/dialogs/Options.h"
#include "game/interfaces/dialogs/PickDifficulty.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/widgets/RadioBox.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "game/interfaces/dialogs/Slide.h"
#include "game/interfaces/dialogs/Star.h"
#include "game/interfaces/dialogs/StoryViewer.h"
#include "game/interfaces/dialogs/ScoreTable.h"
#include "game/interfaces/widgets/Slider.h"
#include "game/interfaces/indicators/AltarEffectIndicator.h"
#include "game/interfaces/indicators/AltarIndicator.h"
#include "game/interfaces/indicators/BonusTaskIndicator.h"
#include "game/interfaces/indicators/IndicatorBar.h"
#include "game/interfaces/indicators/LowerIndicatorBar.h"
#include "game/interfaces/indicators/ProductionIndicator.h"
#include "game/interfaces/indicators/ResourceIndicator.h"
#include "game/interfaces/indicators/SingleTaskIndicator.h"
#include "game/interfaces/indicators/TaskIndicators.h"
#include "game/interfaces/indicators/TimeIndicator.h"
#include "game/interfaces/indicators/TimerShard.h"
#include "game/interfaces/overlay/Headline.h"
#include "game/interfaces/overlay/Hover.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "game/interfaces/overlay/ResourceIcon.h"
#include "game/interfaces/overlay/StatusBar.h"
#include "game/interfaces/overlay/JobMark.h"
#include "game/interfaces/overlay/TaskMark.h"
#include "game/interfaces/overlay/BlockerMark.h"
#include "game/interfaces/overlay/ResourceMark.h"
#include "game/interfaces/overlay/ResourceEmission.h"
#include "game/interfaces/overlay/GroundMark.h"
#include "game/interfaces/overlay/NoMark.h"
#include "game/interfaces/overlay/CampMark.h"
#include "game/interfaces/overlay/MiniHint.h"

namespace orv::game::interfaces {

// Creates no instance of any listed class; it only touches class objects. A class added to the
// package needs its header included above and a line of its own here, or this pass leaves it out.
// The calls stand in one flat list without conditions, so the same set is registered on every run.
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
  // `createByPath` can be asked for this class through `kMenuButtonClass`. Until it is registered,
  // that path yields a plain element in place of a button. The other three paths in the level
  // picker's header lie under `mapItems` and are not covered by this list.
  MenuButton::staticClass();
  MainMenu::staticClass();
  Eyes::staticClass();
  LevelScreen::staticClass();
  LoadingScreen::staticClass();
  LevelMenu::staticClass();
  LevelStatistics::staticClass();
  Star::staticClass();
  ConfirmationDialog::staticClass();
  Notice::staticClass();
  StoryViewer::staticClass();
  Slide::staticClass();
  CheckBox::staticClass();
  Slider::staticClass();
  RadioBox::staticClass();
  PickDifficulty::staticClass();
  Options::staticClass();
  // The debug picker is registered like its neighbours, with no build switch around it, so its
  // class is present wherever this function runs.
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
  // From here on, a path lookup for the ground mark reaches the constructor lambda in its class
  // definition, which passes the first argument to `Entity::create`.
  GroundMark::staticClass();
  NoMark::staticClass();
  CampMark::staticClass();
  MiniHint::staticClass();
}

}  // namespace orv::game::interfaces

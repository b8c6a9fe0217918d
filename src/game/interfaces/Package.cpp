#include "game/interfaces/Package.h"

#include "game/interfaces/CheckBox.h"
#include "game/interfaces/CloseBtn.h"
#include "game/interfaces/DebugLevelPicker.h"
#include "game/interfaces/KillCross.h"
#include "game/interfaces/LabeledBtn.h"
#include "game/interfaces/LayerIndicator.h"
#include "game/interfaces/MenuButton.h"
#include "game/interfaces/Options.h"
#include "game/interfaces/PickDifficulty.h"
#include "game/interfaces/ProgressBar.h"
#include "game/interfaces/RadioBox.h"
#include "game/interfaces/RubberPanel.h"
#include "game/interfaces/Slider.h"
#include "game/interfaces/YesBtn.h"
#include "game/interfaces/YesMark.h"

namespace orv::game::interfaces {

void registerPackage() {
  RubberPanel::staticClass();
  ProgressBar::staticClass();
  MenuButton::staticClass();
  CheckBox::staticClass();
  Slider::staticClass();
  RadioBox::staticClass();
  PickDifficulty::staticClass();
  Options::staticClass();
  DebugLevelPicker::staticClass();
  YesBtn::staticClass();
  CloseBtn::staticClass();
  YesMark::staticClass();
  KillCross::staticClass();
  LayerIndicator::staticClass();
  LabeledBtn::staticClass();
}

}  // namespace orv::game::interfaces

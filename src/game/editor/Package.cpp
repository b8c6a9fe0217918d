/*
 * Asks each of the six widget classes for its class object, which registers it under its
 * "tests.orvathil.editor" name; the calls do not depend on each other.
 */
#include "game/editor/Package.h"

#include "game/editor/CloseBtn.h"
#include "game/editor/KillCross.h"
#include "game/editor/LabeledBtn.h"
#include "game/editor/LayerIndicator.h"
#include "game/editor/YesBtn.h"
#include "game/editor/YesMark.h"

namespace orv::game::editor {

void registerPackage() {
  YesBtn::staticClass();
  CloseBtn::staticClass();
  YesMark::staticClass();
  KillCross::staticClass();
  LayerIndicator::staticClass();
  LabeledBtn::staticClass();
}

}  // namespace orv::game::editor

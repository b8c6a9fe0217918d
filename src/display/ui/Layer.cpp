/*
 * Converts points between stage and root-container coordinates through the one shared `root_`,
 * read anew at each call, and exposes both directions to reflection.
 */
#include "display/ui/Layer.h"

namespace orv::display::ui {

ORV_DEFINE_CLASS(Layer, "display.ui.Layer") {
  c.staticMethod("toRoot", [](Point p) { return Layer::toRoot(p); })
      .staticMethod("toGlobal", [](Point p) { return Layer::toGlobal(p); });
}

Point Layer::toRoot(Point stagePoint) { return root_ ? root_->globalToLocal(stagePoint) : stagePoint; }

Point Layer::toGlobal(Point rootPoint) { return root_ ? root_->localToGlobal(rootPoint) : rootPoint; }

}  // namespace orv::display::ui

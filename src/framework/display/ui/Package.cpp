/*
 * Runs the registration of three classes in turn; the class info each call returns is not needed.
 */
#include "framework/display/ui/Package.h"

#include "framework/display/ui/Button.h"
#include "framework/display/ui/Draggable.h"
#include "framework/display/ui/Layer.h"

namespace orv::display::ui {

void registerPackage() {
  Layer::staticClass();
  Button::staticClass();
  Draggable::staticClass();
}

}  // namespace orv::display::ui

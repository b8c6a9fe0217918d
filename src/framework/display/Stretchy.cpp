/*
 * Registers the layout data class by name, with its two fields and a constructor taking one value.
 */
#include "framework/display/Stretchy.h"

namespace orv::display {

ORV_DEFINE_CLASS(Stretchy, "display.Stretchy") {
  c.field("matchSecondary", &Stretchy::matchSecondary).field("stretchWeight", &Stretchy::stretchWeight);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Stretchy>(rt::arg(a, 0))); });
}

}  // namespace orv::display

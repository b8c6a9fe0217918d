/*
 * Turns the enabled flag of a context entity into a lamp colour in two linked steps. The first
 * wire copies the watched flag into `active`, and the second maps `active` to the body's fill, so
 * a write to `active` alone also recolours the lamp.
 */
#include "game/editor/LayerIndicator.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/display/Shape.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

ORV_DEFINE_CLASS(LayerIndicator, "tests.orvathil.editor.LayerIndicator") {
  c.field("active", &LayerIndicator::active);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LayerIndicator>(rt::arg(a, 0))); });
}

void LayerIndicator::construct(const Value& params) {
  // A `lookAfter` of "roads" gives the path "context.roads.enabled". The path is fixed here,
  // before the wires are made.
  const std::string watched = "context." + toString(Dynamo::get(params, ORV_SYM("lookAfter"))) + ".enabled";
  Value body = Value(Entity::create<display::Shape>(rt::record(
      {{"name", "body"}, {"radius", 8}, {"lineAlpha", 0.3}, {"lineThickness", 2}, {"fillColor", IDLE_COLOR}})));
  Value wires = rt::record({
      {"active", Value(watched)},
      {"body.fillColor", Value(Wire::make(Value("active"), Value(rt::fn([](Value args) {
                                            // `p0` is the value of `active`, the single source
                                            // this wire names.
                                            return toBool(Dynamo::get(args, ORV_SYM("p0"))) ? ACTIVE_COLOR : IDLE_COLOR;
                                          }))))},
  });
  Element::construct(Dynamo::m(rt::record({{"wires", wires}, {"children", rt::array({body})}}), params));
}

}  // namespace orv::game::editor

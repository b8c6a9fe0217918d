/*
 * Holds the construction shared by the round buttons: a subclass makes its mark and passes it on,
 * and this code adds the body, the button trait and the merge with `params`.
 */
#include "game/editor/RoundBtn.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Shape.h"
#include "framework/display/ui/Button.h"
#include "runtime/Array.h"

namespace orv::game::editor {

using display::Alignment;

// A subclass calls this from its `construct` in place of `Element::construct`, which runs last
// here.
void RoundBtn::constructWith(const Value& mark, const Value& params) {
  // The host program's button style lies under the body's own keys.
  Value body = Value(Entity::create<display::Shape>(
      Dynamo::m(Context::lookup(ORV_SYM("btnStyle")),
                rt::record({{"name", "body"}, {"radius", 12}, {"alignment", Alignment::Center()}}))));
  // Size flows from the body to the button, and `body` comes before `mark` so that the mark lies
  // on top.
  Value defaults = rt::record(
      {{"pivot", Alignment::Center()},
       {"traits", rt::array({Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}})))})},
       {"wires", rt::record({{"dimensions", "body.dimensions"}})},
       {"children", rt::array({body, mark})}});
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::editor

#include "game/editor/CloseBtn.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Shape.h"
#include "framework/display/ui/Button.h"
#include "game/editor/KillCross.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

using display::Alignment;

ORV_DEFINE_CLASS(CloseBtn, "tests.orvathil.editor.CloseBtn") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<CloseBtn>(rt::arg(a, 0))); });
}

void CloseBtn::construct(const Value& params) {
  // The host program's button style lies under the body's own keys.
  Value body = Value(Entity::create<display::Shape>(
      Dynamo::m(Context::lookup(ORV_SYM("btnStyle")),
                rt::record({{"name", "body"}, {"radius", 12}, {"alignment", Alignment::Center()}}))));
  Value defaults = rt::record(
      {{"pivot", Alignment::Center()},
       {"traits", rt::array({Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}})))})},
       {"wires", rt::record({{"dimensions", "body.dimensions"}})},
       {"children",
        rt::array({body, Value(Entity::create<KillCross>(rt::record({{"alignment", Alignment::Center()}})))})}});
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::editor

/*
 * Supplies only what sets this button apart, a `KillCross` centred on it, and leaves the body, the
 * traits and the final merge with `params` to `constructWith`.
 */
#include "game/editor/CloseBtn.h"

#include "framework/display/Alignment.h"
#include "game/editor/KillCross.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

ORV_DEFINE_CLASS(CloseBtn, "tests.orvathil.editor.CloseBtn") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<CloseBtn>(rt::arg(a, 0))); });
}

void CloseBtn::construct(const Value& params) {
  constructWith(Value(Entity::create<KillCross>(rt::record({{"alignment", display::Alignment::Center()}}))), params);
}

}  // namespace orv::game::editor

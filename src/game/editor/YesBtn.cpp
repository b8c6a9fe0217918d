/*
 * Supplies only the mark of this button, a `YesMark` made without parameters of its own, and
 * leaves all other construction to `constructWith`.
 */
#include "game/editor/YesBtn.h"

#include "game/editor/YesMark.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

ORV_DEFINE_CLASS(YesBtn, "tests.orvathil.editor.YesBtn") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<YesBtn>(rt::arg(a, 0))); });
}

void YesBtn::construct(const Value& params) { constructWith(Value(Entity::create<YesMark>(Value())), params); }

}  // namespace orv::game::editor

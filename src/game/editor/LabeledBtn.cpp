/*
 * Assembles the button from a `Shape` and a `Text`, then links them to the element's own values by
 * wires. A write to `dimensions` or `label` therefore reaches the child without code here, and
 * `construct` is the only step that does any work.
 */
#include "game/editor/LabeledBtn.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Shape.h"
#include "framework/display/Text.h"
#include "framework/display/ui/Button.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

using display::Alignment;

ORV_DEFINE_CLASS(LabeledBtn, "tests.orvathil.editor.LabeledBtn") {
  c.field("label", &LabeledBtn::label);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LabeledBtn>(rt::arg(a, 0))); });
}

void LabeledBtn::construct(const Value& params) {
  // The fixed keys are merged last, so a `radius` of 4 in "btnStyle" still ends as 10, while a
  // fill colour given there is kept.
  Value back = Value(Entity::create<display::Shape>(
      Dynamo::m(Context::lookup(ORV_SYM("btnStyle")),
                rt::record({{"name", "back"}, {"radius", 10}, {"alignment", Alignment::Center()}}))));
  Value text = Value(Entity::create<display::Text>(
      rt::record({{"name", "textLabel"},
                  {"alignment", Alignment::Center()},
                  {"textFormat", rt::record({{"font", "arial"}, {"bold", true}, {"size", 16}})}})));
  // The left side of a wire is the target and starts with a child's name, so "back" and
  // "textLabel" must match the names given above.
  Value defaults = rt::record({{"pivot", Alignment::Center()},
                               {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                               {"dimensions", Value(rt::Point{80, 30})},
                               {"wires", rt::record({{"back.rect", "dimensions"}, {"textLabel.text", "label"}})},
                               {"children", rt::array({back, text})}});
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::editor

/*
 * Keeps a yes/no state and mirrors it in the child "mark". A click writes the opposite value to
 * `checked` through `call`, and the handler of that event plays the mark; `check` takes the other
 * way, drawing the state and setting the field directly. The two static helpers hold what does not
 * depend on toggling, so another kind of box can bring its own handlers and mark.
 */
#include "game/interfaces/widgets/CheckBox.h"

#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/display/ui/Button.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::PlayMode;

ORV_DEFINE_CLASS(CheckBox, "tests.orvathil.interfaces.CheckBox") {
  c.field("checked", &CheckBox::checked);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<CheckBox>(rt::arg(a, 0))); });
}

void CheckBox::showMark(display::Element& box, const Value& shown, bool animated) {
  box.call(ORV_SYM("mark.visible"), Value(toBool(shown)));
  // Frame 0 to frame -1 runs from the first to the last; without animation the mark is put at -1
  // directly. The frame is written for a hidden mark too.
  box.call(ORV_SYM("mark.frame"), animated ? PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)))
                                           : PlayMode::Frame(Value("default"), Value(-1)));
}

Value CheckBox::boxDefaults(const char* frames, const Value& mark, const Value& on) {
  const Value centred = rt::record({{"alignment", Alignment::Center()}});
  Value children = rt::array({
      Value(Entity::create<display::Clip>(Dynamo::m(rt::record({{"frames", frames}}), centred))),
      Value(Entity::create<display::Clip>(Dynamo::m(Dynamo::m(rt::record({{"name", "mark"}}), mark), centred))),
  });
  return rt::record({{"checked", false},
                     {"dimensions", Value(rt::Point{30, 30})},
                     {"pivot", Alignment::Center()},
                     {"children", children},
                     {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                     {"on", on}});
}

void CheckBox::construct(const Value& params) {
  Value on = rt::record({
      {"click", rt::whileAlive(this, [](CheckBox& b, const Value&) { b.call(ORV_SYM("checked"), Value(!b.checked)); })},
      {"checked", rt::whileAlive(this, [](CheckBox& b, const Value& v) { showMark(b, v, true); })},
      {"check", rt::whileAlive(this,
                               [](CheckBox& b, const Value& v) {
                                 showMark(b, v, false);
                                 // A plain assignment, unlike the click's `call`, so no `checked`
                                 // event follows and the state is neither animated nor reported.
                                 b.checked = toBool(v);
                               })},
  });
  const Value mark = rt::record({{"frames", "interface/yesMark"}, {"slowdown", 2}});
  Element::construct(Dynamo::m(boxDefaults("interface/checkBox", mark, on), params));
}

}  // namespace orv::game::interfaces

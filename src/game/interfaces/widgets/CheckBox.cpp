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
  box.call(ORV_SYM("mark.frame"), animated ? PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)))
                                           : PlayMode::Frame(Value("default"), Value(-1)));
}

void CheckBox::construct(const Value& params) {
  Value on = rt::record({
      {"click", rt::whileAlive(this, [](CheckBox& b, const Value&) { b.call(ORV_SYM("checked"), Value(!b.checked)); })},
      {"checked", rt::whileAlive(this, [](CheckBox& b, const Value& v) { showMark(b, v, true); })},
      {"check", rt::whileAlive(this,
                               [](CheckBox& b, const Value& v) {
                                 showMark(b, v, false);
                                 b.checked = toBool(v);
                               })},
  });
  Value children = rt::array({
      Value(Entity::create<display::Clip>(
          rt::record({{"frames", "interface/checkBox"}, {"alignment", Alignment::Center()}}))),
      Value(Entity::create<display::Clip>(rt::record(
          {{"name", "mark"}, {"frames", "interface/yesMark"}, {"slowdown", 2}, {"alignment", Alignment::Center()}}))),
  });
  Value defaults = rt::record({{"checked", false},
                               {"dimensions", Value(rt::Point{30, 30})},
                               {"pivot", Alignment::Center()},
                               {"children", children},
                               {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                               {"on", on}});
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::interfaces

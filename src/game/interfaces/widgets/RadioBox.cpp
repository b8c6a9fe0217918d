#include "game/interfaces/widgets/RadioBox.h"

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/widgets/CheckBox.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;

ORV_DEFINE_CLASS(RadioBox, "tests.orvathil.interfaces.RadioBox") {
  c.field("checked", &RadioBox::checked);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<RadioBox>(rt::arg(a, 0))); });
}

void RadioBox::construct(const Value& params) {
  auto mark = [](bool animated) {
    return [animated](RadioBox& b, const Value& v) {
      CheckBox::showMark(b, v, animated);
      if (toBool(v)) b.call(ORV_SYM("picked"), Value());
    };
  };
  Value on = rt::record({
      {"click", rt::whileAlive(this, [](RadioBox& b, const Value&) { b.call(ORV_SYM("checked"), Value(true)); })},
      {"checked", rt::whileAlive(this, mark(true))},
      {"check", rt::whileAlive(this, mark(false))},
  });
  Value children = rt::array({
      Value(Entity::create<display::Clip>(
          rt::record({{"frames", "interface/radioBox"}, {"alignment", Alignment::Center()}}))),
      Value(Entity::create<display::Clip>(
          rt::record({{"name", "mark"}, {"frames", "interface/radioBtn"}, {"alignment", Alignment::Center()}}))),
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

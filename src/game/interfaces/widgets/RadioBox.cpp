/*
 * Turns clicks and state writes into a mark drawn by `CheckBox::showMark` and a `picked` call for
 * the group.
 */
#include "game/interfaces/widgets/RadioBox.h"

#include "framework/Dynamo.h"
#include "game/interfaces/widgets/CheckBox.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

ORV_DEFINE_CLASS(RadioBox, "tests.orvathil.interfaces.RadioBox") {
  c.field("checked", &RadioBox::checked);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<RadioBox>(rt::arg(a, 0))); });
}

void RadioBox::construct(const Value& params) {
  // Makes the handlers of `checked` and `check`, which differ only in animation. `picked` is
  // called for true alone, so being unchecked by the group does not announce a new choice.
  auto mark = [](bool animated) {
    return [animated](RadioBox& b, const Value& v) {
      CheckBox::showMark(b, v, animated);
      if (toBool(v)) b.call(ORV_SYM("picked"), Value());
    };
  };
  // The click goes through `call` instead of assigning the member, so that the `checked` handler
  // below runs.
  Value on = rt::record({
      {"click", rt::whileAlive(this, [](RadioBox& b, const Value&) { b.call(ORV_SYM("checked"), Value(true)); })},
      {"checked", rt::whileAlive(this, mark(true))},
      {"check", rt::whileAlive(this, mark(false))},
  });
  Element::construct(Dynamo::m(CheckBox::boxDefaults("interface/radioBox", rt::record({{"frames", "interface/radioBtn"}}), on), params));
}

}  // namespace orv::game::interfaces

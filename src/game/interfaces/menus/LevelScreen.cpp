#include "game/interfaces/menus/LevelScreen.h"

#include "framework/Dynamo.h"
#include "framework/Machine.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Shape.h"
#include "framework/display/ui/Button.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

ORV_DEFINE_CLASS(LevelScreen, "tests.orvathil.interfaces.LevelScreen") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LevelScreen>(rt::arg(a, 0))); });
}

namespace {

/// A state whose entry fades `alpha` to `target` over `seconds`; `when` ("start" or "complete")
/// applies `visible` := `shown` as the fade starts or ends.
Value fade(double target, double seconds, const char* when, bool shown) {
  Value params = rt::record({{"duration", seconds}, {Sym(when), rt::record({{"visible", shown}})}});
  return rt::record({{"apply", rt::record({{"alpha", Tween::To(Value(target), params)}})}});
}

}  // namespace

void LevelScreen::construct(const Value& params) {
  Ref<LevelScreen> self(this);
  Value states = rt::record({{"dark", fade(0.5, 0.3, "start", true)},
                             {"light", fade(0.2, 0.3, "start", true)},
                             {"hidden", fade(0, 0.25, "complete", false)}});
  // The shape's default fill is opaque black, so the overlay's alpha alone sets how much it dims.
  Value body = Value(Entity::create<display::Shape>(rt::record(
      {{"name", "body"}, {"pivot", Value()}, {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}})));
  Value defaults = rt::record({
      {"pivot", Value()},
      {"traits", rt::array({Value(Entity::create<Realtime>()), Value(Entity::create<Machine>(rt::record({{"states", states}})))})},
      {"children", rt::array({body})},
      {"wires", rt::record({{"body.rect", "parent.dimensions"}, {"click", "body.click"}})},
      {"on", rt::record({{"hide", bound([](Element& e, const Value&) { e.call(ORV_SYM("state"), Value("hidden")); })}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::interfaces

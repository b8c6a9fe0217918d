/*
 * Assembles an obstacle from a figure and a `MapObstacle` controller whose two states carry the
 * visual effect. "ready" restores the opacity, and "disabled" fades the item and reports its group
 * to the level. `figure` depends only on its arguments, so it can also serve other obstacles of
 * this kind.
 */
#include "game/mapItems/Guard.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapObstacle.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Guard, "tests.orvathil.mapItems.Guard") {
  c.staticMethod("create", [](Value params) { return Value(Guard::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Guard::create(rt::arg(a, 0))); });
}

Ref<Guard> Guard::create(const Value& params) { return Entity::create<Guard>(params); }

Value Guard::figure(const Value& params, double trapRadius) {
  const bool disappears = toBool(Dynamo::get(params, ORV_SYM("disappearAnimation")));
  Value button = Value(
      Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", trapRadius}})));
  // Without `disappearAnimation`, "extra" is null and no additional sequence is asked for.
  Value defaults = rt::record({
      {"name", "button"},
      {"pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(Value(0.7)))},
      {"traits", rt::array({button})},
      {"disappearance", rt::record({{"delay", 0.2}, {"duration", 0.3}})},
      {"extra", disappears ? rt::array({"disappear"}) : Value()},
  });
  // Only these five parameters get through to the figure; others, such as `pos`, stay with the
  // item and aren't applied twice.
  const Value given = Dynamo::extract(params, rt::array({"pivot", "mirror", "path", "dice", "disappearance"}));
  return Value(Decor::create(Dynamo::m(defaults, given)));
}

void Guard::construct(const Value& params) {
  Ref<Guard> self(this);
  const Value own = Dynamo::exclude(params, rt::array({"pivot", "dice", "mirror"}));
  // The group is read when the guard is cleared, so a later change of `taskGroup` counts.
  Weak<Guard> weak(this);
  // The guard holds this function through its controller's states, so a strong reference would
  // form a cycle and keep the guard alive. Once the guard is gone the answer is null.
  Value driveAway = Value(rt::fn([weak]() -> Value {
    Guard* g = weak.get();
    return g ? g->lookup(ORV_SYM("taskGroup")) : Value();
  }));
  // The fade uses the same 0.2 s delay and 0.3 s duration as the figure's default disappearance,
  // so both end 0.5 s after clearing. Change the two together.
  Value states = rt::record({
      {"ready", rt::record({{"apply", rt::record({{"alpha", 1}})}})},
      {"disabled", rt::record({{"apply", rt::record({{"alpha", Tween::To(Value(0), rt::record({{"delay", 0.2},
                                                                                               {"duration", 0.3}}))},
                                                     {"context.level.level.driveAway", driveAway}})}})},
  });
  Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), Value(MapObstacle::create(rt::record({{"states", states}})))})},
      {"children", rt::array({figure(params, 40)})},
  });
  Element::construct(Dynamo::m(description, own));
}

}  // namespace orv::game::mapItems

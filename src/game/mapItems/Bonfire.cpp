/*
 * Assembles a bonfire from a clickable picture and a separate flame, both steered by the states of
 * a `MapObstacle` trait. When work begins the flame is told to disappear at once, while the
 * picture fades with the job's progress; at the end both are hidden.
 */
#include "game/mapItems/Bonfire.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapObstacle.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Bonfire, "tests.orvathil.mapItems.Bonfire") {
  c.staticMethod("create", [](Value params) { return Value(Bonfire::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Bonfire::create(rt::arg(a, 0))); });
}

Ref<Bonfire> Bonfire::create(const Value& params) { return Entity::create<Bonfire>(params); }

void Bonfire::construct(const Value& params) {
  Ref<Bonfire> self(this);
  // Only `path` is passed to the picture; the remaining parameters go to the bonfire itself.
  const Value button = Value(Entity::create<display::Clip>(rt::record(
      {{"name", "button"},
       {"frames", Dynamo::get(params, ORV_SYM("path"))},
       {"traits", rt::array({Value(Entity::create<display::ui::Button>(
                      rt::record({{"pixelWise", true}, {"trapRadius", 50}})))})}})));
  // The states below address this child as "fire".
  const Value fire = Value(Decor::fire(Value()));

  // Turns progress into the picture's alpha: 0.75 gives 0.25. Progress that is not a number counts
  // as 0, which leaves the picture opaque until the first real report.
  const Value fading = rt::array({rt::record({{"on", WireIn::Let(Value("progress"), Value("p0"))},
                                              {"pass", rt::fn([](Value args) {
                                                 const Value p = Dynamo::get(args, ORV_SYM("p0"));
                                                 return Value(1 - (p.isNumber() ? p.floatValue() : 0));
                                               })}})});
  const Value states = rt::record({
      {"ready", rt::record({{"apply", rt::record({{"button.alpha", 1}, {"fire.force", "onFire"}})}})},
      {"busy", rt::record({{"apply", rt::record({{"fire.disappear", Value()}})},
                           {"wires", rt::record({{"button.alpha", fading}})}})},
      {"disabled", rt::record({{"apply", rt::record({{"button.visible", false}, {"fire.visible", false}})}})},
  });
  const Value obstacle = Value(MapObstacle::create(rt::record({{"states", states}})));
  const Value defaults = rt::record(
      {{"traits", rt::array({Value(Entity::create<Realtime>()), obstacle})}, {"children", rt::array({button, fire})}});
  // `pivot` is dropped here and, unlike `path`, is not handed to the picture either.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"pivot"}))));
}

}  // namespace orv::game::mapItems

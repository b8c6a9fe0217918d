/*
 * Builds a clearable obstacle from one clickable picture and a `MapObstacle` trait. The trait's
 * states drive the picture's alpha through the path "button.alpha", so the child's name ties the
 * two together. After construction the picture is started at a random point of its animation.
 */
#include "game/mapItems/Blockage.h"

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/MapObstacle.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(Blockage, "tests.orvathil.mapItems.Blockage") {
  c.staticMethod("create", [](Value params) { return Value(Blockage::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Blockage::create(rt::arg(a, 0))); });
}

Ref<Blockage> Blockage::create(const Value& params) { return Entity::create<Blockage>(params); }

void Blockage::construct(const Value& params) {
  Ref<Blockage> self(this);
  const Value button = Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", 50}})));
  const Value pictureDefaults = rt::record({{"frames", Dynamo::get(params, ORV_SYM("path"))},
                                            {"traits", rt::array({button, Value(Entity::create<Realtime>())})}});
  // Three layers are merged: defaults, then the item's parameters, then the name. The name comes
  // last because the state paths and the frame call below depend on "button".
  const Value picture = Value(Entity::create<display::Clip>(
      Dynamo::m(Dynamo::m(pictureDefaults, Dynamo::exclude(params, rt::array({"pos", "visible"}))),
                rt::record({{"name", "button"}}))));

  const Value states = rt::record({
      {"ready", rt::record({{"apply", rt::record({{"button.alpha", 1}})}})},
      {"disabled", rt::record({{"apply", rt::record({{"button.alpha", Tween::To(Value(0), rt::record({{"delay", 0.2},
                                                                                                        {"duration", 0.3}}))}})}})},
  });
  const Value obstacle = Value(MapObstacle::create(rt::record({{"states", states}})));
  const Value defaults =
      rt::record({{"traits", rt::array({Value(Entity::create<Realtime>()), obstacle})}, {"children", rt::array({picture})}});
  // `pivot` has already gone to the picture and is withheld from the item, so that it is not
  // applied twice.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"pivot"}))));

  // A random phase: the first pass starts k frames before the end of the sequence.
  const int k = Maths::dice(Value(10));
  // Needs the child "button", so it follows `Element::construct`. With k = 4 the first pass runs
  // from frame -4 to the last one, -1, and its completion then sets the plain "default" sequence.
  call(ORV_SYM("button.frame"),
       display::PlayMode::Frames(Value("default"), Tween::FromTo(Value(-k), Value(-1),
                                                                 rt::record({{"complete", rt::record({{"frame", "default"}})}}))));
}

}  // namespace orv::game::mapItems

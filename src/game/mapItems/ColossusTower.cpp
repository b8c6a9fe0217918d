/*
 * Composes a still tower clip and a Decor warrior into one element. The colossus addresses only
 * the element, which passes "forceNeutral" on to the warrior by his child name.
 */
#include "game/mapItems/ColossusTower.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/display/Clip.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/Colossus.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(ColossusTower, "tests.orvathil.mapItems.ColossusTower") {
  c.staticMethod("create", [](Value params) { return Value(ColossusTower::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(ColossusTower::create(rt::arg(a, 0))); });
}

Ref<ColossusTower> ColossusTower::create(const Value& params) { return Entity::create<ColossusTower>(params); }

void ColossusTower::construct(const Value& params) {
  Ref<ColossusTower> self(this);
  // The same record serves two levels: on this element "parent" is the colossus, on the warrior it
  // is this element. A pause therefore travels from the scene through the tower to the warrior.
  const Value parentPaused = rt::record({{"paused", "parent.paused"}});
  const Value shout = Value(rt::fn([] {
    resources::Sounds::play(ORV_SYM("gameSounds"), rt::record({{"name", "enemyLeader"}, {"delay", 1}}));
  }));
  const Value tower = Value(Entity::create<display::Clip>(rt::record({{"frames", Colossus::prefixed(Value("tower"))}})));
  const Value warrior = Value(Decor::create(rt::record({
      {"name", "warrior"},
      {"dice", rt::array({10, 1})},
      {"path", Colossus::prefixed(Value("warrior"))},
      {"slowdown", 3},
      {"wires", parentPaused},
      {"on", rt::record({{"anim1Started", shout}})},
  })));
  const Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"wires", parentPaused},
      {"on", rt::record({{"forceNeutral", bound([](Element& e, const Value&) {
                            // Forcing "anim0" alone would let him switch again later; turning
                            // autoSwitch off as well keeps him there.
                            e.apply(rt::record({{"warrior.force", "anim0"}, {"warrior.autoSwitch", false}}));
                          })}})},
      {"children", rt::array({tower, warrior})},
  });
  // The name and pos come from the colossus through params, for example "tower1" at (-164, 170).
  Element::construct(Dynamo::m(description, params));
}

}  // namespace orv::game::mapItems

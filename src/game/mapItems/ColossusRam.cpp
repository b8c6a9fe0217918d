/*
 * Configures a Decor as the ram: it supplies the asset path, the dice and the slowdown, takes its
 * paused state from the parent, and adds two listeners. One plays the impact sound when "anim1"
 * starts, the other turns "forceNeutral" into a forced "anim0".
 */
#include "game/mapItems/ColossusRam.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/Colossus.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(ColossusRam, "tests.orvathil.mapItems.ColossusRam") {
  c.staticMethod("create", [](Value params) { return Value(ColossusRam::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(ColossusRam::create(rt::arg(a, 0))); });
}

Ref<ColossusRam> ColossusRam::create(const Value& params) { return Entity::create<ColossusRam>(params); }

void ColossusRam::construct(const Value& params) {
  Ref<ColossusRam> self(this);
  // Captures nothing, so the listener holds no reference to the ram; the half-second wait is left
  // to the sound player.
  const Value hit = Value(rt::fn([] {
    resources::Sounds::play(ORV_SYM("gameSounds"), rt::record({{"name", "ramDeviceHit"}, {"delay", 0.5}}));
  }));
  const Value description = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"dice", rt::array({8, 1})},
      {"slowdown", 2},
      {"path", Colossus::prefixed(Value("ram"))},
      {"wires", rt::record({{"paused", "parent.paused"}})},
      {"on", rt::record({{"forceNeutral", bound([](Element& e, const Value&) { e.call(ORV_SYM("force"), Value("anim0")); })},
                         {"anim1Started", hit}})},
  });
  // Merged second, params can override any of these keys and add others, such as the name "ram" by
  // which the colossus addresses it.
  Decor::construct(Dynamo::m(description, params));
}

}  // namespace orv::game::mapItems

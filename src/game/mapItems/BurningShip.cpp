/*
 * Layers a ship, its idle crew and a hidden second crew, and animates the change between them when
 * "ignite" arrives. The two crews are separate pictures at the same offset, so one can fade into
 * the other. ignite starts the changes with a single apply; the later stages hang on the
 * `complete` value of a tween, so no timer or state field is kept here.
 */
#include "game/mapItems/BurningShip.h"

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/BurningShips.h"
#include "game/mapItems/Decor.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using display::PlayMode;

ORV_DEFINE_CLASS(BurningShip, "tests.orvathil.mapItems.BurningShip") {
  c.staticMethod("create", [](Value params) { return Value(BurningShip::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(BurningShip::create(rt::arg(a, 0))); });
}

Ref<BurningShip> BurningShip::create(const Value& params) { return Entity::create<BurningShip>(params); }

void BurningShip::construct(const Value& params) {
  Ref<BurningShip> self(this);
  // Turns a short name into an asset path, so "ship0" becomes
  // "animations/custom/burningShips/ship0".
  auto P = [](const char* name) { return BurningShips::prefixed(Value(name)); };
  const Value paused = rt::record({{"paused", "context.paused"}});
  const Value ship = Value(Entity::create<display::Clip>(rt::record({
      {"name", "ship"},
      {"frame", "basic"},
      {"frames", rt::record({{"basic", P("ship0")}, {"fire", P("ship1")}})},
      {"slowdown", 4},
      {"wires", paused},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
  })));
  // Tied to the start of the crew's "anim1", so the shout accompanies that animation and not the
  // other idle ones.
  const Value leaderShouts = Value(rt::fn([] {
    resources::Sounds::play(ORV_SYM("gameSounds"), rt::record({{"name", "enemyLeader"}, {"delay", 1}}));
  }));
  const Value warriors = Value(Decor::create(rt::record({
      {"name", "warriors"},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"y", kCrewBelow},
      {"dice", rt::array({6, 1})},
      {"path", P("warriors")},
      {"slowdown", 2},
      {"wires", paused},
      {"on", rt::record({{"anim1Started", leaderShouts}})},
  })));
  // Present from the start at alpha 0, so ignite merely has to fade it in and play "jump". Its `y`
  // must match that of the idle crew, or the crew would appear to move sideways from its place
  // during the fade.
  const Value jumping = Value(Entity::create<display::Clip>(rt::record({
      {"name", "jumpingWarriors"},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"y", kCrewBelow},
      {"alpha", 0},
      {"frame", "float"},
      {"frames", rt::record({{"jump", P("warriors2")}, {"float", P("warriors3")}})},
      {"slowdown", 2},
      {"wires", paused},
  })));
  const Value description = rt::record({
      {"children", rt::array({ship, warriors, jumping})},
      {"wires", paused},
      {"on", rt::record({{"ignite", bound([](BurningShip& e, const Value&) { e.ignite(); })}})},
  });
  // The scene passes `name` and `pos` this way; the name is what its "ignite" call addresses.
  Element::construct(Dynamo::m(description, params));
  // Held in a local: the player's answer is the only owner of the hook until it is remembered.
  const Value booking = resources::Sounds::book(ORV_SYM("gameSounds"), Value("shipFire"));
  // The answer may hold no hook, and then there is nothing to keep.
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

void BurningShip::ignite() {
  Ref<BurningShip> self(this);
  // Applied to the ship clip when the fire reaches its fifth frame from the end.
  const Value burnOut = rt::record({
      {"alpha", Tween::To(Value(0), rt::record({{"duration", 0.2}}))},
      {"frame", PlayMode::Frames(Value("fire"), Tween::To(Value(-1)))},
  });
  // Negative frames count from the end: in a fire sequence of 20 frames, -5 is frame 15 and -1 is
  // frame 19. The last frames therefore play on while burnOut fades the ship. Both crew fades take
  // 0.5 seconds, so one crew replaces the other evenly.
  apply(rt::record({
      {"ship.frame", PlayMode::Frames(Value("fire"), Tween::FromTo(Value(0), Value(-5), rt::record({{"complete", burnOut}})))},
      // The crew has no such sequence: it stops idling and fades out.
      {"warriors.autoSwitch", false},
      {"warriors.alpha", Tween::To(Value(0), rt::record({{"duration", 0.5}}))},
      {"jumpingWarriors.alpha", Tween::To(Value(1), rt::record({{"duration", 0.5}}))},
      {"jumpingWarriors.frame",
       PlayMode::Frames(Value("jump"),
                        Tween::FromTo(Value(0), Value(-1), rt::record({{"complete", rt::record({{"frame", "float"}})}})))},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("shipFire"));
}

}  // namespace orv::game::mapItems

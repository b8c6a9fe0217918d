/*
 * Plays a chain of lightning strikes that sets three ships on fire, one after another. The
 * emitter's "disabled" event calls start, which shows the flash; its end calls step, which sets a
 * delay; the delay calls strike, which fires the bolt and calls step again until the targets run
 * out. A shared Run carries the source point and the position in the list from callback to
 * callback. The latest delay is kept in `_hook`, where onPaused can reach it.
 */
#include "game/mapItems/BurningShips.h"

#include <array>
#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/PlayMode.h"
#include "framework/display/Vertical.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/BurningShip.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using display::Alignment;
using display::PlayMode;
using rt::Point;

namespace {

constexpr const char* kPrefix = "animations/custom/burningShips/";
// Degrees per radian, 180 / pi, because std::atan2 answers in radians.
constexpr double kDegrees = 57.29577951308232;

struct Target {
  const char* name;
  double delay;
};
// Middle, left, right; each delay counts from the step before (the flash, then each strike).
constexpr std::array<Target, 3> kTargets{{{"ship0", 0.2}, {"ship1", 1.5}, {"ship2", 2.0}}};

}  // namespace

/// One strike sequence: its source point and how far it got.
struct BurningShips::Run {
  // Fixed when the sequence starts, so the three bolts leave from the same point even if the
  // emitter moves.
  Point source;
  // Index into kTargets of the strike to schedule next. It moves on as soon as a delay is being
  // set up, before that strike happens.
  size_t next = 0;
};

ORV_DEFINE_CLASS(BurningShips, "tests.orvathil.mapItems.BurningShips") {
  c.field("_hook", &BurningShips::_hook).field("emitter", &BurningShips::emitter);
  c.staticMethod("create", [](Value params) { return Value(BurningShips::create(params)); });
  c.staticMethod("prefixed", [](Value names) { return BurningShips::prefixed(names); });
  c.constructor([](rt::Args a) { return Ref<Object>(BurningShips::create(rt::arg(a, 0))); });
}

Ref<BurningShips> BurningShips::create(const Value& params) { return Entity::create<BurningShips>(params); }

Value BurningShips::prefixed(const Value& names) {
  if (names.isString()) return Value(std::string(kPrefix) + names.str());
  return Dynamo::genHash(names, Value(rt::fn([](Value name) { return Value(std::string(kPrefix) + toString(name)); })));
}

void BurningShips::construct(const Value& params) {
  Ref<BurningShips> self(this);
  const std::string emitterUid = toString(Dynamo::get(params, ORV_SYM("emitter")));
  const Value contextPaused = rt::record({{"paused", "context.paused"}});
  auto ship = [](const ShipPlace& s) {
    return Value(BurningShip::create(rt::record({{"name", s.name}, {"pos", rt::Point{s.x, s.y}}})));
  };
  // With a single path as `frames`, the sequence is addressed as "default". The pivot is the top
  // centre, so `pos` marks the upper edge of the flash.
  const Value subLightning = Value(Entity::create<display::Clip>(rt::record({
      {"name", "subLightning"},
      {"frames", prefixed(Value("subLightning"))},
      {"slowdown", 3},
      {"pivot", Alignment::B(display::Horizontal::HCenter(), display::Vertical::Top())},
      {"frame", "default#0"},
      {"visible", false},
      {"wires", contextPaused},
  })));
  // The fixed turn of -90 stays on this inner clip, which lets strike set the outer element's
  // rotation as an angle with 0 pointing up.
  const Value body = Value(Entity::create<display::Clip>(rt::record({
      {"name", "body"},
      {"mirror", true},
      {"rotation", -90},
      {"pivot", Alignment::B(display::Horizontal::Left(), display::Vertical::VCenter())},
      {"frames", prefixed(Value("lightning"))},
      {"slowdown", 2},
      {"wires", contextPaused},
  })));
  const Value lightning = Value(Entity::create<display::Element>(rt::record({
      {"name", "lightning"},
      {"displayProps", rt::record({{"scaleX", 0.8}, {"scaleY", 0.8}})},
      {"visible", false},
      {"children", rt::array({body})},
  })));
  const Value description = rt::record({
      {"on", rt::record({{"paused", bound([](BurningShips& e, const Value& v) { e.onPaused(v); })}})},
      {"wires", rt::record({{"paused", "parent.paused"}})},
      {"children", rt::array({subLightning, ship(kShips[0]), ship(kShips[1]), ship(kShips[2]), lightning})},
  });
  // `params` is not merged in: its `emitter` is a uid, while the field of that name receives the
  // item looked up below.
  Element::construct(description);

  call(ORV_SYM("emitter"), Context::lookup(Sym("level.level." + emitterUid)));
  on(ORV_SYM("emitter.disabled"), bound([](BurningShips& e, const Value&) { e.start(); }));
  // Once the scene item joins the map, it stands at the map's origin.
  on(ORV_SYM("parent.parentChain"),
     bound([](Element& e, const Value&) { e.call(ORV_SYM("parent.pos"), Value(rt::Point{0, 0})); }), true);
  // Held in a local: the player's answer is the only owner of the hook until it is remembered.
  const Value booking = resources::Sounds::book(ORV_SYM("gameSounds"), rt::array({"lightning", "enemyLeader"}));
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

void BurningShips::onPaused(const Value& paused) {
  // Before the first strike is scheduled, or once the delay has been dropped, there is nothing to
  // pause.
  if (auto* routine = _hook.as<FrameRoutine>(); routine && !routine->dropped()) routine->set_paused(toBool(paused));
}

void BurningShips::start() {
  Ref<BurningShips> self(this);
  const Point at = lookup(ORV_SYM("emitter.pos")).pointValue();
  auto run = std::make_shared<Run>();
  // y grows downwards, so the source lies 100 above the emitter: (355, 370) gives (355, 270). The
  // flash is placed 80 higher still, at (355, 190).
  run->source = at + Point{0, -100};
  // The callbacks hold the scene weakly, so a running animation does not keep a discarded scene
  // alive. They check for null before they touch it.
  Weak<BurningShips> weak(this);
  Value afterFlash = Value(rt::fn([weak, run] {
    Ref<BurningShips> scene(weak.get());
    if (!scene) return;
    scene->call(ORV_SYM("subLightning.visible"), Value(false));
    scene->step(run);
  }));
  apply(rt::record({
      {"subLightning.pos", Value(run->source + Point{0, -80})},
      {"subLightning.visible", true},
      {"subLightning.frame",
       PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1), rt::record({{"complete", afterFlash}})))},
  }));
}

void BurningShips::step(const std::shared_ptr<Run>& run) {
  // Takes the values 0, 1 and 2 for the ships; 3 ends the sequence. With the delays in kTargets,
  // the strikes begin about 0.2, 1.7 and 3.7 seconds after the flash ends.
  const size_t i = run->next++;
  if (i >= kTargets.size()) return;
  const Sym target(kTargets[i].name);
  Weak<BurningShips> weak(this);
  Value strikeNow = Value(rt::fn([weak, run, target] {
    if (Ref<BurningShips> scene{weak.get()}) scene->strike(run, target);
  }));
  Ref<FrameRoutine> delay = Realtime::delayed(strikeNow, kTargets[i].delay);
  // onPaused reaches the delay that exists when the flag changes. One created during a pause has
  // to be stopped here, or it would run on.
  if (toBool(lookup(ORV_SYM("paused")))) delay->set_paused(true);
  // Owned: a scene dropped mid-sequence takes its pending strike with it.
  remember(HookRef(delay.get()));
  _hook = Value(delay);
}

void BurningShips::strike(const std::shared_ptr<Run>& run, Sym target) {
  Ref<BurningShips> self(this);
  const Point ship = lookup(Sym(target.str() + ".pos")).pointValue();
  const Point d = ship - run->source;
  Weak<BurningShips> weak(this);
  Value afterBolt = Value(rt::fn([weak, target] {
    Ref<BurningShips> scene(weak.get());
    if (!scene) return;
    scene->call(Sym(target.str() + ".ignite"), Value());
    scene->call(ORV_SYM("lightning.visible"), Value(false));
  }));
  // The angle runs clockwise from straight up, hence the negated y. From (355, 270) to ship1 at
  // (155, 470), d is (-200, 200) and the rotation -135, down to the left; a ship straight below
  // gives 180. The bolt's frames play from last to first, and afterBolt follows the first one.
  apply(rt::record({
      {"lightning.visible", true},
      {"lightning.body.frame",
       PlayMode::Frames(Value("default"), Tween::FromTo(Value(-1), Value(0), rt::record({{"complete", afterBolt}})))},
      {"lightning.pos", Value(run->source + Point{-20, 0})},
      {"lightning.rotation", std::atan2(d.x, -d.y) * kDegrees},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("lightning"));
  // Scheduled as the bolt starts, so the next delay runs alongside it. The strikes share one
  // lightning element, so a delay shorter than the bolt would restart it while the earlier strike
  // is still playing.
  step(run);
}

}  // namespace orv::game::mapItems

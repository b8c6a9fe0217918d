/*
 * Builds a statue scene from named child clips and steers it by keys such as "tower1.visible" sent
 * to those names. A leg hit passes through strike to onHit; when `hitCount` reaches zero, onHit
 * schedules the steps of the table, one of which calls collapse, and the end of the collapse
 * animation calls afterCollapse. Two routines carry the waiting, `_hook` for the steps and
 * `doneHook_` for the final call, and onPaused keeps both in line with `paused`.
 */
#include "game/mapItems/FColossus.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/Colossus.h"
#include "game/mapItems/ColossusRam.h"
#include "game/mapItems/ColossusTower.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using display::PlayMode;

namespace {

/// The collapse, counted from the strike that brings the colossus down: seconds and what to do.
struct Step {
  double at;
  const char* key;  // null: the collapse record
};
// The times count from the same start, so tower2 goes 0.8 s after tower1, not 4.0 s.
constexpr Step kSteps[] = {{1.0, nullptr},          {1.5, "crackLeft.visible"}, {1.5, "crackRight.visible"},
                           {3.2, "tower1.visible"}, {4.0, "tower2.visible"},    {6.0, "tower0.visible"},
                           {6.0, "ram.visible"}};

// Stands hidden on its first frame until strike shows and plays it.
Value crack(const char* name) {
  return Value(Entity::create<display::Clip>(rt::record({
      {"name", name},
      {"frames", Colossus::prefixed(Value(name))},
      {"frame", "default#0"},
      {"visible", false},
      {"slowdown", 3},
      {"wires", rt::record({{"paused", "parent.paused"}})},
  })));
}

}  // namespace

ORV_DEFINE_CLASS(FColossus, "tests.orvathil.mapItems.FColossus") {
  c.field("hitCount", &FColossus::hitCount).field("_hook", &FColossus::_hook).method("onHit", &FColossus::onHit);
  c.staticMethod("create", [](Value params) { return Value(FColossus::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(FColossus::create(rt::arg(a, 0))); });
}

Ref<FColossus> FColossus::create(const Value& params) { return Entity::create<FColossus>(params); }

void FColossus::construct(const Value& params) {
  // Keeps the scene alive until the method returns, whatever the calls below release.
  Ref<FColossus> self(this);
  hitCount = 2;
  const Value parentPaused = rt::record({{"paused", "parent.paused"}});
  auto tower = [](const char* name, double x, double y) {
    return Value(ColossusTower::create(rt::record({{"name", name}, {"pos", rt::Point{x, y}}})));
  };
  const Value statue = Value(Entity::create<display::Clip>(rt::record({{"name", "statue"}, {"frames", Colossus::prefixed(Value("withArm"))}})));
  const Value destruction = Value(Entity::create<display::Clip>(rt::record({
      {"name", "destruction"},
      {"x", 281},
      {"y", 1},
      {"frames", Colossus::prefixed(Value("destruction"))},
      {"frame", "default#0"},
      {"visible", false},
      {"slowdown", 6},
      {"wires", parentPaused},
  })));
  // The Realtime trait lets collapse give `alpha` a tween to animate.
  const Value dust = Value(Entity::create<display::Clip>(rt::record({
      {"name", "destructionDust"},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"frames", Colossus::prefixed(Value("destructionDust"))},
      {"alpha", 0},
      {"slowdown", 3},
      {"wires", parentPaused},
  })));
  // Children are named uniquely, so the two cracks stand once, drawn over the towers, the ram and
  // the collapse.
  const Value children = rt::array({statue, tower("tower1", -164, 170),
                                    Value(ColossusRam::create(rt::record({{"name", "ram"}}))),
                                    tower("tower0", -145, 304), tower("tower2", 41, 310), destruction,
                                    crack("crackLeft"), crack("crackRight"), dust});
  const Value description = rt::record({
      {"on", rt::record({
                 {"parent.hitLeftLeg", bound([](FColossus& e, const Value&) { e.strike("crackLeft"); })},
                 {"parent.hitRightLeg", bound([](FColossus& e, const Value&) { e.strike("crackRight"); })},
                 {"paused", bound([](FColossus& e, const Value& v) { e.onPaused(v); })},
             })},
      {"wires", rt::record({{"paused", "context.paused"}})},
      {"children", children},
  });
  // `params` is laid over the description, so its single values win where both set a key.
  Element::construct(Dynamo::m(description, params));
  // Held in a local: the player's answer is the only owner of the hook until it is remembered.
  const Value booking = resources::Sounds::book(
      ORV_SYM("gameSounds"), rt::array({"enemyLeader", "ramDeviceHit", "colossusBroken", "colossusCrack"}));
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

// Which leg was hit decides only the crack shown: two hits on the same leg count the same as one
// on each.
void FColossus::strike(const char* crack) {
  Ref<FColossus> self(this);
  const std::string name(crack);
  apply(rt::record({
      {Sym(name + ".visible"), true},
      {Sym(name + ".frame"), PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)))},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("colossusCrack"));
  onHit();
}

// From 2, the first hit leaves 1 and stops after setting the delay, the second leaves 0 and starts
// the collapse, and a later one returns before it touches either.
void FColossus::onHit() {
  if (hitCount <= 0) return;
  Ref<FColossus> self(this);
  call(ORV_SYM("context.level.level.completionDelay"), Value(8));
  if (--hitCount > 0) return;
  for (const char* guard : {"tower0", "tower1", "tower2", "ram"}) call(Sym(std::string(guard) + ".forceNeutral"), Value());

  // Read once for the new routines: onPaused reacts to changes, so a collapse started during a
  // pause would otherwise run on.
  const bool paused = toBool(lookup(ORV_SYM("paused")));
  auto routines = rt::Array::make();
  for (const Step& s : kSteps) {
    // A keyed step hides its child by sending false; the null key marks the one that calls
    // collapse.
    Value act = s.key ? bound([key = Sym(s.key)](Element& e, const Value&) { e.call(key, Value(false)); })
                      : bound([](FColossus& e, const Value&) { e.collapse(); });
    routines->push(Value(Realtime::delayed(act, s.at)));
  }
  auto schedule = MultiRoutine::make(Value(routines));
  if (paused) schedule->set_paused(true);
  // remember ties the schedule to the scene's life, while `_hook` keeps it within onPaused's
  // reach.
  remember(HookRef(schedule.get()));
  _hook = Value(schedule);
}

void FColossus::collapse() {
  Ref<FColossus> self(this);
  // This runs at 1.0 s, so the dust starts to show at 3.5 s and is full at 4.0 s, the moment
  // tower2 vanishes.
  apply(rt::record({
      {"statue.visible", false},
      {"destruction.visible", true},
      {"destruction.frame",
       PlayMode::Frames(Value("default"),
                        Tween::FromTo(Value(0), Value(-1),
                                      rt::record({{"complete", bound([](FColossus& e, const Value&) {
                                                     e.afterCollapse();
                                                   })}})))},
      {"destructionDust.alpha", Tween::To(Value(1), rt::record({{"duration", 0.5}, {"delay", 2.5}}))},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("colossusBroken"));
}

void FColossus::afterCollapse() {
  // Frame time, owned by the scene: a level left meanwhile never hears of it.
  doneHook_ = Realtime::delayed(Value(rt::fn([] { Context::call(ORV_SYM("level.colossusIsDone"), Value()); })), 1.0);
  // Needed as in onHit: a pause already in force sends no new change.
  if (toBool(lookup(ORV_SYM("paused")))) doneHook_->set_paused(true);
  remember(HookRef(doneHook_.get()));
}

// Runs on changes of `paused` before any collapse too, so either routine may be unset; one that
// has been dropped is left alone.
void FColossus::onPaused(const Value& paused) {
  if (auto* routine = _hook.as<FrameRoutine>(); routine && !routine->dropped()) routine->set_paused(toBool(paused));
  if (doneHook_ && !doneHook_->dropped()) doneHook_->set_paused(toBool(paused));
}

}  // namespace orv::game::mapItems

/*
 * Runs a staged destruction scene as a chain of delayed steps. A leg hit reported by the parent
 * plays a crack and counts down hitCount; when it reaches zero the guards are calmed and the steps
 * follow in order: the arm breaks, the statue collapses, and the level is told that the scene is
 * done. Each step starts the next one, by a delay or by the end of an animation. The pending
 * delays are kept in _hook and doneHook_, so that a change of the paused state can stop and resume
 * them.
 */
#include "game/mapItems/Colossus.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/ColossusRam.h"
#include "game/mapItems/ColossusTower.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using display::PlayMode;

namespace {

constexpr const char* kPrefix = "animations/custom/colossus/";

bool lowEnd() { return toBool(Context::lookup(ORV_SYM("g31_33"))); }

// Plays the "default" animation by a tween on its frames. The options go to that tween, which is
// how collapse learns that the animation has ended.
Value playOnce(const Value& options = Value()) {
  return PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1), options));
}

}  // namespace

ORV_DEFINE_CLASS(Colossus, "tests.orvathil.mapItems.Colossus") {
  c.field("hitCount", &Colossus::hitCount).field("_hook", &Colossus::_hook).method("onHit", &Colossus::onHit);
  c.staticMethod("create", [](Value params) { return Value(Colossus::create(params)); });
  c.staticMethod("prefixed", [](Value names) { return Colossus::prefixed(names); });
  c.constructor([](rt::Args a) { return Ref<Object>(Colossus::create(rt::arg(a, 0))); });
}

Ref<Colossus> Colossus::create(const Value& params) { return Entity::create<Colossus>(params); }

// A list gives a map whose keys serve as frame names: the statue is built from "withArm" and
// "withoutArm" and later switched between them by key.
Value Colossus::prefixed(const Value& names) {
  if (names.isString()) return Value(std::string(kPrefix) + names.str());
  return Dynamo::genHash(names, Value(rt::fn([](Value name) { return Value(std::string(kPrefix) + toString(name)); })));
}

void Colossus::construct(const Value& params) {
  Ref<Colossus> self(this);
  hitCount = 2;
  // A low-end chip gets twice the slowdown on the falling arm (4 for 2) and on the destruction (6
  // for 3), and no dust clip.
  const bool slow = lowEnd();
  const Value parentPaused = rt::record({{"paused", "parent.paused"}});
  auto clip = [](Value description) { return Value(Entity::create<display::Clip>(description)); };
  auto tower = [](const char* name, double x, double y) {
    return Value(ColossusTower::create(rt::record({{"name", name}, {"pos", rt::Point{x, y}}})));
  };
  // A crack's name is both its child name and its asset name, so strike can address the clip by
  // the string it is given.
  auto crack = [&](const char* name) {
    return clip(rt::record({{"name", name}, {"frames", prefixed(Value(name))}, {"frame", "default#0"},
                            {"visible", false}, {"slowdown", 3}}));
  };
  auto children = rt::Array::make();
  children->push(clip(rt::record(
      {{"name", "statue"}, {"frames", prefixed(rt::array({"withArm", "withoutArm"}))}, {"frame", "withArm"}})));
  children->push(crack("crackLeft"));
  children->push(crack("crackRight"));
  children->push(clip(rt::record({{"name", "fallingArm"},
                                  {"frames", prefixed(Value("fallingArm"))},
                                  {"frame", "default#0"},
                                  {"visible", false},
                                  {"slowdown", slow ? 4 : 2},
                                  {"wires", parentPaused}})));
  children->push(tower("tower1", -164, 170));
  children->push(Value(ColossusRam::create(rt::record({{"name", "ram"}}))));
  children->push(tower("tower0", -145, 304));
  children->push(tower("tower2", 41, 310));
  children->push(clip(rt::record({{"name", "destruction"},
                                  {"frames", prefixed(Value("destruction"))},
                                  {"frame", "default#0"},
                                  {"visible", false},
                                  {"slowdown", slow ? 6 : 3},
                                  {"wires", parentPaused}})));
  // Starts at alpha 0 and stays unseen until collapse fades it in. Code that addresses this child
  // must make the same low-end check, as collapse does.
  if (!slow)
    children->push(clip(rt::record({{"name", "destructionDust"},
                                    {"traits", rt::array({Value(Entity::create<Realtime>())})},
                                    {"frames", prefixed(Value("destructionDust"))},
                                    {"alpha", 0},
                                    {"slowdown", 3},
                                    {"wires", parentPaused}})));
  const Value description = rt::record({
      {"on", rt::record({
                 {"parent.hitLeftLeg", bound([](Colossus& e, const Value&) { e.strike("crackLeft"); })},
                 {"parent.hitRightLeg", bound([](Colossus& e, const Value&) { e.strike("crackRight"); })},
                 {"paused", bound([](Colossus& e, const Value& v) { e.onPaused(v); })},
             })},
      {"wires", rt::record({{"paused", "context.paused"}})},
      {"children", Value(children)},
  });
  Element::construct(Dynamo::m(description, params));
  const Value booking = resources::Sounds::book(
      ORV_SYM("gameSounds"),
      rt::array({"enemyLeader", "ramDeviceHit", "colossusBroken", "colossusCrack", "colossusHandBroken"}));
  if (auto* hook = closures::IHook::of(booking)) remember(HookRef(hook));
}

// Shows and plays the crack of one leg, then counts the strike. The count does not record which
// leg was hit.
void Colossus::strike(const char* crack) {
  Ref<Colossus> self(this);
  const std::string name(crack);
  apply(rt::record({
      {Sym(name + ".visible"), true},
      {Sym(name + ".frame"), playOnce()},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("colossusCrack"));
  onHit();
}

// Starting from 2, the first strike leaves 1 and returns; the second leaves 0, calms the guards
// and schedules the arm break. Further calls stop at the first check, so the chain is started only
// once.
void Colossus::onHit() {
  if (hitCount <= 0) return;
  Ref<Colossus> self(this);
  if (lowEnd()) call(ORV_SYM("context.level.level.completionDelay"), Value(8));
  if (--hitCount > 0) return;
  // Each guard answers "forceNeutral" in its own way: a tower also stops its warrior from
  // switching animations, while the ram is only sent back to "anim0".
  for (const char* guard : {"tower0", "tower1", "tower2", "ram"}) call(Sym(std::string(guard) + ".forceNeutral"), Value());
  schedule(1.0, &Colossus::breakArm);
}

// Runs a member step after a delay. The routine is both remembered by the scene and stored in
// _hook, where onPaused finds it. Overwriting _hook loses no pending delay, because the second
// step is scheduled from within the first.
void Colossus::schedule(double seconds, void (Colossus::*step)()) {
  auto routine = Realtime::delayed(bound([step](Colossus& e, const Value&) { (e.*step)(); }), seconds);
  // onPaused acts when the paused event arrives, so a routine created during a pause has to be
  // stopped here.
  if (toBool(lookup(ORV_SYM("paused")))) routine->set_paused(true);
  remember(HookRef(routine.get()));
  _hook = Value(routine);
}

// Runs 1 s after the last strike. The collapse follows 2.5 s later, 3.5 s after that strike; on a
// low-end chip it is 4 s later, 5 s after it.
void Colossus::breakArm() {
  Ref<Colossus> self(this);
  apply(rt::record({
      {"statue.frame", "withoutArm"},
      {"tower1.visible", false},
      {"fallingArm.visible", true},
      {"fallingArm.frame", playOnce()},
      {"destruction.frame", playOnce()},
  }));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("colossusHandBroken"));
  schedule(lowEnd() ? 4.0 : 2.5, &Colossus::collapse);
}

// Swaps the statue and what is left around it for the destruction clip in a single apply. The end
// of that clip's animation, not a fixed time, leads to afterCollapse.
void Colossus::collapse() {
  Ref<Colossus> self(this);
  const Value done = rt::record({{"complete", bound([](Colossus& e, const Value&) { e.afterCollapse(); })}});
  auto record = rt::record({
      {"statue.visible", false},
      {"ram.visible", false},
      {"tower0.visible", false},
      {"tower2.visible", false},
      {"crackLeft.visible", false},
      {"crackRight.visible", false},
      {"destruction.visible", true},
      {"destruction.frame", playOnce(done)},
  });
  // A low-end chip has no dust to fade in.
  if (!lowEnd())
    record.dict()->set(ORV_SYM("destructionDust.alpha"), Tween::To(Value(1), rt::record({{"duration", 0.5}, {"delay", 2.5}})));
  apply(record);
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("colossusBroken"));
}

// Keeps its delay in doneHook_, apart from _hook, and pauses it at once if the scene is already
// paused, as schedule does.
void Colossus::afterCollapse() {
  // Frame time, owned by the scene: a level left meanwhile never hears of it.
  doneHook_ = Realtime::delayed(Value(rt::fn([] { Context::call(ORV_SYM("level.colossusIsDone"), Value()); })), 1.0);
  if (toBool(lookup(ORV_SYM("paused")))) doneHook_->set_paused(true);
  remember(HookRef(doneHook_.get()));
}

// Passes the new pause state to both delays. Either may not exist yet or may have been dropped
// already, and is then skipped.
void Colossus::onPaused(const Value& paused) {
  if (auto* routine = _hook.as<FrameRoutine>(); routine && !routine->dropped()) routine->set_paused(toBool(paused));
  if (doneHook_ && !doneHook_->dropped()) doneHook_->set_paused(toBool(paused));
}

}  // namespace orv::game::mapItems

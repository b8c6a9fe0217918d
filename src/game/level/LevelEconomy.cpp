// Resources, the production cycle and the altar effects.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/FrameRoutine.h"
#include "framework/Maths.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/resources/Sounds.h"
#include "game/level/Level.h"
#include "game/level/MapOverlay.h"
#include "game/effects/ExtraEffects.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game {

namespace {

// Counters never pass this, whatever is added.
constexpr double kResourceCap = 30;

// The hook is moved out before it is dropped, so the field is already empty while drop runs. An
// empty hook is left alone.
void dropHook(HookRef& hook) {
  if (HookRef h = std::move(hook)) h->drop();
}

// Sets a flag on the context root after `seconds` of (pausable) routine time.
HookRef clearFlagLater(const char* flag, const char* durationKey) {
  // The duration is read now, not when the timer ends. The callback holds only the flag's name, so
  // it does not keep the level alive. The caller must store the returned hook to be able to cancel
  // the timer.
  const Sym key(flag);
  const double seconds = Context::lookup(Sym(durationKey)).floatValue();
  return Realtime::delayed(Value(rt::fn([key]() { Context::call(key, Value(false)); })), seconds);
}

}  // namespace

// Amounts of zero or less are skipped, so this can't lower a counter through a negative amount.
// The cap cuts the rest: 28 + 5 gives 30. With collected set, "collect" is called for each amount
// added, even if the counter was already full.
void Level::addToCounters(const Value& resources, bool collected) {
  Entity* values = level.get();
  if (resources.isNull() || !values) return;
  // Holds the entity while the calls in add run, in case they replace the level's own reference.
  Ref<Entity> keep(values);
  auto add = [&](Sym r) {
    const double amount = Dynamo::get(resources, r).floatValue();
    if (amount <= 0) return;
    values->call(r, Value(std::min(values->lookup(r).floatValue() + amount, kResourceCap)));
    if (collected) values->call(ORV_SYM("collect"), Value(r));
  };
  // A record's amounts are read in place, without a list of its keys.
  if (rt::Dict* amounts = resources.dict()) {
    const Value hold = resources;
    for (size_t i = 0; i < amounts->size(); ++i) add(amounts->entries()[i].key);
  } else {
    for (const Sym r : Dynamo::keyList(resources)) add(r);
  }
}

// Counters rise first, so the overlay and whatever "resourcesUpdated" reaches already see the new
// totals.
void Level::addResources(const Value& resources, const Value& pos, const Value& sound) {
  if (resources.isNull()) return;
  Ref<Level> self(this);
  addToCounters(resources, true);
  if (!pos.isNull()) {
    // One record, filled again for each emission while the overlay kept none of them.
    if (emission_.isNull() || !emission_.dict()->heldOnlyBy(1)) emission_ = Value(rt::Dict::makeRecord());
    // A second holder beside emission_. That is why the test after the overlay call expects two
    // holders where the one above expects one; any more means the overlay kept the record, and its
    // contents must stay as they are.
    const Value emission = emission_;
    rt::Dict* fields = emission.dict();
    fields->set(ORV_SYM("pos"), pos);
    fields->set(ORV_SYM("resources"), resources);
    fields->set(ORV_SYM("sound"), Value(toBool(sound)));
    if (MapOverlay* o = overlay()) o->showEmission(emission);
    // Kept by nobody, it lets go of the amounts, which their maker may then fill again.
    if (emission.dict()->heldOnlyBy(2)) fields->set(ORV_SYM("resources"), Value());
  }
  call(ORV_SYM("resourcesUpdated"), Value());
}

// Unlike addResources, this neither calls "collect" nor shows an emission, as the amounts are only
// given back. The cap still applies.
void Level::refundResources(const Value& demands) {
  if (demands.isNull()) return;
  Ref<Level> self(this);
  addToCounters(demands, false);
  call(ORV_SYM("resourcesUpdated"), Value());
}

void Level::chargeResources(const Value& demands) {
  Entity* values = level.get();
  if (demands.isNull() || !values) return;
  Ref<Level> self(this);
  Ref<Entity> keep(values);
  for (const Sym r : Dynamo::keyList(demands)) {
    // Stops at zero: 3 in stock less a demand of 5 leaves 0, not -2. Whether the stock suffices is
    // not tested here, so callers ask enoughResources first if it matters.
    const double left = values->lookup(r).floatValue() - Dynamo::get(demands, r).floatValue();
    values->call(r, Value(left > 0 ? left : 0.0));
  }
  call(ORV_SYM("resourcesUpdated"), Value());
}

Value Level::resourceShortage(const Value& demands) {
  if (demands.isNull()) return Value();
  auto shortage = rt::Dict::makeRecord();
  for (const Sym r : Dynamo::keyList(demands)) {
    const double have = levelValue(r).floatValue();
    const double want = Dynamo::get(demands, r).floatValue();
    // Shortages are stored as negative numbers: having 2 and wanting 5 gives -3. Resources in
    // sufficient supply are left out, and null is returned if none is short, which enoughResources
    // relies on.
    if (have < want) shortage->set(r, Value(have - want));
  }
  return shortage->size() == 0 ? Value() : Value(shortage);
}

bool Level::enoughResources(const Value& demands) { return resourceShortage(demands).isNull(); }

void Level::showExtraEffects(const Value& names, const Value& pos) {
  if (names.isNull() || !extraEffects) return;
  // Keeps the effects object alive through the loop even if a call clears the member.
  Ref<effects::ExtraEffects> shown = extraEffects;
  for (const Value& name : rt::itemsOf(names)) shown->show(toString(name), pos);
}

// Runs one cycle at a time, and a hook already set makes the call do nothing. When the tween
// completes, its callback emits, plays the sound and starts the next cycle.
void Level::massProductionCycle(const Value&) {
  Entity* values = level.get();
  if (productionCycleHook || !values) return;
  Ref<Level> self(this);
  if (productionCycleEnd_.isNull()) {
    // The callback is stored in a field of the level, so a strong reference would make the two
    // keep each other alive.
    Weak<Level> weak(this);
    productionCycleEnd_ = Value(rt::fn([weak, sound = Value("productionCycle")](Value) {
      Ref<Level> l(weak.get());
      if (!l) return;
      l->call(ORV_SYM("doEmit"), Value());
      resources::Sounds::play(ORV_SYM("gameSounds"), sound);
      // Must come before the restart: with the hook still set, massProductionCycle would return at
      // once and production would stop.
      dropHook(l->productionCycleHook);
      l->massProductionCycle(Value());
    }));
  }
  // Read anew for each cycle, so a changed length takes effect from the next one. The parameter
  // record is rebuilt only when the length differs.
  const Value length = Context::lookup(ORV_SYM("emitCycle"));
  if (productionCycleParams_.isNull() || !rt::dynEquals(Dynamo::get(productionCycleParams_, ORV_SYM("duration")), length))
    productionCycleParams_ = rt::record({{"duration", length}, {"complete", productionCycleEnd_}});
  const Value args[] = {Value(0), Value(1), productionCycleParams_};
  Ref<FrameRoutine>& routine =
      Realtime::rewinds(productionCycleRoutines_[0]) ? productionCycleRoutines_[0] : productionCycleRoutines_[1];
  routine = Realtime::tween(*values, ORV_SYM("emitCycleProgress"), Tween::Case::FromTo, args, routine);
  productionCycleHook = routine;
}

void Level::altarEffect(const Value& name) {
  Ref<Level> self(this);
  // No name ends all effects. Dropped timers no longer clear their flags, so the flags are cleared
  // here directly.
  if (name.isNull()) {
    dropHook(altarZeusEffectHook);
    dropHook(altarAphroditeEffectHook);
    dropHook(altarHermesEffectHook);
    for (const char* flag : {"speedBoost", "goldenSheepVisible", "timerFrozen"}) Context::call(Sym(flag), Value(false));
    return;
  }
  const std::string altar = toString(name);
  if (altar == "altarZeus") {
    // The old timer goes first, or it would end the renewed effect early. With a duration of 10
    // seconds and a second call at 6, the flag is cleared at 16 instead of 10.
    dropHook(altarZeusEffectHook);
    Context::call(ORV_SYM("timerFrozen"), Value(true));
    altarZeusEffectHook = clearFlagLater("timerFrozen", "timerFrozenDuration");
  } else if (altar == "altarAphrodite") {
    dropHook(altarAphroditeEffectHook);
    const std::vector<Value> sheep = bonusItems.isNull() ? std::vector<Value>() : rt::itemsOf(bonusItems);
    // Half the sheep, rounded up: 5 give 3, and 1 gives 1.
    const auto count = static_cast<int>(std::ceil(0.5 * static_cast<double>(sheep.size())));
    if (count <= 0) return;
    Context::call(ORV_SYM("goldenSheepVisible"), Value(true));
    std::vector<int> chosen;
    // Draws again on a repeat until count different sheep are chosen. It can finish because count
    // never exceeds the number of sheep.
    while (static_cast<int>(chosen.size()) < count) {
      const int i = Maths::dice(Value(static_cast<int>(sheep.size())));
      if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
    }
    for (const int i : chosen) Dynamo::call(sheep[static_cast<size_t>(i)], ORV_SYM("show"), Value(true));
    altarAphroditeEffectHook = clearFlagLater("goldenSheepVisible", "goldenSheepVisibleDuration");
  } else if (altar == "altarHermes") {
    dropHook(altarHermesEffectHook);
    Context::call(ORV_SYM("speedBoost"), Value(true));
    altarHermesEffectHook = clearFlagLater("speedBoost", "speedBoostDuration");
  }
}

void Level::onPausedEffects(const Value& paused) {
  // Effect timers and the production cycle pause together; empty and already dropped hooks are
  // passed over.
  for (const HookRef* hook : {&altarZeusEffectHook, &altarAphroditeEffectHook, &altarHermesEffectHook, &productionCycleHook})
    if (*hook && !(*hook)->dropped()) FrameRoutine::applyPause(Value(*hook), paused);
}

}  // namespace orv::game

/*
 * Shows the time left of an altar's effect as a row of shards that go out one after another. The
 * altar's name selects a table entry, which gives the context flag to follow and the shard
 * picture. When the flag is set, `effect` lights the shards and starts a frame routine whose
 * `step` counts `remaining_` down and puts out the shard that is due; when it is cleared, the
 * countdown stops and the row vanishes. `lit_` and `shards_` run in parallel by index.
 */
#include "game/interfaces/indicators/AltarEffectIndicator.h"

#include <cmath>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/PlayMode.h"
#include "game/interfaces/indicators/ProductionIndicator.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::PlayMode;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(AltarEffectIndicator, "tests.orvathil.interfaces.AltarEffectIndicator") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<AltarEffectIndicator>(rt::arg(a, 0))); });
}

namespace {

struct AltarEntry {
  const char* altar;
  const char* effect;
  const char* god;
};

// The second column serves twice: "timerFrozen" is the flag followed in the context, and with
// "Duration" added it is the key of the effect's length. The third completes the picture name.
constexpr AltarEntry kAltars[] = {
    {"altarZeus", "timerFrozen", "Zeus"},
    {"altarAphrodite", "goldenSheepVisible", "Aphrodite"},
    {"altarHermes", "speedBoost", "Hermes"},
};

const AltarEntry* entryOf(const std::string& altar) {
  for (const AltarEntry& e : kAltars)
    if (altar == e.altar) return &e;
  return nullptr;
}

}  // namespace

std::string AltarEffectIndicator::effectKey(const std::string& altar) {
  const AltarEntry* e = entryOf(altar);
  return e ? e->effect : "";
}

// Gives the shard due to go out, or -1 for none. If `kCount` were 5, 7.9 left of 10 would give
// ceil(3.95) = 4 and index 0, while a full 10 gives -1. Time above zero makes `h` at least 1, so
// the last shard is not reached here and stays until the flag clears.
int AltarEffectIndicator::shardForRemaining(double remaining, double duration) {
  // Written as negated comparisons so that NaN is turned away as well.
  if (!(remaining > 0) || !(duration > 0)) return -1;
  const double h = std::ceil(remaining / duration * kCount);
  const double index = kCount - h - 1;
  return index >= 0 && index <= kCount - 1 ? static_cast<int>(index) : -1;
}

void AltarEffectIndicator::construct(const Value& params) {
  Ref<AltarEffectIndicator> self(this);
  // The state is reset before the element is built, since the `paused` wire set up there leads to
  // `pause`, which writes `paused_`.
  lit_.fill(false);
  duration_ = remaining_ = 0;
  paused_ = false;
  altar_ = toString(Dynamo::get(params, ORV_SYM("altar")));
  const AltarEntry* entry = entryOf(altar_);
  effectKey_ = entry ? entry->effect : "";
  const std::string shardAsset = std::string("interface/timers/altarTimerShard") + (entry ? entry->god : "");

  auto children = rt::Array::make();
  ProductionIndicator::shardRow(*children, shards_, -14, false, Value(shardAsset));
  Value defaults = record({
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"wires", record({{"paused", "context.paused"}})},
      {"on", record({{"paused", bound([](AltarEffectIndicator& e, const Value& p) { e.pause(p); })}})},
      {"children", Value(children)},
  });
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"altar"}))));
  // An unknown altar has no effect key, so it follows no flag and its shards are not lit.
  if (!effectKey_.empty())
    remember(on(Sym("context." + effectKey_),
                bound([](AltarEffectIndicator& e, const Value& f) { e.effect(f); })));
}

void AltarEffectIndicator::drop() {
  stopCountdown();
  Element::drop();
}

void AltarEffectIndicator::stopCountdown() {
  if (Ref<FrameRoutine> routine = std::move(countdown_)) routine->drop();
}

void AltarEffectIndicator::effect(const Value& flag) {
  // Setting the flag again restarts the effect; an old routine left running would take time off
  // `remaining_` twice per frame.
  stopCountdown();
  if (!toBool(flag)) {
    for (const auto& shard : shards_) shard->call(ORV_SYM("alpha"), Tween::Now(Value(0)));
    return;
  }
  for (int i = 0; i < kCount; ++i) {
    lit_[static_cast<size_t>(i)] = true;
    shards_[static_cast<size_t>(i)]->apply(record({{"alpha", Tween::Now(Value(1))}, {"frame", "default#0"}}));
  }
  const Value duration = Context::lookup(Sym(effectKey_ + "Duration"));
  // Without a numeric duration this is 0, for which `shardForRemaining` gives -1, so the shards
  // stay lit until the flag clears.
  duration_ = duration.isNumber() ? duration.floatValue() : 0;
  remaining_ = duration_;
  countdown_ = FrameRoutine::make(rt::whileAlive(this, [](AltarEffectIndicator& a, const Value& dt) { a.step(dt.floatValue()); }));
  // An effect that starts during a pause waits for the game like one that was running.
  if (paused_) countdown_->set_paused(true);
}

void AltarEffectIndicator::step(double dt) {
  remaining_ -= dt;
  const int i = shardForRemaining(remaining_, duration_);
  // The same index comes back frame after frame until the next shard is due; `lit_` lets its
  // animation start just once.
  if (i < 0 || !lit_[static_cast<size_t>(i)]) return;
  lit_[static_cast<size_t>(i)] = false;
  shards_[static_cast<size_t>(i)]->apply(record({{"frame", PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)))},
                                                 {"alpha", Tween::To(Value(0), record({{"delay", 0.5}, {"duration", 0.2}}))}}));
}

void AltarEffectIndicator::pause(const Value& paused) {
  // Remembered even with no countdown running, because `effect` reads it when it starts one.
  paused_ = toBool(paused);
  if (countdown_ && !countdown_->dropped()) countdown_->set_paused(paused_);
}

}  // namespace orv::game::interfaces

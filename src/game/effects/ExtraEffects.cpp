/*
 * Builds a table of named pools and plays effects out of it. `make` creates the player and then
 * `build` fills the table, with a generator per pool that creates an effect and records it in
 * `effects_`. `show` only picks a pool and allocates with a "show" write; from there the effect
 * runs by itself and its "free" write brings it back. The pools handle reuse, while `effects_`
 * serves ownership and is what the destructor walks.
 */
#include "game/effects/ExtraEffects.h"

#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/containers/Pool.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/effects/ExtraEffect.h"
#include "game/effects/ZDust.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

namespace orv::game::effects {

ORV_DEFINE_CLASS(ExtraEffects, "tests.orvathil.effects.ExtraEffects") {
  c.field("pools", &ExtraEffects::pools)
      .method("show", [](ExtraEffects& e, std::string name, Value pos) { e.show(name, pos); });
  c.constructor([](rt::Args) { return Ref<Object>(ExtraEffects::make()); });
}

namespace {

// Centred horizontally, with `vertical` as the ratio for the other axis: 0.5 for the dust, 0.7 for
// rain and lightning.
Value pivotAt(double vertical) {
  return display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(Value(vertical)));
}

}  // namespace

Ref<ExtraEffects> ExtraEffects::make() {
  // `player` must hold the object before `build` runs, since `build` takes a weak reference to it.
  auto player = rt::make<ExtraEffects>();
  player->build();
  return player;
}

void ExtraEffects::build() {
  using Make = Ref<Entity> (*)(const Value&);
  // Both makers share one function type, so the table below can mix clips and dust emitters and
  // the loop can treat them alike.
  const Make clip = [](const Value& p) { return Ref<Entity>(Entity::create<ExtraEffect>(p)); };
  const Make dust = [](const Value& p) { return Ref<Entity>(ZDust::create(p)); };
  const Value dustPivot = pivotAt(0.5);
  // A new effect needs just a row here. "buildDust" gives no `frameSet`, so the emitter falls back
  // to its name, which must therefore be a key of its `frames`; "boostDust" has no frames under
  // its own name and must list its sets.
  const struct {
    const char* name;
    Make make;
    Value params;
  } kinds[] = {
      {"charm", clip,
       rt::record({{"name", "charm"}, {"delay", 1}, {"slowdown", 3}, {"yShift", -15}, {"alpha", 0.85}})},
      {"turmoil", clip, rt::record({{"name", "turmoil"}, {"delay", 0}, {"slowdown", 2}, {"yShift", -10}})},
      {"rain", clip, rt::record({{"name", "rain"}, {"delay", 0}, {"slowdown", 2}, {"pivot", pivotAt(0.7)}})},
      {"lightning", clip, rt::record({{"name", "lightning"}, {"delay", 0.5}, {"slowdown", 2}, {"pivot", pivotAt(0.7)}})},
      {"buildDust", dust,
       rt::record({{"name", "buildDust"},
                   {"frames", rt::record({{"buildDust", "fx/buildDust"}})},
                   {"rate", 12},
                   {"range", 80},
                   {"spread", 0.6},
                   {"duration", 3.5},
                   {"pivot", dustPivot}})},
      {"boostDust", dust,
       rt::record({{"name", "boostDust"},
                   {"frames", rt::record({{"boostDust0", "fx/boostDust0"}, {"boostDust1", "fx/boostDust1"}})},
                   {"frameSet", rt::record({{"boostDust0", 4}, {"boostDust1", 1}})},
                   {"rate", 12},
                   {"range", 80},
                   {"spread", 0.6},
                   {"duration", 3.5},
                   {"pivot", dustPivot}})},
      {"boostSparkles", clip, rt::record({{"name", "boostSparkles"}, {"delay", 0}, {"slowdown", 2}, {"yShift", -10}})},
  };
  auto table = rt::Dict::makeRecord();
  // The player holds the pools and the pools hold the generators, so a strong reference here would
  // close a cycle and the destructor would never run.
  rt::Weak<ExtraEffects> weak(this);
  for (const auto& kind : kinds) {
    // Copied out of the row because the generator outlives the local `kinds` array.
    Make create = kind.make;
    Value params = kind.params;
    table->set(rt::Sym(kind.name), Value(containers::Pool::make(Value(rt::fn([weak, create, params] {
      Value effect(create(params));
      if (ExtraEffects* owner = weak.get()) owner->effects_->add(effect);
      return effect;
    })))));
  }
  pools = Value(table);
  // Every effect exists once before it is first needed.
  for (const auto& entry : table->entries()) {
    // Allocating from the empty pool makes the effect, and the "free" write puts it back for the
    // first `show`. After this loop `effectCount` is 7, one for each row.
    Value effect = entry.value.as<containers::Pool>()->allocate();
    if (auto* e = effect.as<Entity>()) e->call(ORV_SYM("free"), Value());
  }
}

ExtraEffects::~ExtraEffects() {
  // Moved to a local so that the walk does not rest on the member while drops run other code;
  // effects that are already dropped are skipped.
  Ref<rt::List> effects = std::move(effects_);
  for (const Value& effect : effects->items())
    if (auto* e = effect.as<Entity>(); e && !e->isDropped()) e->drop();
}

void ExtraEffects::show(const std::string& name, const Value& pos) {
  // The name is checked before the position, so an unknown name throws even when `pos` is not a
  // point.
  auto* pool = Dynamo::get(pools, rt::Sym(name)).as<containers::Pool>();
  if (!pool) throw rt::Error("Unknown extra effect: " + name);
  // An effect that cannot start would never come back to its pool.
  if (!pos.isPoint()) return;
  // The "show" key is the one write both kinds of effect understand, so no case is needed here.
  pool->allocate(rt::record({{"show", pos}}));
}

}  // namespace orv::game::effects

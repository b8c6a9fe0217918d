/*
 * Shows the progress of a cycle as a row of shards that light up one after another. The level's
 * progress hook calls `progress`, which maps the value to one shard, fades that shard in and plays
 * it once. `lit_` remembers which shards have been started, and a value of exactly 0 clears the
 * row for the next cycle.
 */
#include "game/interfaces/indicators/ProductionIndicator.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using display::PlayMode;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(ProductionIndicator, "tests.orvathil.interfaces.ProductionIndicator") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ProductionIndicator>(rt::arg(a, 0))); });
}

// Shard k belongs to progress from (k + 0.5) ÷ kCount up to (k + 1.5) ÷ kCount, so each lights
// half a share early. If kCount were 5, x = 0.1 would give floor(1.0) − 1 = 0, and x = 1 would
// give floor(5.5) − 1 = 4, the last shard.
std::optional<int> ProductionIndicator::shardForProgress(double x) {
  // NaN would pass both range comparisons below and reach the cast to int, which is undefined for
  // it.
  if (!std::isfinite(x)) return std::nullopt;
  const double index = std::floor(kCount * x + 0.5) - 1;
  if (index < 0 || index > kCount - 1) return std::nullopt;
  return static_cast<int>(index);
}

void ProductionIndicator::shardRow(rt::Array& children, std::span<Ref<display::Clip>> shards, int step, bool mirror,
                                   const Value& frames) {
  // Only a mirrored row names `mirror` at all.
  auto described = [mirror](const Value& description) {
    return mirror ? description : Dynamo::exclude(description, array({"mirror"}));
  };
  // The backs are added in a loop of their own, ahead of the shards, so that no back is drawn over
  // a neighbouring shard.
  for (size_t i = 0; i < shards.size(); ++i)
    children.push(Value(Entity::create<display::Clip>(described(record(
        {{"name", "back"}, {"mirror", true}, {"frames", "interface/timers/timerShardBack"}, {"x", step * static_cast<int>(i)}})))));
  for (size_t i = 0; i < shards.size(); ++i) {
    // Each clip is kept in the caller's span as well as in the children, so that `progress` can
    // address a shard by its index. A step of 14 puts them at x = 0, 14, 28 and so on.
    shards[i] = Entity::create<display::Clip>(described(record({{"x", step * static_cast<int>(i)},
                                                                {"mirror", true},
                                                                {"frames", frames},
                                                                {"slowdown", 2},
                                                                {"traits", array({Value(Entity::create<Realtime>())})},
                                                                {"wires", record({{"paused", "context.paused"}})}})));
    children.push(Value(shards[i]));
  }
}

void ProductionIndicator::construct(const Value& params) {
  Ref<ProductionIndicator> self(this);
  lit_.fill(false);
  auto children = rt::Array::make();
  shardRow(*children, shards_, 14, true, Value("interface/timers/productionTimerShard"));
  Value defaults = record({
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"wires", record({{"paused", "context.paused"}})},
      {"children", Value(children)},
  });
  Element::construct(Dynamo::m(defaults, params));
  // Subscribes last, once `shards_` is filled and `lit_` is cleared, because `progress` uses both.
  remember(lookFor(ORV_SYM("context.level.level.emitCycleProgress"),
                   bound([](ProductionIndicator& e, const Value& x) { e.progress(x); })));
}

void ProductionIndicator::progress(const Value& x) {
  // Written every frame; the values it writes never change, so they are made once.
  static const Value off = Tween::Now(Value(0));
  static const Value lightUp = Tween::To(Value(1), record({{"duration", 0.2}}));
  static const Value playOnce = PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)));
  if (!x.isNumber()) return;
  const double v = x.floatValue();
  // The value 0 maps to index −1, so after the reset the function returns below without lighting a
  // shard.
  if (v == 0) {
    lit_.fill(false);
    for (const auto& shard : shards_) shard->call(ORV_SYM("alpha"), off);
  }
  const std::optional<int> i = shardForProgress(v);
  // Many successive values fall to the same shard; without this check its fade and playback would
  // start over on each of them.
  if (!i || lit_[static_cast<size_t>(*i)]) return;
  lit_[static_cast<size_t>(*i)] = true;
  const Ref<display::Clip>& shard = shards_[static_cast<size_t>(*i)];
  shard->call(ORV_SYM("alpha"), lightUp);
  shard->call(ORV_SYM("frame"), playOnce);
}

}  // namespace orv::game::interfaces

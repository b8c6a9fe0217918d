/*
 * Turns the level's remaining share of time into twelve shards that go out one by one. `reset`
 * deals out the kinds and marks every shard lit; after it, the time share and the end of the bonus
 * time each pick a shard by index and switch it off through `turnOff`, which keeps `lit_` in step
 * with the shards. The two static functions do the arithmetic and hold no state.
 */
#include "game/interfaces/indicators/TimeIndicator.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(TimeIndicator, "tests.orvathil.interfaces.TimeIndicator") {
  c.staticMethod("SHARD_COUNT", [] { return Value(TimeIndicator::SHARD_COUNT); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<TimeIndicator>(rt::arg(a, 0))); });
}

namespace {

// Shares arrive as Floats: 12 × (7/12) is 7.000000000000001, whose ceiling would be 8.
constexpr double kTwelfthSlack = 1e-9;

// Shares between two twelfths round up: 0.5 gives 6, and 0.55 gives 6.6 and so 7. The slack only
// pulls back products that lie a hair above a whole number.
double ceilTwelfths(double share) { return std::ceil(TimeIndicator::SHARD_COUNT * share - kTwelfthSlack); }

}  // namespace

// A share of 0.5 names shard 11 − 6 = 5 and a share of 0 the last one, 11. A full share gives 11 −
// 12 = −1 and names none, so the first shard goes at 11/12.
std::optional<int> TimeIndicator::shardForShare(double x) {
  // NaN would pass both range comparisons below, since each is false for it, and reach the int
  // conversion.
  if (!std::isfinite(x)) return std::nullopt;
  // Compared as a double first: a huge share must not reach the int conversion.
  const double index = (SHARD_COUNT - 1) - ceilTwelfths(x);
  if (index < 0 || index > SHARD_COUNT - 1) return std::nullopt;
  return static_cast<int>(index);
}

int TimeIndicator::goldenCountFor(double share) {
  // This must come before the clamp: `fmax` returns its other argument for NaN, so the share would
  // become 0 and make all twelve golden instead of none.
  if (std::isnan(share)) share = 1;
  share = std::fmin(std::fmax(share, 0.0), 1.0);
  return SHARD_COUNT - static_cast<int>(ceilTwelfths(share));
}

void TimeIndicator::construct(const Value& params) {
  Ref<TimeIndicator> self(this);
  // Until the first `reset` no shard counts as lit, so an early time share turns nothing off.
  lit_.fill(false);
  goldenCount_ = 0;
  auto children = rt::Array::make();
  children->push(Value(Entity::create<display::Clip>(
      record({{"frames", "interface/timerPanel"}, {"pivot", Alignment::B(Horizontal::Right(), Vertical::VCenter())}}))));
  for (int i = 0; i < SHARD_COUNT; ++i) {
    // Shard 0 stands at x −30 and shard 11 at −14 × 11 − 30 = −184.
    shards_[static_cast<size_t>(i)] = Entity::create<TimerShard>(record({{"x", -14 * i - 30}}));
    children->push(Value(shards_[static_cast<size_t>(i)]));
  }
  children->push(Value(Entity::create<display::Clip>(record({{"x", -30},
                                                            {"frames", "interface/timerFrozen"},
                                                            {"slowdown", 3},
                                                            {"pivot", Alignment::B(Horizontal::Right(), Vertical::VCenter())},
                                                            {"wires", record({{"visible", "context.timerFrozen"}, {"paused", "context.paused"}})}}))));
  Value defaults = record({
      {"y", 20},
      {"on", record({{"reset", bound([](TimeIndicator& e, const Value& s) { e.reset(s); })},
                     {"context.level.level.timeShare",
                      bound([](TimeIndicator& e, const Value& x) { e.timeShare(x); })},
                     {"context.level.level.bonusTimeExpired",
                      bound([](TimeIndicator& e, const Value& b) { e.bonusExpired(b); })}})},
      {"children", Value(children)},
  });
  Element::construct(Dynamo::m(defaults, params));
}

void TimeIndicator::reset(const Value& share) {
  // A share of 0.75 gives 12 − 9 = 3: shard 0 is the diamond, 1 to 3 are golden and 4 to 11 plain.
  // A share that is not a number is passed on as NaN.
  goldenCount_ = goldenCountFor(share.isNumber() ? share.floatValue() : std::nan(""));
  for (int i = 0; i < SHARD_COUNT; ++i) {
    const char* kind = i == 0 ? "diamond" : i <= goldenCount_ ? "golden" : "shard";
    shards_[static_cast<size_t>(i)]->call(ORV_SYM("reset"), Value(kind));
    lit_[static_cast<size_t>(i)] = true;
  }
}

// Many shares fall within the same twelfth; the check of `lit_` lets only the first of them start
// the shard's fade.
void TimeIndicator::timeShare(const Value& x) {
  if (!x.isNumber()) return;
  const std::optional<int> i = shardForShare(x.floatValue());
  if (i && lit_[static_cast<size_t>(*i)]) turnOff(*i);
}

// Golden shards start at index 1, so their count is also the index of the last one: 3 turns off
// shard 3, and 0 the diamond.
void TimeIndicator::bonusExpired(const Value& flag) {
  // With every shard golden the expiry names none.
  if (toBool(flag) && goldenCount_ >= 0 && goldenCount_ < SHARD_COUNT) turnOff(goldenCount_);
}

void TimeIndicator::turnOff(int i) {
  lit_[static_cast<size_t>(i)] = false;
  shards_[static_cast<size_t>(i)]->call(ORV_SYM("turnOff"), Value());
}

}  // namespace orv::game::interfaces

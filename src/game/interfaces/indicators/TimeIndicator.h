#pragma once

#include <array>
#include <optional>

#include "framework/display/Element.h"
#include "game/interfaces/indicators/TimerShard.h"

namespace orv::game::interfaces {

/// The level timer ("tests.orvathil.interfaces.TimeIndicator"): a panel, twelve `TimerShard`s
/// running left from the panel's right edge (the timer's origin) and the frozen overlay.
///
/// Events: `reset`(share) paints shard 0 as the diamond, the next 12 − ⌈12 × share⌉ shards golden
/// (the bonus time) and the rest plain, and lights all twelve; every later value x of the level's
/// "timeShare" looks at one shard, 11 − ⌈12 × x⌉, and turns it off when it is still lit; the
/// level's "bonusTimeExpired" turns off the last golden shard (the diamond without bonus time) at
/// that moment. A share or time share that is not a number, or one outside the table, turns
/// nothing off; a reset share outside 0..1 is taken at the nearer end, and one that is not a number
/// as 1 (no bonus time). Whole twelfths are exact: 7/12 written as a Float still makes 5 golden shards.
class TimeIndicator : public display::Element {
  ORV_CLASS(TimeIndicator, display::Element)

 public:
  static constexpr int SHARD_COUNT = 12;

  void construct(const Value& params) override;

  /// The shard whose look the time share `x` turns off, or nothing for a value past either end
  /// of the table (or not a number).
  [[nodiscard]] static std::optional<int> shardForShare(double x);
  /// The number of golden shards for a reset share.
  [[nodiscard]] static int goldenCountFor(double share);

  [[nodiscard]] int goldenCount() const { return goldenCount_; }
  [[nodiscard]] bool lit(int i) const { return i >= 0 && i < SHARD_COUNT && lit_[static_cast<size_t>(i)]; }

 private:
  void reset(const Value& share);
  void timeShare(const Value& x);
  void bonusExpired(const Value& flag);
  void turnOff(int i);

  std::array<Ref<TimerShard>, SHARD_COUNT> shards_;
  std::array<bool, SHARD_COUNT> lit_{};
  int goldenCount_ = 0;
};

}  // namespace orv::game::interfaces

#pragma once

#include <array>
#include <optional>
#include <span>

#include "framework/display/Clip.h"
#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The production row of the lower bar ("tests.orvathil.interfaces.ProductionIndicator"): eight
/// mirrored shards over their backs, 14 pixels apart, following the level's "emitCycleProgress".
///
/// The value 0 (a new cycle) hides every shard at once; any other value x looks at one shard,
/// ⌊8 × x + 0.5⌋ − 1, and lights it (a 0.2 s fade-in while it plays once) unless it is lit already.
/// Values that are not numbers, or that name no shard (below 1/16 or from 17/16 on), light nothing.
/// The shards start fully visible, until the first 0.
class ProductionIndicator : public display::Element {
  ORV_CLASS(ProductionIndicator, display::Element)

 public:
  static constexpr int kCount = 8;

  void construct(const Value& params) override;

  /// The shard the cycle progress `x` lights, or nothing.
  [[nodiscard]] static std::optional<int> shardForProgress(double x);
  /// Adds a timer's row to `children`: a back for each of `shards`, then the shards themselves
  /// (`frames`, on their own clock, paused with the game), `step` pixels apart, mirrored when
  /// `mirror`; `shards` receives them. Shared with the altar's effect timer.
  static void shardRow(rt::Array& children, std::span<Ref<display::Clip>> shards, int step, bool mirror,
                       const Value& frames);

  [[nodiscard]] bool lit(int i) const { return i >= 0 && i < kCount && lit_[static_cast<size_t>(i)]; }
  [[nodiscard]] const Ref<display::Clip>& shard(int i) const { return shards_[static_cast<size_t>(i)]; }

 private:
  void progress(const Value& x);

  std::array<Ref<display::Clip>, kCount> shards_;
  std::array<bool, kCount> lit_{};
};

}  // namespace orv::game::interfaces

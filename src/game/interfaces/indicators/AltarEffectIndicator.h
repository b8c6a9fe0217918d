#pragma once

#include <array>
#include <string>

#include "framework/FrameRoutine.h"
#include "framework/display/Clip.h"
#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The five shards inside an altar indicator ("tests.orvathil.interfaces.AltarEffectIndicator")
/// that count the altar's effect down. Parameter `altar`: "altarZeus", "altarAphrodite" or
/// "altarHermes"; it follows that altar's effect flag ("timerFrozen", "goldenSheepVisible",
/// "speedBoost") from its later changes on.
///
/// A true flag lights all five shards and counts the context's effect key + "Duration" down in
/// pausable frame time: shard k goes out (plays once, fades after 0.5 s over 0.2 s) when the
/// remaining share falls to 0.8 − 0.2 k, for k = 0..3; shard 4 stays until the flag turns false,
/// which hides them all and ends the count. A repeated true starts again from the full duration.
/// A duration that is missing, not a number or not above 0 turns nothing off. The count holds
/// while `paused` (wired from "context.paused") is true.
class AltarEffectIndicator : public display::Element {
  ORV_CLASS(AltarEffectIndicator, display::Element)

 public:
  static constexpr int kCount = 5;

  void construct(const Value& params) override;
  /// Ends the count, then drops the element.
  void drop() override;

  /// The effect flag an altar's indicator follows; empty for a name not in the table.
  [[nodiscard]] static std::string effectKey(const std::string& altar);
  /// The shard of the remaining share of the effect (remaining ÷ duration) that goes out, if any.
  [[nodiscard]] static int shardForRemaining(double remaining, double duration);

  [[nodiscard]] const Ref<display::Clip>& shard(int i) const { return shards_[static_cast<size_t>(i)]; }
  [[nodiscard]] bool lit(int i) const { return i >= 0 && i < kCount && lit_[static_cast<size_t>(i)]; }
  [[nodiscard]] double remaining() const { return remaining_; }

 private:
  void effect(const Value& flag);
  void step(double dt);
  void pause(const Value& paused);
  void stopCountdown();

  std::string altar_;
  std::string effectKey_;
  std::array<Ref<display::Clip>, kCount> shards_;
  std::array<bool, kCount> lit_{};
  double duration_ = 0;
  double remaining_ = 0;
  bool paused_ = false;
  Ref<FrameRoutine> countdown_;
};

}  // namespace orv::game::interfaces

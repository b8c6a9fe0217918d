#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One shard of the level timer ("tests.orvathil.interfaces.TimerShard"), driven only by its
/// `TimeIndicator`: five stacked clips ("back", "front", "frontMock", "glow", "frozen").
///
/// Events: `reset`(kind) gives it the look "shard", "golden" or "diamond" and lights it; `turnOff`
/// plays the front once and fades front and glow out (0.5 s after 0.3 s); the context value
/// "timerFrozen" swaps the animated front for its still copy and shows the frozen glow. The copy
/// always has the front's alpha, so an unlit shard stays transparent in both looks.
///
/// The frozen glow loops only while it is shown: a hidden shard animates nothing.
class TimerShard : public display::Element {
  ORV_CLASS(TimerShard, display::Element)

 public:
  void construct(const Value& params) override;

  /// The look given by the last reset; empty before the first.
  [[nodiscard]] const std::string& kind() const { return kind_; }

 private:
  void reset(const Value& kind);
  void turnOff();
  void freeze(bool frozen);

  std::string kind_;
  // What a turn-off writes, made for the kind at each reset: a shard turns off in the middle of play.
  Value turnOff_;
};

}  // namespace orv::game::interfaces

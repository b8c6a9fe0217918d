#pragma once

#include "framework/containers/Pool.h"
#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The results dialog that ends a level ("tests.orvathil.interfaces.LevelStatistics"): a title and
/// a sentence for the result, up to four stars that light up one after another, confetti and a
/// success sound for a won level, and two buttons, continue and restart.
///
/// Keys: `show` (the result, 0 to 4; other numbers are clamped into that range) opens it; `close`
/// (a reason, "continue" or "restart") sinks it, takes every confetti clip away at once, cancels
/// the bursts still to come, fades the success sound out, and when the body has sunk writes
/// `visible` false and fires the reason as an event. A second `show` without a `close` first ends
/// what the first one started, so nothing of it lingers.
///
/// Confetti clips come from a pool the dialog owns: a close puts them back for the next level.
class LevelStatistics : public display::Element {
  ORV_CLASS(LevelStatistics, display::Element)

 public:
  void construct(const Value& params) override;
  /// Cancels the bursts and the sound, then drops the element.
  void drop() override;

  /// Seconds after opening at which stars 1 to 4 begin to fade in.
  static constexpr double kStarDelays[4] = {0.5, 0.8, 1.1, 1.4};
  /// Bursts of confetti per won level, one a second, and clips per burst.
  static constexpr int kBursts = 14;
  static constexpr int kClipsPerBurst = 8;

  /// The clips thrown and not yet taken back.
  [[nodiscard]] int confettiCount() const;
  /// The pool the confetti clips come from.
  [[nodiscard]] const Ref<containers::Pool>& confettiPool() const { return pool_; }

 private:
  void open(const Value& result);
  void close(const Value& reason);
  void burst();
  /// Stops what an opening started: pending bursts, the success sound, the confetti on screen.
  void endCelebration();

  Ref<containers::Pool> pool_;
  Value successSound_;
  HookRef confettiHook_;
};

}  // namespace orv::game::interfaces

#pragma once

#include "framework/FrameRoutine.h"
#include "framework/closures/IHook.h"
#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// One blinking pair of eyes over the main menu's foreground picture. The clip has no position of
/// its own: its frame's offset within the full-screen source picture puts the eyes in place.
///
/// Closed (`visible` false) at first. Each write of true to the parent's `visible` starts one blink
/// cycle: a wait of 1 + 10 r seconds of frame time (r uniform in [0, 1)), then the eyes open for
/// 0.15 s of wall-clock time, close, and the next wait begins. An eye runs at most one cycle: a new
/// start drops the pending wait and closing timer first. A write of false drops both and closes the
/// eyes, so no cycle runs while the menu is hidden and no eye stays open longer than 0.15 s.
class Eyes : public display::Clip {
  ORV_CLASS(Eyes, display::Clip)

 public:
  /// How long the eyes stay open, in seconds of wall-clock time.
  static constexpr double kOpenSeconds = 0.15;
  /// The shortest wait between two blinks, and how much longer it may be, in seconds of frame time.
  static constexpr double kShortestWait = 1;
  static constexpr double kWaitSpread = 10;

  ~Eyes() override;
  void construct(const Value& params) override;
  void drop() override;

  /// Blink waits and closing timers pending over every pair of eyes.
  [[nodiscard]] static int pendingTimers();
  /// Whether a blink wait is pending.
  [[nodiscard]] bool waiting() const { return wait_ && !wait_->dropped(); }

 private:
  void blinkControl(const Value& shown);
  void startCycle();
  void open();
  void close();
  void cancel();

  Ref<FrameRoutine> wait_;
  closures::HookRef closing_;
};

}  // namespace orv::game::interfaces

#pragma once

#include "framework/FrameRoutine.h"
#include "framework/closures/IHook.h"
#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// One blinking pair of eyes over the main menu's foreground picture, which shows the figure with
/// its eyes open: the clip's frame is the pair's shut lids, laid over them while the clip is shown.
/// The clip has no position of its own: its frame's offset within the full-screen source picture
/// puts the lids in place.
///
/// Hidden (`visible` false) at first. Each write of true to the parent's `visible` starts one blink
/// cycle: a wait of 1 + 10 r seconds of frame time (r uniform in [0, 1)), then the lids show for
/// 0.15 s of wall-clock time, hide, and the next wait begins. A pair runs at most one cycle: a new
/// start drops the pending wait and reopening timer first. A write of false drops both and hides
/// the lids, so no cycle runs while the menu is hidden and no blink lasts longer than 0.15 s.
class Eyes : public display::Clip {
  ORV_CLASS(Eyes, display::Clip)

 public:
  /// How long a blink shows the lids, in seconds of wall-clock time.
  static constexpr double kBlinkSeconds = 0.15;
  /// The shortest wait between two blinks, and how much longer it may be, in seconds of frame time.
  static constexpr double kShortestWait = 1;
  static constexpr double kWaitSpread = 10;

  ~Eyes() override;
  void construct(const Value& params) override;
  void drop() override;

  /// Blink waits and reopening timers pending over every pair of eyes.
  [[nodiscard]] static int pendingTimers();
  /// Whether a blink wait is pending.
  [[nodiscard]] bool waiting() const { return wait_ && !wait_->dropped(); }

 private:
  void blinkControl(const Value& shown);
  void startCycle();
  void shut();
  void reopen();
  void cancel();

  Ref<FrameRoutine> wait_;
  closures::HookRef reopening_;
};

}  // namespace orv::game::interfaces

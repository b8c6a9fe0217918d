#pragma once

#include "framework/closures/IHook.h"
#include "framework/closures/Lock.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Ref;
using rt::Value;

/// When the loading screen shows, what its bar says and when it goes away.
///
/// `install` registers the context events "showLoadingScreen" and "hideLoadingScreen", which share
/// one counting lock. Every show writes "loadingScreen.visible" := true and "loadingScreen.progress"
/// := 0.05 and adds two holds: one given back by a hide request once its delay (seconds, null as 0)
/// has run out, the other by the idle check, once the queue "loadingThread" has completed, reports
/// no pending job and has stayed empty for 60 frames (checked every second from its first
/// "complete" after the show). When the lock has no hold left, "loadingScreen.visible" := false.
///
/// The bar: from 0.5 s after the show, 1 - (pending + countdown) / (most pending + 60), where
/// countdown falls by one per frame while nothing is pending; it never moves back, and a pending
/// count above the highest seen raises that instead of moving the bar.
class LoadingScreenControl : public rt::Object {
 public:
  /// Frames the queue must stay empty before the screen may hide.
  static constexpr int kIdleFrames = 60;
  /// The bar's value when a show starts.
  static constexpr double kInitialProgress = 0.05;
  /// Seconds from a show to the start of the bar's tracking.
  static constexpr double kTrackingDelay = 0.5;
  /// Seconds between two idle checks.
  static constexpr double kIdleCheckInterval = 1.0;

  /// Registers the two context events; the control lives as long as the handlers.
  static Ref<LoadingScreenControl> install();

  /// The bar's value for `pending` jobs, `countdown` idle frames still to wait and the highest
  /// pending count `mostPending`.
  [[nodiscard]] static double progress(int pending, int countdown, int mostPending);

  [[nodiscard]] const Ref<closures::Lock>& lock() const { return lock_; }

 private:
  void show();
  void hide(const Value& delay);

  Ref<closures::Lock> lock_;
};

}  // namespace orv::game

#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The pause menu over a running level ("tests.orvathil.interfaces.LevelMenu"): a column of four
/// buttons (continue, restart, options, exit) that rises into place and sinks away, and, in test
/// mode, five buttons "0 Stars" to "4 Stars" that hand that result to the profile at once.
///
/// Keys: `show` (any value) opens the menu unless it is already visible; `close` (a reason:
/// "continue", "restart" or "exit") sinks it, then writes `visible` false and fires the reason as
/// an event. The restart, options and exit buttons fire "askRestart", "options" and "askExit" at
/// once; continue closes the menu with "continue". The test buttons follow "context.testMode" and
/// write their number to "context.currentProfile.applyLevelResults".
///
/// The results dialog opens and closes its body with the same two tweens (`riseTween`, `sinkTween`).
class LevelMenu : public display::Element {
  ORV_CLASS(LevelMenu, display::Element)

 public:
  void construct(const Value& params) override;

  /// Seconds the body takes to rise or sink.
  static constexpr double kMotion = 0.3;
  /// The opening motion for a body's "tween" key: from {y 200, alpha 0} to {y 0, alpha 1} with the
  /// easing "easeOutBack".
  [[nodiscard]] static Value riseTween();
  /// The closing motion: from {y 0, alpha 1} to {y 400, alpha 0} with "easeOutCubic"; `complete`
  /// runs when it ends.
  [[nodiscard]] static Value sinkTween(const Value& complete);
  /// A menu button made by its class path from a parameter record.
  [[nodiscard]] static Value menuButton(const Value& params);

 private:
  void open();
  void close(const Value& reason);
};

}  // namespace orv::game::interfaces

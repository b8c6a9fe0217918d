#pragma once

#include "runtime/Value.h"

namespace orv::game {

/// The three gameplay modes and the global values that follow the current profile's mode.
///
/// `define` makes the context values the level, the map items and the workers read: "modes",
/// "speedBoostValue", "emitCycle", "gameplayMode" (following "currentProfile.gameplayMode"), the
/// three altar durations and "normalModeTimeAddition". The controller calls it once while it builds
/// the context; nothing is read from a file.
class GameplayModes {
 public:
  GameplayModes() = delete;

  /// A new Array of the mode names in their fixed order: "noTimeLimitMode", "normalMode",
  /// "expertMode". Every profile keeps one progress array per entry (name + "Progress").
  static rt::Value names();

  /// Defines the mode values on the global context, in this order: "modes"; "speedBoostValue"
  /// (1, then 2 while "speedBoost" is true); "emitCycle" (15 in expert mode, else 12, from the first
  /// write of "gameplayMode"); "gameplayMode" following the current profile; a handler that writes
  /// "timerFrozenDuration", "goldenSheepVisibleDuration" and "speedBoostDuration" (16 in expert
  /// mode, else 24) on every write of "gameplayMode"; "normalModeTimeAddition" := 90.
  static void define();

  /// The production cycle of a mode, in seconds.
  [[nodiscard]] static int emitCycle(const rt::Value& mode);
  /// The duration of each altar effect in a mode, in seconds.
  [[nodiscard]] static int effectDuration(const rt::Value& mode);
  /// The walking, working and animation rate factor for a value of "speedBoost".
  [[nodiscard]] static int speedBoostValue(const rt::Value& speedBoost);
};

}  // namespace orv::game

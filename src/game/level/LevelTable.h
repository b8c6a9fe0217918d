#pragma once

#include <span>

#include "runtime/Value.h"

namespace orv::game {

/// The game's 40 levels in five episodes, and the context handlers that start and restart them.
///
/// A level is known everywhere by its index in "levelMap": the level to start, the picked one, a
/// profile's next level and the positions of its progress arrays.
class LevelTable {
 public:
  struct Level {
    int episode;          ///< 1..5; picks the episode's music
    const char* name;     ///< the level file is "maps/" + name
    const char* ambient;  ///< the ambient sound is "ambient/" + ambient
  };
  static constexpr double kResetDelay = 0.2;  ///< seconds between the loading screen and the reset

  /// The table in index order. The order is not the names' order ("levelS2" comes before "levelS1");
  /// stored progress depends on it.
  [[nodiscard]] static std::span<const Level> levels();
  /// A new Array of {episode, name, ambient} records in index order.
  [[nodiscard]] static rt::Value levelMap();

  /// Defines "levelMap", wires "totalLevels" (its length) and "allLevelsAreComplete" (the current
  /// profile's next level equals it), and traces every write of the current profile's progress and
  /// next level. Runs once while the controller is built.
  static void define();
  /// Registers the handlers of "levelStart" (show the loading screen, then reset the level to that
  /// index's name after 0.2 s) and "levelRestart" (the same with a restart). An index outside the
  /// table is traced and ignored.
  static void listen();
};

}  // namespace orv::game

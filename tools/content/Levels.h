#pragma once

#include <string>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// The level files under "maps/": each level's walk graph, map items, goals and properties.
class Levels {
 public:
  /// The names of the levels written, in order.
  [[nodiscard]] static std::vector<std::string> names();
  /// The text of one level's file.
  [[nodiscard]] static std::string text(const std::string& name);
  /// Writes "maps/<name>.json" for every level, each checked by the game's level reader first (the
  /// same check that bounds the paths from the camp to every item); a level that fails it stops
  /// the generator with the reader's error.
  static void write(Output& out);
};

}  // namespace orv::tools::content

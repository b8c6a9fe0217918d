#pragma once

#include <string>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// What a level is made of before it is laid out: the buildings to restore (its main tasks), the
/// obstacles on the road from the camp to them, in order, and the kinds placed only to be seen.
/// The layout, the producers that pay for the work and the winning clicks are derived from it.
struct LevelPlan {
  std::string name;
  int episode = 1;
  std::vector<std::string> heroes;
  /// Kinds to repair or build; each one counts for a "repair" task of its group.
  std::vector<std::string> goals;
  /// Obstacles owning the road's nodes, nearest to the camp first: each one blocks the rest.
  std::vector<std::string> gates;
  /// Kinds that stand on the map without being needed to win.
  std::vector<std::string> extras;
  /// The custom scene of the level ("colossus", "burningShips", ...), or empty.
  std::string scene;
  /// The bonus time over the solution's estimated time: lower is harder.
  double slack = 2.0;
  /// The camp on the right.
  bool mirror = false;
};

/// The levels of the level table, in its order, before extras for the kinds no plan uses are
/// handed out.
[[nodiscard]] std::vector<LevelPlan> levelPlans();

/// The level files under "maps/" and their solutions under "solutions/".
///
/// A solution ("solutions/<name>.json") is the list of clicks that wins its level:
///   {"level": name, "finish": s, "results": {"normalMode": 3, "expertMode": 4, "noTimeLimitMode": 1},
///    "clicks": [{"uid": u, "at": s, "wait": s, "job": j, "done": s}, ...]}
/// Each click names the item (its "uid") clicked at "at" seconds of running game time (paused time
/// does not count); "wait" is the time since the previous click (since play began for the first).
/// "job" says what the click starts ("repair", "stage 1", "work", ...) and "done" when that work is
/// expected to end; "finish" is when the last main task is expected to complete. "results" is the
/// level result each mode must end with when the clicks are played in order. The times come from
/// the rules table's durations, the heroes' walk speed (250 px/s) along the road and a margin;
/// demands are paid from what earlier clicks produced, never from the buildings' production.
class Levels {
 public:
  /// The names of the levels written, in order.
  [[nodiscard]] static std::vector<std::string> names();
  /// The text of one level's file.
  [[nodiscard]] static std::string text(const std::string& name);
  /// The text of one level's solution.
  [[nodiscard]] static std::string solution(const std::string& name);
  /// Writes "maps/<name>.json" and "solutions/<name>.json" for every level, each level checked by
  /// the game's level reader first (the same check that bounds the paths from the camp to every
  /// item); a level that fails it, or a plan that cannot be won, stops the generator with the error.
  static void write(Output& out);
};

}  // namespace orv::tools::content

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// What a level is made of before it is laid out: its goals (its main tasks), the obstacles on the
/// road from the camp to them, in order, and the kinds placed only to be seen. Every level also
/// has its bonus: golden sheep (`sheep` of them), shown by a standing altar of the goddess of love,
/// and a working farm whose boost pays for her blessing. The layout, the producers that pay for
/// the work and the winning clicks are derived from it.
struct LevelPlan {
  std::string name;
  int episode = 1;
  std::vector<std::string> heroes;
  /// Kinds to repair or build, each one counting for a "repair" task of its group, and creatures
  /// to drive away, each counting for a "driveAway" task of its kind.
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
  /// Its solution gathers the golden wool before the last main task; the others leave it.
  bool playsBonus = false;
  /// Its golden sheep: each blessing of the goddess of love shows half of them, rounded up.
  int sheep = 3;
};

/// The levels of the level table, in its order, before extras for the kinds no plan uses are
/// handed out.
[[nodiscard]] std::vector<LevelPlan> levelPlans();

/// The level files under "maps/" and their solutions under "solutions/".
///
/// A solution ("solutions/<name>.json") is the list of clicks that wins its level:
///   {"level": name, "finish": s, "results": {"normalMode": 3, "expertMode": 4, "noTimeLimitMode": 1},
///    "clicks": [{"uid": u, "at": s, "wait": s, "job": j, "done": s}, ...],
///    "withWool": {"finish": s, "woolDone": s, "clicks": [...]}}
/// Each click names the item (its "uid") clicked at "at" seconds of running game time (paused time
/// does not count); "wait" is the time since the previous click (since play began for the first).
/// "job" says what the click starts ("repair", "stage 1", "work", "boost", "gather") and "done"
/// when that work is expected to end; "finish" is when the last main task is expected to complete.
/// A click on a golden sheep also lists "anyOf": the sheep it may be, of which it takes one that
/// stands shown and ready (the goddess's blessing shows some of them, chosen at random). "results"
/// is the level result each mode must end with when the clicks are played in order: one level of
/// each episode gathers the golden wool as well, the others leave it. "withWool" is the plan that
/// also gathers the wool, for every level: it shows that the bonus can be won. The times come from
/// the rules table's durations, the heroes' walk speed (250 px/s) along the road and a margin;
/// demands are paid from what earlier clicks produced, never from the buildings' production. A
/// level's tutorial hints hold the game while they show, so the first click comes once the hints
/// that follow the start have come, each read and clicked away.
class Levels {
 public:
  /// The names of the levels written, in order.
  [[nodiscard]] static std::vector<std::string> names();
  /// The text of one level's file.
  [[nodiscard]] static std::string text(const std::string& name);
  /// The text of one level's solution.
  [[nodiscard]] static std::string solution(const std::string& name);
  /// The words of every task a level may set, by the task's key (the task and its item, as in
  /// "repairAltar"), for the localisation table.
  [[nodiscard]] static std::vector<std::pair<std::string, std::string>> taskTexts();
  /// Writes "maps/<name>.json" and "solutions/<name>.json" for every level, each level checked by
  /// the game's level reader first (the same check that bounds the paths from the camp to every
  /// item); a level that fails it, or a plan that cannot be won, stops the generator with the error.
  static void write(Output& out);
};

}  // namespace orv::tools::content

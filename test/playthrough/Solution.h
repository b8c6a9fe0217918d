#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "playthrough/Playthrough.h"

namespace orv::game::playthrough {

/// A level's solution as the content generator writes it (content/solutions/<name>.json): the
/// clicks that play the level through and the result each gameplay mode should end with.
struct Solution {
  struct Click {
    std::string uid;
    double at = 0;    // seconds after the level started
    std::string job;  // the job the click asks for
    double done = 0;  // when that job should be done
    /// Items the click may take instead of `uid`: it takes the first that stands shown and ready
    /// (golden sheep, of which a blessing shows some chosen at random).
    std::vector<std::string> anyOf;
  };

  std::string level;
  double finish = 0;  // seconds after the start when the last job is done
  std::map<std::string, int> results;  // gameplay mode -> result
  std::vector<Click> clicks;

  /// Reads a solution file; a missing or damaged file throws `rt::Error` naming the file and what
  /// is wrong.
  static Solution read(const std::string& path);
  /// The solution of a level of the generated content (the build folder's content/solutions).
  static Solution ofLevel(const std::string& level);
};

/// How a solution's run ended.
struct SolutionRun {
  std::optional<int> result;  // none when the level reported nothing in time
  int frames = 0;             // frames from the start to the result (or to giving up)
  std::vector<std::string> failedClicks;
};

/// Plays `solution` in `mode` on a started game: enters the level, clicks each item at its time
/// (for a click with a choice, the first of its items shown and ready then), then waits for the
/// result, at most `slack` seconds past the completion delay after the finish.
SolutionRun play(Playthrough& game, const Solution& solution, const std::string& mode, double slack = 10);

}  // namespace orv::game::playthrough

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/closures/IHook.h"

namespace orv::game {

/// Keeps one instance of the game running per user.
///
/// The file "ts.txt" in the per-user folder holds the wall time in seconds ("%.10g") and is
/// rewritten every 2.5 s while the game runs. A start that finds it younger than 3.5 s gives way. The
/// time alone cannot settle two starts in the same moment, so the running instance also holds an
/// advisory lock (flock) on "ts.txt.lock" for as long as it lives; the lock is what decides.
/// Trouble reading or writing the heartbeat is traced and never stops the game: it is advisory.
class Heartbeat {
 public:
  static constexpr double kFreshFor = 3.5;  ///< seconds a heartbeat counts as another instance's
  static constexpr double kInterval = 2.5;  ///< seconds between two writes

  /// Checks for another instance in `folder` and, when there is none, takes the lock, writes the
  /// heartbeat at once and keeps rewriting it on the program's timers. Answers null when another
  /// instance runs.
  [[nodiscard]] static std::shared_ptr<Heartbeat> start(const std::string& folder);
  /// `start`, ending the process with code 0 when another instance runs.
  [[nodiscard]] static std::shared_ptr<Heartbeat> startOrExit(const std::string& folder);

  /// The number at the start of the text (as `strtod` reads it); NaN when it starts with none.
  [[nodiscard]] static double parse(std::string_view text);
  /// Whether a heartbeat written at `written` marks a live instance at `now`. A time ahead of now
  /// (a clock set back, a copied folder) is stale, as is one that is no number.
  [[nodiscard]] static bool isFresh(double written, double now);

  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;
  /// Releases the lock; the file stays (see `stop`).
  ~Heartbeat();

  /// A normal close: stops the rewrites, removes the heartbeat (a regular file, or a link to one) so
  /// an immediate restart is not taken for a second instance, and releases the lock.
  void stop();
  /// Writes the current time now (also run by the timer).
  void beat();

  [[nodiscard]] const std::string& file() const { return file_; }

 private:
  Heartbeat(std::string folder, int lockFd);

  std::string file_;
  int lockFd_;
  closures::HookRef timer_;
};

}  // namespace orv::game

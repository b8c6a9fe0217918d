#pragma once

#include <iosfwd>
#include <string>

namespace orv::game {

/// What a start without a window is told.
struct HeadlessStartOptions {
  /// The content folder, with its trailing "/".
  std::string contentPath = "./content/";
  /// The per-user folder of the profile store; empty: the content folder.
  std::string profileFolder;
  /// Seconds of program time the start may take before it counts as failed.
  double limit = 60;
};

/// Starts the game in a headless program and plays frames until the first loading screen has gone.
/// Answers the process exit code: 0 for a start that got there, 1 for an error that ended it (its
/// text written to `errors` as "Error: <text>", after a pending profile save is written) or a start
/// that did not finish within the limit. The entry point calls it for scripted and test runs.
int runHeadlessStart(const HeadlessStartOptions& options, std::ostream& errors);

}  // namespace orv::game

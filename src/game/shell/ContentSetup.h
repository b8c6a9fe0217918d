#pragma once

#include <string>

namespace orv::game {

/// The loaders of the game's content folder, defined in the context as the controller defines
/// them at start. Tests and benchmarks define the same loaders, reading at once or leaving a group
/// out, so that what they read is what the game reads.
///
/// Groups, each defined in this order when asked for:
/// - pictures: "frameResources" (path + "webp/", ".webp"), "animationLayouts" and the sprite-sheet
///   library "frames" on them with the frame aliases. A missing picture is an error naming the
///   file: every picture the game asks for is content made with it.
/// - texts: "fonts" (path + "interface/fonts/", descriptors ".fh" read as text) and "config"
///   (path, ".json": the localisation table, the story, the levels).
/// - sounds: the loaders of "sound/" and "sound/music/" (".ogg"; a missing file leaves the sound
///   absent) and on them the game's four players with their bookings and events (`SoundSetup`).
class ContentSetup final {
 public:
  ContentSetup() = delete;

  /// How a group of loaders reads its files.
  enum class Reading {
    /// One job per file on the loading queue "loadingThread", as the game reads them.
    Queued,
    /// At once, inside the lookup: the answer is there when `lookup` returns.
    AtOnce,
    /// The group is left out.
    None,
  };

  struct Groups {
    Reading pictures = Reading::Queued;
    Reading texts = Reading::Queued;
    Reading sounds = Reading::Queued;
  };

  /// Every group read the same way.
  [[nodiscard]] static Groups all(Reading reading) { return {reading, reading, reading}; }

  /// Defines the groups' loaders on the content folder `path` (with its trailing "/"). A group
  /// that is queued defines the loading queue "loadingThread" first unless the context has one.
  static void define(const std::string& path, const Groups& groups);
  /// Every group queued, as the game reads them.
  static void define(const std::string& path) { define(path, all(Reading::Queued)); }
};

}  // namespace orv::game

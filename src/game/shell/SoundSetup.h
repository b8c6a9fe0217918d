#pragma once

#include "framework/resources/Resources.h"

namespace orv::game {

/// The game's sound and music players and the context events that drive them, set up once by the
/// game controller before the loading screen shows.
///
/// Defines in the context, in this order: the players "menuSounds" and "gameSounds" on the sound
/// loader, "menuMusic" and "music" on the music loader (their `volume` wired to
/// "context.currentProfile.soundVolume" or ".musicVolume", so whatever profile is current drives
/// them), the bookings that stay loaded ("buttonOver", "buttonClick", "mapButtonOver" on
/// "menuSounds", "track01" on "menuMusic"), "episodeMusic" (five references to one track list),
/// and listeners for "singleMenuSound" (plays one menu sound, fading the previous one out over
/// 0.05 s), "playMenuMusic" (switches the menu music on and off, acting on changes only) and
/// "appActive" (deactivation stops everything but the menu sounds at once).
class SoundSetup final {
 public:
  SoundSetup() = delete;

  /// The loaders read "sound/" + name + ".ogg" and "sound/music/" + name + ".ogg"; a missing file
  /// must be swallowed by their "ioError" listeners, leaving that sound absent.
  static void define(const rt::Ref<resources::Resources>& soundLoader,
                     const rt::Ref<resources::Resources>& musicLoader);

  /// The fade of the menu sound that a newer "singleMenuSound" cuts short, in seconds.
  static constexpr double kSingleMenuSoundFade = 0.05;
  /// Passes the menu music plays in a row.
  static constexpr int kMenuMusicCount = 1000;
};

}  // namespace orv::game

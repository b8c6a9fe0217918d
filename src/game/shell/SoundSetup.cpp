/*
 * Sets up the game's audio through the context: four named players come first, then the bookings
 * and listeners that reach those players by name. The menu listeners share one small state object,
 * so each event is judged against what the previous one left behind. After setup, sound is driven
 * by context events rather than by calls into this class.
 */
#include "game/shell/SoundSetup.h"

#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

// Each call creates a separate player, even for the same loader. That is why dropping everything
// on "gameSounds" leaves "menuSounds" playing.
Value player(const rt::Ref<resources::Resources>& loader, const char* volumePath) {
  return Value(Entity::create<resources::Sounds>(
      rt::record({{"resources", Value(loader)}, {"wires", rt::record({{"volume", volumePath}})}})));
}

/// What the menu listeners remember between events; lives as long as the listeners.
struct MenuState : rt::Object {
  rt::Ref<resources::SoundFragment> singleMenuSound;
  bool menuMusicOn = false;
};

}  // namespace

void SoundSetup::define(const rt::Ref<resources::Resources>& soundLoader,
                        const rt::Ref<resources::Resources>& musicLoader) {
  Context::define("menuSounds", player(soundLoader, "context.currentProfile.soundVolume"));
  Context::define("menuMusic", player(musicLoader, "context.currentProfile.musicVolume"));
  Context::define("gameSounds", player(soundLoader, "context.currentProfile.soundVolume"));
  Context::define("music", player(musicLoader, "context.currentProfile.musicVolume"));

  // Booked for good: the hooks are never released, so these stay loaded.
  for (const char* name : {"buttonOver", "buttonClick", "mapButtonOver"})
    resources::Sounds::book(ORV_SYM("menuSounds"), Value(name));
  resources::Sounds::book(ORV_SYM("menuMusic"), Value("track01"));

  // One list shared by every episode: changing it changes the music of all five.
  auto tracks = rt::List::make();
  for (const char* t : {"track01", "track02", "track03", "track04", "track05"}) tracks->add(Value(t));
  Context::define("episodeMusic", rt::array({Value(tracks), Value(tracks), Value(tracks), Value(tracks), Value(tracks)}));

  auto state = rt::make<MenuState>();
  Context::on("singleMenuSound", Value(rt::fn([state](Value v) {
                // The first event has no earlier sound to fade, hence the check.
                if (state->singleMenuSound) state->singleMenuSound->forceFadeOut(Value(kSingleMenuSoundFade));
                const Value played = resources::Sounds::play(ORV_SYM("menuSounds"), v);
                // Holds null when play returned no sound fragment, so the next event skips the
                // fade.
                state->singleMenuSound = rt::Ref<resources::SoundFragment>(played.as<resources::SoundFragment>());
              })));
  // Compares the request with the last one: true, true, false starts the track once and fades it
  // once.
  Context::on("playMenuMusic", Value(rt::fn([state](Value v) {
                const bool on = toBool(v);
                if (on && !state->menuMusicOn) {
                  resources::Sounds::play(ORV_SYM("menuMusic"),
                                          rt::record({{"name", "track01"}, {"count", kMenuMusicCount}}));
                } else if (!on && state->menuMusicOn) {
                  resources::Sounds::fadeOutAll(ORV_SYM("menuMusic"));
                }
                state->menuMusicOn = on;
              })));
  Context::on("appActive", Value(rt::fn([](Value v) {
                // Becoming active again does nothing here; only deactivation goes on to drop
                // sounds.
                if (toBool(v)) return;
                ORV_TRACE(" >>>> APP INACTIVE!!!!!!!!!!!!!!!");
                for (const rt::Sym player : {ORV_SYM("menuMusic"), ORV_SYM("gameSounds"), ORV_SYM("music")})
                  resources::Sounds::dropAll(player);
              })));
}

}  // namespace orv::game

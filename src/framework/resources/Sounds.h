#pragma once

#include <string>
#include <vector>

#include "framework/Entity.h"
#include "framework/closures/Externals.h"
#include "framework/resources/Resources.h"
#include "framework/resources/SoundFragment.h"

namespace orv::resources {

/// A sound player: books sounds by name through its loader and plays them as `SoundFragment`s.
///
/// A sound plays only once booked: booking loads it (once per name) and keeps it until `compact`
/// finds nobody else holding it. Keys: `single` (playing a plain name first stops every sound of
/// this player), `paused` (every fragment pauses while true), `volume` (the master volume each
/// fragment's own volume is multiplied by). Applying "forceDrop" stops every fragment at once,
/// "forceFadeOut" (seconds, null for 0.5) fades them out and stops them.
///
/// A fragment that has ended and that nobody but the player holds is played again by a later
/// play instead of a new one being made.
class Sounds : public Entity {
  ORV_CLASS(Sounds, Entity)

 public:
  /// Parameters: "resources" (the loader of sound files) and the usual entity record.
  void construct(const Value& params) override;

  /// Releases the player's hold on every booking and forgets those nobody else holds.
  virtual void compact();
  /// Plays a booked sound: a name (uses `single`), a record with "name" (uses only its own
  /// "single") and the fragment's parameters, or a list or array of these (a `MultiRoutine` of the
  /// fragments that started). Null when nothing started: the name is not booked, still loading,
  /// or its file was missing.
  virtual Value playSound(const Value& x);
  /// Books a name, a record with "name", or a list or array of these; answers a hook holding the
  /// booking (null for a null name). A name booked before is not loaded again.
  virtual Value bookSound(const Value& x);

  /// The player the global context holds under `name` ("gameSounds", "music" ...); null when it
  /// holds none or something that is not a player.
  [[nodiscard]] static Sounds* registered(Sym name);
  /// `bookSound` on the player registered under `player`; null when there is none.
  static Value book(Sym player, const Value& x);
  /// `playSound` on the player registered under `player`; null when there is none or nothing
  /// started.
  static Value play(Sym player, const Value& x);
  /// Applies "forceDrop" to the player registered under `player`, if any. A key write, so that
  /// every fragment, and whoever else listens to the player, hears it.
  static void dropAll(Sym player);
  /// Applies "forceFadeOut" with `seconds` (null for the default) to the player registered under
  /// `player`, if any; a key write like `dropAll`.
  static void fadeOutAll(Sym player, const Value& seconds = Value());

  bool single = false;
  bool paused = false;
  double volume = 0;

  /// Hooks of the fragments started and not yet known to be over.
  [[nodiscard]] const Ref<closures::Externals>& activeSounds() const { return activeSounds_; }

 private:
  friend class SoundFragment;

  static std::string nameOf(const Value& x);
  /// The name of a play as a key; null for none.
  static Sym keyOf(const Value& x);
  /// Makes `fragment` follow this player's "forceDrop", "forceFadeOut", "volume" and "paused"
  /// from now on, after the fragments that started before it.
  void follow(SoundFragment& fragment);
  /// Calls `f` on every following fragment not yet dropped, in the order they started.
  void eachFollower(void (*f)(SoundFragment&, const Value&), const Value& v);
  /// A dropped fragment of this player that nobody else holds, taken out of the list and renewed
  /// for a new play; null when there is none.
  Ref<SoundFragment> spareFragment();

  /// Dropped fragments kept for later plays, at most this many; the oldest go first.
  static constexpr size_t kSpareFragments = 32;

  /// The fragments this player started, in the order they started: it listens once for them
  /// rather than each play adding four listeners. The dropped ones wait here to be played again.
  std::vector<Ref<SoundFragment>> followers_;
  int walking_ = 0;

  Ref<closures::Externals> activeSounds_;
  Ref<rt::Dict> sounds_;
  Ref<Resources> soundResources_;
};

}  // namespace orv::resources

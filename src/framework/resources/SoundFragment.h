#pragma once

#include "framework/Entity.h"
#include "framework/FrameRoutine.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"

namespace orv::resources {

/// One playing sound of a player (`Sounds`): a routine group that owns one engine channel, follows
/// its owner's "volume" and "paused" keys and reacts to the owner's "forceDrop" and "forceFadeOut".
///
/// Parameters (a record, every key optional): "delay" (seconds of frame time before the start, 0),
/// "count" (plays, 1), "period" (with count > 1, seconds between the starts of overlapping plays;
/// 0 plays them back to back on one channel), "complete" (a function called once, after the last
/// play has ended by itself) and "volume" (1; multiplied by the owner's volume).
///
/// Pausing saves the position and stops the channel; resuming plays on from there, then the passes
/// still owed. A fade pauses and resumes with the fragment. A dropped fragment ignores every call.
///
/// A player hands a dropped fragment that nobody else holds out again for a later play (see
/// `Sounds`): it keeps its frame step and its fade routine, and nothing of the sound it played.
class SoundFragment : public MultiRoutine {
  ORV_CLASS(SoundFragment, MultiRoutine)

 public:
  SoundFragment();
  ~SoundFragment() override;
  /// Starts (or schedules) the sound; `owner` is the player whose keys the fragment follows.
  static Ref<SoundFragment> make(const Ref<platform::Sound>& sound, const Ref<Entity>& owner, const Value& params);

  bool set_paused(bool value) override;
  void drop() override;
  bool dropped() override { return !sound_; }
  /// Fades the volume to 0 over `duration` seconds of frame time (null: 0.5), then drops; the
  /// completion and its `complete` callback no longer run.
  virtual void forceFadeOut(const Value& duration = Value());
  /// Sets the fragment's own volume; the channel plays `v` × the owner's volume at once. Answers `v`.
  virtual double set_volume(double v);

  [[nodiscard]] double volume() const { return volume_; }
  [[nodiscard]] const Ref<platform::SoundChannel>& channel() const { return channel_; }
  /// The position saved at the last pause, in milliseconds; -1 before the first pause.
  [[nodiscard]] double savedPosition() const { return position_; }

  static constexpr double kDefaultFade = 0.5;

  /// The fragment's own frame step, `seconds` after the last: starts a delayed play once its delay
  /// has passed.
  void frame(double seconds);

  /// Called once after the last play has ended by itself; null for none.
  Value complete;

 private:
  friend class Sounds;

  void construct(const Ref<platform::Sound>& sound, const Ref<Entity>& owner, const Value& params);
  /// Makes a dropped fragment that nobody else holds what a new one is, ready for `construct`:
  /// weak references taken to it read null from now on.
  void renew();
  /// Opens a channel from `startMs` with `loops` more passes and listens for its end.
  void startChannel(double startMs, int loops);
  void listenForEnd();
  void stopListening();
  void channelEnded();
  void childEnded();
  /// Takes the owner's volume as the master volume.
  void followVolume(const Value& v);
  /// Makes the fade's routine, dropped until a fade runs it.
  void makeFade();

  Ref<platform::Sound> sound_;
  Ref<platform::SoundChannel> channel_;
  double volume_ = 1;
  double masterVolume_ = 0;
  double position_ = -1;
  /// Whole passes (from the start) still to play once the current channel ends.
  int passesOwed_ = 0;
  int childrenLeft_ = 0;
  /// The fragment whose overlapping plays this one is part of.
  rt::Weak<SoundFragment> parent_;
  bool fading_ = false;
  /// A delayed start still counting down: routine seconds waited of `delay_`, then a play with
  /// `delayedLoops_` more passes.
  bool waiting_ = false;
  double waited_ = 0;
  double delay_ = 0;
  int delayedLoops_ = 0;
  /// The running fade (null when none).
  closures::HookRef completeHook_;
  /// The routine of every fade, made with the fragment and run again by each fade; its step holds
  /// this fragment by a plain pointer, as the fragment drops the routine whenever it drops.
  Ref<FrameRoutine> fade_;
  /// The listener for the end of the channel it plays on (0 when none), and that channel.
  platform::ListenerId endListener_ = 0;
  Ref<platform::SoundChannel> endChannel_;
  closures::HookRef masterHooks_;
};

}  // namespace orv::resources

#pragma once

#include <cstdint>

#include "platform/events/EventDispatcher.h"
#include "platform/events/EventType.h"
#include "platform/media/Sound.h"

namespace orv::platform {

/// One playback of a sound.
///
/// Dispatches "soundComplete" when the sound has played to its end by itself (never after `stop`).
/// The event is sent from `SoundMixer::update()` on the main loop's thread, never from the audio
/// thread. The position is kept with the program's clock, because the mixer reports none.
class SoundChannel : public EventDispatcher {
  ORV_CLASS(SoundChannel, EventDispatcher)

 public:
  enum class State : uint8_t { Playing, Stopped, Completed };

  /// The event sent when the playback ends by itself.
  [[nodiscard]] static EventType soundComplete();

  /// Where playback is in the sound, in milliseconds: from the start position up to the length,
  /// starting again at the start position with each loop. Frozen once stopped or completed.
  [[nodiscard]] double position() const;
  /// Which pass is playing, from 0 up to `loops()`; frozen once stopped or completed.
  [[nodiscard]] int pass() const;
  /// Stops the playback at once; no completion event follows. Stopping twice does nothing.
  void stop();
  /// Lets go of `channel`. One that no longer plays and that nobody else holds goes back to its
  /// mixer, which hands it out again for a later play instead of making a new one.
  static void letGo(rt::Ref<SoundChannel>&& channel);

  [[nodiscard]] const SoundTransform& transform() const { return transform_; }
  /// Changes volume and pan; applies at once while playing.
  void setTransform(SoundTransform t);

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] bool playing() const { return state_ == State::Playing; }
  [[nodiscard]] const rt::Ref<Sound>& sound() const { return sound_; }
  /// The position each pass starts from, in milliseconds.
  [[nodiscard]] double startPosition() const { return startMs_; }
  /// How many times the sound plays again after the first pass.
  [[nodiscard]] int loops() const { return loops_; }
  /// The time the whole playback (every loop) takes, in seconds.
  [[nodiscard]] double duration() const { return segmentMs_ * (loops_ + 1.0) / 1000.0; }
  /// When the playback started, on the program's clock (`platform::clock().now()`).
  [[nodiscard]] double startTime() const { return startTime_; }
  /// Order of starting, unique per mixer; ties in completion time are broken by it.
  [[nodiscard]] uint64_t sequence() const { return sequence_; }
  /// The back end's slot for this channel, -1 when it holds none.
  [[nodiscard]] int slot() const { return slot_; }

  [[nodiscard]] std::string textForm() const override {
    return sound_ ? "[SoundChannel " + sound_->path() + "]" : std::string("[SoundChannel]");
  }

 private:
  friend class SoundMixer;
  SoundChannel(SoundMixer& mixer, rt::Ref<Sound> sound, double startMs, int loops, SoundTransform t);
  /// Sets up a playback of `sound` as a new channel starts it, with nothing of an earlier one.
  void begin(rt::Ref<Sound> sound, double startMs, int loops, SoundTransform t);
  void finish(State state);

  SoundMixer* mixer_;
  rt::Ref<Sound> sound_;
  double startMs_ = 0;
  double segmentMs_ = 0;
  int loops_ = 0;
  SoundTransform transform_;
  double startTime_ = 0;
  uint64_t sequence_ = 0;
  int slot_ = -1;
  State state_ = State::Playing;
  double frozenPosition_ = 0;
  double frozenTime_ = 0;
};

}  // namespace orv::platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"

namespace orv::platform {

/// The audio back end: decodes sounds and plays them on channels.
///
/// Every sound, music included, plays on a channel of its own, so any number of tracks can
/// overlap (menu and level music cross-fade); there is no single music stream. Completions are
/// collected from the back end and delivered by `update()`, which the main loop calls once per
/// frame: "soundComplete" listeners therefore always run on the main loop's thread.
///
/// One mixer is current at a time (`current()`); it is the offscreen one until the program
/// installs another, so code and tests that play sounds need no audio device.
class SoundMixer {
 public:
  /// Channels playing at once at most; `Sound::play` answers null beyond.
  static constexpr int kMaxChannels = 256;

  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;
  virtual ~SoundMixer();

  /// The mixer sounds are loaded with.
  [[nodiscard]] static SoundMixer& current();
  /// Makes `mixer` current (null installs a fresh offscreen mixer). The previous mixer stops its
  /// channels and is destroyed; its sounds stay valid objects but play no more.
  static void install(std::unique_ptr<SoundMixer> mixer);

  /// Loads and decodes an OGG file. Throws `rt::Error` "Can't load sound <path>: <reason>".
  [[nodiscard]] virtual rt::Ref<Sound> load(const std::string& path) = 0;

  /// Delivers the completions that happened since the last call, in the order the channels ended
  /// (ties by starting order). Call once per frame from the main loop. Listeners may start and
  /// stop sounds.
  void update();

  /// Channels currently playing, in starting order.
  [[nodiscard]] const std::vector<rt::Ref<SoundChannel>>& channels() const { return active_; }
  /// The volume the device actually plays `channel` at (0 to 1), as the back end was last told.
  [[nodiscard]] virtual double appliedVolume(const SoundChannel& channel) const = 0;
  /// The back end's name ("sdl" or "offscreen").
  [[nodiscard]] virtual const char* name() const = 0;

 protected:
  SoundMixer() = default;

  /// A sound of this mixer; `data` is the back end's decoded data, handed back to `freeSound`.
  rt::Ref<Sound> makeSound(std::string path, double lengthMs, void* data);

  /// Starts the channel on the device; answers false when no slot is free. The channel's slot is
  /// set by the back end.
  virtual bool startChannel(SoundChannel& channel) = 0;
  /// Stops the device's playback of a channel and frees its slot.
  virtual void haltChannel(SoundChannel& channel) = 0;
  /// Frees the slot of a channel that ended by itself.
  virtual void releaseChannel(SoundChannel& channel) = 0;
  virtual void applyTransform(SoundChannel& channel) = 0;
  /// Appends the channels that ended by themselves since the last call.
  virtual void collectFinished(std::vector<rt::Ref<SoundChannel>>& out) = 0;
  virtual void freeSound(void* data) = 0;

  /// Stops every channel and detaches every sound; back ends call this first in their destructor,
  /// while their overrides still run.
  void shutdown();

  static void setSlot(SoundChannel& channel, int slot);
  /// The back end's data of a sound (null once the sound is detached).
  static void* soundData(const Sound& sound) { return sound.data_; }

 private:
  friend class Sound;
  friend class SoundChannel;
  rt::Ref<SoundChannel> play(Sound& sound, double startMs, int loops, SoundTransform t);
  void stop(SoundChannel& channel);
  void transformChanged(SoundChannel& channel) { applyTransform(channel); }
  void forget(Sound& sound);
  void removeActive(SoundChannel& channel);
  /// Keeps a channel let go of for a later play, when it has ended and nobody else holds it.
  void keep(rt::Ref<SoundChannel>&& channel);

  /// Ended channels kept for later plays, at most this many.
  static constexpr size_t kSpareChannels = 64;

  std::vector<rt::Ref<SoundChannel>> active_;
  /// Channels nobody holds, their sound, listeners and weak references let go.
  std::vector<rt::Ref<SoundChannel>> spare_;
  std::unordered_set<Sound*> sounds_;
  uint64_t sequence_ = 0;
  bool shutDown_ = false;
};

}  // namespace orv::platform

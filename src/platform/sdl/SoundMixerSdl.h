#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/SoundMixer.h"

struct Mix_Chunk;

namespace orv::platform {

/// While one lives, what ALSA (the sound library under SDL on Linux) reports through its error
/// handler is held instead of printed: `print` writes the lines held so far to standard error as
/// ALSA would have; lines still held at the end are dropped. ALSA's own handler is back afterwards.
class AlsaLinesHeld {
 public:
  AlsaLinesHeld();
  ~AlsaLinesHeld();
  AlsaLinesHeld(const AlsaLinesHeld&) = delete;
  AlsaLinesHeld& operator=(const AlsaLinesHeld&) = delete;
  void print();
};

/// The SDL2_mixer back end. Every playback takes a mixer channel (64 at first, more on demand up
/// to `kMaxChannels`).
///
/// Short sounds are decoded whole into PCM at load time; a start position plays a view into the
/// decoded PCM, so loops return to the start position. Sounds of `streamFromSeconds` or more
/// (music) keep only their compressed file in memory: each playback decodes its own Vorbis stream
/// with libvorbisfile on the audio thread, fed into its channel by a channel effect over a silent
/// carrier, so one track can play on several channels at once and from any position. A 3-minute
/// track then costs its file size instead of about 30 MB of PCM and opens without decoding.
///
/// SDL_mixer reports a finished channel on its audio thread; the report only sets an atomic flag
/// for the channel, and `update()` on the main thread turns flags into "soundComplete" events.
/// Only one SDL mixer can exist at a time (SDL_mixer is process-wide).
class SoundMixerSdl final : public SoundMixer {
 public:
  /// Opens the audio device (the driver follows SDL_AUDIODRIVER) at 44.1 kHz, 16-bit stereo.
  /// Throws `rt::Error` "Can't open audio: <reason>" when there is none; what ALSA printed while
  /// trying is left out then (`AlsaLinesHeld`).
  explicit SoundMixerSdl(double streamFromSeconds = 10);
  ~SoundMixerSdl() override;

  [[nodiscard]] rt::Ref<Sound> load(const std::string& path) override;
  [[nodiscard]] double appliedVolume(const SoundChannel& channel) const override;
  [[nodiscard]] const char* name() const override { return "sdl"; }

 protected:
  bool startChannel(SoundChannel& channel) override;
  void haltChannel(SoundChannel& channel) override;
  void releaseChannel(SoundChannel& channel) override;
  void applyTransform(SoundChannel& channel) override;
  void collectFinished(std::vector<rt::Ref<SoundChannel>>& out) override;
  void freeSound(void* data) override;

 private:
  struct Slot {
    SoundChannel* channel = nullptr;
    /// A view into the sound's PCM when playing from a start position; owns no samples.
    Mix_Chunk* part = nullptr;
    /// The decoder of a streamed sound's playback (a `VorbisStream`), owned by the slot.
    void* stream = nullptr;
  };
  bool startStream(SoundChannel& channel, int slot);
  void freeSlot(int slot);

  std::vector<Slot> slots_;
  int frequency_ = 0;
  int bytesPerFrame_ = 0;
  uint16_t format_ = 0;
  int deviceChannels_ = 0;
  double streamFromSeconds_;
  /// Silence looping under every streamed playback; the channel effect writes the music over it.
  Mix_Chunk* carrier_ = nullptr;
};

}  // namespace orv::platform

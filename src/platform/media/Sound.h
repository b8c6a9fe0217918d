#pragma once

#include <string>

#include "runtime/ClassInfo.h"
#include "runtime/Registry.h"

namespace orv::platform {

class SoundChannel;
class SoundMixer;

/// Volume and stereo position of a playing sound.
struct SoundTransform {
  /// 0 (silent) to 1 (full); values outside are clamped when applied.
  double volume = 1;
  /// -1 (left) to 1 (right), 0 centred.
  double pan = 0;

  /// The volume a device plays: clamped to 0..1, NaN silent.
  [[nodiscard]] double playedVolume() const { return volume >= 0 ? (volume <= 1 ? volume : 1.0) : 0.0; }
  /// The pan a device plays: clamped to -1..1, NaN centred.
  [[nodiscard]] double playedPan() const { return pan >= -1 ? (pan <= 1 ? pan : 1.0) : (pan < -1 ? -1.0 : 0.0); }
};

/// A sound decoded from an OGG file, shared by every channel that plays it.
///
/// Created by the current mixer (`SoundMixer::current()`); the SDL mixer holds the decoded PCM of
/// a short sound and the compressed file of a long one (music, decoded as it plays), the offscreen
/// one only the length. A sound stays valid while any channel plays it.
class Sound : public rt::Object {
  ORV_CLASS(Sound, rt::Object)

 public:
  ~Sound() override;

  /// Loads and decodes an OGG file with the current mixer. Throws `rt::Error`
  /// "Can't load sound <path>: <reason>" for a missing or undecodable file.
  [[nodiscard]] static rt::Ref<Sound> fromFile(const std::string& path);

  /// The length in milliseconds.
  [[nodiscard]] double length() const { return lengthMs_; }
  [[nodiscard]] const std::string& path() const { return path_; }

  /// Plays the sound from `startMs` (milliseconds), then `loops` more times from `startMs` again,
  /// at `transform`. Answers the channel, or null when every channel is busy or the mixer that
  /// loaded the sound is gone.
  rt::Ref<SoundChannel> play(double startMs = 0, int loops = 0, SoundTransform transform = {});

  [[nodiscard]] std::string textForm() const override { return "[Sound " + path_ + "]"; }

 private:
  friend class SoundMixer;
  Sound(SoundMixer& mixer, std::string path, double lengthMs, void* data);

  SoundMixer* mixer_;
  std::string path_;
  double lengthMs_;
  /// The back end's decoded data (a `Mix_Chunk` for SDL), owned by the mixer.
  void* data_;
};

}  // namespace orv::platform

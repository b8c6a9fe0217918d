#pragma once

#include <utility>
#include <vector>

#include "platform/media/SoundMixer.h"

namespace orv::platform {

/// A mixer without an audio device: sounds are only measured (their real length, read from the
/// OGG file), and a channel completes once the program's clock has passed its end. With a manual
/// clock, sound timing is exact and testable.
class SoundMixerOffscreen final : public SoundMixer {
 public:
  SoundMixerOffscreen() = default;
  ~SoundMixerOffscreen() override;

  [[nodiscard]] rt::Ref<Sound> load(const std::string& path) override;
  [[nodiscard]] double appliedVolume(const SoundChannel& channel) const override;
  [[nodiscard]] const char* name() const override { return "offscreen"; }

  /// The OGG file's length in milliseconds, from its last granule position. Throws `rt::Error`
  /// "Can't load sound <path>: <reason>".
  [[nodiscard]] static double oggLengthMs(const std::string& path);

 protected:
  bool startChannel(SoundChannel& channel) override;
  void haltChannel(SoundChannel& channel) override;
  void releaseChannel(SoundChannel& channel) override;
  void applyTransform(SoundChannel& channel) override;
  void collectFinished(std::vector<rt::Ref<SoundChannel>>& out) override;
  void freeSound(void*) override {}

 private:
  /// The volume applied to each playing channel; a flat list, so starting a channel allocates
  /// nothing once the list has had room for as many channels.
  std::vector<std::pair<const SoundChannel*, double>> volumes_;
  [[nodiscard]] std::vector<std::pair<const SoundChannel*, double>>::iterator volumeOf(const SoundChannel& channel);
  void forgetVolume(const SoundChannel& channel);
};

}  // namespace orv::platform

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::platform {

/// Encodes generated audio as OGG Vorbis: test sounds of exact lengths and placeholder content.
class SoundEncoder {
 public:
  struct Tone {
    double seconds = 1;
    /// Pitch in Hz.
    double frequency = 440;
    int sampleRate = 44100;
    int channels = 2;
    /// Peak level, 0 to 1.
    double amplitude = 0.3;
  };

  /// An OGG Vorbis file holding exactly these samples (-1 to 1), the same on every channel.
  [[nodiscard]] static std::vector<uint8_t> encode(const std::vector<float>& samples, int sampleRate, int channels = 1);
  /// An OGG Vorbis file holding a sine tone of exactly round(seconds × sampleRate) samples.
  [[nodiscard]] static std::vector<uint8_t> encodeTone(const Tone& tone);
  /// Encodes a tone and writes it to `path` (atomically, see `Files::writeBytes`).
  static void writeTone(const std::string& path, const Tone& tone);
};

}  // namespace orv::platform

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// The sounds and music: every file of the packaged-sound manifest plus the sounds the rules name
/// beyond it, synthesised from their names (a click, a chime, a whoosh, a growl, a short tune) and
/// encoded as OGG Vorbis (or 16-bit PCM WAV for the manifest's ".wav" entries).
class Sounds {
 public:
  static constexpr int kSampleRate = 22050;

  /// Every sound file to write, as paths below "sound/" ("buttonClick.ogg", "music/track01.wav").
  [[nodiscard]] static std::vector<std::string> files();

  /// The mono samples (-1..1) of a sound, from its file name; the same name always gives the same
  /// samples.
  [[nodiscard]] static std::vector<float> synthesise(const std::string& file);

  /// An OGG Vorbis stream of mono samples at `kSampleRate`, with a fixed stream serial number.
  [[nodiscard]] static std::vector<uint8_t> encodeOgg(const std::vector<float>& samples);
  /// A 16-bit mono PCM WAV file.
  [[nodiscard]] static std::vector<uint8_t> encodeWav(const std::vector<float>& samples);

  /// Synthesises, encodes and writes one file of `files()`.
  static void write(const std::string& file, Output& out);
};

}  // namespace orv::tools::content

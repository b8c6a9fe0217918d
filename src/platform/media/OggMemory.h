#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

namespace orv::platform {

/// An OGG file in memory, read by libvorbisfile through `kOggMemoryCallbacks`.
struct OggMemorySource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

/// Reads, seeks and tells within an `OggMemorySource`; nothing to close.
extern const ov_callbacks kOggMemoryCallbacks;

}  // namespace orv::platform

/*
 * Lets libvorbisfile read from a byte buffer: the read, seek and tell callbacks share the source's
 * `pos`, which each read advances and which a seek keeps within 0 to `size`.
 */
#include "platform/media/OggMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orv::platform {

namespace {

size_t readMemory(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<OggMemorySource*>(source);
  if (size == 0) return 0;
  // Whole items only: with 10 bytes left and `size` 4, `n` is 2 and `pos` stops 2 bytes short.
  const size_t n = std::min(count, (m->size - m->pos) / size);
  std::memcpy(ptr, m->data + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<OggMemorySource*>(source);
  const auto base = static_cast<ogg_int64_t>(whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0);
  const ogg_int64_t to = base + offset;
  // The end itself is a valid target; a refused seek leaves `pos` where it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<OggMemorySource*>(source)->pos); }

}  // namespace

const ov_callbacks kOggMemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

}  // namespace orv::platform

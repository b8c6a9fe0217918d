/*
 * Stands in for audio output by timing alone: a sound is measured for its length, and a channel
 * has finished when the clock reaches its start plus that length. Starting a channel gives it a
 * slot and notes its volume in a list keyed by the channel's address. Halting or releasing it
 * drops that entry, so the list does not hold on to the address of a channel that is gone.
 */
#include "platform/offscreen/SoundMixerOffscreen.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/io/Files.h"
#include "platform/media/OggMemory.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {
// Floating-point sums of frame times must not delay a completion by a frame.
constexpr double kEndSlack = 1e-9;

double endTime(const SoundChannel& ch) { return ch.startTime() + ch.duration(); }
}  // namespace

// Shut down here, while this class's overrides and volume list still exist; virtual calls made
// from the base destructor would no longer reach them.
SoundMixerOffscreen::~SoundMixerOffscreen() { shutdown(); }

double SoundMixerOffscreen::oggLengthMs(const std::string& path) {
  if (!Files::exists(path)) throw rt::Error("Can't load sound " + path + ": no such file");
  // Read as every other file is: a FIFO or a device in its place is refused, not waited on.
  std::vector<uint8_t> file;
  try {
    file = Files::readBytes(path);
  } catch (const rt::Error& e) {
    throw rt::Error("Can't load sound " + path + ": " + e.text());
  }
  OggMemorySource source{file.data(), file.size(), 0};
  OggVorbis_File vf;
  if (ov_open_callbacks(&source, &vf, nullptr, 0, kOggMemoryCallbacks) != 0) {
    throw rt::Error("Can't load sound " + path + ": not an OGG Vorbis file");
  }
  // Declared only once the open has succeeded, so ov_clear runs on the throw below as well as on
  // the normal return, and before the source it reads from goes away.
  struct Close {
    OggVorbis_File& vf;
    ~Close() { ov_clear(&vf); }
  } close{vf};
  const vorbis_info* info = ov_info(&vf, -1);
  ogg_int64_t samples = ov_pcm_total(&vf, -1);
  // Zero samples are accepted and give a length of 0.
  if (!info || info->rate <= 0 || samples < 0) throw rt::Error("Can't load sound " + path + ": damaged OGG Vorbis file");
  // Samples are counted per channel, so stereo does not double the length: 66150 samples at 44100
  // Hz give 1500 ms.
  return static_cast<double>(samples) * 1000.0 / static_cast<double>(info->rate);
}

rt::Ref<Sound> SoundMixerOffscreen::load(const std::string& path) { return makeSound(path, oggLengthMs(path), nullptr); }

std::vector<std::pair<const SoundChannel*, double>>::iterator SoundMixerOffscreen::volumeOf(const SoundChannel& channel) {
  return std::find_if(volumes_.begin(), volumes_.end(), [&](const auto& v) { return v.first == &channel; });
}

void SoundMixerOffscreen::forgetVolume(const SoundChannel& channel) {
  if (auto it = volumeOf(channel); it != volumes_.end()) volumes_.erase(it);
}

double SoundMixerOffscreen::appliedVolume(const SoundChannel& channel) const {
  auto it = std::find_if(volumes_.begin(), volumes_.end(), [&](const auto& v) { return v.first == &channel; });
  return it == volumes_.end() ? 0.0 : it->second;
}

bool SoundMixerOffscreen::startChannel(SoundChannel& channel) {
  if (channels().size() >= static_cast<size_t>(kMaxChannels)) return false;
  // Takes the lowest free slot: with 0, 1 and 3 in use, the new channel gets 2. Slots must stay
  // below kMaxChannels, or set throws.
  std::bitset<kMaxChannels> used;
  for (const auto& ch : channels()) used.set(static_cast<size_t>(ch->slot()));
  size_t slot = 0;
  while (slot < used.size() && used.test(slot)) ++slot;
  setSlot(channel, static_cast<int>(slot));
  applyTransform(channel);
  return true;
}

void SoundMixerOffscreen::haltChannel(SoundChannel& channel) { forgetVolume(channel); }

void SoundMixerOffscreen::releaseChannel(SoundChannel& channel) { forgetVolume(channel); }

void SoundMixerOffscreen::applyTransform(SoundChannel& channel) {
  const double volume = channel.transform().playedVolume();
  // Updating in place keeps one entry per channel, which forgetVolume relies on, as it erases only
  // the first match.
  if (auto it = volumeOf(channel); it != volumes_.end()) it->second = volume;
  else volumes_.emplace_back(&channel, volume);
}

void SoundMixerOffscreen::collectFinished(std::vector<rt::Ref<SoundChannel>>& out) {
  const double now = clock().now();
  // Results are appended, so only the part from here on is sorted and what the caller already had
  // in the list keeps its order.
  size_t first = out.size();
  for (const auto& ch : channels())
    if (endTime(*ch) <= now + kEndSlack) out.push_back(ch);
  // Starting orders are unique, so the order is total: a plain sort, which takes no buffer, gives it.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const auto& a, const auto& b) {
    // The ends are compared exactly, without the slack: a tolerance would not be transitive, and
    // std::sort needs a strict weak order.
    return endTime(*a) != endTime(*b) ? endTime(*a) < endTime(*b) : a->sequence() < b->sequence();
  });
}

}  // namespace orv::platform

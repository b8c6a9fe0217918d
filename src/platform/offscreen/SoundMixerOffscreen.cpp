#include "platform/offscreen/SoundMixerOffscreen.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "platform/time/Clock.h"
#include "platform/io/Files.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {
// Floating-point sums of frame times must not delay a completion by a frame.
constexpr double kEndSlack = 1e-9;

double endTime(const SoundChannel& ch) { return ch.startTime() + ch.duration(); }
}  // namespace

SoundMixerOffscreen::~SoundMixerOffscreen() { shutdown(); }

double SoundMixerOffscreen::oggLengthMs(const std::string& path) {
  if (!Files::exists(path)) throw rt::Error("Can't load sound " + path + ": no such file");
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) throw rt::Error("Can't load sound " + path + ": not an OGG Vorbis file");
  struct Close {
    OggVorbis_File& vf;
    ~Close() { ov_clear(&vf); }
  } close{vf};
  const vorbis_info* info = ov_info(&vf, -1);
  ogg_int64_t samples = ov_pcm_total(&vf, -1);
  if (!info || info->rate <= 0 || samples < 0) throw rt::Error("Can't load sound " + path + ": damaged OGG Vorbis file");
  return static_cast<double>(samples) * 1000.0 / static_cast<double>(info->rate);
}

rt::Ref<Sound> SoundMixerOffscreen::load(const std::string& path) { return makeSound(path, oggLengthMs(path), nullptr); }

double SoundMixerOffscreen::appliedVolume(const SoundChannel& channel) const {
  auto it = volumes_.find(&channel);
  return it == volumes_.end() ? 0.0 : it->second;
}

bool SoundMixerOffscreen::startChannel(SoundChannel& channel) {
  if (channels().size() >= static_cast<size_t>(kMaxChannels)) return false;
  std::vector<bool> used(kMaxChannels, false);
  for (const auto& ch : channels()) used[static_cast<size_t>(ch->slot())] = true;
  setSlot(channel, static_cast<int>(std::find(used.begin(), used.end(), false) - used.begin()));
  applyTransform(channel);
  return true;
}

void SoundMixerOffscreen::haltChannel(SoundChannel& channel) { volumes_.erase(&channel); }

void SoundMixerOffscreen::releaseChannel(SoundChannel& channel) { volumes_.erase(&channel); }

void SoundMixerOffscreen::applyTransform(SoundChannel& channel) {
  volumes_[&channel] = channel.transform().playedVolume();
}

void SoundMixerOffscreen::collectFinished(std::vector<rt::Ref<SoundChannel>>& out) {
  const double now = clock().now();
  size_t first = out.size();
  for (const auto& ch : channels())
    if (endTime(*ch) <= now + kEndSlack) out.push_back(ch);
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const auto& a, const auto& b) {
    return endTime(*a) != endTime(*b) ? endTime(*a) < endTime(*b) : a->sequence() < b->sequence();
  });
}

}  // namespace orv::platform

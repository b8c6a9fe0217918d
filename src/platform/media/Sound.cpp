/*
 * Hands loading, playing and the end of a sound's life to its mixer. The mixer clears `mixer_`
 * when it lets the sound go, so `play` then answers null and the destructor skips it.
 */
#include "platform/media/Sound.h"

#include "platform/media/SoundChannel.h"
#include "platform/media/SoundMixer.h"

namespace orv::platform {

ORV_DEFINE_CLASS(Sound, "platform.Sound") {
  c.property("length", &Sound::length);
  // The transform is left out, so such a call plays at the default volume and pan.
  c.method("play", [](Sound& s, double startMs, int loops) { return s.play(startMs, loops); });
}

Sound::Sound(SoundMixer& mixer, std::string path, double lengthMs, void* data)
    : mixer_(&mixer), path_(std::move(path)), lengthMs_(lengthMs), data_(data) {}

Sound::~Sound() {
  if (mixer_) mixer_->forget(*this);
}

rt::Ref<Sound> Sound::fromFile(const std::string& path) { return SoundMixer::current().load(path); }

rt::Ref<SoundChannel> Sound::play(double startMs, int loops, SoundTransform transform) {
  if (!mixer_) return nullptr;
  return mixer_->play(*this, startMs, loops, transform);
}

}  // namespace orv::platform

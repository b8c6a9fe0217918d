#include "platform/media/SoundMixer.h"

#include <algorithm>

#include "platform/time/Clock.h"
#include "platform/offscreen/SoundMixerOffscreen.h"

namespace orv::platform {

namespace {
std::unique_ptr<SoundMixer>& currentMixer() {
  static std::unique_ptr<SoundMixer> mixer;
  return mixer;
}
}  // namespace

SoundMixer::~SoundMixer() {
  // A back end that forgot to shut down must still not leave channels pointing at it.
  for (auto& ch : active_) ch->mixer_ = nullptr;
  for (Sound* s : sounds_) s->mixer_ = nullptr;
}

SoundMixer& SoundMixer::current() {
  auto& mixer = currentMixer();
  if (!mixer) mixer = std::make_unique<SoundMixerOffscreen>();
  return *mixer;
}

void SoundMixer::install(std::unique_ptr<SoundMixer> mixer) {
  auto& slot = currentMixer();
  // The old mixer goes first: an SDL mixer must close the device before another may open it.
  slot.reset();
  slot = mixer ? std::move(mixer) : std::make_unique<SoundMixerOffscreen>();
}

rt::Ref<Sound> SoundMixer::makeSound(std::string path, double lengthMs, void* data) {
  rt::Ref<Sound> sound(new Sound(*this, std::move(path), lengthMs, data));
  sounds_.insert(sound.get());
  return sound;
}

void SoundMixer::forget(Sound& sound) {
  sounds_.erase(&sound);
  if (sound.data_) freeSound(sound.data_);
  sound.data_ = nullptr;
  sound.mixer_ = nullptr;
}

void SoundMixer::setSlot(SoundChannel& channel, int slot) { channel.slot_ = slot; }

rt::Ref<SoundChannel> SoundMixer::play(Sound& sound, double startMs, int loops, SoundTransform t) {
  if (shutDown_) return nullptr;
  rt::Ref<SoundChannel> channel;
  if (!spare_.empty()) {
    channel = std::move(spare_.back());
    spare_.pop_back();
    channel->begin(rt::Ref<Sound>(&sound), startMs, loops, t);
  } else {
    channel = rt::Ref<SoundChannel>(new SoundChannel(*this, rt::Ref<Sound>(&sound), startMs, loops, t));
  }
  channel->startTime_ = clock().now();
  channel->sequence_ = ++sequence_;
  if (!startChannel(*channel)) return nullptr;
  // The mixer keeps every playing channel alive: nobody needs to hold one for it to complete.
  active_.push_back(channel);
  return channel;
}

void SoundMixer::removeActive(SoundChannel& channel) {
  auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& c) { return c.get() == &channel; });
  if (it != active_.end()) active_.erase(it);
}

void SoundMixer::keep(rt::Ref<SoundChannel>&& channel) {
  rt::Ref<SoundChannel> taken = std::move(channel);
  // Held elsewhere, the channel belongs to its holder still; a playing one is held by this mixer.
  if (shutDown_ || taken->refCount() != 1 || taken->playing() || spare_.size() >= kSpareChannels) return;
  // Nothing of this playback may reach the next: its listeners, weak references and sound go now,
  // and the sound is not kept loaded by a channel waiting here.
  taken->offAll();
  taken->forgetWeakReferences();
  taken->sound_ = nullptr;
  if (spare_.capacity() < kSpareChannels) spare_.reserve(kSpareChannels);
  spare_.push_back(std::move(taken));
}

void SoundMixer::stop(SoundChannel& channel) {
  rt::Ref<SoundChannel> keep(&channel);
  haltChannel(channel);
  channel.finish(SoundChannel::State::Stopped);
  removeActive(channel);
}

void SoundMixer::update() {
  // The list keeps its room between frames; a listener that updates again meanwhile gets its own.
  static std::vector<rt::Ref<SoundChannel>> spare;
  std::vector<rt::Ref<SoundChannel>> done = std::move(spare);
  done.clear();
  if (done.capacity() < static_cast<size_t>(kMaxChannels)) done.reserve(kMaxChannels);
  collectFinished(done);
  for (auto& ch : done) {
    releaseChannel(*ch);
    ch->finish(SoundChannel::State::Completed);
    removeActive(*ch);
  }
  // Listeners run only after the bookkeeping, so they may play and stop sounds freely.
  for (auto& ch : done) {
    Event e(SoundChannel::soundComplete());
    ch->dispatchEvent(e);
  }
  // An ended channel that nobody took from its listeners waits for a later play.
  for (auto& ch : done) keep(std::move(ch));
  done.clear();
  if (done.capacity() > spare.capacity()) spare = std::move(done);
}

void SoundMixer::shutdown() {
  shutDown_ = true;
  auto channels = active_;
  for (auto& ch : channels) stop(*ch);
  active_.clear();
  spare_.clear();
  auto sounds = sounds_;
  for (Sound* s : sounds) forget(*s);
  sounds_.clear();
}

}  // namespace orv::platform

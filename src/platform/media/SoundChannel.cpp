/*
 * Works out a playback's position and pass from the clock time since `startTime_`, and freezes
 * both when it ends. The mixer sets the start time after `begin`, and ends a playback through
 * `finish`, also when `stop` was called here.
 */
#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Clock.h"
#include "platform/media/SoundMixer.h"

namespace orv::platform {

ORV_DEFINE_CLASS(SoundChannel, "platform.SoundChannel") {
  c.property("position", &SoundChannel::position);
  c.method("stop", &SoundChannel::stop);
}

EventType SoundChannel::soundComplete() {
  static const EventType type = EventType::named("soundComplete");
  return type;
}

SoundChannel::SoundChannel(SoundMixer& mixer, rt::Ref<Sound> sound, double startMs, int loops, SoundTransform t)
    : mixer_(&mixer) {
  begin(std::move(sound), startMs, loops, t);
}

void SoundChannel::begin(rt::Ref<Sound> sound, double startMs, int loops, SoundTransform t) {
  sound_ = std::move(sound);
  // NaN is tested first because `clamp` would let it through.
  startMs_ = std::isnan(startMs) ? 0.0 : std::clamp(startMs, 0.0, sound_->length());
  segmentMs_ = sound_->length() - startMs_;
  loops_ = std::max(loops, 0);
  transform_ = t;
  startTime_ = 0;
  sequence_ = 0;
  slot_ = -1;
  state_ = State::Playing;
  frozenPosition_ = 0;
  frozenTime_ = 0;
}

double SoundChannel::position() const {
  if (state_ != State::Playing) return frozenPosition_;
  double elapsedMs = (clock().now() - startTime_) * 1000.0;
  if (segmentMs_ <= 0 || elapsedMs >= segmentMs_ * (loops_ + 1.0)) return sound_->length();
  // With length 1000, start 200 and one loop, a pass lasts 800 ms: after 1000 ms the position is
  // 200 + 200 = 400, and from 1600 ms on it is 1000.
  return startMs_ + std::fmod(std::max(elapsedMs, 0.0), segmentMs_);
}

int SoundChannel::pass() const {
  const double at = state_ == State::Playing ? clock().now() : frozenTime_;
  if (segmentMs_ <= 0) return loops_;
  const double elapsedMs = std::max((at - startTime_) * 1000.0, 0.0);
  // At the exact end the division gives `loops_` + 1, hence the cap.
  return static_cast<int>(std::min(std::floor(elapsedMs / segmentMs_), static_cast<double>(loops_)));
}

void SoundChannel::stop() {
  if (state_ != State::Playing) return;
  if (mixer_) {
    mixer_->stop(*this);
  } else {
    finish(State::Stopped);
  }
}

void SoundChannel::letGo(rt::Ref<SoundChannel>&& channel) {
  rt::Ref<SoundChannel> taken = std::move(channel);
  // `keep` accepts only a channel with a single reference, so the reference is moved all the way,
  // never copied.
  if (taken && taken->mixer_) taken->mixer_->keep(std::move(taken));
}

void SoundChannel::setTransform(SoundTransform t) {
  transform_ = t;
  if (state_ == State::Playing && mixer_) mixer_->transformChanged(*this);
}

void SoundChannel::finish(State state) {
  // `position()` needs the state still `Playing`, so `state_` changes after it. A completed
  // playback takes its computed end, not the later moment it was noticed.
  frozenPosition_ = state == State::Completed ? sound_->length() : position();
  frozenTime_ = state == State::Completed ? startTime_ + duration() : clock().now();
  state_ = state;
  slot_ = -1;
}

}  // namespace orv::platform

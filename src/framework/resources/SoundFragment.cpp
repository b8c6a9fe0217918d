#include "framework/resources/SoundFragment.h"

#include <algorithm>
#include <cmath>

#include "framework/Dynamo.h"
#include "framework/closures/ProxyHook.h"
#include "framework/resources/Sounds.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::resources {

namespace {
double numberOr(const Value& params, const char* key, double fallback) {
  Value v = Dynamo::get(params, Sym(key));
  return v.isNumber() ? v.floatValue() : fallback;
}

/// A fragment's fade to silence, as a routine's frame step: the volume stands where it was on the
/// first frame, falls linearly to 0 over `seconds` of routine time, then the fragment drops. The
/// fragment keeps its fade and starts it again for the next fade, where an animation would want a
/// parameter record and two handlers each time.
class Fade final : public rt::Function {
 public:
  explicit Fade(SoundFragment& fragment) : fragment_(&fragment) {}

  /// Set once the routine exists; the routine holds this step, so it outlives every call.
  FrameRoutine* routine = nullptr;

  void restart(double from, double seconds) {
    from_ = from;
    seconds_ = seconds;
    elapsed_ = 0;
    started_ = false;
  }

  Value invoke(rt::Args args) override {
    // Frame steps are differences of clock readings: a sum within this of the end has reached it.
    constexpr double kTimeSlack = 1e-6;
    Ref<Fade> keep(this);
    elapsed_ += rt::arg(args, 0).floatValue();
    if (!started_) {
      started_ = true;
      if (seconds_ > 0) {
        write(from_);
        return {};
      }
    } else if (elapsed_ < seconds_ - kTimeSlack) {
      write(from_ - from_ * elapsed_ / seconds_);
      return {};
    }
    write(0);
    Ref<SoundFragment> fragment(fragment_);
    if (routine) routine->drop();
    fragment->drop();
    return {};
  }

 private:
  void write(double v) {
    if (!fragment_->dropped()) fragment_->set_volume(v);
  }

  // The fragment drops this routine before it can go, so the routine never runs without it.
  SoundFragment* fragment_;
  double from_ = 0;
  double seconds_ = 0;
  double elapsed_ = 0;
  bool started_ = false;
};
}  // namespace

ORV_DEFINE_CLASS(SoundFragment, "resources.SoundFragment") {
  c.property("volume", [](SoundFragment& f) { return f.volume(); }, [](SoundFragment& f, double v) { f.set_volume(v); })
      .field("complete", &SoundFragment::complete)
      .readOnlyField("_sound", &SoundFragment::sound_)
      .readOnlyField("_channel", &SoundFragment::channel_)
      .readOnlyField("_position", &SoundFragment::position_)
      .readOnlyField("_masterVolume", &SoundFragment::masterVolume_)
      .readOnlyField("_completeHook", &SoundFragment::completeHook_)
      .readOnlyField("_masterHooks", &SoundFragment::masterHooks_)
      .method("set_paused", [](SoundFragment& f, bool v) { return f.set_paused(v); })
      .method("drop", [](SoundFragment& f) { f.drop(); })
      .method("dropped", [](SoundFragment& f) { return f.dropped(); })
      .method("forceFadeOut", [](SoundFragment& f, Value d) { f.forceFadeOut(d); })
      .method("set_volume", [](SoundFragment& f, double v) { return f.set_volume(v); });
  c.constructor([](rt::Args a) {
    return Ref<Object>(SoundFragment::make(rt::Ref<platform::Sound>(rt::arg(a, 0).as<platform::Sound>()),
                                           Ref<Entity>(rt::arg(a, 1).as<Entity>()), rt::arg(a, 2)));
  });
}

namespace {
/// A fragment's own frame step: counts down a delayed start. The fragment holds it and the routine
/// calls it only while the fragment is registered, so the plain pointer never outlives its target.
class FragmentStep final : public rt::Function {
 public:
  SoundFragment* fragment = nullptr;
  Value invoke(rt::Args args) override {
    if (fragment) fragment->frame(rt::arg(args, 0).floatValue());
    return {};
  }
};

Value fragmentStep() { return Value(rt::make<FragmentStep>()); }
}  // namespace

SoundFragment::SoundFragment() : MultiRoutine(Value(), fragmentStep()) {
  static_cast<FragmentStep*>(function().object())->fragment = this;
}

void SoundFragment::frame(double seconds) {
  // Frame steps are differences of clock readings: a sum within this of the delay has reached it.
  constexpr double kTimeSlack = 1e-6;
  if (!waiting_) return;
  waited_ += seconds;
  if (waited_ < delay_ - kTimeSlack) return;
  waiting_ = false;
  if (!dropped()) startChannel(0, delayedLoops_);
}

Ref<SoundFragment> SoundFragment::make(const Ref<platform::Sound>& sound, const Ref<Entity>& owner,
                                       const Value& params) {
  auto f = rt::make<SoundFragment>();
  f->construct(sound, owner, params);
  return f;
}

void SoundFragment::construct(const Ref<platform::Sound>& sound, const Ref<Entity>& owner, const Value& params) {
  sound_ = sound;
  if (!sound_) {
    MultiRoutine::drop();
    return;
  }
  const double delay = numberOr(params, "delay", 0);
  const int count = static_cast<int>(numberOr(params, "count", 1));
  const double period = numberOr(params, "period", 0);
  complete = Dynamo::get(params, ORV_SYM("complete"));
  set_volume(numberOr(params, "volume", 1));
  // Made now, with the fragment: a sound faded out in play then makes nothing.
  if (!fade_) makeFade();

  // Overlapping plays are fragments of their own; a single delayed start is counted down by the
  // fragment's own frame step, so it builds no routine.
  Ref<rt::Array> group = count > 1 && period > 0 ? rt::Array::make() : nullptr;
  if (count > 1 && period > 0) {
    childrenLeft_ = count;
    rt::Weak<SoundFragment> weak(this);
    for (int i = 0; i < count; ++i) {
      auto child = make(sound, owner,
                        rt::record({{"volume", volume_},
                                    {"delay", delay + i * period},
                                    {"complete", i == count - 1 ? complete : Value()}}));
      // A parent with nothing left to play would otherwise wait for ever.
      child->parent_ = weak;
      group->push(Value(child));
    }
  } else if (delay > 0) {
    waiting_ = true;
    waited_ = 0;
    delay_ = delay;
    delayedLoops_ = std::max(count, 1) - 1;
  } else {
    startChannel(0, std::max(count, 1) - 1);
  }
  if (group) routines = Value(group);

  if (!owner) return;
  if (auto* player = dynamic_cast<Sounds*>(owner.get())) {
    // The player forwards its keys; as with a listener, the current volume and pause apply now.
    player->follow(*this);
    if (Value v = owner->lookup(ORV_SYM("volume")); !v.isNull()) followVolume(v);
    if (Value v = owner->lookup(ORV_SYM("paused")); !v.isNull()) set_paused(toBool(v));
    return;
  }
  rt::Weak<SoundFragment> weak(this);
  auto hooks = rt::Array::make();
  hooks->push(Value(owner->on(ORV_SYM("forceDrop"), Value(rt::fn([weak](Value) {
                                if (Ref<SoundFragment> self = weak.lock()) self->drop();
                              })))));
  hooks->push(Value(owner->on(ORV_SYM("forceFadeOut"), Value(rt::fn([weak](Value v) {
                                if (Ref<SoundFragment> self = weak.lock()) self->forceFadeOut(v);
                              })))));
  hooks->push(Value(owner->lookFor(ORV_SYM("volume"), Value(rt::fn([weak](Value v) {
                                     if (Ref<SoundFragment> self = weak.lock()) self->followVolume(v);
                                   })))));
  hooks->push(Value(owner->lookFor(ORV_SYM("paused"), Value(rt::fn([weak](Value v) {
                                     if (Ref<SoundFragment> self = weak.lock()) self->set_paused(toBool(v));
                                   })))));
  masterHooks_ = closures::ProxyHook::multi(Value(hooks));
}

void SoundFragment::followVolume(const Value& v) {
  if (dropped()) return;
  masterVolume_ = v.isNumber() ? v.floatValue() : 0.0;
  set_volume(volume_);
}

void SoundFragment::startChannel(double startMs, int loops) {
  platform::SoundChannel::letGo(std::move(channel_));
  channel_ = sound_->play(startMs, loops, {.volume = volume_ * masterVolume_, .pan = 0});
  if (!channel_) {
    // Every channel is busy: the sound is lost, as if it had been cut short.
    drop();
    return;
  }
  // A delayed start that comes due during a fade plays faded and ends with the fade, without
  // its completion.
  if (!fading_) listenForEnd();
}

void SoundFragment::listenForEnd() {
  closures::ProxyHook::kill(Value(completeHook_));
  completeHook_ = nullptr;
  stopListening();
  // Registered on the channel itself, without a hook or the event's record: the listener goes
  // before the fragment does (on its end, drop or destruction), so it may hold a plain pointer.
  SoundFragment* self = this;
  endChannel_ = channel_;
  endListener_ = channel_->on("soundComplete", [self](platform::Event&) {
    Ref<SoundFragment> keep(self);
    self->stopListening();
    self->channelEnded();
  });
}

void SoundFragment::stopListening() {
  if (endListener_ != 0 && endChannel_) endChannel_->off(endListener_);
  endListener_ = 0;
  endChannel_ = nullptr;
}

SoundFragment::~SoundFragment() { stopListening(); }

void SoundFragment::channelEnded() {
  if (dropped()) return;
  if (passesOwed_ > 0) {
    // A pause cut the repeats short; the passes still owed play from the start.
    const int loops = passesOwed_ - 1;
    passesOwed_ = 0;
    startChannel(0, loops);
    return;
  }
  Value callback = complete;
  drop();
  if (callback.isFunction()) callback();
}

void SoundFragment::childEnded() {
  if (--childrenLeft_ <= 0) drop();
}

bool SoundFragment::set_paused(bool value) {
  if (dropped()) return value;
  if (value && !paused_) {
    if (channel_ && channel_->playing()) {
      position_ = channel_->position();
      passesOwed_ += channel_->loops() - channel_->pass();
      channel_->stop();
      if (!fading_) {
        closures::ProxyHook::kill(Value(completeHook_));
        completeHook_ = nullptr;
        stopListening();
      }
    }
    // A fade holds still while paused, so it cannot be lost to a pause.
    if (fading_) FrameRoutine::applyPause(Value(completeHook_), Value(true));
  } else if (!value && paused_) {
    if (position_ >= 0 && channel_ && channel_->state() == platform::SoundChannel::State::Stopped) {
      platform::SoundChannel::letGo(std::move(channel_));
      channel_ = sound_->play(position_, 0, {.volume = volume_ * masterVolume_, .pan = 0});
      if (!channel_) {
        drop();
        return value;
      }
      if (!fading_) listenForEnd();
    }
    if (fading_) FrameRoutine::applyPause(Value(completeHook_), Value(false));
  }
  return MultiRoutine::set_paused(value);
}

void SoundFragment::forceFadeOut(const Value& duration) {
  if (dropped()) return;
  closures::ProxyHook::kill(Value(completeHook_));
  stopListening();
  fading_ = true;
  const double seconds = duration.isNumber() ? duration.floatValue() : kDefaultFade;
  if (!fade_) makeFade();
  // A fade that was running stops and starts over from the volume it reached.
  fade_->drop();
  static_cast<Fade*>(fade_->function().object())->restart(volume_, seconds);
  fade_->rewind();
  completeHook_ = fade_;
  // A fragment paused before the fade fades out while silent and ends all the same.
}

void SoundFragment::makeFade() {
  auto step = rt::make<Fade>(*this);
  fade_ = FrameRoutine::make(Value(step));
  step->routine = fade_.get();
  fade_->drop();
}

double SoundFragment::set_volume(double v) {
  volume_ = v;
  if (channel_) channel_->setTransform({.volume = v * masterVolume_, .pan = 0});
  return v;
}

void SoundFragment::drop() {
  if (dropped()) return;
  Ref<SoundFragment> keep(this);
  stopListening();
  if (channel_) channel_->stop();
  platform::SoundChannel::letGo(std::move(channel_));
  sound_ = nullptr;
  closures::ProxyHook::kill(Value(completeHook_));
  completeHook_ = nullptr;
  if (fade_) fade_->drop();
  closures::ProxyHook::kill(Value(masterHooks_));
  masterHooks_ = nullptr;
  MultiRoutine::drop();
  // A dropped fragment may wait in its player's list for its next use: it keeps nothing its sound
  // was given to call or to play.
  complete = Value();
  routines = Value();
  if (Ref<SoundFragment> parent = parent_.lock()) parent->childEnded();
}

void SoundFragment::renew() {
  forgetWeakReferences();
  volume_ = 1;
  masterVolume_ = 0;
  position_ = -1;
  passesOwed_ = 0;
  childrenLeft_ = 0;
  parent_ = nullptr;
  fading_ = false;
  waiting_ = false;
  waited_ = 0;
  delay_ = 0;
  delayedLoops_ = 0;
  // Registered again as a new routine is: unpaused, its clock starting now.
  rewind();
}

}  // namespace orv::resources

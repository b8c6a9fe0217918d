/*
 * Ties a timer to a hook: a drop stops it and calls the closure, and the timer's completion causes
 * the same drop.
 */
#include "framework/closures/TimerToken.h"

namespace orv::closures {

ORV_DEFINE_CLASS(TimerToken, "closures._Call.TimerToken") {
  c.field("_dropClosure", &TimerToken::dropClosure_).field("timer", &TimerToken::timer_);
}

TimerToken::TimerToken(Ref<platform::Timer> timer, Value dropClosure)
    : dropClosure_(std::move(dropClosure)), timer_(std::move(timer)) {}

Ref<TimerToken> TimerToken::make(Ref<platform::Timer> timer, Value dropClosure) {
  auto token = rt::make<TimerToken>(timer, std::move(dropClosure));
  rt::Weak<TimerToken> weak(token.get());
  timer->on(platform::Timer::timerCompleteEvent(), [weak](platform::Event&) {
    if (TimerToken* t = weak.get()) t->drop();
  });
  return token;
}

void TimerToken::drop() {
  if (!timer_) return;
  Ref<TimerToken> keep(this);
  // Emptying `timer_` before stopping makes a drop nested in `stop` or in the closure return at
  // once, so the closure runs once.
  Ref<platform::Timer> timer = std::move(timer_);
  timer->stop();
  Value f = std::move(dropClosure_);
  f();
}

}  // namespace orv::closures

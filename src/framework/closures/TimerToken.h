#pragma once

#include "framework/closures/IHook.h"
#include "platform/time/Timer.h"

namespace orv::closures {

/// The hook of a delayed or recurring call: holds the engine timer and stops it when dropped. It
/// drops itself when the timer completes.
class TimerToken : public IHook {
  ORV_CLASS(TimerToken, IHook)

 public:
  TimerToken(Ref<platform::Timer> timer, Value dropClosure);
  static Ref<TimerToken> make(Ref<platform::Timer> timer, Value dropClosure);
  bool dropped() override { return !timer_; }
  void drop() override;

 private:
  Value dropClosure_;
  Ref<platform::Timer> timer_;
};

}  // namespace orv::closures

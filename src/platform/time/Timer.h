#pragma once

#include <cstdint>

#include "platform/events/EventDispatcher.h"

namespace orv::platform {

/// The engine's timer: ticks every `delay` milliseconds, `repeatCount` times (0: without end),
/// dispatching "timer" on each tick and "timerComplete" after the last one. Timers are run by the
/// program's loop between frames (`Timer::runDue`), never from another thread; a loop that falls
/// behind delivers one tick per elapsed delay, up to the latest 1000 of them after a long gap. A
/// delay below 1 ms ticks every millisecond; a delay that is not a finite number is an error.
class Timer : public EventDispatcher {
 public:
  /// "timer" and "timerComplete".
  static EventType timerEvent();
  static EventType timerCompleteEvent();

  Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;
  static rt::Ref<Timer> make(double delayMs, int repeatCount = 0) { return rt::make<Timer>(delayMs, repeatCount); }

  /// Starts or resumes; the next tick is one delay from now.
  void start();
  void stop();
  /// Stops and sets the tick count back to 0.
  void reset();
  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] double delay() const { return delayMs_; }
  void setDelay(double ms);
  [[nodiscard]] int repeatCount() const { return repeatCount_; }
  [[nodiscard]] int currentCount() const { return count_; }

  /// Runs every tick due by the clock's `now()`, in time order. The loop calls it once per iteration.
  static void runDue();
  /// The clock time of the earliest pending tick, or a negative value when no timer runs.
  [[nodiscard]] static double nextDue();
  /// How many timers are running.
  [[nodiscard]] static size_t runningCount();
  /// Stops every running timer; their tick counts stay. A run's reset does it too.
  static void stopAll();

  /// The running timers of one run (kept in `rt::Run`).
  struct Schedule;

 private:
  void tick();

  double delayMs_;
  int repeatCount_;
  int count_ = 0;
  bool running_ = false;
  double due_ = 0;  // clock seconds of the next tick
  uint64_t order_ = 0;
};

}  // namespace orv::platform

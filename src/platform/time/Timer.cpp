#include "platform/time/Timer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "runtime/Error.h"
#include "runtime/Run.h"

namespace orv::platform {

namespace {

// After a long gap (a stalled loop, a suspended machine) a timer delivers at most this many of the
// ticks it missed, the latest ones; the older ones are dropped.
constexpr double kMaxCatchUpTicks = 1000;

double checkedDelay(double ms) {
  if (!std::isfinite(ms)) {
    throw rt::Error("Timer delay must be a finite number of milliseconds, not " + rt::formatFloat(ms));
  }
  return std::max(ms, 0.0);
}

}  // namespace

/// The running timers of one run; they stop when the run is reset.
struct Timer::Schedule {
  Schedule() = default;
  Schedule(const Schedule&) = delete;
  Schedule& operator=(const Schedule&) = delete;
  ~Schedule() { stopAll(); }

  void stopAll() {
    // Taken out first: a timer released here may be the last reference to objects whose
    // destructors stop timers of their own.
    std::vector<rt::Ref<Timer>> was = std::move(running);
    running.clear();
    for (const auto& t : was) t->running_ = false;
  }

  std::vector<rt::Ref<Timer>> running;
  uint64_t nextOrder = 0;
};

namespace {
rt::RunLocal<Timer::Schedule> theSchedule;
Timer::Schedule& schedule() { return *theSchedule; }
}  // namespace

EventType Timer::timerEvent() {
  static const EventType t = EventType::named("timer");
  return t;
}

EventType Timer::timerCompleteEvent() {
  static const EventType t = EventType::named("timerComplete");
  return t;
}

Timer::Timer(double delayMs, int repeatCount) : delayMs_(checkedDelay(delayMs)), repeatCount_(repeatCount) {}

Timer::~Timer() = default;

void Timer::start() {
  if (running_) return;
  running_ = true;
  due_ = clock().now() + delayMs_ / 1000.0;
  order_ = schedule().nextOrder++;
  schedule().running.push_back(rt::Ref<Timer>(this));
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  auto& r = schedule().running;
  r.erase(std::remove_if(r.begin(), r.end(), [this](const rt::Ref<Timer>& t) { return t.get() == this; }), r.end());
}

void Timer::reset() {
  stop();
  count_ = 0;
}

void Timer::setDelay(double ms) { delayMs_ = checkedDelay(ms); }

void Timer::tick() {
  rt::Ref<Timer> keep(this);
  ++count_;
  due_ += std::max(delayMs_, 1.0) / 1000.0;
  bool last = repeatCount_ > 0 && count_ >= repeatCount_;
  if (last) stop();
  Event e(timerEvent());
  dispatchEvent(e);
  if (last) {
    Event done(timerCompleteEvent());
    dispatchEvent(done);
  }
}

void Timer::runDue() {
  double now = clock().now();
  for (const auto& t : schedule().running) {
    double step = std::max(t->delayMs_, 1.0) / 1000.0;
    double missed = std::floor((now - t->due_) / step) + 1;
    if (missed > kMaxCatchUpTicks) t->due_ += (missed - kMaxCatchUpTicks) * step;
  }
  for (;;) {
    // The earliest due tick first; ties in the order the timers were started.
    Timer* next = nullptr;
    for (const auto& t : schedule().running) {
      if (t->due_ > now) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_)) next = t.get();
    }
    if (!next) return;
    next->tick();
  }
}

double Timer::nextDue() {
  double best = -1;
  for (const auto& t : schedule().running)
    if (best < 0 || t->due_ < best) best = t->due_;
  return best;
}

size_t Timer::runningCount() { return schedule().running.size(); }

void Timer::stopAll() { schedule().stopAll(); }

}  // namespace orv::platform

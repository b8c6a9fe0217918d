#pragma once

namespace orv::platform {

/// The time sources of the program. The real clock reads the system; the manual one is advanced by
/// tests and headless runs, so that everything timed (frames, timers, tweens, sound completions) is
/// deterministic.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Monotonic seconds since an arbitrary origin; never goes back.
  [[nodiscard]] virtual double now() const = 0;
  /// Seconds since the Unix epoch (wall time).
  [[nodiscard]] virtual double wallSeconds() const = 0;
};

/// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double wallStart = 1767225600.0) : wallStart_(wallStart) {}
  [[nodiscard]] double now() const override { return now_; }
  [[nodiscard]] double wallSeconds() const override { return wallStart_ + now_; }
  void advanceBy(double seconds) { now_ += seconds; }
  void setNow(double seconds) { now_ = seconds; }

 private:
  double wallStart_;
  double now_ = 0;
};

/// The system's clocks.
class SystemClock : public Clock {
 public:
  [[nodiscard]] double now() const override;
  [[nodiscard]] double wallSeconds() const override;
};

/// The clock everything in the program reads; the system clock unless a test or a headless run installed another.
Clock& clock();
/// Installs `c` as the program's clock (null restores the system clock). The caller keeps `c` alive.
void setClock(Clock* c);

}  // namespace orv::platform

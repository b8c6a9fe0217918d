#pragma once

#include "framework/program/Program.h"
#include "platform/display/Stage.h"
#include "platform/time/Clock.h"

namespace orv::bench {

/// The program object in headless mode, as the benchmarks drive it: a small offscreen stage with
/// the shared frame clip on it, a manual clock, every package registered. Its destruction resets
/// every piece of process-wide state, so benchmarks do not see each other's leftovers.
class Program {
 public:
  explicit Program(int width = 64, int height = 64) : program_(orv::Program::Headless{width, height, {}}) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// One 60 fps frame reduced to what the routines see: the clock moves on, then enter-frame runs
  /// them. No input, timers or sound, so a measure is the routines' own cost.
  void frame() {
    clock.advanceBy(1.0 / 60.0);
    program_.backend().dispatchEnterFrame();
  }
  [[nodiscard]] platform::Stage& stage() const { return program_.stage(); }
  [[nodiscard]] orv::Program& object() { return program_; }

 private:
  orv::Program program_;

 public:
  platform::ManualClock& clock = *program_.manualClock();
};

}  // namespace orv::bench

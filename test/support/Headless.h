#pragma once

#include <gtest/gtest.h>

#include <memory>

// The context, frame routines, calls and counters come with the fixtures: their tests use them.
#include "framework/Context.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Call.h"
#include "framework/program/Program.h"
#include "framework/scaffolding/Clicker.h"
#include "platform/display/Stage.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/time/Clock.h"
#include "platform/display/MainLoop.h"

namespace orv::test {

/// The program object in headless mode, with its parts at hand for tests: an offscreen stage with
/// the shared frame clip on it, a manual clock and the loop that drives frames and timers. Nothing
/// is drawn unless asked.
class Headless {
 public:
  explicit Headless(Program::Headless options = {})
      : program_(std::move(options)),
        clock(*program_.manualClock()),
        backend(program_.offscreen()),
        loop(program_.loop()) {}
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  /// Runs the frames and timer ticks of the next `seconds`.
  void advance(double seconds) { program_.advance(seconds); }
  void frames(int n) { program_.frames(n); }
  [[nodiscard]] platform::Stage& stage() const { return program_.stage(); }
  /// Resets every piece of process-wide state (`Program::reset`).
  void reset() { program_.reset(); }
  [[nodiscard]] Program& object() { return program_; }

 private:
  Program program_;

 public:
  platform::ManualClock& clock;
  platform::offscreen::OffscreenBackend* backend;
  platform::MainLoop& loop;
};

/// Runs every test in a fresh headless program: every package registered, a fresh global context,
/// fresh instance counts, a manual clock; the program's destruction resets it all again.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { program = std::make_unique<Headless>(); }
  void TearDown() override { program.reset(); }
  std::unique_ptr<Headless> program;
};

/// A framework test whose program time the test drives (`program->advance`, `program->frames`).
class TimedTest : public FrameworkTest {};

}  // namespace orv::test

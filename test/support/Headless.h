#pragma once

#include <memory>

#include "framework/Context.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Call.h"
#include "platform/time/Clock.h"
#include "platform/display/MainLoop.h"
#include "platform/display/Stage.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "framework/scaffolding/Clicker.h"
#include "support/FrameworkTest.h"

namespace orv::test {

/// A headless program for timed tests: an offscreen stage with the shared frame clip on it, a
/// manual clock and the loop that drives frames and timers. Nothing is drawn unless asked.
class Headless {
 public:
  Headless() : backend(std::make_unique<platform::offscreen::OffscreenBackend>()), loop(*backend) {
    FrameRoutine::resetEventGenerator();
    backend->stage().addChild(FrameRoutine::eventGenerator().get());
    loop.setDrawing(false);
  }
  ~Headless() {
    closures::Call::resetDeferredBlocks();
    FrameRoutine::resetEventGenerator();
    platform::setClock(nullptr);
  }
  Headless(const Headless&) = delete;

  /// Runs the frames and timer ticks of the next `seconds`.
  void advance(double seconds) { loop.advance(seconds); }
  void frames(int n) { loop.advanceFrames(n); }
  [[nodiscard]] platform::Stage& stage() const { return backend->stage(); }

  platform::ManualClock clock;

 private:
  // Installed before the loop is built, so its first frame is timed by the manual clock.
  struct ClockInstall {
    explicit ClockInstall(platform::ManualClock& c) { platform::setClock(&c); }
  } install_{clock};

 public:
  std::unique_ptr<platform::offscreen::OffscreenBackend> backend;
  platform::MainLoop loop;
};

/// A framework test with a headless program.
class TimedTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    program = std::make_unique<Headless>();
  }
  void TearDown() override {
    program.reset();
    FrameworkTest::TearDown();
  }
  std::unique_ptr<Headless> program;
};

}  // namespace orv::test

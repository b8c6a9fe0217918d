#pragma once

#include "framework/FrameRoutine.h"
#include "platform/time/Clock.h"
#include "platform/display/Stage.h"
#include "platform/offscreen/OffscreenBackend.h"

namespace orv::bench {

/// A stage with the shared frame clip on it and a manual clock, as headless runs have.
struct Program {
  Program() {
    platform::setClock(&clock);
    FrameRoutine::resetEventGenerator();
    backend.stage().addChild(FrameRoutine::eventGenerator().get());
  }
  ~Program() {
    FrameRoutine::resetEventGenerator();
    platform::setClock(nullptr);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// One 60 fps frame: the clock moves on, then enter-frame runs the routines.
  void frame() {
    clock.advanceBy(1.0 / 60.0);
    backend.dispatchEnterFrame();
  }
  platform::ManualClock clock;
  platform::offscreen::OffscreenBackend backend{64, 64};
};

}  // namespace orv::bench

#include "platform/display/MainLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/time/Clock.h"
#include "platform/media/SoundMixer.h"
#include "platform/display/Stage.h"
#include "platform/time/Timer.h"
#include "runtime/Error.h"

namespace orv::platform {

MainLoop::MainLoop(Backend& backend) : backend_(backend), nextFrame_(clock().now()) {}

double MainLoop::frameInterval() const {
  double fps = backend_.stage().frameRate();
  return fps > 0 ? 1.0 / fps : 1.0 / 60.0;
}

void MainLoop::runFrame(bool runTimers) {
  ++frames_;
  backend_.pumpEvents();
  if (runTimers) Timer::runDue();
  // Sound completions reach listeners here, on the main loop, never on the audio thread.
  SoundMixer::current().update();
  for (auto& service : services_) service();
  backend_.dispatchEnterFrame();
  // A frame that would show what is already on screen is not drawn: an idle screen costs next to nothing.
  if (drawing_ && backend_.frameDue()) backend_.drawFrame();
}

void MainLoop::frame() { runFrame(true); }

void MainLoop::run() {
  nextFrame_ = clock().now();
  while (!backend_.closeRequested()) {
    runFrame(true);
    nextFrame_ += frameInterval();
    double now = clock().now();
    if (nextFrame_ < now - 0.25) nextFrame_ = now;  // after a stall, do not race to catch up
    // Wake for the next frame or the next timer tick, whichever comes first.
    double wake = nextFrame_;
    double due = Timer::nextDue();
    while (due >= 0 && due < wake && !backend_.closeRequested()) {
      if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000));
      Timer::runDue();
      now = clock().now();
      due = Timer::nextDue();
    }
    now = clock().now();
    if (wake > now) SDL_Delay(static_cast<Uint32>((wake - now) * 1000));
  }
}

void MainLoop::advance(double seconds) {
  auto* manual = dynamic_cast<ManualClock*>(&clock());
  if (!manual) throw rt::Error("MainLoop.advance needs the manual clock");
  // NaN would never be reached, and the clock cannot go back.
  if (!(seconds >= 0 && std::isfinite(seconds))) {
    throw rt::Error("MainLoop.advance needs a finite, non-negative number of seconds, not " + rt::formatFloat(seconds));
  }
  double target = manual->now() + seconds;
  if (nextFrame_ < manual->now()) nextFrame_ = manual->now();
  for (;;) {
    double due = Timer::nextDue();
    double nextTick = due >= 0 ? due : std::numeric_limits<double>::infinity();
    double t = std::min(nextFrame_, nextTick);
    if (t > target + 1e-9) break;  // frame times accumulate rounding
    if (t > manual->now()) manual->setNow(t);
    if (t >= nextFrame_) {
      runFrame(true);
      nextFrame_ += frameInterval();
    } else {
      Timer::runDue();
    }
  }
  manual->setNow(target);
}

void MainLoop::advanceFrames(int frames) {
  auto* manual = dynamic_cast<ManualClock*>(&clock());
  if (!manual) throw rt::Error("MainLoop.advance needs the manual clock");
  // Each step ends exactly at the next frame's time, so it runs that one frame.
  for (int i = 0; i < frames; ++i) advance(std::max(nextFrame_ - manual->now(), 0.0));
}

}  // namespace orv::platform

#pragma once

#include <functional>
#include <vector>

#include "platform/display/Backend.h"

namespace orv::platform {

/// The program's loop: each frame reads input, runs the timer ticks that fell due, runs the
/// per-frame services (sound completions), broadcasts enter-frame, then draws, when anything that
/// can alter the picture changed since the last frame drawn or the window lost its content.
///
/// `run` paces frames to the stage's frame rate on the real clock. `advance` drives a manual clock
/// instead: it steps the clock to each frame and each timer tick in time order, so a test or a
/// headless run sees exactly the frames and ticks that would have happened.
class MainLoop {
 public:
  explicit MainLoop(Backend& backend);

  /// One frame at the clock's current time.
  void frame();
  /// Frames until the back end is asked to close.
  void run();
  /// Moves the installed `ManualClock` forward by `seconds`, running every frame and tick that
  /// falls due on the way. Throws when the installed clock is not a manual one, and for a time that
  /// is negative or not finite.
  void advance(double seconds);
  /// `advance` by a whole number of frames.
  void advanceFrames(int frames);

  /// Work done every frame after the timers and before enter-frame (sound, for example).
  void addFrameService(std::function<void()> service) { services_.push_back(std::move(service)); }
  /// Whether frames are drawn (headless runs that only need the logic can skip drawing).
  void setDrawing(bool draw) { drawing_ = draw; }
  [[nodiscard]] double frameInterval() const;
  [[nodiscard]] uint64_t frameCount() const { return frames_; }

 private:
  void runFrame(bool runTimers);

  Backend& backend_;
  std::vector<std::function<void()>> services_;
  bool drawing_ = true;
  uint64_t frames_ = 0;
  double nextFrame_;
};

}  // namespace orv::platform

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Backend.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/media/SoundMixer.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/sdl/WindowBackend.h"
#include "platform/time/Clock.h"
#include "platform/display/MainLoop.h"
#include "runtime/Run.h"

namespace orv {

/// The running program, and the one owner of the process-wide state.
///
/// It owns the back end the stage lives on, the main loop, the choice of clock and of sound
/// mixer, and puts the shared frame clip (whose enter-frame drives every frame routine) on the
/// stage. At construction it registers every package, so every class and enumeration can be
/// created by path.
///
/// - Windowed: a desktop window (`platform::sdl::WindowBackend`) paced by the system clock, sound
///   through SDL_mixer (the silent offscreen mixer when no audio device opens). `run` plays frames
///   until the window is closed.
/// - Headless: an offscreen surface driven by a `platform::ManualClock`, the offscreen mixer,
///   frames not drawn unless asked, errors printed instead of shown in a box. `advance` and
///   `frames` move time on; tests, benchmarks and scripted runs use it.
///
/// The process-wide state lives in the program's `rt::Run`: the context, the input layers, the
/// deferred-call queue, the frame clip and its routines, the running timers, the clock, the random
/// source, the instance counts and what the game keeps per run. `reset` takes the layers off the
/// stage, clears the run (so every piece is made afresh on its next use, none can be left out) and
/// puts the frame clip, a fresh sound mixer and the clock back. The destructor resets too, so
/// nothing made during a run outlives its program. One program exists at a time.
class Program {
 public:
  /// A package's registration function (see each package's `registerPackage`).
  using Package = void (*)();

  struct Headless {
    /// The offscreen surface, in pixels.
    int width = 1024;
    int height = 768;
    /// Registration functions of the packages above the framework (the game's), run after the
    /// framework's, in order.
    std::vector<Package> packages;
  };

  struct Windowed {
    platform::sdl::WindowOptions window;
    /// As for `Headless`.
    std::vector<Package> packages;
  };

  /// Throws "A program is already running" while another program exists.
  explicit Program(Headless options);
  /// Opens the window; throws `rt::Error` when there is no display.
  explicit Program(Windowed options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// Registers every package of the framework (and of the platform), in layer order. Safe to call
  /// more than once; the constructor calls it.
  static void registerFramework();

  /// Rebuilds the process-wide state (see the class comment); the back end, the loop and the
  /// clock's time stay.
  void reset();

  /// Windowed: frames paced to the stage's frame rate until the window is asked to close.
  void run();
  /// One frame at the clock's current time: input, due timers, sound, enter-frame, drawing.
  void frame() { loop_->frame(); }
  /// Headless: moves the manual clock on by `seconds`, running every frame and timer tick that
  /// falls due on the way. Throws when the program is windowed.
  void advance(double seconds) { loop_->advance(seconds); }
  /// Headless: `advance` by whole frames.
  void frames(int n) { loop_->advanceFrames(n); }

  [[nodiscard]] bool headless() const { return manualClock_ != nullptr; }
  [[nodiscard]] platform::Backend& backend() const { return *backend_; }
  /// The offscreen back end of a headless program; null when windowed.
  [[nodiscard]] platform::offscreen::OffscreenBackend* offscreen() const { return offscreen_; }
  [[nodiscard]] platform::Stage& stage() const { return backend_->stage(); }
  [[nodiscard]] platform::MainLoop& loop() const { return *loop_; }
  /// The manual clock of a headless program; null when windowed.
  [[nodiscard]] platform::ManualClock* manualClock() const { return manualClock_.get(); }
  /// The clip on the stage whose enter-frame drives the frame routines: the one the program put
  /// there, or the one written in its place (`FrameRoutine::setEventGenerator`).
  [[nodiscard]] platform::MovieClip& frameClip() const;

 private:
  /// Becomes the running program and installs its clock; throws while another one runs.
  void claim();
  /// Registers the packages, builds the loop and resets the process-wide state, once the back end exists.
  void start();
  /// Gives the process-wide state back and lets go of the back end (also after a failed start).
  void shutdown();
  /// Takes the frame clip off the stage, which outlives the run: the program's, and the one
  /// written in its place.
  void detachClip();
  [[nodiscard]] std::unique_ptr<platform::SoundMixer> makeMixer() const;

  // The clock is declared first: the loop reads it when it is built and the back end's objects may
  // read it until they are gone.
  std::unique_ptr<platform::ManualClock> manualClock_;
  std::vector<Package> packages_;
  std::unique_ptr<platform::Backend> backend_;
  platform::offscreen::OffscreenBackend* offscreen_ = nullptr;
  std::unique_ptr<platform::MainLoop> loop_;
  rt::Ref<platform::MovieClip> clip_;
  bool wasHeadless_ = false;
  // The process-wide state of this run: every `rt::RunLocal` value, installed from `claim` on.
  rt::Run run_;
};

}  // namespace orv

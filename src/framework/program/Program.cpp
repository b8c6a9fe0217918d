#include "framework/program/Program.h"

#include <utility>

#include "framework/resources/Package.h"

#include "framework/FrameRoutine.h"
#include "framework/Package.h"
#include "framework/closures/Package.h"
#include "framework/containers/Package.h"
#include "framework/display/Package.h"
#include "framework/display/ui/Layer.h"
#include "framework/display/ui/Package.h"
#include "framework/mvscore/Package.h"
#include "framework/graphs/Package.h"
#include "framework/scaffolding/Package.h"
#include "framework/services/Package.h"
#include "platform/io/System.h"
#include "platform/media/Package.h"
#include "platform/offscreen/SoundMixerOffscreen.h"
#include "platform/sdl/SoundMixerSdl.h"
#include "runtime/Error.h"
#include "runtime/Run.h"
#include "runtime/Trace.h"

namespace orv {

namespace {
Program*& runningProgram() {
  static Program* program = nullptr;
  return program;
}
}  // namespace

Program::Program(Headless options)
    : manualClock_(std::make_unique<platform::ManualClock>()), packages_(std::move(options.packages)) {
  claim();
  try {
    auto offscreen = std::make_unique<platform::offscreen::OffscreenBackend>(options.width, options.height);
    offscreen_ = offscreen.get();
    backend_ = std::move(offscreen);
    start();
    loop_->setDrawing(false);
  } catch (...) {
    shutdown();
    throw;
  }
}

Program::Program(Windowed options) : packages_(std::move(options.packages)) {
  claim();
  try {
    backend_ = std::make_unique<platform::sdl::WindowBackend>(options.window);
    start();
  } catch (...) {
    shutdown();
    throw;
  }
}

Program::~Program() { shutdown(); }

void Program::claim() {
  if (runningProgram()) throw rt::Error("A program is already running");
  runningProgram() = this;
  rt::Run::install(&run_);
  wasHeadless_ = platform::System::headless();
  platform::System::setHeadless(headless());
  // Installed before anything is built, so the first frame and every object made from now on
  // read the program's clock.
  platform::setClock(manualClock_.get());
}

void Program::start() {
  registerFramework();
  for (Package p : packages_) p();
  loop_ = std::make_unique<platform::MainLoop>(*backend_);
  reset();
}

void Program::shutdown() {
  // Nothing made during the run may outlive the back end it shows on.
  if (loop_) reset();
  detachClip();
  // Sounds of a window's device must not outlive it; the offscreen mixer needs none.
  platform::SoundMixer::install(nullptr);
  loop_.reset();
  backend_.reset();
  platform::System::setHeadless(wasHeadless_);
  // What the run still holds (the frame clip, the clock) goes last: the back end read it until now.
  run_.clear();
  rt::Run::install(nullptr);
  runningProgram() = nullptr;
}

void Program::registerFramework() {
  platform::registerPackage();
  registerPackage();
  closures::registerPackage();
  containers::registerPackage();
  scaffolding::registerPackage();
  display::registerPackage();
  display::ui::registerPackage();
  graphs::registerPackage();
  resources::registerPackage();
  mvscore::registerPackage();
  services::registerPackage();
}

std::unique_ptr<platform::SoundMixer> Program::makeMixer() const {
  if (!headless()) {
    try {
      return std::make_unique<platform::SoundMixerSdl>();
    } catch (const rt::Error& e) {
      // No audio device: the game runs silent rather than not at all, and says so once however
      // often a reset tries the device again.
      static bool told = false;
      if (!std::exchange(told, true)) ORV_TRACE("No sound device (" + e.text() + "): the game runs without sound");
    }
  }
  return std::make_unique<platform::SoundMixerOffscreen>();
}

void Program::reset() {
  // The layers go first: they take their sprites and listeners off the stage, which outlives the run.
  display::ui::Layer::reset();
  detachClip();
  // Everything else of the run goes at once: the context, the deferred calls, the timers, the frame
  // clip with its routines, the random source, the counts, the clock and what the game keeps.
  run_.clear();
  clip_ = FrameRoutine::eventGenerator();
  stage().addChild(clip_.get());
  platform::SoundMixer::install(makeMixer());
  platform::setClock(manualClock_.get());
}

void Program::detachClip() {
  for (platform::DisplayObject* clip : {static_cast<platform::DisplayObject*>(FrameRoutine::currentEventGenerator()),
                                        static_cast<platform::DisplayObject*>(clip_.get())}) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip);
  }
  clip_ = nullptr;
}

platform::MovieClip& Program::frameClip() const {
  platform::MovieClip* current = FrameRoutine::currentEventGenerator();
  return current ? *current : *clip_;
}

void Program::run() { loop_->run(); }

}  // namespace orv

/*
 * Checks that a Program owns the process-wide state of a run: clock, sound mixer, timers, Context,
 * statics and more. One part changes many pieces of that state, resets once and looks at the
 * pieces again; the others check that one program runs at a time, that its end restores the
 * process, and that a windowed program works on the system clock. Headless programs have a manual
 * clock, which lets advance move time without waiting.
 */
#include "framework/program/Program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/FrameRoutine.h"
#include "framework/Maths.h"
#include "framework/closures/Call.h"
#include "framework/display/Clip.h"
#include "framework/display/ui/Layer.h"
#include "framework/scaffolding/Clicker.h"
#include "platform/display/Sprite.h"
#include "platform/io/System.h"
#include "platform/media/SoundMixer.h"
#include "platform/time/Timer.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"
#include "support/Errors.h"

namespace orv {
namespace {

using rt::Sym;

/// One piece of process-wide state: how a run leaves it changed, and how a reset program shows it.
struct Piece {
  const char* name;
  std::function<void(Program&)> change;
  // May be null for a piece that leaves nothing to look at; the call count at the end covers it.
  std::function<void(Program&)> expectFresh;
};

// A per-run counter that starts at 0 and that the program itself knows nothing of.
rt::RunLocal<int>& runCount() {
  static rt::RunLocal<int> count;
  return count;
}

TEST(Program, ResetPutsEveryPieceOfProcessWideStateBack) {
  Program program(Program::Headless{});
  int calls = 0;
  auto count = Value(rt::fn([&calls] { ++calls; }));
  auto countStep = Value(rt::fn([&calls](double) { ++calls; }));
  platform::ManualClock otherClock;
  const platform::SoundMixer* mixerBefore = nullptr;
  // Holding the old clip keeps its memory in use, so the new clip cannot have the same address and
  // the comparison of the two means something.
  rt::Ref<platform::MovieClip> clipBefore;
  rt::Ref<platform::Sprite> layerRoot = rt::make<platform::Sprite>();

  // The order counts: all changes run in this order before the one reset, and the checks in the
  // same order after it. The timer check needs zero running timers, so it has to come before the
  // input layers entry, whose check starts one.
  const Piece pieces[] = {
      {"context", [](Program&) { Context::define(Sym("leftOver"), Value(1)); },
       [](Program&) { EXPECT_TRUE(Context::lookup(Sym("leftOver")).isNull()); }},
      {"deferred calls", [&](Program&) { closures::Call::later(count); }, nullptr},
      {"frame routines",
       [&](Program& p) {
         // After the reset the stage must carry a new clip, with the old one detached, and new
         // routines must register on the new one.
         clipBefore = &p.frameClip();
         FrameRoutine::make(countStep);
       },
       [&](Program& p) {
         EXPECT_NE(&p.frameClip(), clipBefore.get());
         EXPECT_EQ(p.frameClip().parent(), &p.stage());
         EXPECT_EQ(clipBefore->parent(), nullptr);
         EXPECT_EQ(FrameRoutine::eventGenerator().get(), &p.frameClip());
       }},
      {"timers", [&](Program&) { closures::Call::delayed(count, Value(0.05)); },
       [](Program&) { EXPECT_EQ(platform::Timer::runningCount(), 0u); }},
      {"sound mixer", [&](Program&) { mixerBefore = &platform::SoundMixer::current(); },
       [&](Program&) {
         EXPECT_NE(&platform::SoundMixer::current(), mixerBefore);
         EXPECT_STREQ(platform::SoundMixer::current().name(), "offscreen");
       }},
      {"clock", [&](Program&) { platform::setClock(&otherClock); },
       [](Program& p) { EXPECT_EQ(&platform::clock(), p.manualClock()); }},
      {"random source", [](Program&) { Maths::setRandomSource([] { return 0.25; }); },
       [](Program&) {
         // Eight draws, as a single one could give 0.25 by chance.
         bool other = false;
         for (int i = 0; i < 8; ++i) other = other || Maths::random() != 0.25;
         EXPECT_TRUE(other);
       }},
      {"instance counts", [](Program&) { scaffolding::Clicker::created(Value("LeftOver")); },
       [](Program&) { EXPECT_EQ(scaffolding::Clicker::stats().find("LeftOver"), std::string::npos); }},
      {"pointer", [](Program&) {
         // Leaves an item in the middle of a drag and a pointer move pending, the two things the
         // check looks for.
         display::ui::Layer::drag(Value(Entity::create()));
         display::ui::Layer::autoUpdateMousePos();
       },
       [](Program&) {
         EXPECT_EQ(display::ui::Layer::draggedItem(), nullptr);
         EXPECT_FALSE(display::ui::Layer::movePending());
       }},
      // Statics writable by name: a run that rewrites one leaves the next its own value.
      {"statics written by name",
       [](Program&) {
         // Each value written differs from the default checked below, so a static that was not
         // restored shows up.
         rt::setField(Maths::staticClass().value(), "toRAD", Value(1.0));
         rt::setField(Dynamo::staticClass().value(), "PATH_DELIMITER", Value("/"));
         rt::setField(display::Clip::staticClass().value(), "LAST", Value(3));
         rt::setField(display::Clip::staticClass().value(), "DEFAULT", Value("other"));
         rt::setField(FrameRoutine::staticClass().value(), "DEFAULT_FRAME_DURATION", Value(0.5));
       },
       [](Program&) {
         EXPECT_DOUBLE_EQ(rt::getField(Maths::staticClass().value(), "toRAD").floatValue(), 0.017453292519943295);
         EXPECT_EQ(toString(rt::getField(Dynamo::staticClass().value(), "PATH_DELIMITER")), ".");
         EXPECT_EQ(rt::getField(display::Clip::staticClass().value(), "LAST").intValue(), -1);
         EXPECT_EQ(toString(rt::getField(display::Clip::staticClass().value(), "DEFAULT")), "default");
         EXPECT_DOUBLE_EQ(rt::getField(FrameRoutine::staticClass().value(), "DEFAULT_FRAME_DURATION").floatValue(),
                          1.0 / 60.0);
       }},
      // Any class's state kept per run goes with the reset, without the program naming it.
      {"a class's own run state", [](Program&) { *runCount() = 5; },
       [](Program&) { EXPECT_EQ(*runCount(), 0); }},
      // Last: setting the layers up again starts their pointer timer.
      {"input layers",
       [&](Program& p) {
         p.stage().addChild(layerRoot.get());
         display::ui::Layer::init(Value(layerRoot), rt::array({Value(Entity::create<display::ui::Layer>(
                                                         rt::record({{"name", "gameLayer"}})))}));
       },
       [&](Program&) {
         EXPECT_EQ(display::ui::Layer::list(), nullptr);
         EXPECT_EQ(display::ui::Layer::rootContainer(), nullptr);
         EXPECT_EQ(orv::test::errorOf([&] { display::ui::Layer::init(Value(layerRoot), rt::array({})); }), "")
             << "a reset program sets its layers up again";
       }},
  };
  for (const Piece& piece : pieces) piece.change(program);
  program.reset();
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    if (piece.expectFresh) piece.expectFresh(program);
  }
  // Nothing queued, registered on the old clip or timed before the reset runs after it.
  program.advance(0.5);
  // The half second covers the 0.05 second timer, the deferred call and about 30 frames of 1/60
  // second, so a survivor of any of the three would have counted.
  EXPECT_EQ(calls, 0);
}

TEST(Program, OneAtATimeAndItsEndGivesTheProcessBack) {
  // Read before the program starts, because a headless program switches this on and has to put the
  // earlier value back.
  const bool wasHeadless = platform::System::headless();
  {
    Program program(Program::Headless{.width = 64, .height = 48, .packages = {}});
    EXPECT_TRUE(program.headless());
    EXPECT_TRUE(platform::System::headless()) << "a headless program prints errors";
    EXPECT_EQ(program.stage().stageWidth(), 64);
    EXPECT_EQ(&platform::clock(), program.manualClock());
    // The second constructor must throw before it changes anything shared, or the running program
    // would lose its clock.
    EXPECT_EQ(orv::test::errorOf([] { Program second(Program::Headless{}); }), "A program is already running");
    // The failed second program took nothing from the running one.
    EXPECT_EQ(&platform::clock(), program.manualClock());
    Context::define(Sym("kept"), Value(2));
    *runCount() = 3;
  }
  EXPECT_EQ(*runCount(), 0) << "the program's run went with it";
  // The system clock is not a ManualClock, so a failed cast shows that the manual one was taken
  // out.
  EXPECT_EQ(dynamic_cast<platform::ManualClock*>(&platform::clock()), nullptr) << "the system clock is back";
  EXPECT_EQ(platform::System::headless(), wasHeadless);
  EXPECT_TRUE(Context::lookup(Sym("kept")).isNull()) << "the program's end resets";
  // This would throw if the ended program still counted as running.
  Program next(Program::Headless{});
  EXPECT_NE(next.manualClock(), nullptr);
}

TEST(Program, WindowedRunsOnTheSystemClock) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::sdl::WindowOptions window;
  window.hidden = true;
  window.width = 320;
  window.height = 240;
  std::unique_ptr<Program> program;
  // Opening a window fails on a machine without a display. That skips the test, unless
  // ORV_REQUIRE_DISPLAY is 1, where the same failure counts.
  try {
    program = std::make_unique<Program>(Program::Windowed{.window = window, .packages = {}});
  } catch (const rt::Error& e) {
    const char* require = std::getenv("ORV_REQUIRE_DISPLAY");
    if (require && std::string(require) == "1") FAIL() << "a display is required: " << e.what();
    GTEST_SKIP() << "no display: " << e.what();
  }
  EXPECT_FALSE(program->headless());
  // A windowed program has no manual clock, so time cannot be moved by hand and advance is refused
  // below.
  EXPECT_EQ(program->manualClock(), nullptr);
  EXPECT_EQ(program->offscreen(), nullptr);
  EXPECT_EQ(dynamic_cast<platform::ManualClock*>(&platform::clock()), nullptr);
  EXPECT_EQ(program->frameClip().parent(), &program->stage());
  int frames = 0;
  FrameRoutine::make(Value(rt::fn([&frames](double) { ++frames; })));
  program->frame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(orv::test::errorOf([&] { program->advance(1); }), "MainLoop.advance needs the manual clock");
  program->reset();
  program->frame();
  EXPECT_EQ(frames, 1) << "the reset dropped the routine with its clip";
}

}  // namespace
}  // namespace orv

// SDL's X11 start-up opens a D-Bus connection whose library keeps its memory until
// dbus_shutdown(), which SDL 2.26 never calls; the windowed program's test would read it as a leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

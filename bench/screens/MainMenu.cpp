// One frame of the idle main menu at 1024 x 768 on the offscreen back end: the update (the
// clouds' scripts, the water and waterfall loops, the eyes' waits) and the draw (four full-screen
// layers, six clouds, eleven eye overlays, six buttons), reported separately per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Context.h"
#include "framework/program/Program.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/shell/AnimationLayouts.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "game/Package.h"
#include "game/interfaces/MainMenu.h"
#include "platform/display/Stage.h"
#include "platform/time/Clock.h"
#include "runtime/Function.h"

namespace {

using orv::Context;
using orv::rt::Sym;
using orv::rt::Value;

std::string contentRoot() {
  const char* build = std::getenv("ORV_BUILD_DIR");
  return (build && *build ? std::string(build) : std::filesystem::current_path().string()) + "/content/";
}

/// Loads the pictures, fonts and texts the menu needs at once, without the loading queue.
bool loadContent() {
  namespace res = orv::resources;
  const std::string path = contentRoot();
  if (!std::filesystem::is_directory(path)) return false;
  Value pictures = Value(res::Resources::make(orv::rt::record({{"urlPrefix", path + "webp/"}, {"defaultExtension", "webp"}})));
  Context::define(Sym("frames"), Value(res::Frames::make(orv::rt::record({{"resources", pictures},
                                                                          {"layouts", orv::game::AnimationLayouts::get()},
                                                                          {"frameProxies", orv::game::AnimationLayouts::frameProxies()}}))));
  Context::define(Sym("fonts"), Value(res::Resources::make(orv::rt::record(
                                    {{"urlPrefix", path + "interface/fonts/"}, {"types", orv::rt::record({{"fh", "loadText"}})}}))));
  Context::define(Sym("config"), Value(res::Resources::make(orv::rt::record({{"urlPrefix", path}, {"defaultExtension", "json"}}))));
  int loaded = 0;
  Value done = Value(orv::rt::fn([&loaded](Value) { ++loaded; }));
  orv::game::fonts::loadFonts(Value(), done);
  orv::game::localisation::loadLocalisation(Value(), done);
  return loaded == 2;
}

void BM_MainMenuFrame(benchmark::State& state) {
  orv::Program program(orv::Program::Headless{1024, 768, {&orv::game::registerPackage}});
  if (!loadContent()) {
    state.SkipWithError(("no content at " + contentRoot()).c_str());
    return;
  }
  Context::define(Sym("currentProfile"), Value(orv::Entity::create(orv::rt::record({{"strict", false}, {"name", "Ann"}}))));
  auto menu = orv::Entity::create<orv::game::interfaces::MainMenu>();
  program.stage().addChild(menu->displayRef());
  menu->call(Sym("visible"), Value(true));
  auto& clock = *program.manualClock();
  auto& backend = program.backend();
  // Past the first frames, which load and lay out.
  for (int i = 0; i < 30; ++i) {
    clock.advanceBy(1.0 / 60.0);
    backend.dispatchEnterFrame();
    backend.render();
  }
  using Clock = std::chrono::steady_clock;
  double update = 0, draw = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    clock.advanceBy(1.0 / 60.0);
    backend.dispatchEnterFrame();
    const auto t1 = Clock::now();
    backend.render();
    const auto t2 = Clock::now();
    update += std::chrono::duration<double, std::micro>(t1 - t0).count();
    draw += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["update_us"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
  state.counters["draw_us"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

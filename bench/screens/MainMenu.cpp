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
#include "game/Package.h"
#include "game/interfaces/menus/MainMenu.h"
#include "platform/display/Stage.h"
#include "platform/time/Clock.h"
#include "runtime/Function.h"
#include "support/Content.h"

namespace {

using orv::Context;
using orv::rt::Sym;
using orv::rt::Value;

void BM_MainMenuFrame(benchmark::State& state) {
  orv::Program program(orv::Program::Headless{1024, 768, {&orv::game::registerPackage}});
  if (!orv::bench::loadScreenContent()) {
    state.SkipWithError(("no content at " + orv::bench::contentRoot()).c_str());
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

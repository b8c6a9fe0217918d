// The whole game on the offscreen back end, through the real shell: its start to the main menu,
// one frame of the busiest generated level in play, the build of that level, and a level
// restarted 100 times. Goals: a frame's update under 2 ms with no heap allocation, a start under
// 1 s, a load under 150 ms, resident memory after 100 restarts within 5% of after the first.
//
// The busiest level is levelA7: the most items of all the generated levels (44), the full crew of
// three heroes, and its fire, beacon, hydra and altar animating.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/display/Element.h"
#include "framework/program/Program.h"
#include "game/shell/MainCPP.h"
#include "game/Package.h"
#include "platform/display/Stage.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/time/Clock.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "support/AllocationCount.h"
#include "support/BenchProgram.h"
#include "support/BenchFolder.h"
#include "support/LevelBench.h"
#include "support/RunOnce.h"
#include "support/ShellSteps.h"


namespace orv::game {
namespace {

namespace fs = std::filesystem;
using bench::contentRoot;
using rt::Sym;
using rt::Value;

constexpr const char* kBusiest = "levelA7";
constexpr double kFrame = 1.0 / 60.0;
using bench::controllerState;
using bench::kStepFrames;
using bench::residentBytes;
using bench::TempFolder;

/// The shell as the executable builds it, on a 1024 × 768 offscreen stage with a manual clock:
/// the per-user folder below `appData`, the random source seeded. Frames are not drawn unless
/// asked (`draw`).
class Game : public bench::ShellSteps {
 public:
  explicit Game(const std::string& appData) {
    ::setenv("APPDATA", appData.c_str(), 1);
    program_ = std::make_unique<Program>(Program::Headless{.packages = {&game::registerPackage}});
    Maths::seed(1);
    countHides();
    shell_ = MainCPP::main(program_->stage(), contentRoot());
  }
  ~Game() override {
    // The shell before the program that holds its context.
    shell_->close();
    shell_ = nullptr;
    program_.reset();
    ::unsetenv("APPDATA");
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void frames(int n) override {
    program_->frames(n);
    played += n;
  }
  [[nodiscard]] platform::Backend& input() override { return program_->backend(); }
  void draw() { program_->backend().render(); }
  [[nodiscard]] platform::ManualClock& clock() const { return *program_->manualClock(); }
  /// From the start (a first one or not) to the level `name` in play in the normal mode, its
  /// start button pressed; false when a step does not get through.
  bool enterLevel(const std::string& name) {
    if (!waitHidden(0)) return false;
    if (controllerState() == "addProfile" && !addPlayer()) return false;
    return waitState("mainMenu") && openLevel(name);
  }
  /// Restarts the level in play as a player does (the menu button, restart, yes), then starts it
  /// again; false when it is not built again.
  bool restart() {
    const int before = hides;
    report("menuBtn.click", Value(true));
    if (!waitState("levelMenu")) return false;
    report("levelMenu.askRestart", Value(true));
    if (!waitState("restartConfirmation")) return false;
    report("confirmationDialog.confirmation", Value(true));
    return waitState("levelStart") && waitHidden(before) && start();
  }



 private:
  std::unique_ptr<Program> program_;
  Ref<MainCPP> shell_;
};

bool haveContent(benchmark::State& state) {
  if (fs::is_regular_file(contentRoot() + "maps/" + kBusiest + ".json")) return true;
  state.SkipWithError(("no generated content at " + contentRoot()).c_str());
  return false;
}

/// From the program's construction to the main menu shown (the loading screen gone) for a player
/// who has played before. The loading screen stays at least 3 s after the start; that wait is work-free on
/// the manual clock but its frames are not, so once the last loading job (the level's creation)
/// has run the clock jumps past it. The screen's other hold, the loading queue idle for 60
/// frames, is played out as it is.
void BM_StartToMainMenu(benchmark::State& state) {
  if (!haveContent(state)) return;
  auto quiet = rt::setTraceSink([](std::string_view, int, std::string_view) {});
  TempFolder appData("game");
  {
    // The first start makes the player; the measured ones find it.
    Game first(appData.path);
    if (!first.waitHidden(0) || controllerState() != "addProfile") state.SkipWithError("the first start did not ask for a player");
    if (!first.addPlayer()) state.SkipWithError("the player was not made");
  }
  int frames = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    Game game(appData.path);
    bool levelBuilt = false;
    Context::on(ORV_SYM("level"), Value(rt::fn([&levelBuilt](Value) { levelBuilt = true; })));
    frames = 0;
    auto& clock = game.clock();
    while (!levelBuilt && frames < kStepFrames) {
      game.frames(1);
      ++frames;
    }
    clock.setNow(clock.now() + 3);
    while ((game.hides == 0 || controllerState() != "mainMenu") && frames < 2 * kStepFrames) {
      game.frames(1);
      ++frames;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    if (game.hides == 0 || controllerState() != "mainMenu") state.SkipWithError("the main menu was not shown");
  }
  rt::setTraceSink(std::move(quiet));
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

/// One frame of the busiest level in play with the whole interface over it: the solution's clicks
/// of its first 20 s played (the heroes busy with a queue of jobs), then frames measured while
/// they work. The update (timers, sound, enter-frame) and the draw are reported per frame, with
/// the heap allocations per frame.
void BM_GameFrameBusiestLevel(benchmark::State& state) {
  if (!haveContent(state)) return;
  auto quiet = rt::setTraceSink([](std::string_view, int, std::string_view) {});
  TempFolder appData("game");
  Game game(appData.path);
  if (!game.enterLevel(kBusiest)) {
    state.SkipWithError("the level could not be entered");
    rt::setTraceSink(std::move(quiet));
    return;
  }
  const int started = game.played;
  int missed = 0;
  for (const auto& [uid, at] : bench::solutionClicks(kBusiest, 20)) {
    const int due = started + static_cast<int>(std::lround(at / kFrame));
    if (game.played < due) game.frames(due - game.played);
    if (!game.click(uid)) ++missed;
  }
  for (int i = 0; i < 60; ++i) {
    game.frames(1);
    game.draw();
  }
  // The trace covers the measured frames themselves: extra frames played first would trace
  // another stretch of the level than the one counted.
  const bool trace = std::getenv("ORV_ALLOC_TRACE") != nullptr;
  using Clock = std::chrono::steady_clock;
  // The main thread's own CPU time: on a shared machine the wall time also counts the waits for a core.
  auto threadSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  double update = 0, draw = 0, updateCpu = 0;
  long long allocations = 0;
  int framesWithAllocations = 0;
  if (trace) bench::traceAllocations(true);
  for (auto _ : state) {
    const long long before = bench::heapAllocations();
    const double c0 = threadSeconds();
    const auto t0 = Clock::now();
    game.frames(1);
    const auto t1 = Clock::now();
    updateCpu += threadSeconds() - c0;
    game.draw();
    const auto t2 = Clock::now();
    const long long made = bench::heapAllocations() - before;
    allocations += made;
    framesWithAllocations += made > 0;
    update += std::chrono::duration<double, std::micro>(t1 - t0).count();
    draw += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  if (trace) bench::traceAllocations(false);
  int busy = 0;
  Dynamo::iterate(Context::lookup(ORV_SYM("level.workers")), [&busy](Sym, const Value& w) {
    busy += toBool(Dynamo::get(w, ORV_SYM("busy")));
  });
  rt::setTraceSink(std::move(quiet));
  state.counters["update_us"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
  state.counters["update_cpu_us"] = benchmark::Counter(updateCpu * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["draw_us"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["allocating_share"] =
      benchmark::Counter(static_cast<double>(framesWithAllocations), benchmark::Counter::kAvgIterations);
  state.counters["busy_heroes"] = busy;
  state.counters["missed_clicks"] = missed;
}
// A fixed count keeps the measured 10 s inside the jobs the clicks queued.
BENCHMARK(BM_GameFrameBusiestLevel)->Unit(benchmark::kMicrosecond)->Iterations(bench::iterations(600));

/// The busiest level built from its file to playable, on the level alone (as a restart builds it,
/// with its pictures already cached by a first build).
void BM_LevelLoadBusiest(benchmark::State& state) {
  if (!haveContent(state)) return;
  bench::Program program;
  bench::LevelBench level(kBusiest);
  if (!level.load(state, program)) return;
  int frames = 0;
  for (auto _ : state) {
    const int before = static_cast<int>(program.clock.now() * 60 + 0.5);
    if (!level.load(state, program)) break;
    frames += static_cast<int>(program.clock.now() * 60 + 0.5) - before;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelLoadBusiest)->Unit(benchmark::kMillisecond);

/// The busiest level restarted 100 times through the level menu's restart, each time started and
/// played for a second: resident memory after the first restart and after the last.
void BM_Restart100(benchmark::State& state) {
  if (!haveContent(state)) return;
  auto quiet = rt::setTraceSink([](std::string_view, int, std::string_view) {});
  double first = 0, last = 0;
  for (auto _ : state) {
    TempFolder appData("game");
    Game game(appData.path);
    if (!game.enterLevel(kBusiest)) {
      state.SkipWithError("the level could not be entered");
      break;
    }
    // Run once, two restarts show that the first and a later one get through.
    const int restarts = bench::runOnce() ? 2 : 100;
    for (int i = 0; i < restarts; ++i) {
      if (!game.restart()) {
        state.SkipWithError(("restart " + std::to_string(i + 1) + " did not get through").c_str());
        break;
      }
      game.frames(60);
      if (i == 0) first = residentBytes();
    }
    last = residentBytes();
  }
  rt::setTraceSink(std::move(quiet));
  state.counters["rss_first_MB"] = first / 1e6;
  state.counters["rss_last_MB"] = last / 1e6;
  state.counters["growth_pct"] = first > 0 ? (last - first) / first * 100 : 0;
}
BENCHMARK(BM_Restart100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace orv::game

BENCHMARK_MAIN();

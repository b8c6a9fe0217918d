// The game in its real window, as a player's machine runs it: 1024 × 768, asking for the accelerated
// renderer (which is SDL's software renderer on a machine without a graphics chip),
// the system clock, the real main loop paced to 60 frames per second. Each benchmark brings one
// screen up, then lets the main loop run it for a fixed time:
//
//   - the new-player dialog of a first start, where nothing moves;
//   - the main menu;
//   - the level picker at rest: its water, figures and marks move by themselves, for a new player
//     (one mark) and for a player who has reached all 40 levels (every mark, the figures' big glows);
//   - the busiest level in play, the solution's clicks of its first 20 s played (as bench_game does).
//
// Counters: the frames the loop ran and the frames it drew per second, the main thread's CPU per
// loop frame, the whole process's CPU (every thread, the renderer's included) as a share of one
// core, and resident memory. Goals: the dialog under 5% of a core; the menu and the level at 60
// frames per second under one core. It needs a display: scripts/bench.sh runs it under a virtual
// screen when there is none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/containers/Collection.h"
#include "framework/display/Element.h"
#include "framework/program/Program.h"
#include "game/interfaces/menus/LevelMark.h"
#include "game/shell/MainCPP.h"
#include "game/Package.h"
#include "platform/display/Backend.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Stage.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/time/Timer.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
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
/// How long the main loop runs a screen once it is up.
double measureSeconds() { return bench::runOnce() ? 1.0 : 10.0; }

using bench::residentBytes;
using bench::TempFolder;

double cpuSeconds(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using bench::controllerState;

/// The shell as the executable builds it, in its window on the system clock.
class WindowGame : public bench::ShellSteps {
 public:
  explicit WindowGame(const std::string& appData) {
    ::setenv("APPDATA", appData.c_str(), 1);
    Program::Windowed request;
    request.window.title = "Orvathil";
    request.window.width = 1024;
    request.window.height = 768;
    request.window.resizable = true;
    request.window.accelerated = true;
    request.packages = {&game::registerPackage};
    program_ = std::make_unique<Program>(request);
    platform::Stage& stage = program_->stage();
    stage.setFrameRate(60);
    stage.setColor(0x000000);
    stage.setAlign("TOP_LEFT");
    stage.setScaleMode("NO_SCALE");
    Maths::seed(1);
    countHides();
    shell_ = MainCPP::main(stage, contentRoot());
    next_ = std::chrono::steady_clock::now();
  }
  ~WindowGame() override {
    shell_->close();
    shell_ = nullptr;
    program_.reset();
    ::unsetenv("APPDATA");
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  /// `n` frames of the real loop, paced to 60 per second as a player's screen would see them.
  void frames(int n) override {
    for (int i = 0; i < n; ++i) {
      program_->frame();
      ++played;
      next_ += std::chrono::microseconds(16667);
      auto now = std::chrono::steady_clock::now();
      if (next_ > now) {
        std::this_thread::sleep_until(next_);
      } else if (now - next_ > std::chrono::milliseconds(250)) {
        next_ = now;
      }
    }
  }
  [[nodiscard]] platform::Backend& input() override { return program_->backend(); }

  /// Runs the real main loop for `seconds` and reports what it cost.
  void measure(benchmark::State& state, double seconds) {
    platform::Backend& backend = program_->backend();
    auto stop = platform::Timer::make(seconds * 1000, 1);
    stop->on(platform::Timer::timerCompleteEvent(), [&backend](platform::Event&) { backend.requestClose(); });
    const uint64_t loopBefore = program_->loop().frameCount();
    const uint64_t drawnBefore = backend.framesDrawn();
    // The pixels each drawn frame drew, read at the start of the frame after it.
    auto pixels = std::make_shared<std::pair<uint64_t, double>>(drawnBefore, 0.0);
    program_->loop().addFrameService([pixels, &backend] {
      if (backend.framesDrawn() == pixels->first) return;
      pixels->first = backend.framesDrawn();
      const std::vector<platform::Rectangle>& areas = backend.drawnAreas();
      if (areas.empty()) {
        pixels->second += 1024.0 * 768.0;
        return;
      }
      for (const platform::Rectangle& a : areas) pixels->second += a.width * a.height;
    });
    const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wall0 = std::chrono::steady_clock::now();
    stop->start();
    program_->run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const auto loopFrames = static_cast<double>(program_->loop().frameCount() - loopBefore);
    const auto drawn = static_cast<double>(backend.framesDrawn() - drawnBefore);
    state.SetIterationTime(wall);
    state.counters["loop_fps"] = loopFrames / wall;
    state.counters["drawn_fps"] = drawn / wall;
    state.counters["drawn_px_per_frame"] = drawn > 0 ? pixels->second / drawn : 0;
    state.counters["main_cpu_ms_per_frame"] = loopFrames > 0 ? thread * 1000 / loopFrames : 0;
    state.counters["main_cpu_pct"] = thread / wall * 100;
    state.counters["process_cpu_pct"] = process / wall * 100;
    state.counters["rss_MB"] = residentBytes() / 1e6;
    std::ifstream load("/proc/loadavg");
    double load1 = 0;
    load >> load1;
    state.counters["load1"] = load1;
  }


 private:
  std::unique_ptr<Program> program_;
  Ref<MainCPP> shell_;
  std::chrono::steady_clock::time_point next_;
};

/// Whether the content and a display are there; skips the benchmark with the reason when not.
bool ready(benchmark::State& state) {
  if (!fs::is_regular_file(contentRoot() + "maps/" + kBusiest + ".json")) {
    state.SkipWithError(("no generated content at " + contentRoot()).c_str());
    return false;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    state.SkipWithError("no display (scripts/bench.sh runs this under Xvfb)");
    return false;
  }
  return true;
}

/// The level marks the picker shows.
int marksShown() {
  int shown = 0;
  auto* items = Context::lookup(ORV_SYM("levelPicker.mapItems.children")).as<containers::Collection>();
  if (!items) return 0;
  rt::forEachItem(items->list(), [&shown](const Value& item) {
    auto* e = item.as<Entity>();
    if (e && dynamic_cast<interfaces::LevelMark*>(e) && rt::toBool(e->lookup(ORV_SYM("visible")))) ++shown;
  });
  return shown;
}

enum class Screen { NewPlayer, MainMenu, LevelPicker, LevelPickerAllOpen, BusiestLevel };

/// The progress of a player who has won the first 39 levels, with every result from one star to
/// four, and may play the last: every mark of the picker shows.
Value allButTheLastWon() {
  auto progress = rt::Array::make();
  for (int i = 0; i < 40; ++i) progress->push(Value(i < 39 ? 1 + i % 4 : 0));
  return Value(progress);
}

void runScreen(benchmark::State& state, Screen screen) {
  if (!ready(state)) return;
  auto quiet = rt::setTraceSink([](std::string_view, int, std::string_view) {});
  for (auto _ : state) {
    TempFolder appData("window");
    std::unique_ptr<WindowGame> game;
    try {
      game = std::make_unique<WindowGame>(appData.path);
    } catch (const std::exception& e) {
      state.SkipWithError((std::string("the window did not open: ") + e.what()).c_str());
      break;
    }
    bool up = game->waitHidden(0) && controllerState() == "addProfile";
    if (up && screen != Screen::NewPlayer) up = game->addPlayer();
    if (up && screen == Screen::LevelPickerAllOpen) game->report("currentProfile.normalModeProgress", allButTheLastWon());
    if (up && (screen == Screen::LevelPicker || screen == Screen::LevelPickerAllOpen)) {
      game->report("mainMenu.playBtn.click", Value(true));
      up = game->waitState("levelPicker");
    }
    int missed = 0;
    if (up && screen == Screen::BusiestLevel) {
      up = game->openLevel(kBusiest);
      const int started = game->played;
      for (const auto& [uid, at] : bench::solutionClicks(kBusiest, 20)) {
        if (!up) break;
        const int due = started + static_cast<int>(std::lround(at / kFrame));
        if (game->played < due) game->frames(due - game->played);
        if (!game->click(uid)) ++missed;
      }
    }
    if (!up) {
      state.SkipWithError(("the screen did not come up (state " + controllerState() + ")").c_str());
      break;
    }
    game->frames(60);
    game->measure(state, measureSeconds());
    if (screen == Screen::BusiestLevel) state.counters["missed_clicks"] = missed;
    if (screen == Screen::LevelPicker || screen == Screen::LevelPickerAllOpen) state.counters["marks_shown"] = marksShown();
  }
  rt::setTraceSink(std::move(quiet));
}

void BM_WindowNewPlayerDialog(benchmark::State& state) { runScreen(state, Screen::NewPlayer); }
void BM_WindowMainMenu(benchmark::State& state) { runScreen(state, Screen::MainMenu); }
void BM_WindowLevelPicker(benchmark::State& state) { runScreen(state, Screen::LevelPicker); }
void BM_WindowLevelPickerAllOpen(benchmark::State& state) { runScreen(state, Screen::LevelPickerAllOpen); }
void BM_WindowBusiestLevel(benchmark::State& state) { runScreen(state, Screen::BusiestLevel); }

BENCHMARK(BM_WindowNewPlayerDialog)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowMainMenu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowLevelPicker)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowLevelPickerAllOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowBusiestLevel)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace orv::game

BENCHMARK_MAIN();

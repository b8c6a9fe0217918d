// The start of the game without a window: from the controller's construction to the end of the
// loading screen's last job (the level's creation), on the generated content. The loading screen
// then stays for at least 3 s of program time and until the queue has been idle for 60 frames; on
// the manual clock that wait costs no work, so it is reported beside the measure ("shown_s"), not
// in it. Goal: under 1 s of work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "framework/Context.h"
#include "framework/program/Program.h"
#include "game/shell/Main.h"
#include "game/Package.h"
#include "platform/display/Stage.h"
#include "platform/time/Clock.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"
#include "support/RunOnce.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;

/// The generated content of the build the benchmark belongs to (ORV_BUILD_DIR, or the folder above
/// the program's own).
std::string contentRoot() {
  const char* build = std::getenv("ORV_BUILD_DIR");
  fs::path dir = build && *build ? fs::path(build) : fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  return (dir / "content").string() + "/";
}

/// A fresh per-user folder, removed at the end, so that every start is a first start.
class ProfileFolder {
 public:
  ProfileFolder() {
    std::string pattern = (fs::temp_directory_path() / "orv-bench-start-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ProfileFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  ProfileFolder(const ProfileFolder&) = delete;
  ProfileFolder& operator=(const ProfileFolder&) = delete;
  std::string path;
};

void BM_StartToMenu(benchmark::State& state) {
  const std::string content = contentRoot();
  if (!fs::is_directory(content)) {
    state.SkipWithError(("no generated content at " + content).c_str());
    return;
  }
  auto quiet = rt::setTraceSink([](std::string_view, int, std::string_view) {});
  double shown = 0;
  int frames = 0;
  for (auto _ : state) {
    ProfileFolder profiles;
    Program program(Program::Headless{.packages = {&game::registerPackage}});
    Context::call(ORV_SYM("profileFolder"), Value(profiles.path));
    bool levelBuilt = false, hidden = false;
    Context::on(ORV_SYM("level"), Value(rt::fn([&levelBuilt](Value) { levelBuilt = true; })));

    const auto start = std::chrono::steady_clock::now();
    Ref<Main> main = Main::make(content);
    program.stage().addChild(main->sprite().get());
    Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([&hidden](Value v) { hidden = hidden || !toBool(v); })));
    frames = 0;
    while (!levelBuilt && frames < 6000) {
      program.frames(1);
      ++frames;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    while (!hidden && frames < 6000) {
      program.frames(1);
      ++frames;
    }
    shown = program.manualClock()->now();
    if (!levelBuilt || !hidden) state.SkipWithError("the start did not finish");
    main = nullptr;
  }
  rt::setTraceSink(std::move(quiet));
  state.counters["shown_s"] = shown;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

}  // namespace
}  // namespace orv::game

BENCHMARK_MAIN();

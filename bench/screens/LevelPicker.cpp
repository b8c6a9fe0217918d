// The level map's frame: 40 marks with four stars each, the three figures with their big glows,
// and the pointer sweeping from mark to mark, one mark a frame, so the hover states, the flames'
// tweens and the sound requests run all the time. One iteration is one frame of update (input,
// timers, enter-frame) and one draw of the 1024 x 768 stage by the software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Context.h"
#include "framework/Maths.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/ui/Layer.h"
#include "framework/program/Program.h"
#include "game/Package.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "platform/display/Sprite.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "runtime/Array.h"
#include "support/Content.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using game::interfaces::LevelPicker;
using rt::Sym;
using rt::Value;

void BM_LevelPickerFrame(benchmark::State& state) {
  const std::string root = bench::contentRoot();
  if (!fs::is_directory(root + "webp/globalMap")) {
    state.SkipWithError(("no generated content at " + root).c_str());
    return;
  }
  Program program(Program::Headless{.packages = {&game::registerPackage}});
  Maths::seed(1);
  if (!bench::loadScreenContent(root)) {
    state.SkipWithError(("the content at " + root + " did not load").c_str());
    return;
  }
  auto progress = rt::Array::make();
  for (int i = 0; i < 40; ++i) progress->push(Value(4));
  Context::define(Sym("currentProfile"),
                  Value(Entity::create(rt::record({{"strict", false}, {"nextLevel", 39}, {"progress", Value(progress)}}))));
  Context::define(Sym("menuSounds"), Value(Entity::create(rt::record({{"strict", false}}))));

  auto sprite = rt::make<platform::Sprite>();
  program.stage().addChild(sprite.get());
  auto layer = Entity::create<display::ui::Layer>(rt::record({{"name", "interfaceLayer"}}));
  display::ui::Layer::init(Value(sprite), rt::array({Value(layer)}));
  auto picker = Entity::create<LevelPicker>();
  layer->call(Sym("children"), containers::CUpdate::Append(rt::array({Value(picker)})));
  // Every picture in and every button area registered before measuring.
  program.advance(1);

  auto& backend = *program.offscreen();
  const auto& marks = LevelPicker::marks();
  size_t next = 0;
  for (auto _ : state) {
    const auto& m = marks[next];
    next = (next + 1) % marks.size();
    backend.injectPointerMove(m.x, m.y);
    program.frames(1);
    backend.render();
  }
  state.SetItemsProcessed(state.iterations());
  picker->drop();
}
BENCHMARK(BM_LevelPickerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv

// Input layers: the cost of one pointer move over a screen of buttons. The tile index keeps the
// hover search independent of the number of buttons on the screen: only the buttons of the
// pointer's tile are asked, and pixel-wise ones probe one pixel each.
#include <benchmark/benchmark.h>

#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Button.h"
#include "framework/display/ui/Layer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "runtime/Array.h"
#include "support/BenchProgram.h"

namespace orv::display {
namespace {

using rt::record;

/// 500 pixel-wise buttons (25 x 20, each a disc in a 40 x 36 cell) on one layer of a stage.
struct Screen {
  Screen() : stage(&program.stage()), root(rt::make<platform::Sprite>()) {
    stage->addChild(root.get());
    layer = Entity::create<ui::Layer>(record({{"name", "gameLayer"}}));
    ui::Layer::init(Value(root), rt::array({Value(layer)}), Value());
    auto items = rt::Array::make();
    for (int row = 0; row < 20; ++row) {
      for (int col = 0; col < 25; ++col) {
        auto button = Entity::create<ui::Button>(record({{"pixelWise", true}}));
        auto e = Entity::create<Element>(record({{"pos", Value(Point{40.0 * col, 36.0 * row})},
                                                 {"dimensions", Value(Point{40, 36})},
                                                 {"traits", rt::array({Value(button)})}}));
        auto& g = static_cast<platform::Sprite*>(e->display())->graphics();
        g.beginFill(0x3080c0);
        g.drawCircle(20, 18, 17);
        g.endFill();
        items->push(Value(e));
        buttons.push_back(button);
      }
    }
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(Value(items)));
    // The postponed updates would wait for timers; run them now.
    for (const auto& b : buttons) b->refreshTiles();
  }
  bench::Program program{1024, 768};
  platform::Stage* stage;
  rt::Ref<platform::Sprite> root;
  Ref<ui::Layer> layer;
  std::vector<Ref<ui::Button>> buttons;
};

// One pointer move as the program sees it: the stage's own event routing, then the layers' hover
// search at the next frame, which rolls out of one button and over its neighbour.
void BM_HoverSearch500(benchmark::State& state) {
  Screen screen;
  const Point points[2] = {{20, 18}, {60, 18}};
  int i = 0;
  for (auto _ : state) {
    screen.stage->pointerMove(points[i]);
    ui::Layer::handlePendingMove();
    i ^= 1;
  }
  if (ui::Layer::mouseOverButton() == nullptr) state.SkipWithError("no button was hovered");
  state.counters["buttons"] = double(screen.layer->tileCount());
}
BENCHMARK(BM_HoverSearch500);

}  // namespace
}  // namespace orv::display

BENCHMARK_MAIN();

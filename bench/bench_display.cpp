// Display elements: the cost of moving a subtree (a root `pos` write recomputes every descendant's
// global position) and of building and re-laying out a column of rows from descriptions.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Column.h"
#include "framework/display/Element.h"
#include "framework/display/Row.h"
#include "framework/display/ui/Layer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "runtime/Array.h"
#include "support/BenchProgram.h"

namespace orv::display {
namespace {

using rt::record;

/// The headless program's stage with a scaled and offset root container, as the layers set it up.
struct Scene {
  Scene() : stage(&program.stage()), root(rt::make<platform::Sprite>()) {
    root->setScaleX(1.5);
    root->setScaleY(1.5);
    root->setX(40);
    stage->addChild(root.get());
    ui::Layer::setRootContainer(root);
  }
  bench::Program program{1024, 768};
  platform::Stage* stage;
  rt::Ref<platform::Sprite> root;
};

Ref<Element> tree(int depth, int fanOut, int& count) {
  ++count;
  auto e = Entity::create<Element>(record({{"pos", Value(Point{3, 4})}, {"name", "n" + std::to_string(count)}}));
  if (depth > 1) {
    auto kids = rt::Array::make();
    for (int i = 0; i < fanOut; ++i) kids->push(Value(tree(depth - 1, fanOut, count)));
    e->call(ORV_SYM("children"), Value(kids));
  }
  return e;
}

void BM_MoveSubtree156(benchmark::State& state) {
  Scene scene;
  int count = 0;
  auto top = tree(4, 5, count);
  scene.root->addChild(top->displayRef());
  Sym pos = ORV_SYM("pos");
  double x = 0;
  for (auto _ : state) {
    x += 1;
    top->call(pos, Value(Point{x, 10}));
  }
  state.counters["elements"] = count;
  top->drop();
}
BENCHMARK(BM_MoveSubtree156);

Ref<Column> column100x5() {
  auto rows = rt::Array::make();
  for (int r = 0; r < 100; ++r) {
    auto cells = rt::Array::make();
    for (int c = 0; c < 5; ++c) {
      cells->push(Value(Entity::create<Element>(
          record({{"name", "cell" + std::to_string(c)}, {"dimensions", Value(Point{40.0 + c, 18})}}))));
    }
    rows->push(Value(Entity::create<Row>(record({{"gap", 6}, {"secondary", true}, {"children", Value(cells)}}))));
  }
  return Entity::create<Column>(record({{"gap", 4}, {"pos", Value(Point{10, 10})}, {"children", Value(rows)}}));
}

void BM_BuildColumn100x5(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    auto column = column100x5();
    scene.root->addChild(column->displayRef());
    benchmark::DoNotOptimize(column->dimensions());
    state.PauseTiming();
    column->drop();
    scene.root->removeChild(column->display());
    column = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildColumn100x5)->Unit(benchmark::kMillisecond);

// One cell changes size: its row and then the column lay out again.
void BM_RelayoutColumn100x5(benchmark::State& state) {
  Scene scene;
  auto column = column100x5();
  scene.root->addChild(column->displayRef());
  auto middle = column->children()->lookup(Sym()).list()->items()[50].as<Row>();
  auto cell = middle->children()->lookup(ORV_SYM("cell2")).as<Element>();
  Sym dimensions = ORV_SYM("dimensions");
  double w = 40;
  for (auto _ : state) {
    w = w == 40 ? 41 : 40;
    cell->call(dimensions, Value(Point{w, 18}));
  }
  column->drop();
}
BENCHMARK(BM_RelayoutColumn100x5)->Unit(benchmark::kMicrosecond);

/// Children arriving one write at a time, each with its own zIndex (as map items stacked by their
/// height do): each is placed among those already there, so the whole costs about linear time.
void BM_AddChildrenOneByOne(benchmark::State& state) {
  Scene scene;
  const int n = static_cast<int>(state.range(0));
  std::vector<Ref<Element>> kids;
  for (auto _ : state) {
    state.PauseTiming();
    auto parent = Entity::create<Element>();
    kids.clear();
    for (int i = 0; i < n; ++i) kids.push_back(Entity::create<Element>(record({{"zIndex", (i * 7919) % n}})));
    state.ResumeTiming();
    for (const auto& kid : kids) parent->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(kid)})));
    state.PauseTiming();
    parent->drop();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_AddChildrenOneByOne)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace orv::display

BENCHMARK_MAIN();

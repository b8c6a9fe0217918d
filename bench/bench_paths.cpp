// The walk graph's path search: how the number of paths, and the time to list them, grows with the
// loops of a graph (ladders and grids, the worst shapes a level could take), what a whole level's
// load costs (every path from the camp to every bound item), and what one walk's route question
// costs once the level's lists are stored. Goals: a level's listing under 20 ms, a walk's question
// under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Levels.h"
#include "framework/Entity.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathIndex.h"
#include "game/level/LevelDocument.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"

namespace {

using orv::rt::Ref;
using orv::rt::Value;
using orv::game::Map;

struct GraphSpec {
  std::vector<std::pair<int, int>> at;
  std::vector<std::pair<int, int>> edges;
};

Value graphRecord(const GraphSpec& g) {
  auto nodes = orv::rt::Array::make();
  for (size_t i = 0; i < g.at.size(); ++i) {
    nodes->push(orv::rt::record(
        {{"index", static_cast<int>(i)}, {"pos", orv::rt::array({g.at[i].first, g.at[i].second})}}));
  }
  auto edges = orv::rt::Array::make();
  for (auto [a, b] : g.edges) edges->push(orv::rt::array({a, b}));
  return orv::rt::record({{"nodes", Value(nodes)}, {"edges", Value(edges)}});
}

/// Two rails of `n` nodes joined by a rung at every node: 2^(n-1) paths from corner to corner.
GraphSpec ladder(int n) {
  GraphSpec g;
  for (int i = 0; i < 2 * n; ++i) g.at.emplace_back((i % n) * 40, (i / n) * 40);
  for (int i = 0; i < n; ++i) {
    g.edges.emplace_back(i, n + i);
    if (i + 1 < n) {
      g.edges.emplace_back(i, i + 1);
      g.edges.emplace_back(n + i, n + i + 1);
    }
  }
  return g;
}

GraphSpec grid(int n) {
  GraphSpec g;
  for (int i = 0; i < n * n; ++i) g.at.emplace_back((i % n) * 40, (i / n) * 40);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if (x + 1 < n) g.edges.emplace_back(y * n + x, y * n + x + 1);
      if (y + 1 < n) g.edges.emplace_back(y * n + x, (y + 1) * n + x);
    }
  }
  return g;
}

/// A hand-drawn-like level of 60 nodes: a winding road with side branches (a tree) and six
/// shortcuts that close loops. Deterministic.
GraphSpec sixtyNodeLevel() {
  GraphSpec g;
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % range);
  };
  for (int i = 0; i < 60; ++i) g.at.emplace_back(40 + (i * 97) % 940 + next(20), 40 + (i * 53) % 680 + next(20));
  for (int i = 1; i < 60; ++i) g.edges.emplace_back(i < 30 ? i - 1 : next(static_cast<uint32_t>(i)), i);
  for (auto [a, b] : {std::pair{3, 12}, {8, 20}, {15, 27}, {22, 35}, {31, 47}, {40, 58}}) g.edges.emplace_back(a, b);
  return g;
}

/// Enumerates the paths from node 0 to `last` of the graph `record`, reporting their count and links.
void measurePaths(benchmark::State& state, const Value& record, uint32_t last) {
  auto map = Map::make(record);
  size_t paths = 0, links = 0;
  for (auto _ : state) {
    auto list = orv::graphs::enumeratePaths(map->topology(), 0, last);
    paths = list->paths.size();
    links = list->steps.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["links"] = static_cast<double>(links);
  map->drop();
}

void BM_PathsLadder(benchmark::State& state) {
  measurePaths(state, graphRecord(ladder(static_cast<int>(state.range(0)))), static_cast<uint32_t>(2 * state.range(0) - 1));
}
BENCHMARK(BM_PathsLadder)->DenseRange(5, 15, 1)->Unit(benchmark::kMicrosecond);

void BM_PathsGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  measurePaths(state, graphRecord(grid(n)), static_cast<uint32_t>(n * n - 1));
}
BENCHMARK(BM_PathsGrid)->DenseRange(3, 5, 1)->Unit(benchmark::kMicrosecond);

/// A level's load: the map built from the graph record, then every path from the camp to each
/// bound item's nodes, as the level keeps them.
size_t everyPathOfLevel(const orv::game::LevelDocument& doc, size_t& links) {
  auto map = Map::make(doc.graph);
  auto* nodes = map->nodes.array();
  const Value camp = nodes->get(static_cast<size_t>(doc.campNode));
  size_t paths = 0;
  for (const Value& entry : doc.items.array()->items()) {
    const Value* b = entry.dict()->find(orv::rt::Sym("binding"));
    if (!b) continue;
    auto bound = orv::rt::Array::make();
    for (const Value& n : b->isArray() ? b->array()->items() : std::vector<Value>{*b}) {
      bound->push(nodes->get(static_cast<size_t>(n.intValue())));
    }
    const Value found = Map::everyPath(camp, Value(bound));
    paths += found.array()->size();
    for (const Value& p : found.array()->items()) links += p.as<orv::graphs::Path>()->length();
  }
  map->drop();
  return paths;
}

void BM_EveryPathLevel(benchmark::State& state) {
  std::vector<orv::game::LevelDocument> levels;
  for (const std::string& name : orv::tools::content::Levels::names()) {
    levels.push_back(orv::game::LevelDocument::parse(orv::tools::content::Levels::text(name), name));
  }
  size_t paths = 0, links = 0;
  for (auto _ : state) {
    paths = links = 0;
    for (const auto& doc : levels) paths += everyPathOfLevel(doc, links);
  }
  // Every benchmark reports the same counters (the CSV has one column set).
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_EveryPathLevel)->Unit(benchmark::kMicrosecond);

/// The 60-node level with an item bound to every node but the camp's.
orv::game::LevelDocument sixtyNodeDocument() {
  orv::game::LevelDocument doc;
  const GraphSpec g = sixtyNodeLevel();
  doc.graph = graphRecord(g);
  doc.campNode = 0;
  auto items = orv::rt::Array::make();
  for (int i = 1; i < 60; ++i) items->push(orv::rt::record({{"item", "pile"}, {"binding", i}}));
  doc.items = Value(items);
  return doc;
}

void BM_EveryPathLevel60(benchmark::State& state) {
  const orv::game::LevelDocument doc = sixtyNodeDocument();
  size_t paths = 0, links = 0;
  for (auto _ : state) {
    links = 0;
    paths = everyPathOfLevel(doc, links);
  }
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_EveryPathLevel60)->Unit(benchmark::kMicrosecond);

/// One walk's question on the 60-node level once its lists are stored: from a node to an item's
/// node, with obstacles standing on a few nodes.
void BM_ShortestPathOrObstacle(benchmark::State& state) {
  const GraphSpec g = sixtyNodeLevel();
  auto map = Map::make(graphRecord(g));
  auto* nodes = map->nodes.array();
  auto obstacle = orv::Entity::create<orv::Entity>(orv::rt::record({{"strict", false}, {"blocking", true}}));
  for (int n : {5, 18, 33, 44}) nodes->get(static_cast<size_t>(n)).as<orv::game::MapNode>()->master = Value(obstacle);
  std::vector<std::pair<Value, Value>> questions;
  for (int i = 0; i < 64; ++i) {
    const int from = (i * 7) % 60, to = (i * 13 + 5) % 60;
    questions.emplace_back(nodes->get(static_cast<size_t>(from)), orv::rt::array({nodes->get(static_cast<size_t>(to))}));
  }
  // The lists are stored before the clock starts, as they are once a level has run a while.
  size_t paths = 0, links = 0;
  for (const auto& [from, to] : questions) {
    benchmark::DoNotOptimize(map->shortestPathOrObstacle(from, to));
    auto* a = from.as<orv::game::MapNode>();
    auto* b = to.array()->get(0).as<orv::game::MapNode>();
    if (a != b) {
      auto list = map->pathList(static_cast<uint32_t>(a->index), static_cast<uint32_t>(b->index));
      paths += list->paths.size();
      links += list->steps.size();
    }
  }
  size_t i = 0;
  for (auto _ : state) {
    const auto& [from, to] = questions[i++ % questions.size()];
    benchmark::DoNotOptimize(map->shortestPathOrObstacle(from, to));
  }
  // Per question, on average: the paths its list holds.
  state.counters["paths"] = static_cast<double>(paths) / static_cast<double>(questions.size());
  state.counters["links"] = static_cast<double>(links) / static_cast<double>(questions.size());
  map->drop();
}
BENCHMARK(BM_ShortestPathOrObstacle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once

#include "game/map/Map.h"
#include "runtime/Array.h"
#include "runtime/Point.h"

namespace orv::game::test {

/// A map of `count` nodes in a row, node 0 at `first` and each next one `step` pixels further
/// right, with an edge between each node and the next only: one way from any node to any other.
inline rt::Ref<Map> straightRoad(int count, rt::Point first = {0, 0}, double step = 100) {
  auto nodes = rt::Array::make();
  auto edges = rt::Array::make();
  for (int i = 0; i < count; ++i) {
    nodes->push(rt::record({{"index", i}, {"pos", rt::array({first.x + i * step, first.y})}}));
    if (i > 0) edges->push(rt::array({i - 1, i}));
  }
  return Map::make(rt::record({{"nodes", rt::Value(nodes)}, {"edges", rt::Value(edges)}}));
}

}  // namespace orv::game::test

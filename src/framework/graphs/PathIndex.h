#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv::graphs {

/// A graph reduced to numbers for the path search: nodes are 0..nodeCount-1, edges 0..edgeCount-1.
struct Topology {
  /// Per node, the ids of the edges that touch it, in the order the search explores them.
  std::vector<std::vector<uint32_t>> incident;
  /// Per edge, its two ends; -1 for an end that names no node.
  std::vector<std::array<int32_t, 2>> ends;
  /// Per edge, its walking cost.
  std::vector<double> costs;

  [[nodiscard]] size_t nodeCount() const { return incident.size(); }
  /// The end of `edge` that is not `node` (ends[1] when ends[0] is `node`), or -1.
  [[nodiscard]] int32_t otherEnd(uint32_t edge, int32_t node) const {
    const auto& e = ends[edge];
    if (e[0] == node) return e[1];
    if (e[1] == node) return e[0];
    return -1;
  }
};

/// One path of a `PathList`: its steps are `steps[first .. first + length)`.
struct IndexedPath {
  uint32_t first = 0;
  uint32_t length = 0;
  double cost = 0;
};

/// One step: the edge walked and the node it reaches.
struct Step {
  uint32_t edge = 0;
  uint32_t node = 0;
};

/// Every path between two nodes, cheapest first, as indices: one flat array of steps and one
/// record per path. Immutable once made, so lists are shared between all their users.
struct PathList {
  std::vector<Step> steps;
  std::vector<IndexedPath> paths;
};

/// Every simple path from `start` to `destination`, in the order of a depth-first walk that takes
/// each node's edges in their order, never turns back along the edge it came by, stops at the
/// first arrival at the destination and never enters a node twice (the start node is not counted
/// as entered, so a path may pass through it once more). Then sorted by cost, ascending, with a
/// stable sort; each cost is summed from 0 in step order. An edge with a missing end is not walked.
/// The walk is iterative: its depth is bounded by the node count, not the call stack. The start
/// being the destination gives an empty list.
[[nodiscard]] std::shared_ptr<const PathList> enumeratePaths(const Topology& graph, uint32_t start,
                                                             uint32_t destination);

/// What a count of paths cost, and what listing them would.
struct PathWork {
  /// Edges the walk looked at, those it did not step along included (one past `stepLimit` when it
  /// gave up there).
  size_t walked = 0;
  /// The steps of the paths counted, as many as a `PathList` of them would hold.
  size_t listed = 0;
};

/// The number of paths `enumeratePaths` would list, counting at most `limit` and looking at most
/// at `stepLimit` edges; answers `limit` + 1 when either bound is passed. Allocates only its walk;
/// its cost is the edges it looks at, whatever the size of the graph.
/// `work` (may be null) receives what the count cost.
[[nodiscard]] size_t countPaths(const Topology& graph, uint32_t start, uint32_t destination, size_t limit,
                                size_t stepLimit, PathWork* work = nullptr);

}  // namespace orv::graphs

#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/graphs/Path.h"
#include "framework/graphs/PathIndex.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Ref;
using rt::Value;

class MapNode;

/// The walk graph of the running level: nodes where workers stand, edges they walk, and the route
/// questions of the game. Registered as "tests.orvathil.Map" with the fields `edges` (every edge,
/// in file order) and `nodes` (each node in the cell of its index), the methods `drop`,
/// `shortestPathOrObstacle` and `drawGraph`, and the statics `everyPath` and `lookForPathOrObstacle`.
///
/// The graph never changes after construction, so the list of paths between two nodes is
/// enumerated once and shared by every later question about that pair; what the answers depend
/// on at play time (whether an obstacle blocks) is read afresh by every scan. The lists of every
/// pair are made with the map, within a budget of steps, so that a walk in play lists nothing.
class Map final : public rt::Object {
  ORV_CLASS(Map, rt::Object)

 public:
  Map() = default;
  ~Map() override;

  /// One step of a route: the node it reaches and the edge it walks.
  struct Step {
    Value node;
    Value edge;
  };

  /// The most steps (edges looked at and steps listed) the lists made with the map may take; pairs
  /// past it are listed at their first question.
  static constexpr size_t kListBudget = 1'000'000;
  /// What a listed pair costs of that budget beyond its steps: its list and its place in the table,
  /// so that many pairs of few paths are bounded too.
  static constexpr size_t kPairWork = 32;

  /// Builds the graph from a level's "graph" record ({"nodes": [{index, pos}], "edges": [[a, b,
  /// extra?]]}): a missing index or coordinate counts as 0, an index past the end grows `nodes`, a
  /// negative one (or one of 2^20 or more) is built and not stored, a later node of the same index replaces the earlier;
  /// an edge end naming no node is null and is neither walked nor given the edge.
  static Ref<Map> make(const Value& graph);

  /// Drops every edge, then every node, in order, and forgets both arrays; again, nothing.
  void drop();

  /// From `start` to the nearest of `targets` (an iterable of nodes): the cheapest free path, or
  /// else the blocking node nearest its path's end for the first target, or null. A target that
  /// is the start, or that no path reaches, gives no answer of its own. Enumerates each pair once
  /// per map; each call then only scans the stored lists.
  Value shortestPathOrObstacle(const Value& start, const Value& targets);
  /// The same answer without a `graphs.Path` made for it: a path is written into `steps` (its
  /// earlier content replaced, its capacity kept) and the answer is true; otherwise `steps` is
  /// emptied, `other` is the blocking node or null and the answer is false.
  bool route(const Value& start, const Value& targets, std::vector<Step>& steps, Value& other);

  /// Draws every edge not marked {"visible": false} into the vector graphics of `target` (a
  /// sprite, shape or display element): lines 28 px wide, colour 0x222222. Nodes are not drawn.
  void drawGraph(const Value& target);

  /// Every path from `start` to each bound node other than the start, cheapest first (equal costs
  /// in binding order, then search order); empty without a start or other bound nodes.
  static Value everyPath(const Value& start, const Value& bindings);

  /// The first path of `paths` whose nodes, its end aside, have no blocking master; else the first
  /// blocking node of the path where it lies nearest the end (earliest path on ties); null for an
  /// empty list.
  static Value lookForPathOrObstacle(const Value& paths);

  /// The shared list of paths between two stored nodes (cells of `nodes`).
  [[nodiscard]] std::shared_ptr<const graphs::PathList> pathList(uint32_t start, uint32_t destination);
  [[nodiscard]] const graphs::Topology& topology() const { return topology_; }
  /// A `graphs.Path` for path `which` of a list this map made.
  [[nodiscard]] Ref<graphs::Path> pathOf(const std::shared_ptr<const graphs::PathList>& list, uint32_t which) const;

  Value edges;
  Value nodes;

 private:
  /// What `shortestPathOrObstacle` chose: path `which` of `list`, a path of the search over the
  /// interfaces (`path`), or, when `found` is false, `other`.
  struct Choice {
    bool found = false;
    double cost = 0;
    std::shared_ptr<const graphs::PathList> list;
    uint32_t which = 0;
    Value path;
    Value other;
  };
  [[nodiscard]] Choice choose(const Value& start, const Value& targets);
  /// The paths from `start` to one target, in the order the route questions read them.
  [[nodiscard]] Value pathsBetween(MapNode* start, MapNode* target);
  /// Lists the paths of every pair of stored nodes until `kListBudget` is spent.
  void listEveryPair();

  graphs::Topology topology_;
  std::shared_ptr<graphs::Vocabulary> vocabulary_;
  std::unordered_map<uint64_t, std::shared_ptr<const graphs::PathList>> cache_;
  bool dropped_ = false;
};

}  // namespace orv::game

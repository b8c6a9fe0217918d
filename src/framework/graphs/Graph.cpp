/*
 * Turns an object graph into numbers, has `enumeratePaths` search those, and wraps each result as
 * a `Path`. Discovery starts at the start node and gives every node and edge an id on first sight,
 * so the vocabulary and the topology grow in step. All paths of one search share one list and one
 * vocabulary.
 */
#include "framework/graphs/Graph.h"

#include <unordered_map>

#include "framework/graphs/INode.h"
#include "framework/graphs/Path.h"
#include "framework/graphs/PathIndex.h"
#include "runtime/Array.h"

namespace orv::graphs {

const rt::ClassInfo& Graph::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("graphs.Graph", [](rt::StaticsBuilder& c) {
    c.staticMethod("paths", [](const Value& s, const Value& d) { return Graph::paths(s, d); })
        .staticMethod("getOtherEnd", [](const Value& e, const Value& n) { return Graph::getOtherEnd(e, n); });
  });
  return info;
}

Value Graph::getOtherEnd(const Value& edge, const Value& node) {
  IEdge* e = edgeOf(edge);
  if (!e) return Value();
  Value ends = e->nodes();
  auto* items = ends.array();
  if (!items) return Value();
  if (items->get(0).same(node)) return items->get(1);
  if (items->size() > 1 && items->get(1).same(node)) return items->get(0);
  return Value();
}

Value Graph::paths(const Value& start, const Value& destination) {
  auto out = rt::Array::make();
  if (!nodeOf(start) || !nodeOf(destination) || start.same(destination)) return Value(out);

  // Numbers the part of the graph reachable from the start, keeping every node's edge order.
  auto vocabulary = std::make_shared<Vocabulary>();
  Topology graph;
  std::unordered_map<rt::Object*, uint32_t> nodeIds, edgeIds;
  // Adds a new node together with an empty incident list, so `nodes[i]` and `incident[i]` stay
  // paired. A value that is no `INode` gets -1.
  auto nodeId = [&](const Value& n) -> int32_t {
    if (!nodeOf(n)) return -1;
    auto [it, added] = nodeIds.emplace(n.object(), static_cast<uint32_t>(vocabulary->nodes.size()));
    if (added) {
      vocabulary->nodes.push_back(n);
      graph.incident.emplace_back();
    }
    return static_cast<int32_t>(it->second);
  };
  nodeId(start);
  // `nodes` doubles as the queue: `nodeId` appends to it meanwhile, so the size is read afresh
  // each round. From A with edges A-B and B-C, the ids become A 0, B 1, C 2.
  for (size_t i = 0; i < vocabulary->nodes.size(); ++i) {
    // A copy, because `nodeId` may reallocate the vector.
    Value node = vocabulary->nodes[i];
    Value edges = nodeOf(node)->edges();
    auto* items = edges.array();
    if (!items) continue;
    for (const Value& e : items->items()) {
      IEdge* edge = edgeOf(e);
      if (!edge) continue;
      // An edge met again from its other end keeps its id, by which the walk recognises the edge
      // it came by.
      auto [it, added] = edgeIds.emplace(e.object(), static_cast<uint32_t>(vocabulary->edges.size()));
      if (added) {
        vocabulary->edges.push_back(e);
        Value ends = edge->nodes();
        auto* endItems = ends.array();
        Value a = endItems ? endItems->get(0) : Value();
        Value b = endItems ? endItems->get(1) : Value();
        graph.ends.push_back({nodeId(a), nodeId(b)});
        graph.costs.push_back(edge->cost());
      }
      graph.incident[i].push_back(it->second);
    }
  }
  auto found = nodeIds.find(destination.object());
  if (found == nodeIds.end()) return Value(out);

  // The start has id 0 because it was numbered before the loop.
  std::shared_ptr<const PathList> list = enumeratePaths(graph, 0, found->second);
  out->items().reserve(list->paths.size());
  for (uint32_t i = 0; i < list->paths.size(); ++i) out->push(Value(Path::indexed(list, i, vocabulary)));
  return Value(out);
}

}  // namespace orv::graphs

#pragma once

#include <memory>
#include <vector>

#include "framework/graphs/PathIndex.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::graphs {

using rt::Ref;
using rt::Value;

/// The objects a graph's indices stand for: node i is `nodes[i]`, edge i is `edges[i]`.
struct Vocabulary {
  std::vector<Value> nodes;
  std::vector<Value> edges;
};

/// One complete path: the steps after the start node up to the step reaching the destination, in
/// walking order, and the sum of their edge costs.
///
/// A path found by the search is one path of a shared, immutable `PathList` plus the vocabulary
/// that turns its indices into nodes and edges, so storing thousands of paths costs one small
/// object each; `links` makes the `PathLink` objects when it is read. A path made from links (the
/// constructor by name) keeps them as given. Registered as "graphs.Path" {links, cost}.
class Path final : public rt::Object {
  ORV_CLASS(Path, rt::Object)

 public:
  Path() = default;
  /// The constructor by name: keeps `links` (an array of `PathLink`) and sums their edges' costs in
  /// link order from 0; no links cost 0.
  static Ref<Path> fromLinks(const Value& links);
  /// Path `which` of `list`, read through `vocabulary`.
  static Ref<Path> indexed(std::shared_ptr<const PathList> list, uint32_t which,
                           std::shared_ptr<const Vocabulary> vocabulary);

  /// A new array of `PathLink`s, one per step, in walking order (made on every read when the
  /// path is indexed).
  [[nodiscard]] Value links() const;
  void setLinks(const Value& links);

  /// The number of steps.
  [[nodiscard]] size_t length() const;
  /// The node reached by step `i` (no object is made for an indexed path).
  [[nodiscard]] Value nodeAt(size_t i) const;
  /// The node reached by the last step, or null for a path without steps.
  [[nodiscard]] Value endNode() const { return length() == 0 ? Value() : nodeAt(length() - 1); }

  double cost = 0;

 private:
  [[nodiscard]] const IndexedPath& record() const { return list_->paths[which_]; }

  Value links_;
  std::shared_ptr<const PathList> list_;
  uint32_t which_ = 0;
  std::shared_ptr<const Vocabulary> vocabulary_;
};

}  // namespace orv::graphs

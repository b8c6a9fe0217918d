#pragma once

#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::graphs {

using rt::Value;

/// The path search over any graph whose nodes and edges implement `INode` and `IEdge`.
/// Registered as "graphs.Graph" with the statics `paths` and `getOtherEnd`.
class Graph {
 public:
  static const rt::ClassInfo& staticClass();

  /// Every path from `start` to `destination` (both `INode`s), as a new array of `graphs.Path`,
  /// ascending by cost; paths of equal cost in the order a depth-first walk over each node's
  /// `edges()` finds them (see `enumeratePaths`). Empty when the destination cannot be reached,
  /// when either is not a node, or when they are the same node. Discovers the start's part of the
  /// graph through the interfaces first (linear in its size); the walk itself is iterative.
  static Value paths(const Value& start, const Value& destination);

  /// The end of `edge` that is not `node`: ends[1] when ends[0] is `node` (null when there is no
  /// second end), ends[0] when ends[1] is; otherwise null.
  static Value getOtherEnd(const Value& edge, const Value& node);
};

}  // namespace orv::graphs

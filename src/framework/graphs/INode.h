#pragma once

#include "runtime/Value.h"

namespace orv::graphs {

using rt::Value;

/// A node of a graph the path search can walk. Nodes and edges are compared by identity.
class INode {
 public:
  virtual ~INode() = default;
  /// The edges that touch the node, as an array of `IEdge` objects, in a fixed order: the search
  /// explores them in this order.
  virtual Value edges() = 0;
};

/// An edge between two nodes of such a graph.
class IEdge {
 public:
  virtual ~IEdge() = default;
  /// The non-negative walking cost.
  virtual double cost() = 0;
  /// The two ends as an array of `INode` objects, first end at index 0.
  virtual Value nodes() = 0;
};

/// The node interface of a value, or null when it holds none.
inline INode* nodeOf(const Value& v) { return v.as<INode>(); }
/// The edge interface of a value, or null when it holds none.
inline IEdge* edgeOf(const Value& v) { return v.as<IEdge>(); }

}  // namespace orv::graphs

#pragma once

#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::graphs {

using rt::Ref;
using rt::Value;

/// One step of a partial path, linked back to the step before it (null for the first step). The
/// chain holds the nodes its steps reached, not the node the walk started from. Registered as
/// "graphs.PathLinkCell" {edge, node, prev}, constructed by name from (edge, node, prev).
class PathLinkCell final : public rt::Object {
  ORV_CLASS(PathLinkCell, rt::Object)

 public:
  PathLinkCell() = default;
  PathLinkCell(Value e, Value n, Value p) : edge(std::move(e)), node(std::move(n)), prev(std::move(p)) {}

  /// Appends a `PathLink` per step of the chain to `into` (a new array when null), earliest step
  /// first, and answers `into`.
  Value linkChain(const Value& into = Value());
  /// True when some step of the chain reached `n` (identity).
  [[nodiscard]] bool nodeIsInChain(const Value& n) const;

  Value edge;
  Value node;
  Value prev;
};

}  // namespace orv::graphs

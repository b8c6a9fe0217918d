#pragma once

#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::graphs {

using rt::Ref;
using rt::Value;

/// One step of a path: the edge walked and the node reached by it. Registered as
/// "graphs.PathLink" {edge, node}; its constructor by name takes the node first.
class PathLink final : public rt::Object {
  ORV_CLASS(PathLink, rt::Object)

 public:
  PathLink() = default;
  PathLink(Value n, Value e) : edge(std::move(e)), node(std::move(n)) {}

  Value edge;
  Value node;
};

}  // namespace orv::graphs

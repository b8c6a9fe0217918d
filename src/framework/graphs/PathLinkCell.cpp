/*
 * Builds a path backwards as linked cells and turns it into a forward array of links on request.
 * Both methods follow `prev` from this cell until it holds no `PathLinkCell`, so a chain must not
 * loop back on itself.
 */
#include "framework/graphs/PathLinkCell.h"

#include <vector>

#include "framework/graphs/PathLink.h"
#include "runtime/Array.h"

namespace orv::graphs {

ORV_DEFINE_CLASS(PathLinkCell, "graphs.PathLinkCell") {
  c.field("edge", &PathLinkCell::edge)
      .field("node", &PathLinkCell::node)
      .field("prev", &PathLinkCell::prev)
      .method("linkChain", [](PathLinkCell& self, const Value& into) { return self.linkChain(into); })
      .method("nodeIsInChain", [](PathLinkCell& self, const Value& n) { return self.nodeIsInChain(n); });
  c.constructor([](rt::Args a) {
    return Ref<Object>(rt::make<PathLinkCell>(rt::arg(a, 0), rt::arg(a, 1), rt::arg(a, 2)));
  });
}

Value PathLinkCell::linkChain(const Value& into) {
  Value out = into.array() ? into : Value(rt::Array::make());
  // Walked backwards without recursion, then appended earliest first.
  std::vector<PathLinkCell*> cells;
  for (PathLinkCell* c = this; c; c = c->prev.as<PathLinkCell>()) cells.push_back(c);
  // The cells were collected last step first: for a chain A, B, C called on C they are C, B, A,
  // and the reverse walk appends A, B, C.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    // `PathLink` takes the node first, unlike this class, which takes the edge first.
    out.array()->push(Value(rt::make<PathLink>((*it)->node, (*it)->edge)));
  }
  return out;
}

bool PathLinkCell::nodeIsInChain(const Value& n) const {
  for (const PathLinkCell* c = this; c; c = c->prev.as<PathLinkCell>()) {
    if (c->node.same(n)) return true;
  }
  return false;
}

}  // namespace orv::graphs

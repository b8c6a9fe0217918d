/*
 * Makes the edge and node of a step accessible by name, and constructible from two arguments.
 */
#include "framework/graphs/PathLink.h"

namespace orv::graphs {

ORV_DEFINE_CLASS(PathLink, "graphs.PathLink") {
  c.field("edge", &PathLink::edge).field("node", &PathLink::node);
  c.constructor([](rt::Args a) { return Ref<Object>(rt::make<PathLink>(rt::arg(a, 0), rt::arg(a, 1))); });
}

}  // namespace orv::graphs

/*
 * Joins two map nodes and measures the distance between them, which the map reads once for each
 * edge while it is built. Dropping the edge makes it let go of both nodes.
 */
#include "game/map/MapEdge.h"

#include <cmath>

#include "game/map/MapNode.h"
#include "runtime/Array.h"

namespace orv::game {

ORV_DEFINE_CLASS(MapEdge, "tests.orvathil.MapEdge") {
  c.field("extra", &MapEdge::extra)
      .field("mapNodeB", &MapEdge::mapNodeB)
      .field("mapNodeA", &MapEdge::mapNodeA)
      .field("master", &MapEdge::master)
      .method("cost", [](MapEdge& e) { return e.cost(); })
      .method("nodes", [](MapEdge& e) { return e.nodes(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MapEdge>(rt::arg(a, 0))); });
}

void MapEdge::construct(const Value& params) {
  Entity::construct(params);
  // The nodes list this edge while the edge refers to them; clearing the ends on a drop undoes its
  // half of that circle.
  on(ORV_SYM("dropped"), rt::whileAlive(this, [](MapEdge& e, const Value&) {
       e.master = Value();
       e.mapNodeA = nullptr;
       e.mapNodeB = nullptr;
       e.extra = Value();
     }));
}

double MapEdge::cost() {
  MapNode* a = mapNodeA.get();
  MapNode* b = mapNodeB.get();
  if (!a || !b) return 0;
  // Ends at (0, 0) and (3, 4) give differences 3 and 4, and so a cost of 5.
  const double dx = b->pos.x - a->pos.x;
  const double dy = b->pos.y - a->pos.y;
  return std::sqrt(dx * dx + dy * dy);
}

Value MapEdge::nodes() { return rt::array({Value(mapNodeA), Value(mapNodeB)}); }

}  // namespace orv::game

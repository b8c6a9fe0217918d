/*
 * Holds a point of the walk graph together with the edges that meet there, which the map appends
 * while it is built and reads back to number them.
 */
#include "game/map/MapNode.h"

#include "runtime/Array.h"

namespace orv::game {

ORV_DEFINE_CLASS(MapNode, "tests.orvathil.MapNode") {
  c.field("mapEdges", &MapNode::mapEdges)
      .field("pos", &MapNode::pos)
      .field("index", &MapNode::index)
      .field("master", &MapNode::master)
      .method("edges", [](MapNode& n) { return n.edges(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MapNode>(rt::arg(a, 0))); });
}

void MapNode::construct(const Value& params) {
  // Made before the base construction, so the collection is there when the parameters are applied.
  mapEdges = containers::Collection::make(rt::record({{"owner", Value(this)}, {"category", "mapEdges"}}));
  Entity::construct(params);
  on(ORV_SYM("dropped"), rt::whileAlive(this, [](MapNode& n, const Value&) {
       n.master = Value();
       // The local reference keeps the collection alive through its own drop, even if the field is
       // cleared meanwhile.
       if (Ref<containers::Collection> edges = n.mapEdges) edges->drop(false);
       n.mapEdges = nullptr;
     }));
}

Value MapNode::edges() {
  // A fresh array each time, so callers can keep it while the collection changes; after a drop it
  // is empty.
  auto out = rt::Array::make();
  if (mapEdges) mapEdges->forEachItem([&](const Value& e) { out->push(e); });
  return Value(out);
}

}  // namespace orv::game

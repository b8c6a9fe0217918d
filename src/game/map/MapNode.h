#pragma once

#include "framework/Entity.h"
#include "framework/containers/Collection.h"
#include "framework/graphs/INode.h"
#include "runtime/Point.h"

namespace orv::game {

class Map;

/// A point of the walk graph where a worker can stand. Registered as "tests.orvathil.MapNode"
/// with the keys `mapEdges` (the edges touching it, in the order they were appended: the level
/// file's order), `pos` (map pixels), `index` and `master` (the obstacle owning the node, or null).
/// Dropping the node forgets its master and its edge collection, which breaks the node-edge cycle.
class MapNode final : public Entity, public graphs::INode {
  ORV_CLASS(MapNode, Entity)

 public:
  void construct(const Value& params) override;
  /// A new array of the items of `mapEdges`, in order.
  Value edges() override;

  Ref<containers::Collection> mapEdges;
  rt::Point pos;
  int index = 0;
  Value master;

 private:
  friend class Map;
  /// The map holding the node in its `nodes` at `slot_` (-1 when it holds it nowhere).
  rt::Weak<Map> map_;
  int32_t slot_ = -1;
};

}  // namespace orv::game

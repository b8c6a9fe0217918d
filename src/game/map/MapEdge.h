#pragma once

#include "framework/Entity.h"
#include "framework/graphs/INode.h"
#include "game/map/MapNode.h"

namespace orv::game {

/// A straight walkway between two nodes of the walk graph. Registered as "tests.orvathil.MapEdge"
/// with the keys `extra` (the optional record of the level file: "visible", "layer"), `mapNodeB`,
/// `mapNodeA` and `master`. Dropping the edge forgets its ends, master and extra.
class MapEdge final : public Entity, public graphs::IEdge {
  ORV_CLASS(MapEdge, Entity)

 public:
  void construct(const Value& params) override;
  /// The straight-line distance between the two ends; 0 when either is missing.
  double cost() override;
  /// A new array [mapNodeA, mapNodeB].
  Value nodes() override;

  Value extra;
  // The ends; null where the level file names no node.
  Ref<MapNode> mapNodeB;
  Ref<MapNode> mapNodeA;
  Value master;
};

}  // namespace orv::game

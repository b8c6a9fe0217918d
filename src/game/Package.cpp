#include "game/Package.h"

#include "game/AnimationLayouts.h"
#include "game/Map.h"
#include "game/MapEdge.h"
#include "game/MapNode.h"
#include "game/mapItems/Package.h"

namespace orv::game {

void registerPackage() {
  AnimationLayouts::staticClass();
  Map::staticClass();
  MapNode::staticClass();
  MapEdge::staticClass();
  mapItems::registerPackage();
}

}  // namespace orv::game

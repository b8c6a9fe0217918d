#pragma once

#include "game/mapItems/MapItem.h"

namespace orv::game::mapItems {

/// The job controller of an item that stands in the heroes' way. The nodes put into `owned` get
/// this trait as their `master`, and the walk graph treats them as impassable while `blocking` is
/// true, that is while the state is not "disabled". Each change of `blocking` is written to the
/// level's "connectionsUpdated". One finished job disables the obstacle (its default `nextState`);
/// "toReady" makes it block again.
///
/// Registered as "tests.orvathil.mapItems.MapObstacle"; `create` takes the parameter record.
class MapObstacle : public MapItem {
  ORV_CLASS(MapObstacle, MapItem)

 public:
  void construct(const Value& params) override;
  static Ref<MapObstacle> create(const Value& params);

  Ref<containers::Collection> owned;
  bool blocking = true;
};

}  // namespace orv::game::mapItems

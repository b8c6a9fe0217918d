#pragma once

#include <vector>

#include "framework/Entity.h"
#include "game/map/Map.h"
#include "game/map/MapNode.h"
#include "game/workers/WorkSite.h"
#include "game/workers/WorkerLevel.h"

namespace orv::game::test {

/// The level as heroes see it: a walk graph and a camp. It takes any other key, so the heroes'
/// wires ("level.levelComplete") and a values entity in "level" reach it too. Put it into the
/// context as "level" after filling it.
class StandInWorkerLevel : public Entity, public WorkerLevel {
  ORV_CLASS(StandInWorkerLevel, Entity)

 public:
  static Ref<StandInWorkerLevel> make(Ref<Map> graph, Ref<MapNode> node, Ref<Entity> home) {
    auto l = Entity::create<StandInWorkerLevel>(rt::record({{"strict", false}}));
    l->map = std::move(graph);
    l->campNode = std::move(node);
    l->camp = std::move(home);
    return l;
  }
  Map* heroMap() override { return map.get(); }
  MapNode* heroCampNode() override { return campNode.get(); }
  Entity* heroCamp() override { return camp.get(); }

  Ref<Map> map;
  Ref<MapNode> campNode;
  Ref<Entity> camp;
};

/// A work site as heroes reach it, as a trait of the item: it counts the heroes arriving and keeps
/// those handed back.
class StandInSite : public Entity, public WorkSite {
  ORV_CLASS(StandInSite, Entity)

 public:
  void arrive(Worker&, const Value&) override { ++arrivals; }
  void giveBack(const Worker& hero) override { givenBack.push_back(&hero); }

  int arrivals = 0;
  std::vector<const Worker*> givenBack;
};

}  // namespace orv::game::test

/*
 * Makes a map item block the heroes' way until its job disables it. The state drives blocking
 * through a wire, and each change of blocking is passed on to the level's connections. Everything
 * else about the job comes from the item's own construction, which runs last.
 */
#include "game/mapItems/MapObstacle.h"

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

ORV_DEFINE_CLASS(MapObstacle, "tests.orvathil.mapItems.MapObstacle") {
  c.field("owned", &MapObstacle::owned).field("blocking", &MapObstacle::blocking);
  c.staticMethod("create", [](Value params) { return Value(MapObstacle::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(MapObstacle::create(rt::arg(a, 0))); });
}

Ref<MapObstacle> MapObstacle::create(const Value& params) { return Entity::create<MapObstacle>(params); }

void MapObstacle::construct(const Value& params) {
  Ref<MapObstacle> self(this);
  blocking = true;
  // Both fields are set before constructItem, because the wires and handlers built there use them.
  owned = containers::Collection::make(
      rt::record({{"owner", Value(this)}, {"category", "owned"}, {"itemOwnerKey", "master"}}));
  // The states "ready", "queued" and "busy" all give true, so the way stays blocked while a hero
  // works; only "disabled" gives false.
  Value blocks = rt::fn([](Value args) { return Value(toString(Dynamo::get(args, ORV_SYM("state"))) != "disabled"); });
  Value defaults = rt::record({
      {"nextState", "disabled"},
      {"state", "ready"},
      {"wires", rt::record({{"blocking", rt::record({{"on", WireIn::Let("state", "state")}, {"pass", blocks}})},
                            {"context.level.connectionsUpdated", "blocking"}})},
      {"on", rt::record({{"dropped", rt::whileAlive(this, [](MapObstacle& o, const Value&) {
                            // The nodes stay in the graph; they only stop naming this obstacle.
                            if (Ref<containers::Collection> nodes = std::move(o.owned)) nodes->drop(false);
                          })}})},
  });
  // Parameters win over these defaults, and the merged result in turn wins over the item's general
  // ones.
  constructItem(Dynamo::m(defaults, params));
}

}  // namespace orv::game::mapItems

/*
 * Builds a worker whose mode table is the shared working set plus a "hammer" entry, then overlays
 * the caller's parameters before the base class constructs it.
 */
#include "game/workers/Dirivo.h"

#include "framework/Dynamo.h"
#include "game/workers/WorkerHeroes.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Dirivo, "tests.orvathil.Dirivo") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Dirivo>(rt::arg(a, 0))); });
}

Value Dirivo::config() {
  return rt::record({
      {"name", "Dirivo"},
      {"walkSpeed", 250},
      {"modes", Dynamo::m(heroes::workingModes(), rt::record({{"hammer", Worker::D2()}}))},
      {"slowdowns", heroes::workingSlowdowns()},
  });
}

// For example, a caller's walkSpeed of 300 replaces the 250 set here.
void Dirivo::construct(const Value& params) { Worker::construct(Dynamo::m(config(), params, true)); }

}  // namespace orv::game

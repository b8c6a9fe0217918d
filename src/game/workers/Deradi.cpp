/*
 * Builds a worker from a fixed configuration overlaid with the caller's parameters; creation by
 * registered name passes its first argument as those parameters.
 */
#include "game/workers/Deradi.h"

#include "framework/Dynamo.h"
#include "game/workers/WorkerHeroes.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Deradi, "tests.orvathil.Deradi") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Deradi>(rt::arg(a, 0))); });
}

Value Deradi::config() {
  return rt::record({
      {"name", "Deradi"},
      {"walkSpeed", 250},
      {"modes", heroes::workingModes()},
      {"slowdowns", heroes::workingSlowdowns()},
  });
}

// The merge comes first because the base class receives one finished record.
void Deradi::construct(const Value& params) { Worker::construct(Dynamo::m(config(), params, true)); }

}  // namespace orv::game

/*
 * Builds a worker from the shared working modes and slowdowns plus its own "soundModes" entry,
 * with the caller's parameters laid over them before the base class constructs it.
 */
#include "game/workers/Vadez.h"

#include "framework/Dynamo.h"
#include "game/workers/WorkerHeroes.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Vadez, "tests.orvathil.Vadez") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Vadez>(rt::arg(a, 0))); });
}

Value Vadez::config() {
  return rt::record({
      {"name", "Vadez"},
      {"walkSpeed", 250},
      {"modes", heroes::workingModes()},
      {"slowdowns", heroes::workingSlowdowns()},
      {"soundModes", heroes::womanRunning()},
  });
}

// Keys the caller leaves out keep their values from config().
void Vadez::construct(const Value& params) { Worker::construct(Dynamo::m(config(), params, true)); }

}  // namespace orv::game

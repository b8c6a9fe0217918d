/*
 * Defines a hero by configuration alone: construction combines the caller's parameters with a
 * fixed record and leaves all behaviour to the worker.
 */
#include "game/workers/Zevuz.h"

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/workers/WorkerHeroes.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game {

ORV_DEFINE_CLASS(Zevuz, "tests.orvathil.Zevuz") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Zevuz>(rt::arg(a, 0))); });
}

Value Zevuz::config() {
  // "run" has no slowdown of its own, so it takes the default 1 and plays at full rate, while
  // "stay" runs at a quarter.
  return rt::record({
      {"name", "Zevuz"},
      {"walkSpeed", 250},
      {"modes", rt::record({{"kiss", Worker::D8()}, {"pray", Worker::D8()}, {"run", Worker::D8()}, {"stay", Worker::D8()}})},
      {"slowdowns", rt::record({{"default", 1}, {"kiss", 2.5}, {"pray", 2.5}, {"stay", 4}})},
      {"single", rt::array({"kiss", "pray"})},
      {"soundModes", heroes::womanRunning()},
      {"body.pivot", display::Alignment::B(display::Horizontal::HCenter(), display::Vertical::R(0.6))},
  });
}

// The merge comes first because the worker sees only the record passed here; a caller's
// "walkSpeed" of 300 replaces the 250.
void Zevuz::construct(const Value& params) { Worker::construct(Dynamo::m(config(), params, true)); }

}  // namespace orv::game

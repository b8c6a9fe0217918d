/*
 * Builds the records that several hero configurations take in as their "modes", "slowdowns" and
 * "soundModes".
 */
#include "game/workers/WorkerHeroes.h"

#include "game/workers/Worker.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"

namespace orv::game::heroes {

rt::Value workingModes() {
  return rt::record({
      {"bag", Worker::D8()},
      {"log", Worker::D8()},
      {"build", Worker::D8()},
      {"run", Worker::D8()},
      {"stay", Worker::D8()},
      {"axe", Worker::D8()},
      {"pick", Worker::D8()},
      {"happy", rt::array({""})},
  });
}

// Multiplies frame time: "axe" is not listed, so it takes the default 2 and each frame lasts twice
// as long.
rt::Value workingSlowdowns() { return rt::record({{"default", 2}, {"stay", 3}, {"pick", 3}}); }

rt::Value womanRunning() {
  return rt::record({
      {"run", rt::record({{"name", "runningWoman"}, {"count", 100}})},
      {"runHidden", rt::record({{"name", "runningWomanHidden"}, {"count", 100}})},
  });
}

}  // namespace orv::game::heroes

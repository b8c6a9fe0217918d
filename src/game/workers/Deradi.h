#pragma once

#include "game/workers/Worker.h"

namespace orv::game {

/// A hero of the working modes (bag, log, build, run, stay, axe, pick, happy). Walks at 250 map
/// pixels per second. Registered as "tests.orvathil.Deradi"; the caller's parameters win over this
/// configuration, which wins over the worker's defaults.
class Deradi : public Worker {
  ORV_CLASS(Deradi, Worker)

 public:
  void construct(const Value& params) override;
  /// The configuration, built anew on every call.
  static Value config();
};

}  // namespace orv::game

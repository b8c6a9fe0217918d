#pragma once

#include "game/workers/Worker.h"

namespace orv::game {

/// A hero of the working modes who also hammers, to the right or to the left. Walks at 250 map
/// pixels per second. Registered as "tests.orvathil.Dirivo"; the caller's parameters win over this
/// configuration, which wins over the worker's defaults.
class Dirivo : public Worker {
  ORV_CLASS(Dirivo, Worker)

 public:
  void construct(const Value& params) override;
  /// The configuration, built anew on every call.
  static Value config();
};

}  // namespace orv::game

#pragma once

#include <string>

#include "game/workers/Worker.h"

namespace orv::game::test {

/// A hero that hears its orders without carrying them out: every listener of "perform" hears them,
/// as from any worker, while the hero stays as the test puts it (`busy`, `pos`).
class StandInHero : public Worker {
  ORV_CLASS(StandInHero, Worker)

 public:
  /// A hero named `name`, idle at the origin.
  static Ref<StandInHero> make(const std::string& name);

 protected:
  void perform(const Value&) override {}
};

}  // namespace orv::game::test

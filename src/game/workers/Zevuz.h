#pragma once

#include "game/workers/Worker.h"

namespace orv::game {

/// A heroine who kisses and prays (each played once, then she stands) besides running and standing;
/// her body is pivoted at 0.6 of its height rather than 0.65. Walks at 250 map pixels per second.
/// Registered as "tests.orvathil.Zevuz"; the caller's parameters win over this configuration, which
/// wins over the worker's defaults.
class Zevuz : public Worker {
  ORV_CLASS(Zevuz, Worker)

 public:
  void construct(const Value& params) override;
  /// The configuration, built anew on every call.
  static Value config();
};

}  // namespace orv::game

#pragma once

#include "game/workers/Worker.h"

namespace orv::game {

/// A heroine of the working modes (bag, log, build, run, stay, axe, pick, happy), who runs with the
/// women's running sounds. Walks at 250 map pixels per second. Registered as
/// "tests.orvathil.Vadez"; the caller's parameters win over this configuration, which wins over the
/// worker's defaults.
class Vadez : public Worker {
  ORV_CLASS(Vadez, Worker)

 public:
  void construct(const Value& params) override;
  /// The configuration, built anew on every call.
  static Value config();
};

}  // namespace orv::game

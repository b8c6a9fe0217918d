#pragma once

#include "framework/Context.h"
#include "framework/Entity.h"
#include "runtime/Value.h"

namespace orv::game {

class Map;
class MapNode;

/// The level as its heroes reach it: the walk graph and the camp. `Level` implements it; tests put
/// a stand-in level that does into the context. A hero asks the context's "level" each time, so a
/// hero outliving its level walks nowhere.
class WorkerLevel {
 public:
  /// The walk graph of the current build; null before the first build.
  [[nodiscard]] virtual Map* heroMap() = 0;
  /// The camp's node on the walk graph; null before the camp is placed.
  [[nodiscard]] virtual MapNode* heroCampNode() = 0;
  /// The camp heroes return to after a job; null before the level has built one.
  [[nodiscard]] virtual Entity* heroCamp() = 0;

  /// The level the context holds, when it is one; null otherwise.
  [[nodiscard]] static WorkerLevel* current() { return Context::lookup(ORV_SYM("level")).as<WorkerLevel>(); }

 protected:
  WorkerLevel() = default;
  WorkerLevel(const WorkerLevel&) = default;
  WorkerLevel& operator=(const WorkerLevel&) = default;
  ~WorkerLevel() = default;
};

}  // namespace orv::game

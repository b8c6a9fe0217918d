#pragma once

#include "framework/Context.h"
#include "framework/Entity.h"
#include "game/workers/Job.h"
#include "runtime/Value.h"

namespace orv::game::mapItems {

class MapItem;

/// The level as its map items reach it: the few operations an item asks of the level it was made
/// in, defined here so that the items need nothing of the level's own package. `Level` implements it; tests put a stand-in level that does into the context. An item finds
/// it once, as the context's "level", and holds that entity weakly.
class ItemLevel {
 public:
  /// Ends the current pick and starts one over `item`: hovering over it shows its panel, and the
  /// hook's `click` queues its job. Null when the level picks nothing.
  virtual Ref<PickHook> itemPick(MapItem& item) = 0;
  /// Shows a task mark at {pos, size}; answers its hook, which takes it away.
  virtual Value taskMark(const Value& where) = 0;
  /// Adds the positive amounts of `resources`, collected at `pos` (a sound unless `sound` is false).
  virtual void addResources(const Value& resources, const Value& pos, const Value& sound) = 0;
  /// Shows the extra effects `names` at `pos`.
  virtual void showExtraEffects(const Value& names, const Value& pos) = 0;
  /// Starts the production cycle of the working buildings and altars unless one is running
  /// (the argument is ignored).
  virtual void massProductionCycle(const Value& ignored) = 0;
  /// Starts the effect of the altar `name` and ends the one running.
  virtual void altarEffect(const Value& name) = 0;
  /// The camp heroes return to after a job; null before the level has built one.
  [[nodiscard]] virtual Entity* heroCamp() = 0;
  /// The hero the level file gave the name `name`; null when the level has none.
  [[nodiscard]] virtual Worker* hero(Sym name) const = 0;

  /// The level the context holds, when it is one; null otherwise.
  [[nodiscard]] static ItemLevel* current() { return Context::lookup(ORV_SYM("level")).as<ItemLevel>(); }

 protected:
  ItemLevel() = default;
  ItemLevel(const ItemLevel&) = default;
  ItemLevel& operator=(const ItemLevel&) = default;
  ~ItemLevel() = default;
};

}  // namespace orv::game::mapItems

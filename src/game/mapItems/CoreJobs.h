#pragma once

#include <string>

#include "framework/Machine.h"
#include "framework/display/Element.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

/// The job cycle of an item that runs a `core` machine beside its job controller (the building and
/// the altar): the next job is the core state `nextCoreState` names, its start moves the core there,
/// its end moves the core on. Each item keeps its own core, states and defaults; these are the steps
/// they share.
class CoreJobs {
 public:
  /// The core's state, empty while there is no core or its state is not a name.
  [[nodiscard]] static std::string state(const Machine* core);
  /// Applies the job record `name` of `jobs` to `item`, over the defaults every job key is reset to
  /// (`duration` 0; `demands`, `workerMode`, `availableTo`, `extraEffects`, `returnMode`,
  /// `approachMode` null), the item's own defaults `own` and `hint` [name, `item`]. A key in none of
  /// these keeps its last value.
  static void describe(display::Element& item, const Value& name, const Value& jobs, const Value& own);
  /// What such an item adds to its job controller's "busy" state: `started` on entry, `ended` on
  /// "complete", both with the item's `core` and `nextCoreState` of that moment, while it lives.
  template <class Item>
  static Value busy(Item* item) {
    return rt::record({
        {"apply", rt::record({{"_", rt::whileAlive(item, [](Item& i, const Value&) { started(i, i.core, i.nextCoreState); })}})},
        {"on", rt::record({{"complete", rt::array({rt::whileAlive(item, [](Item& i, const Value&) {
                                           ended(i, i.core, i.nextCoreState);
                                         })})}})},
    });
  }
  /// The job `next` started: the item's `next` + "Started" with null, then the core enters `next`.
  static void started(display::Element& item, const Ref<Machine>& core, const Value& next);
  /// The job ended: a repair is reported to "context.level.level.repair" with the item's
  /// `taskGroup`, then the item's core state + "Complete" with null, then the core enters `next`.
  static void ended(display::Element& item, const Ref<Machine>& core, const Value& next);
};

}  // namespace orv::game::mapItems

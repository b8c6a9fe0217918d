#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A broken bridge that workers repair. While broken it blocks the nodes it owns; the repair
/// cross-fades the broken picture ("button", frames `path` + `orientation` + "Broken") into the
/// whole bridge ("decor", frames `path` + `orientation`) with the job's progress. `state`
/// "disabled" makes a bridge that starts repaired.
///
/// Registered as "tests.orvathil.mapItems.Bridge"; `create` takes the parameter record.
class Bridge : public display::Element {
  ORV_CLASS(Bridge, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Bridge> create(const Value& params);
};

}  // namespace orv::game::mapItems

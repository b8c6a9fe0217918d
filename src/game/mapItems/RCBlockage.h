#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// An obstacle that one job removes, drawn as one `Decor` named "button" (trap radius 35) that
/// disappears when the obstacle is cleared. Its `mute` follows its `hint`: every write of `hint`
/// mutes it when the hint is null and makes it clickable otherwise, so an entry with a null hint
/// can only be cleared by the level's wiring ("toDisabled") until a hint text or "wakeUp" arrives.
/// An entry without `hint` is clickable.
///
/// Registered as "tests.orvathil.mapItems.RCBlockage"; `create` takes the parameter record.
class RCBlockage : public display::Element {
  ORV_CLASS(RCBlockage, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<RCBlockage> create(const Value& params);
};

}  // namespace orv::game::mapItems

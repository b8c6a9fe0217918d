#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The upgrade arrow a building shows beside itself: a button background and an arrow that bobs
/// up and down without end, a button in its own right (its `mouseOverFlag` and "mouseDown" are
/// what the building reads). Hovering plays the arrow's "over" frames once; leaving shows "up".
/// `wrapper.visible` hides the picture while the element, and so its button, stays.
///
/// Registered as "tests.orvathil.mapItems.UpgradeBtn"; `create` takes the parameter record.
class UpgradeBtn : public display::Element {
  ORV_CLASS(UpgradeBtn, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<UpgradeBtn> create(const Value& params);
};

}  // namespace orv::game::mapItems

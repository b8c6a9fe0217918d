#pragma once

#include <string>

#include "game/interfaces/indicators/IndicatorRowMember.h"

namespace orv::game::interfaces {

/// One resource counter of the top bar ("tests.orvathil.interfaces.ResourceIndicator"): the
/// resource's icon on an arrow panel with the amount beside it. Parameter `resource` names it
/// (and is its `name`).
///
/// `amount` follows the level's counter ("context.level.level." + resource); 1 or more makes the
/// counter `active`, and only a resource of the context list "rSpareIndicators" goes inactive again
/// below 1. `reset` sets the amount 0 and makes the counter active exactly when the resource is one
/// of "rBasicIndicators". Row mechanics: see `rowMemberWires` (an active counter stands 70 pixels
/// right of its `headPos`, at y 20, and takes 80). Hovering the icon of an active counter shows the
/// resource's name as a hint; in test mode a click on it gives the level 30 units.
class ResourceIndicator : public IndicatorRowMember {
  ORV_CLASS(ResourceIndicator, IndicatorRowMember)

 public:
  void construct(const Value& params) override;

 private:
  void reset();
  void amount(const Value& amount);
  void testClick();

  std::string resource_;
};

}  // namespace orv::game::interfaces

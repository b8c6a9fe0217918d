#pragma once

#include <vector>

#include "framework/display/Element.h"
#include "game/interfaces/indicators/AltarIndicator.h"

namespace orv::game::interfaces {

/// The bar at the bottom centre of a level ("tests.orvathil.interfaces.LowerIndicatorBar"): the
/// altar row ("container", the Zeus, Aphrodite and Hermes `AltarIndicator`s chained in that order
/// and drawn Hermes first) under the production group (a medium `RubberPanel` 180 wide, the
/// production icon and a `ProductionIndicator`). The bar's width follows the end of the altar row
/// with a 0.3 s move; its origin is its horizontal centre, so it stays centred as the row changes.
class LowerIndicatorBar : public display::Element {
  ORV_CLASS(LowerIndicatorBar, display::Element)

 public:
  void construct(const Value& params) override;

  /// The altar indicators, Hermes first.
  [[nodiscard]] const std::vector<Ref<AltarIndicator>>& altarIndicators() const { return altarIndicators_; }

 private:
  std::vector<Ref<AltarIndicator>> altarIndicators_;
};

}  // namespace orv::game::interfaces

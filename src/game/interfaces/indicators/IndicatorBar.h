#pragma once

#include <vector>

#include "framework/display/Element.h"
#include "game/interfaces/indicators/ResourceIndicator.h"

namespace orv::game::interfaces {

/// The top strip of a level ("tests.orvathil.interfaces.IndicatorBar"): the back panel, the row of
/// resource counters ("container", one `ResourceIndicator` per entry of the context list
/// "resources" when the bar is made, chained in list order and drawn with earlier resources on
/// top) and the level timer ("timeIndicator", a `TimeIndicator`). `reset` resets every counter.
class IndicatorBar : public display::Element {
  ORV_CLASS(IndicatorBar, display::Element)

 public:
  void construct(const Value& params) override;

  /// The counters, the last resource's first.
  [[nodiscard]] const std::vector<Ref<ResourceIndicator>>& indicators() const { return indicators_; }

 private:
  void reset();

  std::vector<Ref<ResourceIndicator>> indicators_;
};

}  // namespace orv::game::interfaces

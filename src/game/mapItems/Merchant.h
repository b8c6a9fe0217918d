#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A trading post that a hero visits again and again: each job adds `emits`, and the item is
/// "ready" again at once. Children: a plate ("interface/merchantPlate") `tableDistance` px beside
/// the figure (left with `mirrorTable`), the "icon" of the resource on offer 4 px right of the
/// plate's pivot and 30 px up, both shown while `table`; and the figure, a `Decor` named "button"
/// that plays "trade" while a job runs (not with `noTrade`). With `boostAffected` the figure's
/// slowdown is `slowdown` divided by the speed boost.
///
/// Registered as "tests.orvathil.mapItems.Merchant"; `create` takes the parameter record.
class Merchant : public display::Element {
  ORV_CLASS(Merchant, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Merchant> create(const Value& params);
};

}  // namespace orv::game::mapItems

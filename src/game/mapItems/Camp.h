#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The workers' camp: a body, a small fire beside it and the camp marker that shows where the
/// level starts. The roof lives beside the camp in the camp's layer, so the y-ordered layer draws
/// it over workers standing in the camp; it leaves with the camp. No job: clicks and workers
/// arriving ("interact") do nothing here. Keeps the workers' camp sounds booked while it lives.
/// Registered as "tests.orvathil.mapItems.Camp".
class Camp : public display::Element {
  ORV_CLASS(Camp, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Camp> create(const Value& params);

  Value roof;
  double access = 30.0;
  Value mapBinding;
  std::string zLayer = "items";
};

}  // namespace orv::game::mapItems

#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// One ship of the burning-ships scene: the ship picture, its idling crew (a `Decor`) and the crew
/// that jumps overboard, invisible until the ship burns. "ignite" sets the ship on fire: the fire
/// plays, the ship fades out, the crew jumps and then floats. Keeps "shipFire" booked while it
/// lives.
///
/// Registered as "tests.orvathil.mapItems.BurningShip".
class BurningShip : public display::Element {
  ORV_CLASS(BurningShip, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<BurningShip> create(const Value& params);

  /// How far below the ship's position the middle of its crew's pictures lies, in pixels.
  static constexpr double kCrewBelow = 100;

 private:
  void ignite();
};

}  // namespace orv::game::mapItems

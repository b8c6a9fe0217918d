#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The one-job obstacle of the map: piles, stones, holes and the like that a worker clears, and the
/// collectible boosts a worker picks up. Its picture, the child "button", takes the item's display
/// keys (`pivot`, `slowdown`, `mirror` ...; the item itself does not take `pivot`) and plays its
/// "default" sequence from a random phase before looping, so neighbours of one kind do not animate
/// in step. It blocks the nodes it owns until its job is done; then the picture stays 0.2 s and
/// fades out over 0.3 s.
///
/// Registered as "tests.orvathil.mapItems.Blockage"; `create` takes the parameter record
/// (`path`: the picture's frame set).
class Blockage : public display::Element {
  ORV_CLASS(Blockage, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Blockage> create(const Value& params);
};

}  // namespace orv::game::mapItems

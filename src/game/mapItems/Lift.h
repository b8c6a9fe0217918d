#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A generic mover: each "action" of its parent slides its cargo (a level element, by uid under
/// `cargo`) by (`xShift`, `yShift`) from wherever it stands, over `duration` seconds (1) with
/// `easing` ("easeInOutSine"). A new action during a move starts again from the current place.
/// Moves pause with the game.
///
/// Registered as "tests.orvathil.mapItems.Lift".
class Lift : public display::Element {
  ORV_CLASS(Lift, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Lift> create(const Value& params);

  /// The element the lift moves.
  Value cargo;
  /// The animated position the cargo follows.
  rt::Point movingTick;

 private:
  void action();

  rt::Point shift_;
  Value easing_;
  double duration_ = 1;
};

}  // namespace orv::game::mapItems

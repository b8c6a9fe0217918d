#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// An obstacle with a figure: a guard or a protester standing on the walk graph, drawn as one
/// `Decor` named "button" (trap radius 40). One job clears it: the whole item fades out after
/// 0.2 s over 0.3 s and the level's value "driveAway" names its `taskGroup`. "toReady" puts it
/// back at full opacity. `pivot`, `dice` and `mirror` reach the figure only; with
/// `disappearAnimation` the figure also gets a "disappear" sequence.
///
/// Registered as "tests.orvathil.mapItems.Guard"; `create` takes the parameter record.
class Guard : public display::Element {
  ORV_CLASS(Guard, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Guard> create(const Value& params);

  /// The figure of a guard-like obstacle: a `Decor` named "button" with a pixel-wise button of
  /// `trapRadius`, taking `pivot`, `mirror`, `path`, `dice` and `disappearance` from `params`.
  static Value figure(const Value& params, double trapRadius);
};

}  // namespace orv::game::mapItems

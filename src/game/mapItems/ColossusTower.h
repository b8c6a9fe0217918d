#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A guard tower of the colossus scene: the tower and its warrior, who idles at random and shouts
/// a second after each start of his second animation. "forceNeutral" makes him stand still.
///
/// Registered as "tests.orvathil.mapItems.ColossusTower".
class ColossusTower : public display::Element {
  ORV_CLASS(ColossusTower, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<ColossusTower> create(const Value& params);
};

}  // namespace orv::game::mapItems

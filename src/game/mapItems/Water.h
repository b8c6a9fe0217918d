#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// Animated water over an area: one looping clip per listed cell of each tile set, in order, each
/// starting at a random frame so the surface never moves in step. Neighbouring tiles overlap by
/// twice the set's `overlap` to hide their seams. `paused` holds every tile.
///
/// Parameters: `tiles`, an array of tile sets {type ("seaWater"), list (cells [column, row]),
/// shift (a point), overlap (10), slowdown (2), reverse (false), mirror (false)}; every key is also
/// applied to the element. Registered as "tests.orvathil.mapItems.Water".
class Water : public display::Element {
  ORV_CLASS(Water, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Water> create(const Value& params);

  bool paused = false;
};

}  // namespace orv::game::mapItems

#pragma once

#include "framework/Entity.h"

namespace orv::display {

/// Plain keyed data for layouts that stretch: `matchSecondary` and `stretchWeight`. Nothing in the
/// framework reads them yet.
class Stretchy : public Entity {
  ORV_CLASS(Stretchy, Entity)

 public:
  bool matchSecondary = false;
  double stretchWeight = 0;
};

}  // namespace orv::display

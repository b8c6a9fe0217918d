#pragma once

#include "framework/Entity.h"
#include "runtime/Point.h"

namespace orv::display {

using rt::Point;

/// A trait that keeps its owner's `pos` inside a rectangle. The rectangle (`constraintRect`, a
/// record {x, y, width, height}, or null for no constraint) lies in a frame of its own whose origin
/// is `constraintCSPos` and whose rotation is `constraintCSRot` (radians), both in the owner's
/// parent coordinates. Its guard on `pos` replaces a point outside by the nearest point inside
/// (reason "Constrained"); it never refuses a write.
class Constrained : public Entity {
  ORV_CLASS(Constrained, Entity)

 public:
  void construct(const Value& params) override;

  /// The guard's answer for a point written to `pos`.
  [[nodiscard]] Value guard(const Value& v);

  double constraintCSRot = 0;
  Point constraintCSPos;
  Value constraintRect;
};

}  // namespace orv::display

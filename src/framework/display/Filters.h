#pragma once

#include "framework/Entity.h"
#include "runtime/Point.h"

namespace orv::display {

using rt::Point;

/// A trait that puts one filter on its owner's display object and can brighten it.
///
/// Whenever one of the filter keys is committed (its own or its owner's: `filterMode`,
/// `shadowDistance`, `shadowAngle`, `filterStrength`, `filterColor`, `filterAlpha`, `knockout`,
/// `filterQuality`, `blur`), the filter is rebuilt from all of them and replaces the display
/// object's whole filter list; a null `filterMode` clears it. `brightness` b sets the colour offsets
/// to 255 × b; a glow of strength 0 without knockout puts no filter on. Nothing happens while the
/// owner's "display" cannot be found.
class Filters : public Entity {
  ORV_CLASS(Filters, Entity)

 public:
  void construct(const Value& params) override;

  /// Builds the filter from the keys and puts it on the display object.
  void rebuild();
  /// Applies `brightness` to the display object's colour transform.
  void brightnessUpdate();

  Value filterMode;
  double shadowDistance = 45;
  double shadowAngle = 45;
  int32_t filterStrength = 2;
  int32_t filterColor = 0xFFFFFF;
  double filterAlpha = 1;
  bool knockout = false;
  int32_t filterQuality = 1;
  Point blur{4, 4};
  double brightness = 0;
};

}  // namespace orv::display

#include "platform/display/DropShadowFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Pixels.h"
#include "runtime/Angles.h"

namespace orv::platform {

namespace {
// A shadow further off than this lies past anything a filter is drawn on, as a blur that wide does.
constexpr int kMaxShift = 1 << 20;

/// A shadow's offset along one axis in whole pixels; none when it is not a number.
int shift(double v) { return std::isnan(v) ? 0 : pixels::toIntWithin(std::round(v), -kMaxShift, kMaxShift); }
}  // namespace

int DropShadowFilter::dx() const { return shift(distance_ * std::cos(angle_ * rt::kDegToRad)); }
int DropShadowFilter::dy() const { return shift(distance_ * std::sin(angle_ * rt::kDegToRad)); }

void DropShadowFilter::apply(FilterImage& image) const {
  castShadow(image,
             {color_, alpha_, blurX_, blurY_, strength_, quality_, inner_, knockout_, hideObject_, dx(), dy()});
}

FilterReach DropShadowFilter::reach() const {
  if (inner_) return {};
  int x = blurReach(blurX_, quality_), y = blurReach(blurY_, quality_);
  int ox = dx(), oy = dy();
  return {x + std::max(0, -ox), y + std::max(0, -oy), x + std::max(0, ox), y + std::max(0, oy)};
}

}  // namespace orv::platform

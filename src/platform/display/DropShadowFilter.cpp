#include "platform/display/DropShadowFilter.h"

#include <algorithm>
#include <cmath>

#include "runtime/Angles.h"

namespace orv::platform {

int DropShadowFilter::dx() const { return static_cast<int>(std::lround(distance_ * std::cos(angle_ * rt::kDegToRad))); }
int DropShadowFilter::dy() const { return static_cast<int>(std::lround(distance_ * std::sin(angle_ * rt::kDegToRad))); }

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

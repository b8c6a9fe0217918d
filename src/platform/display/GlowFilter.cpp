/*
 * Casts a coloured shadow without any offset, so the halo's reach is the same on opposite sides.
 */
#include "platform/display/GlowFilter.h"

namespace orv::platform {

void GlowFilter::apply(FilterImage& image) const {
  castShadow(image, {color_, alpha_, blurX_, blurY_, strength_, quality_, inner_, knockout_, false, 0, 0});
}

FilterReach GlowFilter::reach() const {
  if (inner_) return {};
  int x = blurReach(blurX_, quality_), y = blurReach(blurY_, quality_);
  return {x, y, x, y};
}

}  // namespace orv::platform

#include "platform/display/BlurFilter.h"

#include <algorithm>

namespace orv::platform {

void BlurFilter::apply(FilterImage& image) const {
  size_t n = image.pixels.size();
  static std::vector<uint8_t> plane;
  plane.resize(n);
  // Premultiplied channels blur independently without dark fringes.
  for (int shift = 0; shift < 32; shift += 8) {
    for (size_t i = 0; i < n; ++i) plane[i] = uint8_t(image.pixels[i] >> shift);
    blurPlane(plane, image.width, image.height, blurX_, blurY_, quality_);
    uint32_t mask = ~(0xFFu << shift);
    for (size_t i = 0; i < n; ++i) image.pixels[i] = (image.pixels[i] & mask) | (uint32_t(plane[i]) << shift);
  }
  // Rounding can leave a colour above its alpha; keep the pixels valid premultiplied values.
  for (uint32_t& p : image.pixels) {
    uint32_t a = p >> 24;
    uint32_t r = std::min((p >> 16) & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), b = std::min(p & 0xFF, a);
    p = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

FilterReach BlurFilter::reach() const {
  int x = blurReach(blurX_, quality_), y = blurReach(blurY_, quality_);
  return {x, y, x, y};
}

}  // namespace orv::platform

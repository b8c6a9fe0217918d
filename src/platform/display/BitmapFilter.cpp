#include "platform/display/BitmapFilter.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#include "platform/display/Pixels.h"

namespace orv::platform {

namespace {

// One pass of a box blur along rows (stride 1) or columns (stride = width), radius r.
void boxPass(uint8_t* data, int count, int lines, int step, int lineStep, int r, std::vector<uint32_t>& tmp) {
  if (r <= 0) return;
  tmp.resize(size_t(count));
  int window = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    uint8_t* p = data + std::ptrdiff_t(l) * lineStep;
    uint32_t sum = 0;
    // Outside the image counts as zero, so the blur fades out over the margins.
    for (int i = 0; i <= r && i < count; ++i) sum += p[std::ptrdiff_t(i) * step];
    for (int i = 0; i < count; ++i) {
      tmp[size_t(i)] = (sum + uint32_t(window) / 2) / uint32_t(window);
      int add = i + r + 1, drop = i - r;
      if (add < count) sum += p[std::ptrdiff_t(add) * step];
      if (drop >= 0) sum -= p[std::ptrdiff_t(drop) * step];
    }
    for (int i = 0; i < count; ++i) p[std::ptrdiff_t(i) * step] = uint8_t(tmp[size_t(i)]);
  }
}

/// A premultiplied pixel times k/255.
uint32_t scale(uint32_t p, uint32_t k) {
  return (pixels::mul255(p >> 24, k) << 24) | (pixels::mul255((p >> 16) & 0xFF, k) << 16) |
         (pixels::mul255((p >> 8) & 0xFF, k) << 8) | pixels::mul255(p & 0xFF, k);
}

/// The channel-wise sum of two premultiplied pixels, saturated.
uint32_t add(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = std::min(255u, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF));
    out |= v << shift;
  }
  return out;
}

// A blur this wide reaches past anything a filter is drawn on (`DisplayRenderer` draws areas of
// more than 4096 pixels a side without their filters); larger ones count as this.
constexpr int kMaxRadius = 1 << 20;

int radiusOf(double blur) { return blur > 1 ? pixels::toIntWithin(std::round((blur - 1) / 2), 0, kMaxRadius) : 0; }

}  // namespace

void BitmapFilter::blurPlane(std::vector<uint8_t>& plane, int width, int height, double blurX, double blurY,
                             int passes) {
  static std::vector<uint32_t> tmp;
  int rx = radiusOf(blurX), ry = radiusOf(blurY);
  for (int i = 0; i < passes; ++i) {
    boxPass(plane.data(), width, height, 1, width, rx, tmp);
    boxPass(plane.data(), height, width, width, 1, ry, tmp);
  }
}

void BitmapFilter::castShadow(FilterImage& image, const Shadow& s) {
  int w = image.width, h = image.height;
  static std::vector<uint8_t> plane;
  plane.assign(size_t(w) * size_t(h), 0);
  auto srcAlpha = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return image.pixels[size_t(y) * size_t(w) + size_t(x)] >> 24;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t a = srcAlpha(x - s.dx, y - s.dy);
      plane[size_t(y) * size_t(w) + size_t(x)] = uint8_t(s.inner ? 255 - a : a);
    }
  }
  blurPlane(plane, w, h, s.blurX, s.blurY, s.quality);
  uint32_t cr = (s.color >> 16) & 0xFF, cg = (s.color >> 8) & 0xFF, cb = s.color & 0xFF;
  double gain = std::max(0.0, s.strength) * std::clamp(s.alpha, 0.0, 1.0);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t src = image.pixels[i];
    uint32_t sa = src >> 24;
    uint32_t ga = uint32_t(std::min(255.0, std::round(plane[i] * gain)));
    if (s.inner) ga = pixels::mul255(ga, sa);
    uint32_t glow = (ga << 24) | (pixels::mul255(cr, ga) << 16) | (pixels::mul255(cg, ga) << 8) | pixels::mul255(cb, ga);
    uint32_t out;
    if (s.knockout) {
      out = s.inner ? glow : scale(glow, 255 - sa);
    } else if (s.hideObject) {
      out = glow;
    } else if (s.inner) {
      out = add(glow, scale(src, 255 - ga));
    } else {
      out = add(src, scale(glow, 255 - sa));
    }
    image.pixels[i] = out;
  }
}

int BitmapFilter::blurReach(double blur, int passes) {
  return int(std::min(int64_t(radiusOf(blur)) * std::max(passes, 0) + 1, int64_t(kMaxRadius)));
}

}  // namespace orv::platform

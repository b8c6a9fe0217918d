#pragma once

#include <cstdint>

/// Pixel arithmetic shared by the CPU paths. Pictures are kept non-premultiplied (what SDL blends);
/// cairo and the filters work premultiplied.
namespace orv::platform::pixels {

[[nodiscard]] inline uint32_t alphaOf(uint32_t p) { return p >> 24; }

/// `v` as an int within [`low`, `high`], truncated toward zero; NaN gives `low`. Converting a double
/// beyond int's range is undefined, so a size or place that can come from outside goes through here.
[[nodiscard]] inline int toIntWithin(double v, int low, int high) {
  if (!(v > low)) return low;
  if (!(v < high)) return high;
  return static_cast<int>(v);
}

/// x·a/255, rounded, for 8-bit x and a.
[[nodiscard]] inline uint32_t mul255(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

[[nodiscard]] inline uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  return (a << 24) | (mul255((p >> 16) & 0xFF, a) << 16) | (mul255((p >> 8) & 0xFF, a) << 8) | mul255(p & 0xFF, a);
}

[[nodiscard]] inline uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto un = [a](uint32_t c) {
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

/// `src` over `dst`, both non-premultiplied.
[[nodiscard]] inline uint32_t blendOver(uint32_t dst, uint32_t src) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  uint32_t ps = premultiply(src), pd = premultiply(dst);
  uint32_t inv = 255 - sa;
  uint32_t a = sa + mul255(pd >> 24, inv);
  uint32_t r = ((ps >> 16) & 0xFF) + mul255((pd >> 16) & 0xFF, inv);
  uint32_t g = ((ps >> 8) & 0xFF) + mul255((pd >> 8) & 0xFF, inv);
  uint32_t b = (ps & 0xFF) + mul255(pd & 0xFF, inv);
  return unpremultiply((a << 24) | (r << 16) | (g << 8) | b);
}

}  // namespace orv::platform::pixels

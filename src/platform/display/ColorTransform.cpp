/*
 * Does the arithmetic of colour transforms: chaining two into one, classifying them, and applying
 * one to a pixel. Results pass through one rounding and clamping helper only when packed into an
 * integer, so chained transforms keep full double precision.
 */
#include "platform/display/ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace orv::platform {

ColorTransform ColorTransform::compose(const ColorTransform& outer, const ColorTransform& inner) {
  // Expands outer × (inner × v + offset) + offset: inner ×0.5 +100 under outer ×0.5 +10 gives
  // ×0.25 +60. Nothing is clamped between the two steps, so intermediate values may leave 0..255.
  return {outer.redMultiplier * inner.redMultiplier,
          outer.greenMultiplier * inner.greenMultiplier,
          outer.blueMultiplier * inner.blueMultiplier,
          outer.alphaMultiplier * inner.alphaMultiplier,
          outer.redMultiplier * inner.redOffset + outer.redOffset,
          outer.greenMultiplier * inner.greenOffset + outer.greenOffset,
          outer.blueMultiplier * inner.blueOffset + outer.blueOffset,
          outer.alphaMultiplier * inner.alphaOffset + outer.alphaOffset};
}

namespace {
// Clamping keeps a negative or oversized value from spilling into neighbouring channels once
// shifted.
uint32_t channelOf(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

uint32_t ColorTransform::color() const {
  return (channelOf(redOffset) << 16) | (channelOf(greenOffset) << 8) | channelOf(blueOffset);
}

void ColorTransform::setColor(uint32_t rgb) {
  // The alpha multiplier and offset stay as they were, so a tint keeps its fade.
  redMultiplier = greenMultiplier = blueMultiplier = 0;
  redOffset = (rgb >> 16) & 0xFF;
  greenOffset = (rgb >> 8) & 0xFF;
  blueOffset = rgb & 0xFF;
}

bool ColorTransform::isIdentity() const { return *this == ColorTransform{}; }

bool ColorTransform::isModulation() const {
  return redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0 && redMultiplier <= 1 &&
         greenMultiplier <= 1 && blueMultiplier <= 1 && alphaMultiplier <= 1 && redMultiplier >= 0 &&
         greenMultiplier >= 0 && blueMultiplier >= 0 && alphaMultiplier >= 0;
}

uint32_t ColorTransform::apply(uint32_t argb) const {
  double a = (argb >> 24) & 0xFF, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return (channelOf(a * alphaMultiplier + alphaOffset) << 24) | (channelOf(r * redMultiplier + redOffset) << 16) |
         (channelOf(g * greenMultiplier + greenOffset) << 8) | channelOf(b * blueMultiplier + blueOffset);
}

}  // namespace orv::platform

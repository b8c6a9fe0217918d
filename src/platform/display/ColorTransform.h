#pragma once

#include <cstdint>

namespace orv::platform {

/// A per-channel colour change: each channel becomes value × multiplier + offset, clamped to 0..255.
/// Offsets are in channel units (0..255), multipliers are plain factors.
struct ColorTransform {
  double redMultiplier = 1;
  double greenMultiplier = 1;
  double blueMultiplier = 1;
  double alphaMultiplier = 1;
  double redOffset = 0;
  double greenOffset = 0;
  double blueOffset = 0;
  double alphaOffset = 0;

  /// The transform that applies `inner` first and then `outer`; how a child's colours meet its parent's.
  [[nodiscard]] static ColorTransform compose(const ColorTransform& outer, const ColorTransform& inner);

  /// Applies `second` after this transform and keeps the result.
  void concat(const ColorTransform& second) { *this = compose(second, *this); }

  /// Offsets as one 0xRRGGBB colour; setting it also sets the colour multipliers to 0 (a solid tint).
  [[nodiscard]] uint32_t color() const;
  void setColor(uint32_t rgb);

  /// True when the transform changes nothing.
  [[nodiscard]] bool isIdentity() const;
  /// True when the transform only scales channels by factors of at most 1 (what a vertex colour can do).
  [[nodiscard]] bool isModulation() const;

  /// Transforms one non-premultiplied 0xAARRGGBB pixel.
  [[nodiscard]] uint32_t apply(uint32_t argb) const;

  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

}  // namespace orv::platform

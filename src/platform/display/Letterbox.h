#pragma once

#include "platform/display/Point.h"

namespace orv::platform {

/// How the program's logical 1024 × 768 picture sits in a window: one uniform scale and a centring offset.
///
/// A window at least as wide as 4:3 is fitted by its height (scale = height / 768), a narrower one by
/// its width (scale = width / 1024); the picture is centred and the offsets are not rounded. The
/// program applies it to its root sprite (scale and position); pointer positions in window pixels go
/// back to logical coordinates with `toLogical` (the same as the root's `globalToLocal`).
struct Letterbox {
  static constexpr double kLogicalWidth = 1024;
  static constexpr double kLogicalHeight = 768;

  double scale = 1;
  double x = 0;
  double y = 0;

  /// The letterbox for a window of `width` × `height` pixels. A window with no area (minimised),
  /// or a size that is not a finite number, gives scale 1 at the origin; callers keep their last letterbox instead.
  [[nodiscard]] static Letterbox fit(double width, double height);
  [[nodiscard]] Point toLogical(Point window) const { return {(window.x - x) / scale, (window.y - y) / scale}; }
  [[nodiscard]] Point toWindow(Point logical) const { return {logical.x * scale + x, logical.y * scale + y}; }

  friend bool operator==(const Letterbox&, const Letterbox&) = default;
};

}  // namespace orv::platform

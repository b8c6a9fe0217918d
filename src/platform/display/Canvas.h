#pragma once

#include <cstddef>
#include <optional>

#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace orv::platform {

class BitmapData;
class Graphics;

/// A surface the display list is drawn onto. The screen canvas draws textured quads through an SDL
/// renderer; the CPU canvas draws with cairo into a picture. The walk over the display list is the
/// same for both (`DisplayRenderer`), so both show the same thing.
class Canvas {
 public:
  virtual ~Canvas() = default;
  /// Starts a frame of `width` × `height` device pixels with no clip. A canvas drawn frame after frame
  /// (the screen's) is sized here; one over a picture of its own keeps its size.
  virtual void begin(int /*width*/, int /*height*/) {}
  /// Draws the `source` rectangle of `image`, placed by `m` (the rectangle's top-left at m(0, 0)).
  virtual void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                         bool smooth) = 0;
  /// Draws the vector segment `segment` of `g` (see `Graphics::segments`).
  virtual void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) = 0;
  /// Limits drawing to a rectangle placed by `m`, within the current limit; undone by `popClip`.
  virtual void pushClip(const Rectangle& r, const Matrix& m) = 0;
  virtual void popClip() = 0;
  /// The drawable area in device pixels.
  [[nodiscard]] virtual Rectangle deviceBounds() const = 0;
  /// A placement that draws the same pixels here as `m` does for that `drawImage` call: the screen
  /// canvas places some pictures at whole pixels, so a smaller move changes nothing on screen.
  [[nodiscard]] virtual Matrix drawnPlacement(const BitmapData& /*image*/, const Rectangle& /*source*/,
                                              const Matrix& m, const ColorTransform& /*ct*/, bool /*smooth*/) const {
    return m;
  }
  /// Where a `drawImage` call puts its source rectangle, unscaled on whole device pixels, when each
  /// opaque pixel of the picture simply replaces what is below it, so nothing drawn earlier shows
  /// there; nothing when the call scales, blends, fades, turns or otherwise mixes what is below into
  /// its pixels.
  [[nodiscard]] virtual std::optional<Rectangle> coverPlacement(const BitmapData& /*image*/,
                                                                const Rectangle& /*source*/, const Matrix& /*m*/,
                                                                const ColorTransform& /*ct*/) const {
    return std::nullopt;
  }
};

}  // namespace orv::platform

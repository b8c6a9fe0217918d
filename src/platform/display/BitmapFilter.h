#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Object.h"

namespace orv::platform {

/// Premultiplied 0xAARRGGBB pixels, row by row: what filters work on.
struct FilterImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

/// How far a filter's output can reach beyond the object's drawing, in pixels per side.
struct FilterReach {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// A picture effect applied to a display object's rendered pixels (in stage pixels, so blur sizes do
/// not grow with the object's scale). Filters are immutable: the display object's filter list is
/// replaced to change one.
class BitmapFilter : public rt::Object {
 public:
  /// Rewrites `image` in place; the image has the margins `reach` asked for around the drawing.
  virtual void apply(FilterImage& image) const = 0;
  [[nodiscard]] virtual FilterReach reach() const = 0;

 protected:
  BitmapFilter() = default;
  /// Box-blurs an 8-bit plane `passes` times with windows of about blurX × blurY pixels.
  static void blurPlane(std::vector<uint8_t>& plane, int width, int height, double blurX, double blurY, int passes);
  /// Blur margin for one axis.
  [[nodiscard]] static int blurReach(double blur, int passes);

  /// A coloured, blurred copy of the image's alpha, offset by (dx, dy), put behind the drawing
  /// (outer) or inside it (inner); what glows and drop shadows share.
  struct Shadow {
    uint32_t color;
    double alpha;
    double blurX;
    double blurY;
    double strength;
    int quality;
    bool inner;
    bool knockout;
    bool hideObject;
    int dx;
    int dy;
  };
  static void castShadow(FilterImage& image, const Shadow& s);
};

}  // namespace orv::platform

#pragma once

#include "platform/display/BitmapFilter.h"

namespace orv::platform {

/// A blurred halo of one colour around the drawing (or inside its edge when `inner`).
class GlowFilter : public BitmapFilter {
 public:
  /// `color` 0xRRGGBB; `blurX`/`blurY` in pixels; `strength` scales the halo's opacity; `quality` is the
  /// number of blur passes; `knockout` leaves only the halo.
  explicit GlowFilter(uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
                      double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
      : color_(color & 0xFFFFFF), alpha_(alpha), blurX_(blurX), blurY_(blurY), strength_(strength),
        quality_(quality), inner_(inner), knockout_(knockout) {}

  [[nodiscard]] uint32_t color() const { return color_; }
  [[nodiscard]] double alpha() const { return alpha_; }
  [[nodiscard]] double blurX() const { return blurX_; }
  [[nodiscard]] double blurY() const { return blurY_; }
  [[nodiscard]] double strength() const { return strength_; }
  [[nodiscard]] int quality() const { return quality_; }
  [[nodiscard]] bool inner() const { return inner_; }
  [[nodiscard]] bool knockout() const { return knockout_; }

  void apply(FilterImage& image) const override;
  [[nodiscard]] FilterReach reach() const override;

 private:
  uint32_t color_;
  double alpha_, blurX_, blurY_, strength_;
  int quality_;
  bool inner_, knockout_;
};

}  // namespace orv::platform

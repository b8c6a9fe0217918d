/*
 * Holds the settings of a shadow filter, which have getters but no setters, and works out the
 * shadow from them on demand. Both apply and reach turn distance and angle into a whole-pixel
 * offset through dx and dy, so the margin reported around the drawing agrees with where the shadow
 * is cast.
 */
#pragma once

#include "platform/display/BitmapFilter.h"

namespace orv::platform {

/// A blurred shadow of the drawing, `distance` pixels away in direction `angle` (degrees, clockwise
/// from the x axis); inside the drawing's edge when `inner`; `hideObject` leaves only the shadow.
class DropShadowFilter : public BitmapFilter {
 public:
  // The colour keeps only its low 24 bits, so 0xFF112233 is stored as 0x112233.
  explicit DropShadowFilter(double distance = 4, double angle = 45, uint32_t color = 0, double alpha = 1,
                            double blurX = 4, double blurY = 4, double strength = 1, int quality = 1,
                            bool inner = false, bool knockout = false, bool hideObject = false)
      : distance_(distance), angle_(angle), color_(color & 0xFFFFFF), alpha_(alpha), blurX_(blurX), blurY_(blurY),
        strength_(strength), quality_(quality), inner_(inner), knockout_(knockout), hideObject_(hideObject) {}

  [[nodiscard]] double distance() const { return distance_; }
  [[nodiscard]] double angle() const { return angle_; }
  [[nodiscard]] uint32_t color() const { return color_; }
  [[nodiscard]] double alpha() const { return alpha_; }
  [[nodiscard]] double blurX() const { return blurX_; }
  [[nodiscard]] double blurY() const { return blurY_; }
  [[nodiscard]] double strength() const { return strength_; }
  [[nodiscard]] int quality() const { return quality_; }
  [[nodiscard]] bool inner() const { return inner_; }
  [[nodiscard]] bool knockout() const { return knockout_; }
  [[nodiscard]] bool hideObject() const { return hideObject_; }

  void apply(FilterImage& image) const override;
  [[nodiscard]] FilterReach reach() const override;

 private:
  // Distance times the cosine of the angle, rounded: the defaults 4 and 45 give 2.83, so 3.
  [[nodiscard]] int dx() const;
  [[nodiscard]] int dy() const;

  double distance_, angle_;
  uint32_t color_;
  double alpha_, blurX_, blurY_, strength_;
  int quality_;
  bool inner_, knockout_, hideObject_;
};

}  // namespace orv::platform

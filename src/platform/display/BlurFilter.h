#pragma once

#include "platform/display/BitmapFilter.h"

namespace orv::platform {

/// Blurs the drawing: `quality` box-blur passes about `blurX` × `blurY` pixels wide.
class BlurFilter : public BitmapFilter {
 public:
  explicit BlurFilter(double blurX = 4, double blurY = 4, int quality = 1)
      : blurX_(blurX), blurY_(blurY), quality_(quality) {}

  [[nodiscard]] double blurX() const { return blurX_; }
  [[nodiscard]] double blurY() const { return blurY_; }
  [[nodiscard]] int quality() const { return quality_; }

  void apply(FilterImage& image) const override;
  [[nodiscard]] FilterReach reach() const override;

 private:
  double blurX_, blurY_;
  int quality_;
};

}  // namespace orv::platform

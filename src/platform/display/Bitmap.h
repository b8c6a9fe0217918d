#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace orv::platform {

/// How a bitmap's position is rounded to whole pixels. Stored only: we draw at the exact position.
enum class PixelSnapping { Never, Always, Auto };

/// Shows a picture at its natural size from its top-left corner. Takes no pointer events of its own.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(rt::Ref<BitmapData> data = nullptr, PixelSnapping snapping = PixelSnapping::Auto,
                  bool smoothing = false);
  ~Bitmap() override;

  [[nodiscard]] BitmapData* bitmapData() const { return data_.get(); }
  void setBitmapData(rt::Ref<BitmapData> data);
  [[nodiscard]] PixelSnapping pixelSnapping() const { return snapping_; }
  void setPixelSnapping(PixelSnapping v) { snapping_ = v; }
  /// Whether a scaled or rotated picture is filtered (bilinear) rather than sampled.
  [[nodiscard]] bool smoothing() const { return smoothing_; }
  void setSmoothing(bool v);

  void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const override;
  [[nodiscard]] std::optional<Rectangle> ownBounds(bool strokes) const override;
  [[nodiscard]] bool coversArea(const Matrix& world, const Rectangle& area) const override;
  [[nodiscard]] bool hitSelf(Point local) const override;
  [[nodiscard]] uint64_t contentVersion() const override;

 private:
  rt::Ref<BitmapData> data_;
  PixelSnapping snapping_;
  bool smoothing_;
};

}  // namespace orv::platform

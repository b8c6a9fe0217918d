#pragma once

#include <cstddef>
#include <vector>

#include "platform/display/Canvas.h"

namespace orv::platform {

/// Draws onto another canvas only within a few device areas, in one walk over the display list: each
/// call goes to every area it can touch, clipped to that area. The areas must not overlap (a pixel
/// in two would be drawn twice), so drawing area by area and call by call give the same picture.
class AreaCanvas : public Canvas {
 public:
  /// Draws onto `target` within `areas` (device pixels, ordered by their top edges, as
  /// `DamageCanvas::mergeAreas` gives them), which must outlive the canvas.
  AreaCanvas(Canvas& target, const std::vector<Rectangle>& areas) : target_(target), areas_(areas) {}
  /// The same, leaving out of each area the calls before its entry of `firstShown` (numbered as
  /// `atCall` tells them): what a later opaque picture hides there whole.
  AreaCanvas(Canvas& target, const std::vector<Rectangle>& areas, const std::vector<size_t>& firstShown)
      : target_(target), areas_(areas), firstShown_(&firstShown) {}

  /// The number of the call made next, for `firstShown`.
  void atCall(size_t call) { call_ = call; }

  void begin(int width, int height) override { target_.begin(width, height); }
  void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                 bool smooth) override;
  void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) override;
  void pushClip(const Rectangle& r, const Matrix& m) override { target_.pushClip(r, m); }
  void popClip() override { target_.popClip(); }
  [[nodiscard]] Rectangle deviceBounds() const override { return target_.deviceBounds(); }
  [[nodiscard]] Matrix drawnPlacement(const BitmapData& image, const Rectangle& source, const Matrix& m,
                                      const ColorTransform& ct, bool smooth) const override {
    return target_.drawnPlacement(image, source, m, ct, smooth);
  }

 private:
  /// Runs `draw` once for each area that `deviceArea` (a call's exact area) can touch, clipped to it.
  template <typename Draw>
  void eachArea(const Rectangle& deviceArea, Draw draw);

  Canvas& target_;
  const std::vector<Rectangle>& areas_;
  const std::vector<size_t>* firstShown_ = nullptr;
  size_t call_ = 0;
};

}  // namespace orv::platform

#pragma once

#include <vector>

#include "platform/display/Canvas.h"

namespace orv::platform {

class RenderDevice;

/// Draws through an SDL renderer: every picture is a textured quad (`SDL_RenderGeometry`), vector
/// segments are drawn as the raster `Graphics` keeps for the current scale, and clips are the device
/// rectangles around the clipped area.
class SdlCanvas : public Canvas {
 public:
  SdlCanvas(RenderDevice& device, int width, int height);

  /// Starts a frame of `width` × `height` device pixels with no clip; the canvas is reused frame after frame.
  void begin(int width, int height);

  void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                 bool smooth) override;
  void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) override;
  void pushClip(const Rectangle& r, const Matrix& m) override;
  void popClip() override;
  [[nodiscard]] Rectangle deviceBounds() const override { return {0, 0, double(width_), double(height_)}; }

  /// The scale a vector raster is made at for a transform: the transform's larger axis scale, rounded
  /// up to a quarter so that small changes of scale reuse the raster.
  [[nodiscard]] static double rasterScale(const Matrix& m);

 private:
  void applyClip();

  RenderDevice& device_;
  int width_;
  int height_;
  std::vector<Rectangle> clips_;
};

}  // namespace orv::platform

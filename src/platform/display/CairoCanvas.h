#pragma once

#include "platform/display/Canvas.h"

struct _cairo;
struct _cairo_surface;

namespace orv::platform {

/// Draws on the CPU with cairo into a premultiplied ARGB32 surface (a picture's or a filter's buffer).
class CairoCanvas : public Canvas {
 public:
  CairoCanvas(_cairo_surface* target, int width, int height);
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;
  ~CairoCanvas() override;

  /// Limits all drawing to a device rectangle.
  void clipTo(const Rectangle& r);
  /// Smooths every scaled picture, as `BitmapData::draw` asks.
  void setForceSmoothing(bool v) { forceSmooth_ = v; }

  void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                 bool smooth) override;
  void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) override;
  void pushClip(const Rectangle& r, const Matrix& m) override;
  void popClip() override;
  [[nodiscard]] Rectangle deviceBounds() const override { return {0, 0, double(width_), double(height_)}; }

 private:
  _cairo* cr_;
  _cairo_surface* target_;
  int width_;
  int height_;
  bool forceSmooth_ = false;
};

}  // namespace orv::platform

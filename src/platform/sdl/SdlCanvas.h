#pragma once

#include <optional>
#include <vector>

#include "platform/display/Canvas.h"

struct SDL_Texture;

namespace orv::platform {

class RenderDevice;

/// Draws through an SDL renderer. A picture whose placement is a turned, scaled or mirrored rectangle
/// and whose colour change a vertex colour can do goes through SDL's copy calls (`SDL_RenderCopyF`
/// upright, `SDL_RenderCopyExF` turned or mirrored), the quick path of the software renderer; a skewed
/// picture, or one whose colours need the transformed picture, is a textured quad (`SDL_RenderGeometry`).
/// Vector segments are drawn as the raster `Graphics` keeps for the current scale, and clips are the
/// device rectangles around the clipped area.
class SdlCanvas : public Canvas {
 public:
  SdlCanvas(RenderDevice& device, int width, int height);

  /// Starts a frame of `width` × `height` device pixels with no clip; the canvas is reused frame after frame.
  void begin(int width, int height) override;

  void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                 bool smooth) override;
  void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) override;
  void pushClip(const Rectangle& r, const Matrix& m) override;
  void popClip() override;
  [[nodiscard]] Rectangle deviceBounds() const override { return {0, 0, double(width_), double(height_)}; }
  /// On the software renderer an upright picture drawn with a copy lands on whole pixels (see
  /// `copyPlacement`); any other placement is kept as it is.
  [[nodiscard]] Matrix drawnPlacement(const BitmapData& image, const Rectangle& source, const Matrix& m,
                                      const ColorTransform& ct, bool smooth) const override;
  /// On the software renderer an unscaled copy at full opacity, upright (or mirrored, when the
  /// picture is opaque throughout): an opaque pixel, blended or not, comes out as it is in the picture.
  [[nodiscard]] std::optional<Rectangle> coverPlacement(const BitmapData& image, const Rectangle& source,
                                                        const Matrix& m, const ColorTransform& ct) const override;

  /// The scale a vector raster is made at for a transform: the transform's larger axis scale, rounded
  /// up to a quarter so that small changes of scale reuse the raster.
  [[nodiscard]] static double rasterScale(const Matrix& m);

  /// A picture rectangle as SDL's copy calls place it: the destination rectangle (device pixels), the
  /// turn in degrees clockwise about `centreX`, `centreY` (relative to the rectangle's corner), and the
  /// mirroring, applied inside the rectangle before the turn.
  struct CopyPlacement {
    float x, y, width, height;
    double degrees;
    float centreX, centreY;
    bool flipHorizontal, flipVertical;
  };
  /// How a `width` × `height` picture placed by `m` is drawn with a copy call, or nothing when it must
  /// be drawn as triangles: a skewed or singular placement, or, on the software renderer (`software`),
  /// a turned picture too large for its scratch surfaces or turned too little for its fixed-point
  /// rotation. The software renderer truncates the corner to whole pixels, as it does the triangles'
  /// corners, and samples a turned picture off by half a pixel (by a pixel along a mirrored axis when
  /// `smooth`); the placement makes up for both. Upright on the software renderer, the rectangle is
  /// in whole pixels: its corner truncated, its size that of the scaled picture.
  [[nodiscard]] static std::optional<CopyPlacement> copyPlacement(const Matrix& m, double width, double height,
                                                                  bool software, bool smooth);

 private:
  void applyClip();
  /// Fills segment `segment` of `g` as a rectangle when it is one rectangle of colour lying on whole
  /// pixels under `m`; answers whether it did.
  bool fillSolid(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct);
  /// Copies the `shown` rectangle of a picture that is not opaque throughout, unscaled and upright with
  /// `dx`, `dy` from picture to device pixels, square by square (see `BitmapData::tile`): clear squares
  /// are left out and opaque ones copied without blending when `fullAlpha`. Answers false, copying
  /// nothing, when too little of it shows within the clip for that to pay.
  bool copyByTiles(const BitmapData& pic, SDL_Texture* tex, const Rectangle& shown, double dx, double dy,
                   bool fullAlpha);

  RenderDevice& device_;
  int width_;
  int height_;
  bool software_ = false;
  std::vector<Rectangle> clips_;
};

}  // namespace orv::platform

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/Canvas.h"

struct SDL_Texture;

namespace orv::platform {

class RenderDevice;

/// Draws through an SDL renderer. A picture whose placement is a turned, scaled or mirrored rectangle
/// goes through SDL's copy calls (`SDL_RenderCopyF` upright, `SDL_RenderCopyExF` turned or mirrored),
/// the quick path of the software renderer, with its colour change as a vertex colour, or drawn from
/// the transformed picture when a vertex colour cannot do it; a skewed picture is a textured quad
/// (`SDL_RenderGeometry`). On the software renderer an upright scaled picture is scaled by the canvas
/// itself (see `copyScaled`). Vector segments are drawn as the raster `Graphics` keeps for the current
/// scale, and clips are the device rectangles around the clipped area.
class SdlCanvas : public Canvas {
 public:
  SdlCanvas(RenderDevice& device, int width, int height);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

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
  /// Copies the `shown` rectangle of a picture, upright and unscaled at full strength with its corner
  /// at `toX`, `toY`, straight into the pixels the software renderer draws on, as its own copy would
  /// (`blend` in SdlCanvas.cpp): SDL blends a pixel at a time, this four. Answers false, copying
  /// nothing, where it cannot reach those pixels (a texture as the target).
  bool copyDirect(const BitmapData& pic, SDL_Texture* tex, const Rectangle& shown, float toX, float toY);
  /// Copies the `source` rectangle of a picture, upright and scaled into the whole-pixel rectangle
  /// `placed`, on the software renderer: the part within the clip is scaled into a scratch texture
  /// and copied unscaled with `tex`'s blending and colour. SDL's own scaled copy starts its sampling
  /// afresh at the clip's edge, so a picture cut by a clip would show other pixels than the same
  /// picture drawn whole; here every device pixel takes the picture pixels its place in `placed`
  /// decides (nearest, or mixed from the four around it when `smooth`), whatever the clip.
  void copyScaled(const BitmapData& pic, SDL_Texture* tex, const Rectangle& source, const Rectangle& placed,
                  bool smooth);

  RenderDevice& device_;
  int width_;
  int height_;
  bool software_ = false;
  uint64_t deviceSerial_;
  std::vector<Rectangle> clips_;
  // `copyScaled`'s scratch: a streaming texture grown to the largest part scaled so far, where each
  // column of that part samples the picture, and a row of mixed picture pixels, kept so that a frame
  // allocates nothing.
  SDL_Texture* scratch_ = nullptr;
  int scratchWidth_ = 0;
  int scratchHeight_ = 0;
  std::vector<int32_t> columnAt_;
  std::vector<uint16_t> columnWeights_;
  std::vector<uint32_t> mixedRow_;
};

}  // namespace orv::platform

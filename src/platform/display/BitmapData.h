#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayChanges.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "runtime/Object.h"

struct SDL_Texture;
struct _cairo_surface;

namespace orv::platform {

class DisplayObject;
class RenderDevice;

/// A picture in main memory: width × height pixels of non-premultiplied 0xAARRGGBB, with a texture
/// that each renderer uploads when the picture is first drawn and again after it changes.
///
/// Pixel reads and writes work on the memory copy directly. `draw` renders display objects into the
/// picture on the CPU. Decoding reads WebP (through `Webp`) and PNG, JPEG and GIF (through SDL2_image);
/// a damaged or missing file throws `rt::Error` naming the file. After `dispose` the picture is 0 × 0,
/// draws nothing and reads as transparent.
class BitmapData : public rt::Object {
 public:
  /// Channel bits for `copyChannel`.
  static constexpr uint32_t RED = 1;
  static constexpr uint32_t GREEN = 2;
  static constexpr uint32_t BLUE = 4;
  static constexpr uint32_t ALPHA = 8;

  /// A picture filled with `fillColor` (0xAARRGGBB); an opaque picture ignores the fill's alpha.
  /// Sizes must be 1 to 16384.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData() override;

  /// Refuses, naming the file, a size read from an image file's header that is not positive or is more
  /// than a picture may hold (16384 pixels a side, 64 M pixels in all).
  static void checkDecodedSize(int64_t width, int64_t height, std::string_view name, std::string_view format);
  /// Decodes a PNG, JPEG, GIF or WebP file's bytes; `name` is the file name used in errors. The size in
  /// the header is checked before any pixel memory is taken.
  [[nodiscard]] static rt::Ref<BitmapData> decode(std::span<const uint8_t> bytes, std::string_view name);
  /// Reads and decodes an image file.
  [[nodiscard]] static rt::Ref<BitmapData> load(const std::string& path);
  /// Writes the picture as a PNG file.
  void savePng(const std::string& path) const;

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool transparent() const { return transparent_; }
  [[nodiscard]] Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  /// The pixel at (x, y) as 0xAARRGGBB; 0 outside the picture.
  [[nodiscard]] uint32_t getPixel32(int x, int y) const;
  /// The pixel's colour without alpha, 0xRRGGBB.
  [[nodiscard]] uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  void setPixel32(int x, int y, uint32_t argb);
  void setPixel(int x, int y, uint32_t rgb);
  void fillRect(const Rectangle& r, uint32_t argb);
  /// Copies a rectangle of `source` to `dest`, replacing the pixels there (or blending over them with
  /// `mergeAlpha`). Parts outside either picture are skipped.
  void copyPixels(const BitmapData& source, const Rectangle& sourceRect, Point dest, bool mergeAlpha = false);
  /// Copies one channel of `source` into one channel of this picture (channel bits RED, GREEN, BLUE, ALPHA).
  void copyChannel(const BitmapData& source, const Rectangle& sourceRect, Point dest, uint32_t sourceChannel,
                   uint32_t destChannel);
  /// Renders a display object (its children included, its own placement ignored) over the picture.
  void draw(const DisplayObject& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
            const Rectangle* clipRect = nullptr, bool smoothing = false);
  /// Draws another picture over this one.
  void draw(const BitmapData& source, const Matrix* matrix = nullptr, const ColorTransform* ct = nullptr,
            const Rectangle* clipRect = nullptr, bool smoothing = false);
  /// Applies a colour transform to a rectangle of the picture.
  void colorTransform(const Rectangle& r, const ColorTransform& ct);
  /// The bounds of the pixels whose value masked by `mask` equals `color` (or differs from it when
  /// `findColor` is false); an empty rectangle when there are none.
  [[nodiscard]] Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;
  [[nodiscard]] rt::Ref<BitmapData> clone() const;

  /// Frees the pixels and the texture; the picture becomes 0 × 0.
  void dispose();
  [[nodiscard]] bool disposed() const { return disposed_; }
  /// Frees the memory copy once a renderer holds the picture as a texture; reads then give 0.
  void dumpBits();
  /// Frees the texture; the next draw uploads the memory copy again (when it was not dumped).
  void destroyHardwareSurface();
  void lock() {}
  void unlock() {}

  /// The pixel memory, row by row without padding; empty once disposed or dumped.
  [[nodiscard]] const std::vector<uint32_t>& pixels() const { return pixels_; }
  /// Writable pixel memory; call `markChanged` after writing.
  [[nodiscard]] std::vector<uint32_t>& mutablePixels() { return pixels_; }
  /// Records a change of the pixels, so textures and caches are refreshed.
  void markChanged() {
    version_ = DisplayChanges::stamp();
    DisplayChanges::notePicture();
  }
  [[nodiscard]] uint64_t version() const { return version_; }

  // For the renderers.

  /// The picture as a texture of `device`, uploaded when needed; null when there is nothing to draw.
  /// On the software renderer it is a streaming texture, so the canvas can read its pixels
  /// (`SDL_LockTexture`) once the memory copy is gone.
  [[nodiscard]] SDL_Texture* texture(RenderDevice& device, bool smooth) const;
  /// The picture mirrored along the axes asked for, as a texture of `device` made from `texture` by the
  /// renderer and kept until the picture changes or another mirroring is asked for; null when the
  /// renderer cannot make it. The software renderer mirrors the whole picture on every mirrored draw.
  [[nodiscard]] SDL_Texture* mirroredTexture(RenderDevice& device, bool horizontal, bool vertical, bool smooth) const;
  /// Whether every pixel is fully opaque, so the picture can be drawn without blending and hides what
  /// is behind it; kept until the pixels change. False for a disposed picture.
  [[nodiscard]] bool opaque() const;
  /// A few rectangles (picture pixels) of fully opaque pixels, the largest first: what the picture
  /// hides of anything below it wherever it is drawn as it is. Found once per version, before the
  /// memory copy can go; empty for a disposed picture or one with nothing large and opaque. Kept
  /// in the picture itself, so a picture first drawn in a steady frame makes nothing.
  [[nodiscard]] std::span<const Rectangle> opaqueAreas() const;
  /// The rectangle (picture pixels) holding every pixel that is not fully transparent: a copy of the
  /// picture changes nothing outside it. Found with `opaqueAreas`; the whole picture once its memory
  /// copy is gone without it.
  [[nodiscard]] Rectangle visibleBounds() const;
  /// Whether the `source` rectangle of the picture, placed by `m` upright and unmirrored at full
  /// strength, hides every pixel of `area` (device pixels) under opaque pixels of its own.
  [[nodiscard]] bool hides(const Rectangle& source, const Matrix& m, const Rectangle& area) const;
  /// How the pixels of a square of the picture mix with what is below them when it is copied as it is.
  enum class Tile : uint8_t { Transparent, Opaque, Mixed };
  /// The side of those squares in picture pixels; the last column and row stop at the picture's edges.
  static constexpr int kTileSide = 32;
  /// The square at column `col`, row `row` (in squares): looked at when first asked for, once per
  /// version, so a copy of part of a large picture reads only the squares it copies. Mixed outside
  /// the picture, and for a square whose memory copy went before it was looked at.
  [[nodiscard]] Tile tile(int col, int row) const;
  /// The picture as a premultiplied cairo surface, refreshed when needed; null when there is nothing to draw.
  [[nodiscard]] _cairo_surface* cairoSurface() const;
  /// This picture with `ct` applied, kept until the picture or the transform changes.
  [[nodiscard]] const BitmapData& transformed(const ColorTransform& ct) const;

 private:
  struct TextureSlot {
    uint64_t device = 0;
    SDL_Texture* texture = nullptr;
    uint64_t version = UINT64_MAX;
    int scaleMode = -1;
  };
  void releaseTexture() const;
  [[nodiscard]] bool clip(const BitmapData& source, Rectangle& sourceRect, Point& dest) const;
  /// The whole pixels [x0, x1) × [y0, y1) of the picture that `r` covers (empty when x1 <= x0 or y1 <= y0).
  void pixelSpan(const Rectangle& r, int& x0, int& y0, int& x1, int& y1) const;
  /// Makes the premultiplied surface the authority after cairo drew into it.
  void takeCairoPixels();

  int width_;
  int height_;
  bool transparent_;
  bool disposed_ = false;
  bool dumpPending_ = false;
  std::vector<uint32_t> pixels_;
  uint64_t version_ = DisplayChanges::stamp();
  mutable TextureSlot texture_;
  mutable TextureSlot mirrored_;
  mutable int mirroring_ = 0;
  mutable _cairo_surface* cairo_ = nullptr;
  mutable uint64_t cairoVersion_ = 0;
  mutable rt::Ref<BitmapData> transformed_;
  mutable ColorTransform transformedCt_;
  mutable uint64_t transformedVersion_ = 0;
  mutable uint64_t opaqueVersion_ = 0;
  mutable bool opaque_ = false;
  mutable uint64_t opaqueAreasVersion_ = 0;
  static constexpr size_t kMaxOpaqueAreas = 8;
  mutable Rectangle opaqueAreas_[kMaxOpaqueAreas];
  mutable size_t opaqueAreaCount_ = 0;
  mutable Rectangle visibleBounds_;
  /// Looks at every square not looked at yet: the memory copy is about to go.
  void findTiles() const;
  // One `Tile` a square, or kUnseen, for `tilesVersion_`.
  static constexpr uint8_t kUnseen = 0xFF;
  mutable uint64_t tilesVersion_ = 0;
  mutable std::vector<uint8_t> tiles_;
};

}  // namespace orv::platform

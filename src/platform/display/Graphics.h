#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayChanges.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "runtime/Object.h"

struct _cairo;

namespace orv::platform {

class BitmapData;
class Canvas;
class DisplayObject;
class Tilesheet;

/// The vector drawing of a shape or sprite: filled and stroked rectangles, rounded rectangles,
/// circles, ellipses and polylines, plus tile runs from a tile sheet.
///
/// Calls are recorded as they are made. A fill (`beginFill`, `beginBitmapFill`) covers the shapes
/// drawn until the next fill or `endFill`, with the even-odd rule; strokes use the line style current
/// when each shape was drawn and lie on top of their fill. Vector parts are rasterised with cairo
/// (for the screen once per change and drawing scale, then drawn as a texture); tiles are drawn as
/// textured quads straight from the sheet's picture.
class Graphics : public rt::Object {
 public:
  /// Extra numbers per tile in `drawTiles` data, in this order after x, y and the tile id:
  /// scale; rotation (radians); the 2×2 matrix a, b, c, d; red, green, blue factors; alpha.
  static constexpr int TILE_SCALE = 0x0001;
  static constexpr int TILE_ROTATION = 0x0002;
  static constexpr int TILE_RGB = 0x0004;
  static constexpr int TILE_ALPHA = 0x0008;
  static constexpr int TILE_TRANS_2x2 = 0x0010;

  Graphics();
  /// A drawing shown by `owner`, which counts its changes as its own until it goes.
  explicit Graphics(DisplayObject* owner);
  ~Graphics() override;

  /// Removes everything drawn and resets the fill and line style.
  void clear();
  /// Sets the stroke for later shapes; a NaN thickness means no stroke, 0 a one-pixel hairline.
  void lineStyle(double thickness = NAN, uint32_t color = 0, double alpha = 1, bool pixelHinting = false);
  void beginFill(uint32_t color, double alpha = 1);
  /// Fills with a picture placed by `matrix` (picture coordinates to drawing coordinates).
  void beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const Matrix* matrix = nullptr, bool repeat = true,
                       bool smooth = false);
  void endFill();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  /// A quadratic curve through control point (cx, cy) to (x, y).
  void curveTo(double cx, double cy, double x, double y);
  void drawRect(double x, double y, double width, double height);
  /// Corners are quarter ellipses `ellipseWidth` wide and `ellipseHeight` high (NaN: as wide).
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                     double ellipseHeight = NAN);
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double width, double height);
  /// Draws tiles of `sheet`: per tile x, y, tile id, then the numbers `flags` asks for. A tile's
  /// centre point lands on (x, y) and the tile's transform turns around it. Unknown ids are skipped.
  void drawTiles(const Tilesheet& sheet, std::span<const double> data, bool smooth = false, int flags = 0);

  /// Changes with every call.
  [[nodiscard]] uint64_t version() const { return version_; }
  [[nodiscard]] bool empty() const { return segments_.empty(); }
  /// Bounds of everything drawn, with or without the stroke widths.
  [[nodiscard]] std::optional<Rectangle> bounds(bool strokes) const;
  /// Whether a fill, a stroke or a tile covers the point.
  [[nodiscard]] bool hitTest(Point p) const;
  /// Whether the drawing is one picture (a single tile) placed by `world` upright over all of `area`,
  /// opaque throughout and at full strength, as a clip shows a full-window frame. Other drawings
  /// answer false without being looked at further.
  [[nodiscard]] bool covers(const Matrix& world, const Rectangle& area) const;
  /// Draws onto a canvas, `world` mapping drawing coordinates to the canvas.
  void render(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const;

  // For the canvases.

  struct Segment {
    bool tiles;
    uint32_t begin;
    uint32_t end;
  };
  /// Runs of vector groups and tile runs, in drawing order.
  [[nodiscard]] const std::vector<Segment>& segments() const { return segments_; }
  /// Draws vector segment `segment` with cairo; the context's transform maps drawing coordinates.
  void replay(_cairo* cr, size_t segment, const ColorTransform& ct, bool forceSmooth) const;
  [[nodiscard]] std::optional<Rectangle> segmentBounds(size_t segment, bool strokes) const;

  /// A segment that is one rectangle filled with a colour, with no stroke or a fully transparent
  /// one (which a colour change without offsets keeps unseen): the screen canvas can fill it
  /// without a raster.
  struct SolidRect {
    Rectangle rect;
    uint32_t color;
    double alpha;
  };
  [[nodiscard]] std::optional<SolidRect> solidRect(size_t segment) const;

  /// A vector segment rasterised at a scale, for the screen canvas. Raster pixels are drawing
  /// coordinates times the scale; the image's top-left pixel is at (originX, originY).
  struct Raster {
    rt::Ref<BitmapData> image;
    double originX = 0;
    double originY = 0;
    double scale = 0;
    uint64_t version = UINT64_MAX;
    /// The whole segment and the part the image holds, in raster pixels.
    Rectangle whole;
    Rectangle covered;
  };
  /// The raster of vector segment `segment` at `scale`, redrawn when the drawing or the scale changed.
  /// `window` is the part that can show, in raster pixels. A segment larger than 2048 pixels a side is
  /// rasterised only around that part (with room to move before it is redrawn), so a huge shape costs
  /// what its visible part costs. Answers a raster without an image when nothing of it can show.
  [[nodiscard]] const Raster& raster(size_t segment, double scale, const Rectangle& window) const;

 private:
  friend class Shape;
  friend class Sprite;

  enum class PrimKind : uint8_t { Rect, RoundRect, Ellipse, Path };
  struct Prim {
    PrimKind kind;
    int line;
    double x, y, w, h, rx, ry;
    uint32_t first, count;
  };
  struct Fill {
    bool bitmap;
    uint32_t color;
    double alpha;
    rt::Ref<BitmapData> image;
    Matrix matrix;
    bool repeat;
    bool smooth;
  };
  struct Line {
    double thickness;
    uint32_t color;
    double alpha;
  };
  struct Group {
    int fill;
    uint32_t primBegin, primEnd;
  };
  struct TileRun {
    rt::Ref<Tilesheet> sheet;
    uint32_t dataBegin, dataCount;
    int flags;
    bool smooth;
  };
  /// How many numbers one tile takes in a run's data.
  [[nodiscard]] static size_t tileStride(int flags);
  template <class F>
  void forEachTile(const TileRun& run, F&& f) const;
  void addPrim(const Prim& p);
  void endPath() { openPath_ = -1; }
  void addPrimPath(_cairo* cr, const Prim& p, bool forFill) const;
  [[nodiscard]] bool primContains(const Prim& p, Point q) const;
  [[nodiscard]] bool primStrokeHit(const Prim& p, Point q) const;
  [[nodiscard]] Rectangle primBounds(const Prim& p) const;

  void markChanged();

  std::vector<Prim> prims_;
  std::vector<Point> points_;
  std::vector<Fill> fills_;
  std::vector<Line> lines_;
  std::vector<Group> groups_;
  std::vector<TileRun> tileRuns_;
  std::vector<double> tileData_;
  std::vector<Segment> segments_;
  int currentFill_ = -1;
  int currentLine_ = -1;
  int openGroup_ = -1;
  int openPath_ = -1;
  Point pen_;
  uint64_t version_ = DisplayChanges::stamp();
  DisplayObject* owner_ = nullptr;
  mutable std::vector<Raster> rasters_;
  mutable uint64_t boundsVersion_ = 0;
  mutable std::optional<Rectangle> bounds_[2];
};

}  // namespace orv::platform

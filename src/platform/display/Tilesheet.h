#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "runtime/Object.h"

namespace orv::platform {

class BitmapData;
class Graphics;

/// Rectangles of one picture, numbered in the order they were added, each with a centre point that
/// `Graphics::drawTiles` places on the tile's position.
class Tilesheet : public rt::Object {
 public:
  explicit Tilesheet(rt::Ref<BitmapData> image);
  ~Tilesheet() override;

  /// Adds a tile and answers its id; the centre defaults to the tile's top-left corner.
  int addTileRect(const Rectangle& rect, std::optional<Point> centre = std::nullopt);
  [[nodiscard]] int tileCount() const { return static_cast<int>(rects_.size()); }
  [[nodiscard]] const Rectangle& tileRect(int id) const { return rects_[static_cast<size_t>(id)]; }
  [[nodiscard]] Point tileCentre(int id) const { return centres_[static_cast<size_t>(id)]; }
  [[nodiscard]] const BitmapData& bitmapData() const { return *image_; }
  /// Same as `g.drawTiles(*this, data, smooth, flags)`.
  void drawTiles(Graphics& g, std::span<const double> data, bool smooth = false, int flags = 0) const;

 private:
  rt::Ref<BitmapData> image_;
  std::vector<Rectangle> rects_;
  std::vector<Point> centres_;
};

}  // namespace orv::platform

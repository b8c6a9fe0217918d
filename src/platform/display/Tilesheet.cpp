/*
 * Keeps a picture together with its tile rectangles and centres, and hands drawing to Graphics,
 * which receives the whole sheet.
 */
#include "platform/display/Tilesheet.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "runtime/Error.h"

namespace orv::platform {

Tilesheet::Tilesheet(rt::Ref<BitmapData> image) : image_(std::move(image)) {
  if (!image_) throw rt::Error("A tile sheet needs a picture");
}

Tilesheet::~Tilesheet() = default;

int Tilesheet::addTileRect(const Rectangle& rect, std::optional<Point> centre) {
  // Both vectors grow together so that one id indexes both; the first tile gets id 0.
  rects_.push_back(rect);
  centres_.push_back(centre.value_or(Point{}));
  return static_cast<int>(rects_.size()) - 1;
}

void Tilesheet::drawTiles(Graphics& g, std::span<const double> data, bool smooth, int flags) const {
  g.drawTiles(*this, data, smooth, flags);
}

}  // namespace orv::platform

/*
 * Describes a trimmed cell of an image and prepares the tile sheet that draws it. Construction
 * clips the stored rectangle to the image through `shownRect` and passes a non-empty result to
 * `tiles`, which keeps one sheet for later calls with the same rectangle. The registered
 * constructor takes the image first, then eight numbers in the order of the C++ one.
 */
#include "framework/resources/Frame.h"

#include <algorithm>

#include "runtime/Error.h"

namespace orv::resources {

ORV_DEFINE_CLASS(Frame, "resources.Frame") {
  c.readOnlyField("bitmapData", &Frame::bitmapData)
      .readOnlyField("width", &Frame::width)
      .readOnlyField("height", &Frame::height)
      .readOnlyField("atlasLeft", &Frame::atlasLeft)
      .readOnlyField("atlasTop", &Frame::atlasTop)
      .readOnlyField("trimLeft", &Frame::trimLeft)
      .readOnlyField("trimTop", &Frame::trimTop)
      .readOnlyField("trimWidth", &Frame::trimWidth)
      .readOnlyField("trimHeight", &Frame::trimHeight);
  c.staticMethod("noCrop", [](Ref<platform::BitmapData> b) { return Value(Frame::noCrop(b)); });
  c.constructor([](rt::Args a) {
    auto n = [&](size_t i) { return rt::arg(a, i).floatValue(); };
    return Ref<Object>(rt::make<Frame>(rt::Conv<Ref<platform::BitmapData>>::from(rt::arg(a, 0)), n(1), n(2), n(3),
                                       n(4), n(5), n(6), n(7), n(8)));
  });
}

Frame::Frame(Ref<platform::BitmapData> image, double w, double h, double left, double top, double tLeft, double tTop,
             double tWidth, double tHeight)
    : bitmapData(std::move(image)),
      width(w),
      height(h),
      atlasLeft(left),
      atlasTop(top),
      trimLeft(tLeft),
      trimTop(tTop),
      trimWidth(tWidth),
      trimHeight(tHeight) {
  // Made here rather than at the first drawing: long animations show frames for the first time in
  // every stretch of play.
  platform::Rectangle r = shownRect();
  // A null image gives an empty rectangle, so no sheet is built over it here.
  if (r.width > 0 && r.height > 0) (void)tiles(r);
}

platform::Rectangle Frame::shownRect() const {
  if (!bitmapData) return {};
  // Far edges start from the unclamped corner: `atlasLeft` -2 with `trimWidth` 10 gives left 0,
  // right 8 and width 8.
  double left = std::max(atlasLeft, 0.0), top = std::max(atlasTop, 0.0);
  double right = std::min(atlasLeft + trimWidth, double(bitmapData->width()));
  double bottom = std::min(atlasTop + trimHeight, double(bitmapData->height()));
  // Negated so that a NaN edge also ends as the empty rectangle.
  if (!(right > left && bottom > top)) return {};
  return platform::Rectangle{left, top, right - left, bottom - top};
}

const platform::Tilesheet& Frame::tiles(const platform::Rectangle& rect) const {
  if (!tiles_ || &tiles_->bitmapData() != bitmapData.get() || tiles_->tileRect(0) != rect) {
    tiles_ = rt::make<platform::Tilesheet>(bitmapData);
    // This tile must come first, since the reuse test above reads the rectangle of tile 0.
    tiles_->addTileRect(rect);
    tiles_->addTileRect(rect, platform::Point{rect.width * 0.5, rect.height * 0.5});
  }
  return *tiles_;
}

Ref<Frame> Frame::noCrop(const Ref<platform::BitmapData>& image) {
  if (!image) throw rt::Error("Frame.noCrop needs an image");
  double w = image->width(), h = image->height();
  return rt::make<Frame>(image, w, h, 0, 0, 0, 0, w, h);
}

}  // namespace orv::resources

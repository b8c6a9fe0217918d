/*
 * Draws one picture as a display object and answers for bounds, cover and hits from that picture,
 * so a missing or disposed picture draws nothing and has no bounds.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/Canvas.h"

namespace orv::platform {

Bitmap::Bitmap(rt::Ref<BitmapData> data, PixelSnapping snapping, bool smoothing)
    : data_(std::move(data)), snapping_(snapping), smoothing_(smoothing) {}

Bitmap::~Bitmap() = default;

void Bitmap::setBitmapData(rt::Ref<BitmapData> data) {
  data_ = std::move(data);
  touch();
}

void Bitmap::setSmoothing(bool v) {
  smoothing_ = v;
  touch();
}

void Bitmap::renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {
  if (data_ && !data_->disposed()) canvas.drawImage(*data_, data_->rect(), world, ct, smoothing_);
}

std::optional<Rectangle> Bitmap::ownBounds(bool) const {
  if (!data_ || data_->disposed()) return std::nullopt;
  return data_->rect();
}

bool Bitmap::coversArea(const Matrix& world, const Rectangle& area) const {
  // No disposed check is needed here: hides() asks opaque(), which is false for a disposed
  // picture.
  return data_ && data_->hides(data_->rect(), world, area);
}

bool Bitmap::hitSelf(Point local) const { return data_ && data_->rect().containsPoint(local); }

// With no picture the answer is 0.
uint64_t Bitmap::contentVersion() const {
  // The picture can be swapped for another with the same version number; its address tells them apart.
  return data_ ? data_->version() ^ (reinterpret_cast<uintptr_t>(data_.get()) << 1) : 0;
}

}  // namespace orv::platform

/*
 * Forwards drawing to its Graphics and counts, in each hit area, the sprites that use it.
 */
#include "platform/display/Sprite.h"

namespace orv::platform {

Sprite::Sprite() : graphics_(rt::make<Graphics>(this)) {}

Sprite::~Sprite() {
  graphics_->owner_ = nullptr;
  if (hitArea_) --hitArea_->hitAreaUsers_;
}

void Sprite::setHitArea(Sprite* area) {
  if (area == hitArea_.get()) return;
  // Must precede the assignment, which drops the reference to the old area.
  if (hitArea_) --hitArea_->hitAreaUsers_;
  hitArea_ = area;
  if (hitArea_) ++hitArea_->hitAreaUsers_;
}

void Sprite::renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {
  graphics_->render(canvas, world, ct);
}

}  // namespace orv::platform

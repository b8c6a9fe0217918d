/*
 * Draws through a Graphics that others may still hold, so the destructor clears its owner pointer.
 */
#include "platform/display/Shape.h"

namespace orv::platform {

Shape::Shape() : graphics_(rt::make<Graphics>(this)) {}
Shape::~Shape() { graphics_->owner_ = nullptr; }

void Shape::renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {
  graphics_->render(canvas, world, ct);
}

}  // namespace orv::platform

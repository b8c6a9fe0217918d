#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace orv::platform {

/// A display object that shows a vector drawing and takes no pointer events of its own (a hit on it
/// targets its parent).
class Shape : public DisplayObject {
 public:
  Shape();
  ~Shape() override;

  [[nodiscard]] Graphics& graphics() const { return *graphics_; }
  [[nodiscard]] const rt::Ref<Graphics>& graphicsRef() const { return graphics_; }

  void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const override;
  [[nodiscard]] std::optional<Rectangle> ownBounds(bool strokes) const override { return graphics_->bounds(strokes); }
  [[nodiscard]] bool hitSelf(Point local) const override { return graphics_->hitTest(local); }
  [[nodiscard]] bool coversArea(const Matrix& world, const Rectangle& area) const override {
    return graphics_->covers(world, area);
  }
  [[nodiscard]] uint64_t contentVersion() const override { return graphics_->version(); }

 private:
  rt::Ref<Graphics> graphics_;
};

}  // namespace orv::platform

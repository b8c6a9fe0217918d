#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace orv::platform {

/// A container with a vector drawing of its own, beneath its children. It can be a pointer target;
/// with a hit area, the hit area's drawing (visible or not) replaces the sprite's own for that.
class Sprite : public DisplayObjectContainer {
 public:
  Sprite();
  ~Sprite() override;

  [[nodiscard]] Graphics& graphics() const { return *graphics_; }
  [[nodiscard]] const rt::Ref<Graphics>& graphicsRef() const { return graphics_; }

  [[nodiscard]] Sprite* hitArea() const { return hitArea_.get(); }
  /// The sprite whose drawing decides where this sprite can be hit (null: its own drawing and children).
  void setHitArea(Sprite* area);
  /// Stored for the pointer's look; our pointer never changes.
  [[nodiscard]] bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }
  [[nodiscard]] bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const override;
  [[nodiscard]] std::optional<Rectangle> ownBounds(bool strokes) const override { return graphics_->bounds(strokes); }
  [[nodiscard]] bool hitSelf(Point local) const override { return graphics_->hitTest(local); }
  [[nodiscard]] bool coversArea(const Matrix& world, const Rectangle& area) const override {
    return graphics_->covers(world, area);
  }
  [[nodiscard]] uint64_t contentVersion() const override { return graphics_->version(); }

 private:
  rt::Ref<Graphics> graphics_;
  rt::Ref<Sprite> hitArea_;
  bool buttonMode_ = false;
  bool useHandCursor_ = true;
};

}  // namespace orv::platform

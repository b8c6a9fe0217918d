#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayChanges.h"
#include "platform/events/EventDispatcher.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace orv::platform {

class BitmapFilter;
class Canvas;
class DisplayObjectContainer;
struct RankedLinks;
class Stage;
struct FilterCache;

/// Anything that can sit in the display list.
///
/// Placement is kept as the engine exposes it: position, rotation in degrees (clockwise, normalised
/// to (-180, 180]), scales, alpha and visibility, plus the local matrix those make (which can also be
/// set directly, skew included). A child is owned by its parent through a strong reference; the
/// parent and stage links back are plain pointers, cleared when the object leaves its parent or the
/// stage. Alpha is kept apart from the colour transform, so replacing the colour transform (a
/// brightness change) does not reset the alpha.
class DisplayObject : public EventDispatcher {
 public:
  ~DisplayObject() override;

  [[nodiscard]] double x() const { return x_; }
  void setX(double v);
  [[nodiscard]] double y() const { return y_; }
  void setY(double v);
  /// Degrees, clockwise.
  [[nodiscard]] double rotation() const { return rotation_; }
  void setRotation(double degrees);
  [[nodiscard]] double scaleX() const { return scaleX_; }
  void setScaleX(double v);
  [[nodiscard]] double scaleY() const { return scaleY_; }
  void setScaleY(double v);
  /// 0 (transparent) to 1 (opaque); multiplies with the parent's.
  [[nodiscard]] double alpha() const { return alpha_; }
  void setAlpha(double v);
  [[nodiscard]] bool visible() const { return visible_; }
  void setVisible(bool v);
  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }

  /// Width of the bounds in the parent's coordinates; setting it changes `scaleX` (a text field changes its box).
  [[nodiscard]] double width() const;
  virtual void setWidth(double v);
  [[nodiscard]] double height() const;
  virtual void setHeight(double v);

  /// The local transform (the engine's `transform.matrix`).
  [[nodiscard]] const Matrix& matrix() const;
  /// Sets the local transform; position, scales and rotation are read back from it.
  void setMatrix(const Matrix& m);
  /// The transform from this object's coordinates to the stage's (or its topmost ancestor's).
  [[nodiscard]] Matrix concatenatedMatrix() const;
  /// The engine's `transform.colorTransform`; alpha is not part of it here.
  [[nodiscard]] const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct);

  [[nodiscard]] const std::vector<rt::Ref<BitmapFilter>>& filters() const { return filters_; }
  /// Replaces the whole filter list.
  void setFilters(std::vector<rt::Ref<BitmapFilter>> filters);
  /// Clips the object to a rectangle of its own coordinates and shows that rectangle's content at its origin.
  [[nodiscard]] const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
  void setScrollRect(std::optional<Rectangle> r);

  /// Whether the object can be the target of pointer events (for objects that can be at all).
  [[nodiscard]] bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }

  [[nodiscard]] DisplayObjectContainer* parent() const { return parent_; }
  /// The stage while the object is on it, else null.
  [[nodiscard]] Stage* stage() const { return stage_; }
  /// The topmost ancestor (the object itself when it has no parent).
  [[nodiscard]] DisplayObject* root();

  /// Bounds of the drawing without strokes, in `target`'s coordinates (null: the object's own).
  [[nodiscard]] Rectangle getRect(const DisplayObject* target) const;
  /// Bounds of the drawing with strokes, in `target`'s coordinates (null: the object's own).
  [[nodiscard]] Rectangle getBounds(const DisplayObject* target) const;
  [[nodiscard]] Point localToGlobal(Point p) const;
  [[nodiscard]] Point globalToLocal(Point p) const;
  /// Whether a stage point hits the object: its bounds, or with `shapeFlag` its actual drawing.
  [[nodiscard]] bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  /// The pointer in this object's coordinates.
  [[nodiscard]] double mouseX() const;
  [[nodiscard]] double mouseY() const;
  /// The colour this object's drawing (children included) gives the pixel at `local`, as 0xAARRGGBB
  /// over transparent black; 0 where nothing is drawn. Rendered on the CPU into one pixel.
  [[nodiscard]] uint32_t pixelAt(Point local) const;

  /// Sends `e` to this object and, when it bubbles, to each ancestor in turn.
  void dispatchEvent(Event& e) override;

  /// Counts every change that can alter how the object or its subtree looks; the filter cache compares it.
  [[nodiscard]] uint64_t revision() const { return revision_; }
  /// The walk (`DisplayChanges::walk`) that sees the last change of this object, its content or
  /// anything below it; an object made since a walk carries a larger number. A subtree whose
  /// number is at most that of a walk looks as it did then.
  [[nodiscard]] uint64_t changedIn() const { return changedIn_; }

  // For the renderer and hit testing.

  /// Draws the object's own content (not its children) with `world` as the transform to the canvas.
  virtual void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {}
  /// The bounds of the object's own content in its coordinates, if it draws anything.
  [[nodiscard]] virtual std::optional<Rectangle> ownBounds(bool strokes) const { return std::nullopt; }
  /// Whether its own content, placed by `world`, hides every pixel of `area` (device pixels) under
  /// opaque pixels drawn at full strength, upright and unmirrored: nothing drawn before it there shows.
  /// Asked of every object a walk meets, so it answers from a few tests.
  [[nodiscard]] virtual bool coversArea(const Matrix& /*world*/, const Rectangle& /*area*/) const { return false; }
  /// Whether the object's own content covers a point of its coordinates.
  [[nodiscard]] virtual bool hitSelf(Point local) const { return false; }
  /// A number that changes whenever the own content changes (graphics, bitmap pixels, text).
  [[nodiscard]] virtual uint64_t contentVersion() const { return 0; }
  /// Whether the object can be a pointer target itself (sprites, text fields, the stage).
  [[nodiscard]] virtual bool interactive() const { return false; }
  [[nodiscard]] virtual const DisplayObjectContainer* asContainer() const { return nullptr; }
  [[nodiscard]] DisplayObjectContainer* asContainer() {
    return const_cast<DisplayObjectContainer*>(static_cast<const DisplayObject*>(this)->asContainer());
  }
  /// True while some sprite uses this object as its hit area; such objects are never targets.
  [[nodiscard]] bool servesAsHitArea() const { return hitAreaUsers_ > 0; }
  /// The filter output kept between frames.
  [[nodiscard]] FilterCache& filterCache() const;

 protected:
  DisplayObject();
  /// Records a change of look.
  void touch() {
    ++revision_;
    DisplayChanges::note();
    markChanged();
  }

 private:
  friend class DisplayObjectContainer;
  friend class Graphics;
  friend class Sprite;
  friend class Stage;

  void rebuildMatrix() const;
  /// Numbers this object and its ancestors with the coming walk. An ancestor of an object already
  /// numbered so is too (a child joins a parent with a change of the parent), so it stops there.
  void markChanged();
  /// Bounds of the drawing and the children in the coordinates given by `toTarget` (from content coordinates).
  [[nodiscard]] std::optional<Rectangle> subtreeBounds(const Matrix& toTarget, bool strokes) const;
  /// What the object covers, `m` mapping its placement (a scroll rectangle covers just its window).
  [[nodiscard]] std::optional<Rectangle> boundsThrough(const Matrix& m, bool strokes) const;
  /// The matrix `boundsThrough` needs for bounds in `target`'s coordinates.
  [[nodiscard]] Matrix boundsMatrix(const DisplayObject* target) const;
  /// The transform from this object's coordinates to `target`'s.
  [[nodiscard]] Matrix transformTo(const DisplayObject* target) const;

  double x_ = 0;
  double y_ = 0;
  double rotation_ = 0;
  double scaleX_ = 1;
  double scaleY_ = 1;
  double alpha_ = 1;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  // When the matrix was set directly it may hold a skew that the components cannot express.
  mutable bool matrixStale_ = false;
  mutable Matrix matrix_;
  std::string name_;
  ColorTransform colorTransform_;
  std::vector<rt::Ref<BitmapFilter>> filters_;
  std::optional<Rectangle> scrollRect_;
  DisplayObjectContainer* parent_ = nullptr;
  // The object's node in its parent's child list, so that its index is found without a walk.
  RankedLinks* place_ = nullptr;
  Stage* stage_ = nullptr;
  uint32_t hitAreaUsers_ = 0;
  uint64_t revision_ = 0;
  uint64_t changedIn_;
  mutable std::unique_ptr<FilterCache> filterCache_;
};

}  // namespace orv::platform

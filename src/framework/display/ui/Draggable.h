#pragma once

#include "framework/Entity.h"
#include "runtime/Point.h"

namespace orv::display::ui {

using rt::Point;

/// The trait that lets the pointer drag its element; it sits next to a `Button` in the element's
/// traits (the button makes the element receive pointer events).
///
/// The parameter `switchers` { on, off } names the wire conditions that start and stop the drag,
/// "mouseDown" and "mouseUp" by default; null makes none, so only writes of `dragging` do. While
/// `dragging`, the draggable is the input layers' dragged item: each pointer move writes `dragPos`
/// (the element's new global position, clamped into `dragRect`) and `dragMove` (the pointer's
/// movement since the last move), and unless `slaved` the element goes to `dragPos`. All points
/// are in the root container's coordinates.
class Draggable : public Entity {
  ORV_CLASS(Draggable, Entity)

 public:
  void construct(const Value& params) override;
  /// Ends the drag when this draggable is the dragged item.
  void drop() override;

  [[nodiscard]] bool dragging() const { return dragging_; }
  [[nodiscard]] bool slaved() const { return slaved_; }

 protected:
  Value dragRect_;
  bool slaved_ = false;
  bool dragging_ = false;

 private:
  void onDragging(const Value& v);
  void onMouseMove(const Value& stagePoint);
  void onDragPos(const Value& p);

  Point grabOffset_;
  Point lastPointer_;
};

}  // namespace orv::display::ui

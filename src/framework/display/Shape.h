#pragma once

#include "framework/display/Element.h"
#include "platform/display/Graphics.h"

namespace orv::display {

/// An element drawn with vector graphics into its own display object: a filled rectangle, rounded
/// rectangle or circle, or polylines, with a line style and a fill.
///
/// The drawing keys (`rect` as a size point, `radius`, `fillColor`, `fillAlpha`, `lineColor`,
/// `lineAlpha`, `lineThickness`, `lines`) are each forwarded into one map, `draw`, and the shape is
/// redrawn once, on the display object's next enter-frame, however many keys changed. A painter, a
/// function of (graphics, draw map), does the drawing: `defaultPainter` unless the description gives
/// its own `painter`. The shape is drawn once when it is built. Defaults: pivot `Center`,
/// `autoBounds` true, so `dimensions` follow what was drawn.
class Shape : public Element {
  ORV_CLASS(Shape, Element)

 public:
  void construct(const Value& params) override;

  /// Draws the shapes described by `draw` into `graphics` (null graphics draw nothing).
  virtual void defaultPainter(const Value& graphics, const Value& draw);
  /// Draws now with the painter, then measures the contents.
  virtual void drawRoutine(const Value& ignored = {});
  /// Merges the entries of a record or map into `draw`, creating it when null.
  virtual Value set_draw(const Value& value);

  [[nodiscard]] const Value& drawMap() const { return draw_; }
  /// The graphics of the display object (a sprite's or a shape's), or null.
  [[nodiscard]] platform::Graphics* graphics() const;

 protected:
  HookRef drawHook_;
  Value painter_;
  Value draw_;
  Value lines_;
  double fillAlpha_ = 0;
  int32_t fillColor_ = 0;
  double lineThickness_ = 0;
  double lineAlpha_ = 0;
  int32_t lineColor_ = 0;
  double radius_ = 0;
  Value rect_;
};

}  // namespace orv::display

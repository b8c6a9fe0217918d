#pragma once

#include <optional>

#include "platform/display/DisplayObject.h"
#include "runtime/ClassInfo.h"
#include "runtime/Value.h"

namespace orv::display {

using platform::DisplayObject;
using platform::Rectangle;
using rt::Point;
using rt::Value;

/// Geometry over display objects: the point an alignment names, pivot shifts, positions and
/// rotations read and written in a chosen coordinate system (`CSys`), rectangles converted between
/// local and stage coordinates, and sizes.
///
/// Static functions only. Each is also registered by name as a static of the class
/// "display.Spatial" (`staticClass`), where display objects, points and rectangles travel as
/// values: a rectangle is a record {x, y, width, height} (`rectValue`; any holder of those four
/// keys is read back, `toRect`).
///
/// Angles computed from vectors are in degrees, measured clockwise from "up" (0, −1), in (−180, 180].
class Spatial {
 public:
  Spatial() = delete;

  /// The axis rule of a `Horizontal` or `Vertical` value over the span lo..hi. Anything else
  /// throws "Invalid alignment: " + its text form.
  [[nodiscard]] static double axis(const Value& value, double lo, double hi);

  /// The point of `rect` that `alignment` names; `H` and `V` take their other coordinate from
  /// `fallback`. A null alignment answers the fallback.
  [[nodiscard]] static Point align(const Value& alignment, const Rectangle& rect, Point fallback = {});

  /// The offset that brings the point `own` names in the object's bounds onto the point
  /// `parentAlignment` names in its parent's bounds; none for a null object.
  [[nodiscard]] static std::optional<Point> pivot(const DisplayObject* object, const Value& own,
                                                  const Value& parentAlignment);

  /// The object's origin in `csys` (null: `Parent`); none for a null object.
  [[nodiscard]] static std::optional<Point> pos(const DisplayObject* object, const Value& csys = {});
  /// Moves the object's origin to `position` read in `csys`. The `Global` and `Relative` forms
  /// are exact only for an object that is neither rotated nor scaled. Answers the object.
  static DisplayObject* setPos(DisplayObject* object, Point position, const Value& csys = {});
  /// The object's rotation in `csys`, in degrees; 0 for a null object.
  [[nodiscard]] static double rot(const DisplayObject* object, const Value& csys = {});
  /// Sets the object's rotation so that it reads `degrees` in `csys`; exact in the `Global` and
  /// `Relative` forms when the object's rotation was 0 before. Answers the object.
  static DisplayObject* setRot(DisplayObject* object, double degrees, const Value& csys = {});

  /// A stage rectangle in the object's coordinates; only the two corners are converted, so the
  /// size may come out negative under rotation. A null object answers the rectangle itself.
  [[nodiscard]] static Rectangle localRect(const DisplayObject* object, const Rectangle& rect);
  /// A rectangle of the object's coordinates on the stage; the same two-corner conversion.
  [[nodiscard]] static Rectangle globalRect(const DisplayObject* object, const Rectangle& rect);
  /// The object's size in its parent's coordinates (its own without a parent), without strokes.
  [[nodiscard]] static Point dimensions(const DisplayObject& object);

  /// The unit vector of an angle in degrees: 0 points up, 90 right.
  [[nodiscard]] static Point direction(double degrees);
  /// The angle of a vector in degrees, the inverse of `direction`.
  [[nodiscard]] static double angleOf(Point vector);

  /// A point from a value: a point, or a holder of x and y (a missing one is 0); none for null.
  /// Throws "Invalid cast" for anything else.
  [[nodiscard]] static std::optional<Point> toPoint(const Value& v);
  /// A rectangle from a holder of x, y, width and height; none for null. Throws "Invalid cast"
  /// for a value that holds none of them.
  [[nodiscard]] static std::optional<Rectangle> toRect(const Value& v);
  /// A rectangle as a new record {x, y, width, height}.
  [[nodiscard]] static Value rectValue(const Rectangle& r);
  /// The display object a value holds, or null for null; throws "Invalid cast" for anything else.
  [[nodiscard]] static DisplayObject* displayOf(const Value& v);

  /// The class that exposes the statics by name.
  static const rt::ClassInfo& staticClass();
};

}  // namespace orv::display

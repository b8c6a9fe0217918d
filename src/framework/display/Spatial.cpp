/*
 * Computes alignment points and reads or writes positions and angles in a chosen coordinate
 * system. `spatialFrameOf` decodes that system once, and `pos`, `setPos`, `rot` and `setRot`
 * branch on the result, with null meaning the parent's coordinates. `align` resolves each axis
 * through `axis`, and `pivot` builds on `align`. `staticClass` offers the same operations to
 * callers by name; it first casts their loosely typed arguments with `toPoint`, `toRect` and
 * `displayOf`, which throw on values of the wrong kind.
 */
#include "framework/display/Spatial.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/CSys.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "platform/display/DisplayObjectContainer.h"
#include "runtime/Angles.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv::display {

namespace {

using rt::kDegToRad;
using rt::kRadToDeg;

enum class SpatialSys { Global, Parent, Relative };

// `target` is set for `Relative` alone, and is then never null, because `spatialFrameOf` throws
// first. The functions below dereference it without a check for that reason.
struct SpatialFrame {
  SpatialSys sys = SpatialSys::Parent;
  const DisplayObject* target = nullptr;
};

// Null selects the parent's coordinates, while any other value that is not a `CSys` throws.
SpatialFrame spatialFrameOf(const Value& csys) {
  if (csys.isNull()) return {};
  if (!CSys::is(csys)) throw rt::Error("Invalid coordinate system: " + toString(csys));
  auto* e = csys.enumValue();
  switch (static_cast<CSys::Case>(e->index())) {
    case CSys::Case::Global:
      return {SpatialSys::Global, nullptr};
    case CSys::Case::Parent:
      return {SpatialSys::Parent, nullptr};
    case CSys::Case::Relative:
      break;
  }
  // An argument that is not a display object already throws inside `displayOf`; the check below
  // catches a null one.
  const DisplayObject* target = Spatial::displayOf(e->arg(0));
  if (!target) throw rt::Error("Invalid coordinate system: " + toString(csys));
  return {SpatialSys::Relative, target};
}

double axisNumberArg(const rt::EnumValue* e) { return e->arg(0).floatValue(); }

}  // namespace

// For a span from 10 to 110, `HCenter` gives 60, `Left` 10, `Right` 110, `A(30)` 30, `R(0.25)` 25
// and `Z(20)` 80. The vertical cases go through the same switch by index.
double Spatial::axis(const Value& value, double lo, double hi) {
  auto* e = value.enumValue();
  if (!e || !(Horizontal::is(value) || Vertical::is(value))) throw rt::Error("Invalid alignment: " + toString(value));
  // Both tables share their index order.
  switch (static_cast<Horizontal::Case>(e->index())) {
    case Horizontal::Case::HCenter:
      return (lo + hi) * 0.5;
    case Horizontal::Case::Left:
      return lo;
    case Horizontal::Case::Right:
      return hi;
    case Horizontal::Case::A:
      return axisNumberArg(e);
    case Horizontal::Case::R:
      return axisNumberArg(e) * std::abs(hi - lo);
    case Horizontal::Case::Z:
      return (hi - lo) - axisNumberArg(e);
  }
  return lo;
}

// An alignment for one axis leaves the other coordinate to `fallback`. With a rectangle 100 wide
// at the origin and fallback (7, 9), `H(Right)` gives (100, 9). A null alignment gives the whole
// fallback.
Point Spatial::align(const Value& alignment, const Rectangle& rect, Point fallback) {
  if (alignment.isNull()) return fallback;
  if (!Alignment::is(alignment)) throw rt::Error("Invalid alignment: " + toString(alignment));
  auto* e = alignment.enumValue();
  switch (static_cast<Alignment::Case>(e->index())) {
    case Alignment::Case::Center:
      return {(rect.left() + rect.right()) * 0.5, (rect.top() + rect.bottom()) * 0.5};
    case Alignment::Case::H:
      return {axis(e->arg(0), rect.left(), rect.right()), fallback.y};
    case Alignment::Case::V:
      return {fallback.x, axis(e->arg(0), rect.top(), rect.bottom())};
    case Alignment::Case::B:
      return {axis(e->arg(0), rect.left(), rect.right()), axis(e->arg(1), rect.top(), rect.bottom())};
  }
  return fallback;
}

// Gives the position at which the object's aligned point meets the parent's, for an object without
// scale or rotation. Centring bounds of 40 × 20 in bounds of 200 × 100, both starting at the
// origin, gives r = (20, 10), q = (100, 50) and the answer (80, 40).
std::optional<Point> Spatial::pivot(const DisplayObject* object, const Value& own, const Value& parentAlignment) {
  if (!object) return std::nullopt;
  Point q;
  // Without a parent or a parent alignment q stays (0, 0), and the answer is just the offset that
  // brings the object's own aligned point to the origin.
  if (!parentAlignment.isNull() && object->parent()) {
    const DisplayObject* parent = object->parent();
    q = align(parentAlignment, parent->getBounds(parent));
  }
  Point r = align(own, object->getBounds(object));
  return Point{} - (r - q);
}

std::optional<Point> Spatial::pos(const DisplayObject* object, const Value& csys) {
  if (!object) return std::nullopt;
  SpatialFrame f = spatialFrameOf(csys);
  switch (f.sys) {
    case SpatialSys::Global:
      return object->localToGlobal({0, 0});
    case SpatialSys::Parent:
      return Point{object->x(), object->y()};
    case SpatialSys::Relative:
      // Converts by way of the stage, so the target need not be an ancestor of the object.
      return f.target->globalToLocal(object->localToGlobal({0, 0}));
  }
  return std::nullopt;
}

DisplayObject* Spatial::setPos(DisplayObject* object, Point position, const Value& csys) {
  if (!object) return nullptr;
  SpatialFrame f = spatialFrameOf(csys);
  switch (f.sys) {
    case SpatialSys::Global: {
      // The stage point as seen from the object is the distance still to go. An unscaled,
      // unrotated object at x 30 in a parent at the stage origin sees 50 as 20, and 30 + 20 puts
      // it at 50.
      Point p = object->globalToLocal(position);
      object->setX(object->x() + p.x);
      object->setY(object->y() + p.y);
      break;
    }
    case SpatialSys::Parent:
      object->setX(position.x);
      object->setY(position.y);
      break;
    case SpatialSys::Relative: {
      // The same step as for the stage, after the position has been taken from the target's
      // coordinates to stage pixels.
      Point p = object->globalToLocal(f.target->localToGlobal(position));
      object->setX(object->x() + p.x);
      object->setY(object->y() + p.y);
      break;
    }
  }
  return object;
}

double Spatial::rot(const DisplayObject* object, const Value& csys) {
  if (!object) return 0;
  SpatialFrame f = spatialFrameOf(csys);
  if (f.sys == SpatialSys::Parent) return object->rotation();
  // Follows the object's upward unit vector to the stage. Subtracting the converted origin removes
  // the translation, so that rotation and scale alone affect the vector.
  double g = angleOf(object->localToGlobal({0, -1}) - object->localToGlobal({0, 0}));
  if (f.sys == SpatialSys::Global) return g;
  // The stage angle becomes a vector again for the step into the target's coordinates, where
  // subtracting the target's converted origin cancels its translation in the same way.
  Point d = direction(g);
  return angleOf(f.target->globalToLocal(d) - f.target->globalToLocal({0, 0}));
}

DisplayObject* Spatial::setRot(DisplayObject* object, double degrees, const Value& csys) {
  if (!object) return nullptr;
  SpatialFrame f = spatialFrameOf(csys);
  switch (f.sys) {
    case SpatialSys::Parent:
      object->setRotation(degrees);
      break;
    case SpatialSys::Global: {
      Point d = direction(degrees);
      object->setRotation(angleOf(object->globalToLocal(d) - object->globalToLocal({0, 0})));
      break;
    }
    case SpatialSys::Relative: {
      Point d = direction(degrees);
      Point from = object->globalToLocal(f.target->localToGlobal({0, 0}));
      Point to = object->globalToLocal(f.target->localToGlobal(d));
      object->setRotation(angleOf(to - from));
      break;
    }
  }
  return object;
}

// Converts two opposite corners and takes their difference as the size. In an object scaled by 2,
// a stage rectangle 100 wide becomes 50 wide.
Rectangle Spatial::localRect(const DisplayObject* object, const Rectangle& rect) {
  if (!object) return rect;
  Point p = object->globalToLocal(rect.topLeft());
  Point q = object->globalToLocal(rect.bottomRight());
  return {p.x, p.y, q.x - p.x, q.y - p.y};
}

// The reverse of `localRect`, by the same two corners. The size is a signed difference, so an
// object turned by 180 degrees gives a negative width and height.
Rectangle Spatial::globalRect(const DisplayObject* object, const Rectangle& rect) {
  if (!object) return rect;
  Point p = object->localToGlobal(rect.topLeft());
  Point q = object->localToGlobal(rect.bottomRight());
  return {p.x, p.y, q.x - p.x, q.y - p.y};
}

Point Spatial::dimensions(const DisplayObject& object) {
  // Measuring in the parent's coordinates counts the object's own scale: contents 50 wide at scale
  // 2 measure 100. An object without a parent is measured in its own coordinates, where that scale
  // has no effect.
  const DisplayObject* target = object.parent() ? static_cast<const DisplayObject*>(object.parent()) : &object;
  Rectangle r = object.getRect(target);
  return {r.width, r.height};
}

// Angles start at up and grow clockwise, with y pointing down: 0 gives (0, −1) and 90 gives (1,
// 0). The quarter turn taken off moves the zero from the x axis to up.
Point Spatial::direction(double degrees) {
  double a = degrees * kDegToRad - rt::kPi / 2;
  return {std::cos(a), std::sin(a)};
}

// The inverse of `direction`, with results within −180 to 180: (1, 0) gives 90, and the vector for
// 270 comes back as −90. The length of the vector does not matter.
double Spatial::angleOf(Point v) { return -std::atan2(-v.x, -v.y) * kRadToDeg; }

std::optional<Point> Spatial::toPoint(const Value& v) {
  if (v.isPoint()) return v.pointValue();
  if (v.isNull()) return std::nullopt;
  if (v.isObject() && !v.isFunction() && !v.isEnum() && !v.isString() && !v.isListLike()) {
    // One of the two fields is enough, and the missing one counts as 0, so {x: 5} becomes (5, 0).
    // An object with neither falls through to the throw.
    if (Dynamo::hasField(v, ORV_SYM("x")) || Dynamo::hasField(v, ORV_SYM("y")))
      return Point{Dynamo::get(v, ORV_SYM("x")).floatValue(), Dynamo::get(v, ORV_SYM("y")).floatValue()};
  }
  throw rt::Error("Invalid cast");
}

std::optional<Rectangle> Spatial::toRect(const Value& v) {
  if (v.isNull()) return std::nullopt;
  static const Sym keys[] = {Sym("x"), Sym("y"), Sym("width"), Sym("height")};
  double out[4] = {0, 0, 0, 0};
  bool any = false;
  if (v.isObject() && !v.isFunction() && !v.isEnum() && !v.isString() && !v.isListLike()) {
    for (int i = 0; i < 4; ++i) {
      Value c = Dynamo::get(v, keys[i]);
      // Needs at least one entry that is not null; the rest count as 0, so {width: 30} becomes a
      // rectangle of width 30 and height 0 at the origin. `toPoint` asks instead whether a field
      // exists.
      any = any || !c.isNull();
      out[i] = c.floatValue();
    }
  }
  if (!any) throw rt::Error("Invalid cast");
  return Rectangle{out[0], out[1], out[2], out[3]};
}

// Builds the record form that `toRect` reads, so a result can be passed back in as an argument.
Value Spatial::rectValue(const Rectangle& r) {
  auto d = rt::Dict::makeRecord();
  d->set(ORV_SYM("x"), Value(r.x));
  d->set(ORV_SYM("y"), Value(r.y));
  d->set(ORV_SYM("width"), Value(r.width));
  d->set(ORV_SYM("height"), Value(r.height));
  return Value(d);
}

// Null passes through as null, which the callers treat as "no object"; a value of another kind is
// an error.
DisplayObject* Spatial::displayOf(const Value& v) {
  if (v.isNull()) return nullptr;
  if (auto* d = v.as<DisplayObject>()) return d;
  throw rt::Error("Invalid cast");
}

const rt::ClassInfo& Spatial::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("display.Spatial", [](rt::StaticsBuilder& c) {
    using V = const Value&;
    // Turns the empty result for a null object into a null value.
    auto pointOr = [](const std::optional<Point>& p) { return p ? Value(*p) : Value(); };
    c.staticMethod("align",
                   [](V alignment, V rect, V fallback) {
                     // Answers before `rect` and `fallback` are cast, so with a null alignment a
                     // bad value in either does not throw.
                     if (alignment.isNull()) return fallback.isNull() ? Value(Point{}) : fallback;
                     // A null rectangle counts as an empty one at the origin, and a null fallback
                     // as (0, 0).
                     return Value(align(alignment, toRect(rect).value_or(Rectangle{}), toPoint(fallback).value_or(Point{})));
                   })
        .staticMethod("pivot", [pointOr](V object, V own, V parentAlignment) {
          return pointOr(pivot(displayOf(object), own, parentAlignment));
        })
        .staticMethod("pos", [pointOr](V object, V csys) { return pointOr(pos(displayOf(object), csys)); })
        .staticMethod("setPos",
                      [](V object, V position, V csys) {
                        DisplayObject* o = displayOf(object);
                        // A null position moves the object to (0, 0). The argument is not cast at
                        // all when there is no object.
                        if (o) setPos(o, toPoint(position).value_or(Point{}), csys);
                        return o ? object : Value();
                      })
        .staticMethod("rot", [](V object, V csys) { return rot(displayOf(object), csys); })
        .staticMethod("setRot",
                      [](V object, double degrees, V csys) {
                        DisplayObject* o = displayOf(object);
                        if (o) setRot(o, degrees, csys);
                        return o ? object : Value();
                      })
        .staticMethod("localRect",
                      [](V object, V rect) {
                        DisplayObject* o = displayOf(object);
                        // Without an object the rectangle comes back exactly as it was passed,
                        // neither cast nor copied into a new record.
                        return o ? rectValue(localRect(o, toRect(rect).value_or(Rectangle{}))) : rect;
                      })
        .staticMethod("globalRect",
                      [](V object, V rect) {
                        DisplayObject* o = displayOf(object);
                        return o ? rectValue(globalRect(o, toRect(rect).value_or(Rectangle{}))) : rect;
                      })
        .staticMethod("dimensions", [](V object) {
          DisplayObject* o = displayOf(object);
          // `dimensions` takes a reference, so null has to be stopped here. This wrapper throws
          // where the others answer a null, a zero or their argument.
          if (!o) throw rt::Error("Null object reference");
          return Value(dimensions(*o));
        });
  });
  return info;
}

}  // namespace orv::display

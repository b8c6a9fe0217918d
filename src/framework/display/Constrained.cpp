/*
 * Answers writes to a guarded `pos` by clamping the point to a rectangle in a rotated, shifted
 * frame. `construct` puts the guard among the default parameters, and `guard` takes the written
 * point into the frame, boxes it there and takes it back. An unchanged point is accepted as
 * written, and a changed one is answered with its replacement.
 */
#include "framework/display/Constrained.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/display/Spatial.h"
#include "runtime/Function.h"

namespace orv::display {

ORV_DEFINE_CLASS(Constrained, "display.Constrained") {
  c.field("constraintCSRot", &Constrained::constraintCSRot)
      .field("constraintCSPos", &Constrained::constraintCSPos)
      .field("constraintRect", &Constrained::constraintRect);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Constrained>(rt::arg(a, 0))); });
}

void Constrained::construct(const Value& params) {
  // The guard may be called after this object is gone, so it holds a weak handle and then accepts
  // the value.
  Weak<Constrained> weak(this);
  Value guardFn = rt::fn([weak](Value v) {
    Constrained* c = weak.get();
    return c ? c->guard(v) : GResult::Valid();
  });
  Value defaults = rt::record(
      {{"constraintCSPos", Value(Point{})}, {"constraintCSRot", 0}, {"guards", rt::record({{"pos", guardFn}})}});
  Entity::construct(Dynamo::m(defaults, params));
}

Value Constrained::guard(const Value& v) {
  Point written;
  if (v.isPoint()) {
    written = v.pointValue();
  } else if (v.isTree()) {
    // A partial point: the coordinates it leaves out are the owner's current ones.
    written = Spatial::toPoint(lookup(ORV_SYM("pos"))).value_or(Point{});
    if (const Value* x = v.dict()->find(ORV_SYM("x"))) written.x = x->floatValue();
    if (const Value* y = v.dict()->find(ORV_SYM("y"))) written.y = y->floatValue();
  } else {
    written = Spatial::toPoint(v).value_or(Point{});
  }
  double r = constraintCSRot;
  // With no rotation, origin (10, 10) and a 100 by 100 rectangle at (0, 0), a write of (150, 50)
  // is (140, 40) locally, is boxed to (100, 40) and returns as (110, 50).
  Point d = written - constraintCSPos;
  double c = std::cos(-r), s = std::sin(-r);
  Point local{c * d.x - s * d.y, s * d.x + c * d.y};
  std::optional<platform::Rectangle> rect = Spatial::toRect(constraintRect);
  Point b = rect ? Maths::boxed(local, *rect) : local;
  Point w = Point{std::cos(r) * b.x - std::sin(r) * b.y, std::sin(r) * b.x + std::cos(r) * b.y} + constraintCSPos;
  if (w == written) return GResult::Valid();
  return GResult::Constrained(Value(w), Value("Constrained"));
}

}  // namespace orv::display

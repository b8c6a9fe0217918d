/*
 * Keeps a slider's position as a fraction from 0 to 1 and converts it to and from the knob's x on
 * a track measured from two pictures. A drag arrives as `button.pos` in `buttonMoved`, which
 * publishes `buttonPos`; a position set from outside goes through `force` to `button.x`. Both
 * store `fraction_`, from which `rangeChanged` puts the knob back in place when the track's length
 * becomes known or changes.
 */
#include "game/interfaces/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Root.h"
#include "framework/display/Spatial.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "framework/display/ui/Draggable.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Point;

ORV_DEFINE_CLASS(Slider, "tests.orvathil.interfaces.Slider") {
  c.field("buttonPos", &Slider::buttonPos).field("range", &Slider::range);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Slider>(rt::arg(a, 0))); });
}

namespace {

// Does not check the type: the named input must hold a point, as the `dimensions` inputs of the
// wires below do.
double widthOf(const Value& args, const char* input) { return Dynamo::get(args, Sym(input)).pointValue().x; }

}  // namespace

void Slider::construct(const Value& params) {
  auto button = Entity::create<display::Clip>(rt::record(
      {{"name", "button"},
       {"frames", "interface/sliderBtn"},
       {"traits", rt::array({Value(Entity::create<display::ui::Button>(rt::record({}))),
                             Value(Entity::create<display::ui::Draggable>(rt::record(
                                 {{"switchers", rt::record({{"on", "mouseDown"}, {"off", "mouseUp"}})}})))})}}));
  Value children = rt::array(
      {Value(Entity::create<display::Clip>(rt::record({{"name", "back"}, {"frames", "interface/sliderBack"}}))),
       Value(button)});

  Weak<Slider> weak(this);
  Value wires = rt::record({
      // No range until both pictures are in: a track measured against a missing button (or the
      // other way round) is no drag length.
      {"range", Value(Wire::make(rt::array({"back.dimensions", "button.dimensions"}), Value(rt::fn([](Value args) {
                                   // A back 200 wide and a knob 20 wide leave a range of 180. A
                                   // knob wider than the back gives 0, not a negative length.
                                   const double back = widthOf(args, "p0");
                                   const double knob = widthOf(args, "p1");
                                   return back > 0 && knob > 0 ? std::max(0.0, back - knob) : 0.0;
                                 }))))},
      {"back.pivot", Value(Wire::make(Value("button.dimensions"), Value(rt::fn([](Value args) {
                                        // Shifts the back left by half a knob: at widths 200 and
                                        // 20 it spans -10 to 190, so positions 0 to 180 leave 10
                                        // pixels at each end.
                                        return Alignment::B(Horizontal::A(Value(widthOf(args, "p0") * 0.5)),
                                                            Vertical::VCenter());
                                      }))))},
      {"button.dragRect", Value(Wire::make(rt::array({"range", "globalPos"}), Value(rt::fn([weak](Value) {
                                             // Neither input is read from the arguments;
                                             // `globalPos` is listed so that the rectangle is
                                             // computed again when the slider itself moves.
                                             Slider* self = weak.get();
                                             return self ? self->dragRect() : Value();
                                           }))))},
  });
  Value on = rt::record({
      {"forceButtonPos", rt::whileAlive(this, &Slider::force)},
      {"button.pos", rt::whileAlive(this, &Slider::buttonMoved)},
      {"range", rt::whileAlive(this, &Slider::rangeChanged)},
  });
  Element::construct(Dynamo::m(rt::record({{"children", children}, {"wires", wires}, {"on", on}}), params));
}

// With a range of 180, 0.25 puts the knob at 45; 1.5 is taken as 1 and -0.2 as 0. While the range
// is still 0 the knob goes to 0, but the fraction is kept for `rangeChanged`.
void Slider::force(const Value& v) {
  const double f = numericValue(v);
  // NaN fails both comparisons and lands at 0.
  fraction_ = f > 1 ? 1.0 : (f >= 0 ? f : 0.0);
  call(ORV_SYM("button.x"), Value(fraction_ * range));
}

void Slider::buttonMoved(const Value& pos) {
  // Without a range the division below has no meaning, and a move of the knob at that stage would
  // overwrite the fraction that `force` stored.
  if (!(range > 0)) return;
  fraction_ = std::clamp(pos.pointValue().x / range, 0.0, 1.0);
  call(ORV_SYM("buttonPos"), Value(fraction_));
}

// The product uses the field, not `r`, so it relies on `range` being written before this handler
// runs. A range of 0 leaves the knob where it is.
void Slider::rangeChanged(const Value& r) {
  if (numericValue(r) > 0) call(ORV_SYM("button.x"), Value(fraction_ * range));
}

// The track as a rectangle of no height, which leaves the knob only horizontal travel. Both
// corners are converted to root coordinates separately, so any scale between the two spaces
// reaches the size: corners at x 100 and 460 give a width of 360.
Value Slider::dragRect() const {
  const platform::Rectangle global = display::Spatial::globalRect(display(), {0, 0, range, 0});
  const Point a = display::Root::toRoot({global.x, global.y});
  const Point b = display::Root::toRoot({global.x + global.width, global.y + global.height});
  return rt::record({{"x", a.x}, {"y", a.y}, {"width", b.x - a.x}, {"height", b.y - a.y}});
}

}  // namespace orv::game::interfaces
